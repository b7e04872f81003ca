/*
 * Exercises the JZ::log writer through DoLog2, using a fixture that points the log folder at a
 * fresh temp folder per test. TearDown drops any capture callback, reopens every level and returns
 * the folder to the default. Tests read the log file back as bytes and check several things: UTF-8
 * text, one CRLF-ended line per call even from many threads, and the layout of module, module
 * file, source file:line and function before " | " and the text. They also check that a capture
 * callback receives every call, even at a level the filter turns off.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "test_support.h"
#include "vqcommon/log.h"

namespace {

struct Captured {
  int calls = 0;
  unsigned short level = 0;
  std::string module, file, function, moduleFile;
  std::wstring text;
};

// Copies each record field into the Captured passed as user, turning null pointers into empty
// strings so the comparisons never read a null.
void Capture(void* user, const JZ::log::LogRecord& r) {
  Captured* c = static_cast<Captured*>(user);
  ++c->calls;
  c->level = r.level;
  c->module = r.module ? r.module : "";
  c->file = r.file ? r.file : "";
  c->function = r.function ? r.function : "";
  c->moduleFile = r.moduleFile ? r.moduleFile : "";
  c->text = r.text ? r.text : L"";
}

class LogTest : public ::testing::Test {
 protected:
  // A folder per test means the file starts empty and LogText sees only that test's lines.
  void SetUp() override { JZ::log::SetLogDirectory(dir_.path().c_str()); }
  void TearDown() override {
    JZ::log::SetLogCapture(nullptr, nullptr);
    // 0xFFFF as the highest level turns every level back on for the next test.
    JZ::log::SetMaxLogLevel(0xFFFF);
    JZ::log::SetLogDirectory(nullptr);
  }
  std::string LogText() { return vqtest::ReadFileBytes(JZ::log::GetLogFilePath()); }
  vqtest::TempDir dir_{L"vqlog"};
};

TEST_F(LogTest, WideNonAsciiTextReachesTheFileAsUtf8) {
  // The product name goes into the log file name, as the GetLogFilePath check shows; it is reset
  // at the end because the setting outlives the fixture.
  JZ::log::SetProductName(L"LogProbe");
  JZ::log::DoLog2(1, "Main", "log_test.cpp", 42, "WideLine", L"\u623f\u95f4 caf\u00e9 \U0001F600",
                  "vqcommon_tests.exe");
  std::string text = LogText();
  // U+623F U+95F4 "cafe-acute" U+1F600 in UTF-8.
  EXPECT_NE(text.find("\xE6\x88\xBF\xE9\x97\xB4 caf\xC3\xA9 \xF0\x9F\x98\x80"), std::string::npos)
      << text;
  EXPECT_NE(text.find("Main vqcommon_tests.exe log_test.cpp:42 WideLine"), std::string::npos)
      << text;
  EXPECT_NE(JZ::log::GetLogFilePath().find(L"\\LogProbe_"), std::wstring::npos);
  JZ::log::SetProductName(L"Tandrel");
}

TEST_F(LogTest, EachCallIsOneLineEvenWithLineBreaksInTheText) {
  JZ::log::DoLog2(1, "Main", "f.cpp", 1, "fn", L"first\r\nsecond\nthird", "m.dll");
  JZ::log::DoLog2(1, "Main", "f.cpp", 2, "fn", L"next", "m.dll");
  std::string text = LogText();
  size_t lines = 0;
  // Only LF is counted, so each CRLF counts once; exactly two means breaks inside the text were
  // not written as line ends.
  for (char c : text) lines += (c == '\n');
  EXPECT_EQ(lines, 2u) << text;
  // The CRLF inside the text became two blanks and the lone LF one blank.
  EXPECT_NE(text.find("first  second third\r\n"), std::string::npos) << text;
}

TEST_F(LogTest, LinesFromManyThreadsStayWhole) {
  const int kThreads = 8, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      std::wstring body = L"thread" + std::to_wstring(t) + L"-" + std::wstring(100, L'x');
      for (int i = 0; i < kLines; ++i) JZ::log::DoLog2(1, "Main", "t.cpp", 7, "fn", body.c_str(), "m");
    });
  }
  for (auto& th : threads) th.join();
  std::string text = LogText();
  size_t whole = 0, lines = 0, pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    ASSERT_NE(end, std::string::npos);
    std::string line = text.substr(pos, end - pos);
    ++lines;
    size_t bar = line.find(" | thread");
    // A whole line ends exactly 3 + 7 + 1 + 100 characters after the bar: " | ", "threadN" (t is
    // one digit), "-" and the 100 x's; a torn or merged line has another length.
    if (bar != std::string::npos && line.size() == bar + 3 + 7 + 1 + 100) ++whole;
    pos = end + 2;
  }
  // 8 threads times 200 calls: exactly 1600 lines, all of them whole.
  EXPECT_EQ(lines, static_cast<size_t>(kThreads * kLines));
  EXPECT_EQ(whole, lines);
}

TEST_F(LogTest, LevelFilterDisablesLinesButCaptureStillSeesEveryCall) {
  Captured c;
  JZ::log::SetLogCapture(&Capture, &c);
  EXPECT_TRUE(JZ::log::IsLogLevelEnabled(1));
  // With 0 as the maximum, only level 0 stays enabled.
  JZ::log::SetMaxLogLevel(0);
  EXPECT_FALSE(JZ::log::IsLogLevelEnabled(1));
  EXPECT_TRUE(JZ::log::IsLogLevelEnabled(0));
  JZ::log::DoLog2(1, "Main", "src.cpp", 9, "Quiet", L"", "m.dll");
  // The capture saw the call even though the level was disabled.
  EXPECT_EQ(c.calls, 1);
  EXPECT_EQ(c.function, "Quiet");
  EXPECT_EQ(LogText(), "");  // nothing written for a disabled level

  JZ::log::SetMaxLogLevel(0xFFFF);
  JZ::log::DoLog2(1, "Main", "src.cpp", 10, "Loud", L"hello", "m.dll");
  EXPECT_EQ(c.calls, 2);
  EXPECT_EQ(c.level, 1);
  EXPECT_EQ(c.module, "Main");
  EXPECT_EQ(c.file, "src.cpp");
  EXPECT_EQ(c.moduleFile, "m.dll");
  EXPECT_EQ(c.text, L"hello");
  EXPECT_NE(LogText().find("Loud | hello"), std::string::npos);
}

TEST_F(LogTest, NullArgumentsAreWrittenAsEmpty) {
  JZ::log::DoLog2(1, nullptr, nullptr, 0, nullptr, nullptr, nullptr);
  // With every pointer null a line is still written, the level showing as L1 between blanks.
  EXPECT_NE(LogText().find(" L1 "), std::string::npos);
}

}  // namespace
