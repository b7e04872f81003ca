// Run by with_file_limit.sh (its own test program, never without the limit): no file this
// process writes may grow past a few dozen KiB, as on a disk that fills up, so the payload's
// larger install-folder items fail part way through every write try.
#include <gtest/gtest.h>
#include <windows.h>

#include "extraction_run.h"
#include "test_util.h"

namespace {

// The failing item's partial file and the ".old" its earlier try was moved to go with the items
// written before it: the folder made for the install is left empty for a retry.
TEST(SetupDecompressor, FailedWriteLeavesNeitherThePartialFileNorItsOldInTheFolderItCreated) {
  const std::wstring scratch = scratchFolder(L"file_limit");
  ASSERT_FALSE(writeAll(scratch + L"probe.bin", std::string(100000, 'x')))
      << "run without with_file_limit.sh: writes are not limited";
  const std::wstring install = scratch + L"Tandrel\\";
  useOwnTemp(L"file_limit");
  ASSERT_TRUE(ensureDirectory(install));
  FinishListener listener;
  runWorker(&listener, install, true);
  EXPECT_EQ(listener.finishes, 1);
  EXPECT_FALSE(listener.result);
  for (const std::wstring& name : namesBelow(install))
    ADD_FAILURE() << "left behind: " << utf8(name);
}

}  // namespace
