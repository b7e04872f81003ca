// Run by with_file_limit.sh (its own test program, never without the limit): no file this
// process writes may grow past a few dozen KiB, as on a disk that fills up, so the payload's
// larger install-folder items fail part way through every write try.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "decompress_listener.h"
#include "setup/held_way.h"
#include "setup/setup_decompressor.h"
#include "test_util.h"

namespace {

// Every name below the held folder, relative to it, folders included.
void collectNames(const HeldWay& way, const std::wstring& prefix, std::vector<std::wstring>* out) {
  for (const HeldWay::Entry& entry : way.list()) {
    out->push_back(prefix + entry.name);
    if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) && !isLinkAttributes(entry.attributes))
      collectNames(HeldWay(way, entry.name, false), prefix + entry.name + L"\\", out);
  }
}

// The failing item's partial file and the ".old" its earlier try was moved to go with the items
// written before it: the folder made for the install is left empty for a retry.
TEST(SetupDecompressor, FailedWriteLeavesNeitherThePartialFileNorItsOldInTheFolderItCreated) {
  const std::wstring scratch = scratchFolder(L"file_limit");
  ASSERT_FALSE(writeAll(scratch + L"probe.bin", std::string(100000, 'x')))
      << "run without with_file_limit.sh: writes are not limited";
  const std::wstring install = scratch + L"Tandrel\\";
  useOwnTemp(L"file_limit");
  ASSERT_TRUE(ensureDirectory(install));
  WQSetupDecompressor worker;
  FinishListener listener;
  worker.setListener(&listener);
  worker.setInstallDir(install, true);
  ASSERT_TRUE(worker.start(false));
  EXPECT_EQ(listener.finishes, 1);
  EXPECT_FALSE(listener.result);
  const HeldWay way(userOwnedBase(install), install, false);
  ASSERT_TRUE(way.held());
  std::vector<std::wstring> left;
  collectNames(way, L"", &left);
  for (const std::wstring& name : left) ADD_FAILURE() << "left behind: " << utf8(name);
}

}  // namespace
