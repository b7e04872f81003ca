// Run by with_file_limit.sh (in the same program as the decompressor's failed write): a disk
// that fills while a long install record replaces a short one.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "setup/install_manifest.h"
#include "test_util.h"

namespace {

std::vector<std::wstring> itemNames(int count) {
  std::vector<std::wstring> items;
  for (int i = 0; i < count; ++i) items.push_back(L"plugins\\item" + std::to_wstring(i) + L".dll");
  return items;
}

TEST(InstallRecord, ARecordTheDiskCannotHoldLeavesTheOldRecordWhole) {
  const std::wstring install = scratchFolder(L"record_limit");
  ASSERT_FALSE(writeAll(install + L"probe.bin", std::string(100000, 'x')))
      << "run without with_file_limit.sh: writes are not limited";
  const std::vector<std::wstring> shortList = itemNames(20), longList = itemNames(4000);
  ASSERT_TRUE(writeInstallManifest(install, shortList, true));
  const std::string oldRecord = readAll(install + kInstallManifestName);

  EXPECT_FALSE(writeInstallManifest(install, longList, true));
  // The reason stays for the log line, told apart from a record in use.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  const std::string after = readAll(install + kInstallManifestName);
  EXPECT_TRUE(after == oldRecord) << "the record of " << oldRecord.size()
                                  << " bytes became one of " << after.size();
  bool created = false;
  EXPECT_EQ(readInstallManifest(install, &created), shortList);
  EXPECT_TRUE(created);
  EXPECT_FALSE(fileExists(install + kInstallManifestSpareName)) << "the cut spare is left";
}

}  // namespace
