#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "process_start.h"
#include "setup/own_program.h"
#include "setup/setup_log.h"
#include "test_util.h"

namespace {

const wchar_t kStampPattern[] = LR"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\] )";

// The log's text after its byte-order mark, split at its line ends; *rest gets what follows the
// last one (nothing, in a log of whole lines).
std::vector<std::wstring> logLines(const std::wstring& path, std::wstring* rest) {
  const std::string bytes = readAll(path);
  EXPECT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.compare(0, 2, "\xFF\xFE"), 0) << "no byte-order mark";
  EXPECT_EQ(bytes.size() % 2, 0u) << "half a character at the end";
  return textLines(bytes.size() < 2 ? std::wstring() : asWide(bytes.substr(2)), rest);
}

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

// Each program moves to the log's end once when it opens it; its lines must still go after
// whatever the others added since, never over it.
TEST(SetupLog, ProgramsWritingOneLogAtOnceKeepEveryLineOnceAndWhole) {
  const std::wstring dir = scratchFolder(L"log_programs");
  const int kPrograms = 4, kLines = 400;
  const std::wstring writer = ownProgramFolder() + L"setup_log_writer.exe";
  const std::wstring go = L"setup_log_go_" + std::to_wstring(GetCurrentProcessId());
  HANDLE goEvent = CreateEventW(nullptr, TRUE, FALSE, go.c_str());
  ASSERT_NE(goEvent, nullptr);
  std::vector<HANDLE> processes;
  for (int i = 0; i < kPrograms; ++i) {
    const std::wstring ready = go + L"_ready" + std::to_wstring(i);
    HANDLE readyEvent = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
    // The folder without its last backslash, which would escape the closing quote.
    const std::wstring cmd = L"\"" + writer + L"\" \"" + dir.substr(0, dir.size() - 1) +
                             L"\" setupV2.log w" +
                             std::to_wstring(i) + L" " + std::to_wstring(kLines) + L" " + ready +
                             L" " + go;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(testsupport::startProcess(writer.c_str(), cmd, FALSE, &si, &pi))
        << "cannot start the writer, error " << GetLastError();
    CloseHandle(pi.hThread);
    processes.push_back(pi.hProcess);
    // Every program has the log open, at the end it saw, before any writes on.
    HANDLE both[2] = {readyEvent, pi.hProcess};
    const DWORD woke = WaitForMultipleObjects(2, both, FALSE, 120000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    ASSERT_EQ(woke, WAIT_OBJECT_0) << "writer " << i << " never opened the log (exit code "
                                   << code << ")";
    CloseHandle(readyEvent);
  }
  SetEvent(goEvent);
  for (HANDLE p : processes) {
    ASSERT_EQ(WaitForSingleObject(p, 120000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(p, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(p);
  }
  CloseHandle(goEvent);

  std::wstring rest;
  const std::vector<std::wstring> lines = logLines(dir + L"setupV2.log", &rest);
  EXPECT_TRUE(rest.empty()) << "the log ends in part of a line";
  const std::wregex line(std::wstring(kStampPattern) + LR"((w(\d)) (opened|(\d+) \2{200}))");
  std::map<std::wstring, std::vector<int>> seen;  // per writer: opened, then each line's count
  int broken = 0;
  for (const std::wstring& l : lines) {
    std::wsmatch m;
    if (!std::regex_match(l, m, line)) {
      if (++broken <= 3) ADD_FAILURE() << "not a whole line: " << utf8(l.substr(0, 80));
      continue;
    }
    std::vector<int>& counts = seen[m[1].str()];
    counts.resize(kLines + 1);
    ++counts[m[3].str() == L"opened" ? 0 : 1 + std::stoi(m[4].str())];
  }
  EXPECT_EQ(broken, 0);
  ASSERT_EQ(seen.size(), static_cast<size_t>(kPrograms));
  for (const auto& writerLines : seen)
    for (int n = 0; n <= kLines; ++n)
      if (writerLines.second[n] != 1)
        ADD_FAILURE() << utf8(writerLines.first) << (n ? " line " + std::to_string(n - 1)
                                                        : std::string(" opened"))
                      << " is in the log " << writerLines.second[n] << " times";
}

// A program that opens a log over the size limit empties it while another, which opened it
// just below the limit, still writes: that one's next line follows the emptied log's first.
TEST(SetupLog, EmptyingAnOversizedLogLeavesNoHoleBeforeTheLinesOfAProgramStillWritingIt) {
  const std::wstring dir = scratchFolder(L"log_emptied");
  ASSERT_TRUE(writeAll(dir + L"setupV2.log", std::string(kSetupLogMaxBytes, 'a')));
  SetupLogFile first(dir), second(dir);
  first.setFileName(L"setupV2.log");
  second.setFileName(L"setupV2.log");
  first.writeLine(L"first opened");   // kept at the limit, now past it
  second.writeLine(L"second opened");  // past the limit: emptied
  first.writeLine(L"first goes on");
  std::wstring rest;
  const std::vector<std::wstring> lines = logLines(dir + L"setupV2.log", &rest);
  EXPECT_TRUE(rest.empty());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_match(lines[0], std::wregex(kStampPattern + std::wstring(L"second opened"))))
      << utf8(lines[0].substr(0, 80));
  EXPECT_TRUE(std::regex_match(lines[1], std::wregex(kStampPattern + std::wstring(L"first goes on"))))
      << utf8(lines[1].substr(0, 80));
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
