/*
 * Tests the helpers the installer builds paths from. These are an MD5 class, pathDigest with its
 * normalising of folder spellings, and case-insensitive comparison. They also include code-page
 * conversion, the per-user product and cache folders below %APPDATA%, a restartable worker thread
 * and findProcessWindow. The cache-path cases depend on pathDigest, so both must agree on the same
 * normalised text.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <shlobj.h>
#include <string.h>

#include <atomic>

#include "setup/process_window.h"
#include "setup/md5.h"
#include "setup/setup_paths.h"
#include "setup/worker_thread.h"
#include "test_util.h"

namespace {

TEST(Md5, MatchesRfc1321Vectors) {
  struct { const char* in; const char* out; } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"}};
  for (auto& c : cases) {
    MD5 md5;
    // Before add and finish the digest text is empty.
    EXPECT_EQ(md5.hexDigest(), "");
    md5.add(c.in, strlen(c.in));
    md5.finish();
    EXPECT_EQ(md5.hexDigest(), c.out) << c.in;
  }
}

TEST(PathDigest, EverySpellingOfAFolderGivesOneDigest) {
  // Reference values from md5sum of the normalised text.
  const wchar_t* spellings[] = {L"C:\\Program Files\\ZAVire\\Tandrel",
                                L"c:/program files/zavire/tandrel/",
                                L"\\\\C:\\\\PROGRAM FILES\\\\ZAVire//Tandrel\\\\"};
  // normalizePath lowercases the text, turns slashes into backslashes, collapses repeated
  // separators and trims them at both ends. All three spellings therefore hash the same text,
  // c:\program files\zavire\tandrel.
  for (const wchar_t* s : spellings)
    EXPECT_EQ(pathDigest(s), L"7411666653f4f6ed2ba82004bb15ce3b") << s;
  EXPECT_EQ(pathDigest(L"c:\\program files (x86)\\zavire\\tandrel"),
            L"f7f97204c4c72785f00ef83cde67b43e");
  // Separators alone normalise to empty text, and pathDigest then returns empty text rather than a
  // hash.
  EXPECT_EQ(pathDigest(L"\\\\\\"), L"");
  EXPECT_EQ(normalizePath(L"//A\\\\B//"), L"a\\b");
}

TEST(CompareNoCase, EqualIgnoringCaseAndPrefixIsSmaller) {
  EXPECT_EQ(compareNoCase(L"Tandrel.EXE", L"tandrel.exe"), 0);
  EXPECT_LT(compareNoCase(L"Tandrel", L"Tandrel.exe"), 0);
  EXPECT_GT(compareNoCase(L"b", L"A"), 0);
}

TEST(TextHelpers, ConvertBetweenWideTextAndCodePages) {
  EXPECT_EQ(toMultiByte(L"岚铃", -1, CP_UTF8), "\xE5\xB2\x9A\xE9\x93\x83");
  EXPECT_EQ(toWideChar("\xE5\xB2\x9A", -1, CP_UTF8), L"岚");
  // -2 is not an accepted length and yields empty text. A null source also yields empty text.
  EXPECT_EQ(toWideChar("abc", -2, CP_UTF8), L"");
  EXPECT_EQ(toMultiByte(nullptr, -1, CP_UTF8), "");
}

TEST(ProductPaths, LiveBelowAppDataAndAreCreated) {
  wchar_t appData[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE));
  std::wstring data = productDataPath();
  EXPECT_EQ(data, std::wstring(appData) + L"\\ZAVire\\Tandrel\\");
  EXPECT_TRUE(fileExists(data));
  std::wstring cache = setupCachePath(L"C:\\Program Files\\ZAVire\\Tandrel\\");
  EXPECT_EQ(cache, data + L"setup\\7411666653f4f6ed2ba82004bb15ce3b\\");
  EXPECT_TRUE(fileExists(cache));
  EXPECT_EQ(updateCachePath(L"c:/program files/zavire/tandrel"),
            data + L"update\\7411666653f4f6ed2ba82004bb15ce3b\\");
}

class CountingWorker : public SetupWorkerThread {
public:
  // Stopping in the destructor ends the run body before runs and sawStop, which it writes, are
  // destroyed.
  ~CountingWorker() override { stop(); }
  std::atomic<int> runs{0};
  std::atomic<bool> sawStop{false};

protected:
  void run() override {
    ++runs;
    while (!stopRequested()) Sleep(1);
    sawStop = true;
  }
};

TEST(SetupWorkerThread, StopWaitsForTheRunBodyAndTheWorkerCanStartAgain) {
  CountingWorker w;
  w.stop();  // never started: returns at once
  EXPECT_FALSE(w.running());
  ASSERT_TRUE(w.start());
  while (w.runs.load() == 0) Sleep(1);
  w.stop();
  EXPECT_TRUE(w.sawStop.load());
  // The stop request is cleared once the run has ended, so a later start is not stopped at once.
  EXPECT_FALSE(w.stopRequested());
  w.sawStop = false;
  ASSERT_TRUE(w.start());
  ASSERT_TRUE(w.start());  // a second start ends the first pass before it begins again
  while (w.runs.load() < 3) Sleep(1);
  w.stop();
  EXPECT_EQ(w.runs.load(), 3);
  EXPECT_TRUE(w.sawStop.load());
}

}  // namespace

namespace {

TEST(FindProcessWindow, FindsThisProcesssWindowByClassIgnoringCase) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"Setup_Test_Quit_Class";
  ASSERT_TRUE(RegisterClassW(&wc));
  HWND w = CreateWindowW(wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                         wc.hInstance, nullptr);
  ASSERT_TRUE(w);
  // The class name is matched ignoring case but in full, so a prefix finds nothing. A different
  // process id also finds nothing.
  EXPECT_EQ(findProcessWindow(GetCurrentProcessId(), L"setup_test_quit_CLASS"), w);
  EXPECT_EQ(findProcessWindow(GetCurrentProcessId(), L"Setup_Test_Quit"), nullptr);
  EXPECT_EQ(findProcessWindow(GetCurrentProcessId() + 4, L"Setup_Test_Quit_Class"), nullptr);
  DestroyWindow(w);
}

}  // namespace
