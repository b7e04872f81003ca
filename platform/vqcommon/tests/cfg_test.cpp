#include <gtest/gtest.h>

#include "test_support.h"
#include "vqcommon/cfg.h"

namespace {

class CfgTest : public ::testing::Test {
 protected:
  void SetUp() override { JZ::cfg::SetStoreDirectory(dir_.path().c_str()); }
  void TearDown() override { JZ::cfg::SetStoreDirectory(nullptr); }

  // Reads key through a second process; returns its exit code (0 stored, 3 not stored).
  long ReadInOtherProcess(const wchar_t* key, std::string& value) {
    std::wstring out = dir_.file(L"out.txt");
    DeleteFileW(out.c_str());
    long rc = vqtest::RunAndWait(vqtest::ProgramFolder() + L"\\vqcommon_test_helper.exe",
                                 L"cfg-get \"" + dir_.path() + L"\" " + key + L" \"" + out + L"\"");
    value = vqtest::ReadFileBytes(out);
    return rc;
  }

  vqtest::TempDir dir_{L"vqcfg"};
};

TEST_F(CfgTest, SavedValuesAreReadByASecondProcess) {
  JZ::cfg::set("username", L"10086");
  JZ::cfg::set("password", L"85E813540F0AB405");
  JZ::cfg::set("note", L"line1\nline2 \\ = \u623f\u95f4");
  ASSERT_TRUE(JZ::cfg::save());
  std::string v;
  ASSERT_EQ(ReadInOtherProcess(L"username", v), 0);
  EXPECT_EQ(v, "10086");
  ASSERT_EQ(ReadInOtherProcess(L"note", v), 0);
  EXPECT_EQ(v, "line1\nline2 \\ = \xE6\x88\xBF\xE9\x97\xB4");
  EXPECT_EQ(ReadInOtherProcess(L"absent", v), 3);
}

TEST_F(CfgTest, UnsavedChangesStayInThisProcess) {
  JZ::cfg::set("volunm", L"80");
  ASSERT_TRUE(JZ::cfg::save());
  JZ::cfg::set("volunm", L"20");
  std::string v;
  ASSERT_EQ(ReadInOtherProcess(L"volunm", v), 0);
  EXPECT_EQ(v, "80");
  EXPECT_EQ(JZ::cfg::get("volunm", L""), L"20");
}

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
  ASSERT_TRUE(vqtest::WriteFileBytes(JZ::cfg::GetStorePath(),
                                     "garbage line\r\n=novalue\r\nLength=16\r\n# x=1\r\nempty=\r\n"));
  JZ::cfg::SetStoreDirectory(dir_.path().c_str());  // drop memory, read the file again
  EXPECT_EQ(JZ::cfg::get("Length"), L"16");
  EXPECT_EQ(JZ::cfg::get("# x", L"-"), L"-");
  EXPECT_EQ(JZ::cfg::get("empty", L"-"), L"-");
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
  EXPECT_EQ(vqtest::ReadFileBytes(JZ::cfg::GetStorePath()), "k=2\r\n");
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir_.path() + L"\\*.tmp").c_str(), &fd);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  if (h != INVALID_HANDLE_VALUE) FindClose(h);
}

TEST_F(CfgTest, SaveCreatesMissingFolders) {
  std::wstring deeper = dir_.file(L"a\\b\\c");
  JZ::cfg::SetStoreDirectory(deeper.c_str());
  JZ::cfg::set("x", L"y");
  ASSERT_TRUE(JZ::cfg::save());
  EXPECT_EQ(vqtest::ReadFileBytes(deeper + L"\\config.ini"), "x=y\r\n");
}

}  // namespace
