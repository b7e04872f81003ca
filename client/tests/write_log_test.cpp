// The formatted log path and the debug-output line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameworkContext.h"
#include "log/WriteLog.h"

namespace {

// The lines handed to the sink by capture, in the order they were logged.
std::vector<std::pair<int, std::string>> g_lines;

void capture(int level, const std::string& line, void*) { g_lines.emplace_back(level, line); }

}  // namespace

TEST(WriteLog, LongMessageIsCutToNineHundredNinetyNineCharacters) {
  FrameworkContext::instance().getLogSink()->setCallback(capture, nullptr);
  g_lines.clear();
  std::string message(3000, 'm');
  writeLog("BaseRequest::run", "framework\\tolvik\\http\\BaseRequest.cpp", 42, LOG_ERROR, "%s",
           message.c_str());
  writeLog("F", "f.cpp", 7, LOG_INFO, "short %d", 5);
  // Level 9 produces no line, hence two captured lines from three calls.
  writeLog("F", "f.cpp", 7, 9, "dropped");
  // The callback is cleared before any assertion can end the test, so no later test writes into
  // g_lines.
  FrameworkContext::instance().getLogSink()->setCallback(nullptr, nullptr);
  ASSERT_EQ(g_lines.size(), 2u);
  EXPECT_EQ(g_lines[0].first, LOG_ERROR);
  EXPECT_EQ(g_lines[0].second.size(), 999u);
  EXPECT_EQ(g_lines[1], std::make_pair(int(LOG_INFO), std::string("short 5 [F#f.cpp:7]")));
}

TEST(AppLogLine, FormatsByLevelAndKeepsPercentSigns) {
  // The message is copied as is and not used as a format, so % and %s survive; level 7 gives an
  // empty line and a 5000-character message gives a 2046-character line.
  EXPECT_EQ(formatAppLogLine(0, "50% done %s", "2026-01-02 03:04:05"),
            "main:  2026-01-02 03:04:05 INFO  50% done %s\r\n");
  EXPECT_EQ(formatAppLogLine(1, "x", "T"), "main:  T WARING x\r\n");
  EXPECT_EQ(formatAppLogLine(3, "x", "T"), "main:  T FATAL  x\r\n");
  EXPECT_EQ(formatAppLogLine(7, "x", "T"), "");
  EXPECT_EQ(formatAppLogLine(4, std::string(5000, 'x'), "T").size(), 2046u);
}
