/*
 * Tests for payload extraction, run against the archive built into the test executable as a "zip"
 * resource. Each test unpacks into a fresh scratch folder through extractArchive, then compares
 * the written files with the staged copies under SETUP_TEST_STAGE. RecordingListener captures the
 * progress and finish calls, and StopAfterFirst reads that record to cancel the run. Other tests
 * cover where mapItemPath places items, names that leave the folder, damaged input, files held
 * open, and the bounds of MemoryInStream.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <utility>
#include <vector>

#include "setup/payload_extract.h"
#include "setup/setup_decompressor.h"
#include "test_util.h"

namespace {

// Gives the bytes of the "zip" resource with this id in the test executable, or an empty string
// when there is none, so a test can assert on emptiness before it uses the payload.
std::string resourceBytes(int id) {
  HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(id), L"zip");
  if (!res) return std::string();
  const char* p = static_cast<const char*>(LockResource(LoadResource(nullptr, res)));
  return std::string(p, SizeofResource(nullptr, res));
}

std::wstring stageFile(const std::wstring& rel) {
  return std::wstring(SETUP_TEST_STAGE) + L"\\" + rel;
}

// The TEMP folder with a trailing backslash, which is the form the expected paths are joined onto.
std::wstring tempFolder() {
  wchar_t t[260] = {};
  GetEnvironmentVariableW(L"TEMP", t, 260);
  std::wstring s = t;
  if (s.back() != L'\\') s += L'\\';
  return s;
}

// Keeps every progress report and finish result in call order, so tests can check the exact
// sequence of (index, count) pairs.
class RecordingListener : public ISetupListener {
public:
  void onCheckResult(int) override {}
  void onWQRunning() override { ++running; }
  void onProgress(int index, int count) override { progress.emplace_back(index, count); }
  void onDecompressFail(const std::wstring&) override {}
  void onDecompressFinish(bool ok) override { finished.push_back(ok); }
  std::vector<std::pair<int, int>> progress;
  std::vector<bool> finished;
  int running = 0;
};

// Reports cancelled as soon as the listener has recorded any progress, so extraction should stop
// right after its first item.
class StopAfterFirst : public ICancelCheck {
public:
  explicit StopAfterFirst(const RecordingListener& l) : l_(l) {}
  bool isCancelled() const override { return !l_.progress.empty(); }
  const RecordingListener& l_;
};

TEST(ExtractArchive, WritesEveryItemByteIdenticalWhereItsFirstFolderSays) {
  std::string payload = resourceBytes(kPayloadResourceId);
  ASSERT_FALSE(payload.empty());
  std::wstring install = scratchFolder(L"extract_all");
  useOwnTemp(L"extract_all");
  RecordingListener listener;
  ASSERT_TRUE(extractArchive(payload.data(), payload.size(), install, &listener, nullptr));

  // The staged name's first folder decides the destination: InstallDir items go straight into the
  // install folder, AppData items go into setupCachePath(install), TEMP items go into the TEMP
  // folder, and a root item such as VersionInfos.txt lands in the install folder.
  struct { const wchar_t* staged; std::wstring written; } files[] = {
      {L"VersionInfos.txt", install + L"VersionInfos.txt"},
      {L"InstallDir\\vqnetwork.dll", install + L"vqnetwork.dll"},
      {L"InstallDir\\nested\\deeper\\data.bin", install + L"nested\\deeper\\data.bin"},
      {L"InstallDir\\岚铃助手说明.txt", install + L"岚铃助手说明.txt"},
      {L"InstallDir\\empty.txt", install + L"empty.txt"},
      {L"AppData\\cache.ini", setupCachePath(install) + L"cache.ini"},
      {L"TEMP\\tandrel_setup_tmp.txt", tempFolder() + L"tandrel_setup_tmp.txt"},
  };
  for (auto& f : files) {
    std::string expected = readAll(stageFile(f.staged));
    ASSERT_NE(expected, "<missing>") << f.staged;
    EXPECT_EQ(readAll(f.written), expected) << f.staged;
  }
  // The first folders are mapped away, not recreated as folders under the install folder.
  EXPECT_FALSE(fileExists(install + L"InstallDir"));
  EXPECT_FALSE(fileExists(install + L"AppData"));

  // 7 files and 5 folders: one report per item, (0, 12) to (11, 12).
  ASSERT_EQ(listener.progress.size(), 12u);
  for (size_t i = 0; i < listener.progress.size(); ++i)
    EXPECT_EQ(listener.progress[i], std::make_pair(static_cast<int>(i), 12));
}

// The fixture planted links below the install folder, the setup cache folder of
// C:\setup_links\linkcache and a TEMP folder: items are never written through them.
TEST(MapItemPath, NoFirstFolderIsWrittenThroughALink) {
  // TEMP points at the fixture tree, where link_top is a link and sub is a plain folder, so the
  // last two cases differ only in the link.
  SetEnvironmentVariableW(L"TEMP", L"C:\\setup_links\\tree");
  struct Case {
    const wchar_t* installDir;
    const wchar_t* name;
    ItemPlace place;
  } cases[] = {
      {L"C:\\setup_links\\install\\", L"InstallDir\\nested\\x.txt", ItemPlace::Refuse},
      {L"C:\\setup_links\\linkcache\\", L"AppData\\linked\\x.txt", ItemPlace::Refuse},
      {L"C:\\setup_links\\linkcache\\", L"TEMP\\link_top\\x.txt", ItemPlace::Refuse},
      {L"C:\\setup_links\\linkcache\\", L"TEMP\\sub\\x.txt", ItemPlace::Write},
  };
  for (const Case& c : cases) {
    ItemTarget target;
    EXPECT_EQ(mapItemPath(itemFolders(c.installDir), c.name, &target), c.place)
        << toMultiByte(c.name, -1, CP_UTF8);
  }
  // Refusing must happen before anything is created; a file in victim would show a write went
  // through a link.
  EXPECT_FALSE(fileExists(L"C:\\setup_links\\victim\\x.txt"));
}

TEST(ExtractArchive, RefusesItemNamesThatLeaveTheFolder) {
  for (int id : {102, 103}) {
    std::string archive = resourceBytes(id);
    ASSERT_FALSE(archive.empty());
    // install sits one level below base, so a name that climbs out of install would land at
    // base\escaped.txt, which is checked as well.
    std::wstring base = scratchFolder(L"escape");
    std::wstring install = base + L"inside\\";
    ensureDirectory(install);
    EXPECT_FALSE(extractArchive(archive.data(), archive.size(), install, nullptr, nullptr)) << id;
    EXPECT_FALSE(fileExists(base + L"escaped.txt")) << id;
    EXPECT_FALSE(fileExists(install + L"escaped.txt")) << id;
  }
}

TEST(ExtractArchive, DamagedArchivesFail) {
  std::string payload = resourceBytes(kPayloadResourceId);
  std::string flipped = payload;
  // XOR with 0x55 changes four bits of this byte, so the copy always differs from the payload.
  flipped[100] ^= 0x55;  // inside the packed stream: a CRC or data error
  struct { const char* what; std::string bytes; } cases[] = {
      {"header only", payload.substr(0, 20)},
      {"cut mid-pack", payload.substr(0, payload.size() / 2)},
      {"one byte short", payload.substr(0, payload.size() - 1)},
      {"flipped byte", flipped},
      {"empty", std::string()},
  };
  for (auto& c : cases) {
    // Each case gets its own fresh folder, so a partial write from one case cannot affect the
    // next.
    std::wstring install = scratchFolder(L"damaged");
    EXPECT_FALSE(extractArchive(c.bytes.data(), c.bytes.size(), install, nullptr, nullptr))
        << c.what;
  }
}

TEST(ExtractArchive, StopFlagAfterTheFirstItemEndsWithFailure) {
  std::string payload = resourceBytes(kPayloadResourceId);
  std::wstring install = scratchFolder(L"cancel");
  RecordingListener listener;
  StopAfterFirst cancel(listener);
  // Cancelling counts as a failure, and exactly one progress report must have been made before the
  // stop took effect.
  EXPECT_FALSE(extractArchive(payload.data(), payload.size(), install, &listener, &cancel));
  EXPECT_EQ(listener.progress.size(), 1u);
}

TEST(ExtractArchive, FileInUseAsARunningImageIsMovedToOld) {
  std::string payload = resourceBytes(kPayloadResourceId);
  std::wstring install = scratchFolder(L"locked_image");
  useOwnTemp(L"locked_image");
  ASSERT_TRUE(writeAll(install + L"vqnetwork.dll", "previous version"));
  // What a loaded module looks like: no write sharing, but it may be renamed.
  HANDLE h = CreateFileW((install + L"vqnetwork.dll").c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  bool ok = extractArchive(payload.data(), payload.size(), install, nullptr, nullptr);
  CloseHandle(h);
  EXPECT_TRUE(ok);
  EXPECT_EQ(readAll(install + L"vqnetwork.dll"),
            readAll(stageFile(L"InstallDir\\vqnetwork.dll")));
  EXPECT_EQ(readAll(install + L"vqnetwork.dll.old"), "previous version");
}

TEST(ExtractArchive, FileHeldWithoutDeleteSharingFailsTheRun) {
  std::string payload = resourceBytes(kPayloadResourceId);
  std::wstring install = scratchFolder(L"locked_hard");
  useOwnTemp(L"locked_hard");
  ASSERT_TRUE(writeAll(install + L"vqnetwork.dll", "held"));
  // Without FILE_SHARE_DELETE the held file can be neither renamed nor overwritten, so the run
  // must fail and leave the old content in place.
  HANDLE h = CreateFileW((install + L"vqnetwork.dll").c_str(), GENERIC_READ, FILE_SHARE_READ,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  bool ok = extractArchive(payload.data(), payload.size(), install, nullptr, nullptr);
  CloseHandle(h);
  EXPECT_FALSE(ok);
  EXPECT_EQ(readAll(install + L"vqnetwork.dll"), "held");
}

TEST(MemoryInStream, ReadsStopAtTheEndAndSeeksStayInside) {
  const char data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  MemoryInStream s;
  MemoryInStream_Init(&s, data, sizeof data);
  // Worked trace on 10 bytes: a seek to 8 and a read of 8 returns 2 bytes (8 and 9). A second read
  // at the end returns 0 bytes with SZ_OK. A seek of END+1, or of CUR-11 (10-11=-1), is refused. A
  // seek of END-4 succeeds and writes the new position 6 back into pos.
  Int64 pos = 8;
  ASSERT_EQ(s.vt.Seek(&s.vt, &pos, SZ_SEEK_SET), SZ_OK);
  char buf[8] = {};
  size_t n = sizeof buf;
  ASSERT_EQ(s.vt.Read(&s.vt, buf, &n), SZ_OK);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(buf[1], 9);
  n = 4;
  ASSERT_EQ(s.vt.Read(&s.vt, buf, &n), SZ_OK);
  EXPECT_EQ(n, 0u);
  pos = 1;
  EXPECT_NE(s.vt.Seek(&s.vt, &pos, SZ_SEEK_END), SZ_OK);
  pos = -11;
  EXPECT_NE(s.vt.Seek(&s.vt, &pos, SZ_SEEK_CUR), SZ_OK);
  pos = -4;
  ASSERT_EQ(s.vt.Seek(&s.vt, &pos, SZ_SEEK_END), SZ_OK);
  EXPECT_EQ(pos, 6);
}

}  // namespace
