/*
 * Tests the LogStream line builder through a capture hook that SetUp installs, which copies every
 * finished record into lines_. The tests cover buffer growth and its limit, lines at a disabled
 * level, mixed narrow, wide and numeric appends, ANSI conversion, and per-module file names.
 * TearDown resets the hook, the level and the directory so that no test changes the next one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogStream.h"

// Exported by the probe DLL, which links its own LogStream copy; it lets the last test log from a
// second module.
extern "C" __declspec(dllimport) void logstream_probe_log(const wchar_t* text);
extern "C" __declspec(dllimport) const char* logstream_probe_module_file_name();

namespace {

struct Line {
  unsigned short level;
  std::string module, file, function, moduleFile;
  unsigned short line;
  std::wstring text;
};

// Null name fields become empty strings, but a null text becomes "<null>", so a missing text
// cannot pass for an empty line.
void Capture(void* user, const JZ::log::LogRecord& r) {
  static_cast<std::vector<Line>*>(user)->push_back(
      Line{r.level, r.module ? r.module : "", r.file ? r.file : "",
           r.function ? r.function : "", r.moduleFile ? r.moduleFile : "", r.line,
           r.text ? r.text : L"<null>"});
}

class LogStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    JZ::log::SetLogDirectory(tmp);
    JZ::log::SetLogCapture(&Capture, &lines_);
  }
  // Resets the maximum level to 0xFFFF because one test lowers it to 0 and would otherwise silence
  // every later test.
  void TearDown() override {
    JZ::log::SetLogCapture(nullptr, nullptr);
    JZ::log::SetMaxLogLevel(0xFFFF);
    JZ::log::SetLogDirectory(nullptr);
  }
  std::vector<Line> lines_;
};

// Capacity starts at 511 and doubles plus one (1023, 2047, 4095) until prefill + n fits. For
// example, 500 + 12 = 512 exceeds 511, so it grows to 1023. The pointer returned must sit right
// after the existing text, which must survive the growth.
TEST_F(LogStreamTest, ReserveGrowsByDoublingAndKeepsTheText) {
  struct Case {
    size_t prefill, n, capacity;
  } cases[] = {
      {0, 1, 511},      {500, 11, 511},   {0, 511, 511},    {500, 12, 1023}, {0, 512, 1023},
      {0, 1024, 2047},  {0, 2000, 2047},  {1000, 100, 2047}, {1023, 1, 2047}, {0, 2047, 2047},
      {0, 2048, 4095},
  };
  for (const Case& c : cases) {
    LogStream ls("Main", 1, "f", 1, "fn");
    std::wstring pattern;
    for (size_t i = 0; i < c.prefill; ++i) pattern.push_back(static_cast<wchar_t>(L'a' + i % 26));
    ls << pattern;
    ASSERT_EQ(ls.length(), c.prefill);
    wchar_t* at = ls.reserve(c.n);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(ls.capacity(), c.capacity) << c.prefill << "+" << c.n;
    EXPECT_EQ(at, ls.text() + c.prefill);
    EXPECT_EQ(std::wstring(ls.text()), pattern) << c.prefill << "+" << c.n;
    for (size_t i = 0; i < c.n; ++i) at[i] = L'z';
    ls.advance(c.n);
    EXPECT_EQ(ls.length(), c.prefill + c.n);
    EXPECT_EQ(std::wstring(ls.text()), pattern + std::wstring(c.n, L'z'));
  }
  // Each loop pass destroys its stream at scope end, and each destruction emits exactly one
  // captured line.
  EXPECT_EQ(lines_.size(), sizeof cases / sizeof cases[0]);
}

TEST_F(LogStreamTest, RefusesToGrowPastTheLimit) {
  LogStream ls("Main", 1, "f", 1, "fn");
  // An oversized reserve returns nullptr without reallocating, so capacity stays at its initial
  // 511 and appending still works.
  EXPECT_EQ(ls.reserve(LogStream::kMaxChars + 1), nullptr);
  EXPECT_EQ(ls.capacity(), 511u);
  ls << "still usable";
  EXPECT_EQ(std::wstring(ls.text()), L"still usable");
}

// With max level 0, level 1 is disabled: appends are dropped, yet the destructor still reports one
// line carrying the level, module, file, line and function with empty text.
TEST_F(LogStreamTest, DisabledLevelStillEndsWithOneEmptyLine) {
  JZ::log::SetMaxLogLevel(0);
  {
    LogStream ls("Main", 1, "tcp_client", 77, "JZ::network::TCPClient::Connect");
    EXPECT_FALSE(ls.enabled());
    ls << "dropped " << 5 << L" text";
    EXPECT_EQ(ls.length(), 0u);
  }
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].level, 1);
  EXPECT_EQ(lines_[0].module, "Main");
  EXPECT_EQ(lines_[0].file, "tcp_client");
  EXPECT_EQ(lines_[0].line, 77);
  EXPECT_EQ(lines_[0].function, "JZ::network::TCPClient::Connect");
  EXPECT_EQ(lines_[0].text, L"");
}

TEST_F(LogStreamTest, AppendsAnsiWideAndNumbersIntoOneLine) {
  char fixed[16] = "abc";  // a fixed buffer: only its text counts, later parts are kept
  std::string longText(2000, 'q');
  // A null const char* appends nothing, and 4000000000u prints in full as unsigned.
  LOG_LINE(1) << "id " << 42u << " " << -7 << " " << 4000000000u << " " << fixed << "|"
              << L"\u623f\u95f4" << std::string(" s") << std::wstring(L" w") << " "
              << static_cast<const char*>(nullptr) << longText;
  const int expectLine = __LINE__ - 3;  // the line of LOG_LINE above
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].text, L"id 42 -7 4000000000 abc|\u623f\u95f4 s w " +
                                std::wstring(2000, L'q'));
  // Only the base name of the source file is expected, not the path.
  EXPECT_EQ(lines_[0].file, "LogStream_test.cpp");
  EXPECT_EQ(lines_[0].line, expectLine);
  EXPECT_EQ(lines_[0].module, "Main");
}

TEST_F(LogStreamTest, AnsiTextIsConvertedFromTheAnsiCodePage) {
  // A byte above 0x7F means whatever the ANSI code page says it means.
  const char bytes[] = "\xE9";
  wchar_t expected[2] = {0};
  // The expected character is computed from the current ANSI code page, so the test holds
  // whichever code page the machine uses.
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, bytes, 1, expected, 1), 1);
  { LOG_LINE(1) << bytes; }
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].text, std::wstring(expected, 1));
}

TEST_F(LogStreamTest, EachModuleReportsItsOwnFileName) {
  // Each module answers with its own program file name, and lines logged from it carry that name.
  EXPECT_STREQ(moduleFileName(), "logstream_tests.exe");
  EXPECT_STREQ(logstream_probe_module_file_name(), "logstream_probe.dll");
  { LOG_LINE(1) << "from exe"; }
  logstream_probe_log(L"from dll");
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[0].moduleFile, "logstream_tests.exe");
  EXPECT_EQ(lines_[1].moduleFile, "logstream_probe.dll");
  EXPECT_EQ(lines_[1].text, L"from dll");
  EXPECT_EQ(lines_[1].file, "probe_dll.cpp");
}

}  // namespace
