#include <gtest/gtest.h>
#include <windows.h>

#include <regex>
#include <string>
#include <thread>

#include "setup/setup_log.h"
#include "test_util.h"

namespace {

struct Rollover {
  const char* name;
  long long initialSize;  // -1: no file
  bool keepsOldContent;
};

class LogRollover : public ::testing::TestWithParam<Rollover> {};

TEST_P(LogRollover, BomAndSizeRuleAtOpen) {
  const Rollover& c = GetParam();
  // One folder per case: ctest runs the cases as parallel processes.
  std::wstring dir = scratchFolder(L"log_roll_" + toWideChar(c.name, -1, CP_ACP));
  std::wstring path = dir + L"setupV2.log";
  std::string old;
  if (c.initialSize >= 0) {
    old.assign(static_cast<size_t>(c.initialSize), 'a');
    ASSERT_TRUE(writeAll(path, old));
  }
  {
    SetupLogFile log(dir);
    log.setFileName(L"setupV2.log");
    log.writeLine(L"x");
  }
  std::string data = readAll(path);
  const size_t lineBytes = (22 + 1 + 2) * 2;  // "[yyyy-mm-dd hh:mm:ss] " + "x" + "\r\n"
  if (c.keepsOldContent) {
    ASSERT_EQ(data.size(), old.size() + lineBytes);
    EXPECT_EQ(data.compare(0, old.size(), old), 0);
  } else {
    ASSERT_EQ(data.size(), 2 + lineBytes);
    EXPECT_EQ(static_cast<unsigned char>(data[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(data[1]), 0xFE);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LogRollover,
    ::testing::Values(Rollover{"missing", -1, false}, Rollover{"empty", 0, false},
                      Rollover{"exactly1MiB", 1048576, true},
                      Rollover{"over1MiB", 1048577, false}),
    [](const ::testing::TestParamInfo<Rollover>& i) { return std::string(i.param.name); });

TEST(SetupLog, LineHasTimeStampWideTextAndCrLf) {
  std::wstring dir = scratchFolder(L"log_format");
  SetupLogFile log(dir);
  log.setFileName(L"unistV2.log");
  log.writeLine(formatWide(L"WQSetupControl::startSetup, path is %ls, model %d.",
                           L"C:\\岚铃\\Tandrel", 1));
  std::wstring text = asWide(readAll(dir + L"unistV2.log")).substr(1);
  std::wregex line(LR"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] )"
                   LR"(WQSetupControl::startSetup, path is C:\\岚铃\\Tandrel, model 1\.\r\n)");
  EXPECT_TRUE(std::regex_match(text, line)) << toMultiByte(text.c_str(), -1, CP_UTF8);
}

TEST(SetupLog, LongMessageIsCutButKeepsItsLineEnd) {
  std::wstring dir = scratchFolder(L"log_long");
  SetupLogFile log(dir);
  std::wstring message(3000, L'm');
  std::wstring formatted = formatWide(L"%ls", message.c_str());
  EXPECT_EQ(formatted.size(), 2046u);
  log.writeLine(formatted);
  log.writeLine(L"next");
  std::wstring text = asWide(readAll(dir + L"setup.log")).substr(1);
  size_t firstEnd = text.find(L"\r\n");
  ASSERT_NE(firstEnd, std::wstring::npos);
  EXPECT_EQ(firstEnd + 2, 2046u);
  EXPECT_EQ(text.substr(firstEnd + 2 + 22), L"next\r\n");
}

TEST(SetupLog, LinesFromTwoThreadsDoNotInterleave) {
  std::wstring dir = scratchFolder(L"log_threads");
  SetupLogFile log(dir);
  auto writer = [&log](wchar_t ch) {
    for (int i = 0; i < 200; ++i) log.writeLine(std::wstring(300, ch));
  };
  std::thread a(writer, L'a'), b(writer, L'b');
  a.join();
  b.join();
  std::wstring text = asWide(readAll(dir + L"setup.log")).substr(1);
  std::wregex line(LR"(\[[^\]]*\] (a{300}|b{300})\r\n)");
  int count = 0;
  for (std::wsregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) ++count;
  EXPECT_EQ(count, 400);
  EXPECT_EQ(text.size(), 400u * (22 + 300 + 2));
}

TEST(SetupLog, ProcessLogLivesInTheProductSetupFolder) {
  setLogFileName(L"setupV2.log");
  printLog(L"probe %ls", L"行");
  std::wstring expected = productDataPath() + L"setup\\setupV2.log";
  EXPECT_EQ(SetupLogFile::instance().filePath(), expected);
  std::wstring text = asWide(readAll(expected));
  EXPECT_NE(text.find(L"] probe 行\r\n"), std::wstring::npos);
}

// The fixture made C:\setup_links\log_self\ and log_above\ stand for the user's %APPDATA%: in
// the first the log's own folder (ZAVire\Tandrel\setup) is a link, in the second ZAVire above
// it is. The log file the links reach stays as it was, and no line goes anywhere.
TEST(SetupLog, NeverWritesThroughALinkBelowTheDataFolder) {
  const std::wstring links = L"C:\\setup_links\\";
  struct { const wchar_t* base; const wchar_t* planted; const wchar_t* reached; } cases[] = {
      {L"log_self\\", L"ZAVire\\Tandrel\\setup", L"victim_log\\setupV2.log"},
      {L"log_above\\", L"ZAVire", L"victim_log_above\\Tandrel\\setup\\setupV2.log"},
  };
  for (auto& c : cases) {
    const std::wstring base = links + c.base;
    ASSERT_TRUE(isLinkAttributes(GetFileAttributesW((base + c.planted).c_str())))
        << "prefix fixture missing: " << utf8(base + c.planted);
    {
      SetupLogFile log(productDataFolder(base) + L"setup\\");
      log.setFileName(L"setupV2.log");
      log.writeLine(L"through the link");
    }
    EXPECT_EQ(readAll(links + c.reached), "keep\n") << utf8(c.base);
  }
}

}  // namespace
