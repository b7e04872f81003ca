/*
 * Tests the persistent key/value store against a fresh temporary folder per test. Each test writes
 * with set, commits with save, and then reads back, either in memory with get or through the
 * helper executable, which has its own copy of the store. The tests cover round trips, the rule
 * that an empty value means "not stored", parsing of damaged files, replacement of the whole file,
 * creation of missing folders, and how save retries while another handle holds config.ini. The
 * last test also installs a log capture hook to count the failure lines that save writes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "vqcommon/cfg.h"
#include "vqcommon/log.h"

namespace {

class CfgTest : public ::testing::Test {
 protected:
  // SetUp points the store at this test's temporary folder; TearDown passes nullptr, and it runs
  // before dir_ is destroyed.
  void SetUp() override { JZ::cfg::SetStoreDirectory(dir_.path().c_str()); }
  void TearDown() override { JZ::cfg::SetStoreDirectory(nullptr); }

  // Reads key through a second process; returns its exit code (0 stored, 3 not stored).
  long ReadInOtherProcess(const wchar_t* key, std::string& value) {
    std::wstring out = dir_.file(L"out.txt");
    // Deletes the out file first, so a run that writes nothing cannot return the value left by an
    // earlier call.
    DeleteFileW(out.c_str());
    // The folder, key and out paths go to the helper as separate arguments; the folder and out
    // path are quoted so blanks in the temporary path survive.
    long rc = vqtest::RunAndWait(vqtest::ProgramFolder() + L"\\vqcommon_test_helper.exe",
                                 L"cfg-get \"" + dir_.path() + L"\" " + key + L" \"" + out + L"\"");
    value = vqtest::ReadFileBytes(out);
    return rc;
  }

  // Names of the temporary files beside the store.
  std::vector<std::wstring> TemporaryFiles() {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW fd;
    // Only *.tmp names are collected; the store's own config.ini never matches.
    HANDLE h = FindFirstFileW((dir_.path() + L"\\*.tmp").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do names.push_back(fd.cFileName);
    while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
  }

  vqtest::TempDir dir_{L"vqcfg"};
};

// The note value has a line break, a backslash, an '=' and two non-ASCII characters. All of them
// must survive save and load, and the helper writes them as UTF-8, so the expected bytes are their
// UTF-8 form.
TEST_F(CfgTest, SavedValuesAreReadByASecondProcess) {
  JZ::cfg::set("username", L"10086");
  JZ::cfg::set("password", L"85278D7EC514744A");
  JZ::cfg::set("note", L"line1\nline2 \\ = \u623f\u95f4");
  ASSERT_TRUE(JZ::cfg::save());
  std::string v;
  ASSERT_EQ(ReadInOtherProcess(L"username", v), 0);
  EXPECT_EQ(v, "10086");
  ASSERT_EQ(ReadInOtherProcess(L"note", v), 0);
  EXPECT_EQ(v, "line1\nline2 \\ = \xE6\x88\xBF\xE9\x97\xB4");
  // Exit code 3 is the helper's answer for a key the saved file does not hold.
  EXPECT_EQ(ReadInOtherProcess(L"absent", v), 3);
}

// save writes a snapshot, and a set after it stays in memory only: the other process sees 80 while
// this one sees 20.
TEST_F(CfgTest, UnsavedChangesStayInThisProcess) {
  JZ::cfg::set("volunm", L"80");
  ASSERT_TRUE(JZ::cfg::save());
  JZ::cfg::set("volunm", L"20");
  std::string v;
  ASSERT_EQ(ReadInOtherProcess(L"volunm", v), 0);
  EXPECT_EQ(v, "80");
  EXPECT_EQ(JZ::cfg::get("volunm", L""), L"20");
}

// Setting an empty value removes the key. get then returns the fallback, the saved file lacks the
// key, and get without a fallback returns an empty string.
TEST_F(CfgTest, EmptyValueMeansNotStored) {
  JZ::cfg::set("micid", L"{mic-1}");
  EXPECT_EQ(JZ::cfg::get("micid", L"fallback"), L"{mic-1}");
  JZ::cfg::set("micid", L"");
  EXPECT_EQ(JZ::cfg::get("micid", L"fallback"), L"fallback");
  ASSERT_TRUE(JZ::cfg::save());
  std::string v;
  EXPECT_EQ(ReadInOtherProcess(L"micid", v), 3);
  EXPECT_EQ(JZ::cfg::get("never-set"), L"");
}

TEST_F(CfgTest, ReloadsFromFileAndIgnoresBadKeysAndDamagedLines) {
  // The file has a line without '=', an empty key, a key starting with '#' and an empty value.
  // Only "Length" must load.
  ASSERT_TRUE(vqtest::WriteFileBytes(JZ::cfg::GetStorePath(),
                                     "garbage line\r\n=novalue\r\nLength=16\r\n# x=1\r\nempty=\r\n"));
  // Setting the same folder again makes the store drop its memory and read the file this test just
  // wrote.
  JZ::cfg::SetStoreDirectory(dir_.path().c_str());  // drop memory, read the file again
  EXPECT_EQ(JZ::cfg::get("Length"), L"16");
  EXPECT_EQ(JZ::cfg::get("# x", L"-"), L"-");
  EXPECT_EQ(JZ::cfg::get("empty", L"-"), L"-");
  // Keys containing '=', empty keys and a null key are refused. "a=b" is not split into key "a"
  // with value "b=x".
  JZ::cfg::set("a=b", L"x");
  JZ::cfg::set("", L"x");
  JZ::cfg::set(nullptr, L"x");
  EXPECT_EQ(JZ::cfg::get("a=b", L"-"), L"-");
  EXPECT_EQ(JZ::cfg::get("a", L"-"), L"-");
}

TEST_F(CfgTest, SaveReplacesTheFileAndLeavesNoTemporaryFiles) {
  JZ::cfg::set("k", L"1");
  ASSERT_TRUE(JZ::cfg::save());
  JZ::cfg::set("k", L"2");
  ASSERT_TRUE(JZ::cfg::save());
  // The file holds only the latest value, one "key=value" line ending in CRLF.
  EXPECT_EQ(vqtest::ReadFileBytes(JZ::cfg::GetStorePath()), "k=2\r\n");
  EXPECT_TRUE(TemporaryFiles().empty());
}

TEST_F(CfgTest, SaveCreatesMissingFolders) {
  // Three folder levels that do not exist yet; save must create all of them before writing
  // config.ini.
  std::wstring deeper = dir_.file(L"a\\b\\c");
  JZ::cfg::SetStoreDirectory(deeper.c_str());
  JZ::cfg::set("x", L"y");
  ASSERT_TRUE(JZ::cfg::save());
  EXPECT_EQ(vqtest::ReadFileBytes(deeper + L"\\config.ini"), "x=y\r\n");
}

// Another program's handle on config.ini: file browsers, indexers and virus scanners open files
// for their attributes or to read them, with full sharing, for a moment.
struct HoldCase {
  const char* name;
  // Access the hold is opened with. Sharing is always full, as a scanner's or indexer's would be.
  DWORD access;
  bool closedDuringSave;  // else held until save() has returned
};

// Runs on the saving thread under the log's lock; it keeps only the lines save writes when it
// gives up.
void CaptureNotSavedLines(void* user, const JZ::log::LogRecord& r) {
  const std::wstring text = r.text != nullptr ? r.text : L"";
  if (text.find(L"config.ini not saved, system error ") != std::wstring::npos)
    static_cast<std::vector<std::wstring>*>(user)->push_back(text);
}

TEST_F(CfgTest, SaveWaitsOutAMomentaryHoldOnTheStoreAndFailsWholeAfterALongerOne) {
  const HoldCase cases[] = {
      {"attributes only, closed during the save", FILE_READ_ATTRIBUTES, true},
      {"reading, closed during the save", GENERIC_READ, true},
      {"attributes only, held past the save", FILE_READ_ATTRIBUTES, false},
      {"reading, held past the save", GENERIC_READ, false},
  };
  // With N tries there are N-1 pauses between them, so this is the total time save spends waiting
  // before its last try.
  const DWORD waitMs = (JZ::cfg::kSaveInUseTries - 1) * JZ::cfg::kSaveInUsePauseMs;
  // Sends the log's failure line to the temporary folder; the directory is reset to nullptr after
  // the loop.
  JZ::log::SetLogDirectory(dir_.path().c_str());
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(c.name);
    JZ::cfg::set("user", L"old");
    // Each case starts from a saved "user=old", so a failed save can be checked against the exact
    // previous bytes.
    ASSERT_TRUE(JZ::cfg::save());
    const std::string before = vqtest::ReadFileBytes(JZ::cfg::GetStorePath());
    HANDLE hold = CreateFileW(JZ::cfg::GetStorePath().c_str(), c.access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    // The hold ends 300 ms after the save has written its temporary file, so the first move
    // meets it.
    std::thread closer;
    if (c.closedDuringSave) {
      // Waits for a .tmp file to show that save has started, then closes the hold. The 30 s limit
      // keeps a save that never starts from hanging the thread.
      closer = std::thread([&] {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (TemporaryFiles().empty() && std::chrono::steady_clock::now() < give_up) Sleep(2);
        Sleep(300);
        CloseHandle(hold);
      });
    }
    std::vector<std::wstring> notSaved;
    JZ::log::SetLogCapture(CaptureNotSavedLines, &notSaved);
    JZ::cfg::set("user", L"new");
    const auto start = std::chrono::steady_clock::now();
    const bool saved = JZ::cfg::save();
    // Read at once, before any other call can change the thread's last error.
    const DWORD error = GetLastError();
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    // notSaved lives only for this iteration, so the hook and its pointer are removed before the
    // vector goes away.
    JZ::log::SetLogCapture(nullptr, nullptr);
    if (c.closedDuringSave) {
      // Joined before the checks, so the hold is closed and the thread has finished.
      closer.join();
      EXPECT_TRUE(saved) << "system error " << error;
      EXPECT_EQ(vqtest::ReadFileBytes(JZ::cfg::GetStorePath()), "user=new\r\n");
      EXPECT_TRUE(notSaved.empty());
    } else {
      CloseHandle(hold);
      EXPECT_FALSE(saved);
      EXPECT_TRUE(error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) << error;
      EXPECT_EQ(vqtest::ReadFileBytes(JZ::cfg::GetStorePath()), before);
      // It waited, but not for long: the window thread that saves is not held up for good.
      EXPECT_GE(tookMs, static_cast<long long>(waitMs / 2));
      EXPECT_LT(tookMs, static_cast<long long>(waitMs * 10));
      // Exactly one failure line per failed save, and it names the same error code that
      // GetLastError returned.
      ASSERT_EQ(notSaved.size(), 1u);
      EXPECT_NE(notSaved[0].find(L"system error " + std::to_wstring(error) + L"."),
                std::wstring::npos);
    }
    // Temporary files are removed whether the save succeeded or not.
    EXPECT_TRUE(TemporaryFiles().empty());
  }
  JZ::log::SetLogDirectory(nullptr);
}

}  // namespace
