/*
 * Checks the retry rule of process_start.h. A parameterised suite feeds startRetryingWineStartup a
 * scripted answer for each try and compares the result, the number of tries and the last error.
 * One more test starts a real program and a missing one.
 */
#include "process_start.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// What each try of a start answers: success, or failure with this last error.
struct Case {
  const char* name;
  // Each try takes the next answer, and at() throws if the helper tries more often than the case
  // lists.
  std::vector<DWORD> answers;  // 0 = started
  BOOL started;
  size_t tries;
  DWORD lastError;
};

// Makes GoogleTest print a case by its name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class StartAnswers : public testing::TestWithParam<Case> {};

TEST_P(StartAnswers, OnlyADeathInWinesStartUpIsTriedOnceMore) {
  const Case& c = GetParam();
  size_t tries = 0;
  BOOL started = testsupport::startRetryingWineStartup([&] {
    DWORD answer = c.answers.at(tries++);
    // Setting the last error before returning mimics how CreateProcessW reports a failure, which
    // the helper reads back through GetLastError.
    SetLastError(answer);
    return answer == 0 ? TRUE : FALSE;
  });
  EXPECT_EQ(started, c.started);
  EXPECT_EQ(tries, c.tries);
  // The last error is checked only after a failure, because a successful try leaves it as 0 in
  // every case.
  if (!c.started) {
    EXPECT_EQ(GetLastError(), c.lastError);
  }
}

INSTANTIATE_TEST_SUITE_P(
    ProcessStart, StartAnswers,
    testing::Values(
        Case{"firstTryStarts", {0}, TRUE, 1, 0},
        Case{"deathInStartUpThenStarts", {ERROR_INTERNAL_ERROR, 0}, TRUE, 2, 0},
        Case{"twoDeathsInStartUpFail",
             {ERROR_INTERNAL_ERROR, ERROR_INTERNAL_ERROR}, FALSE, 2, ERROR_INTERNAL_ERROR},
        Case{"missingProgramIsNotRetried", {ERROR_FILE_NOT_FOUND}, FALSE, 1,
             ERROR_FILE_NOT_FOUND},
        Case{"deathThenAnotherFailureKeepsTheLastError",
             {ERROR_INTERNAL_ERROR, ERROR_ACCESS_DENIED}, FALSE, 2, ERROR_ACCESS_DENIED}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ProcessStart, StartsARealProgramAndReportsAMissingOne) {
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // This test program again, asked only to list its tests.
  ASSERT_TRUE(testsupport::startProcess(exe, L"\"" + std::wstring(exe) + L"\" --gtest_list_tests",
                                        FALSE, &si, &pi));
  // Sixty seconds bounds the wait, so a child that hangs fails the test instead of stalling it.
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);

  std::wstring missing = L"C:\\no_such_folder\\no_such_program.exe";
  EXPECT_FALSE(testsupport::startProcess(missing.c_str(), L"\"" + missing + L"\"", FALSE, &si, &pi));
  // A missing program fails with its own error and is not retried as a death in Wine's start-up.
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_INTERNAL_ERROR));
}

}  // namespace
