/*
 * Checks where the log and settings files go once both folders are reset with null: under a folder
 * named after the product in the user's roaming application-data folder. A product name with path
 * separators or colons is turned into a single folder name.
 */
#include <gtest/gtest.h>

#include "vqcommon/cfg.h"
#include "vqcommon/log.h"

#include <shlobj.h>

namespace {

std::wstring AppData() {
  wchar_t base[MAX_PATH] = {0};
  SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base);
  return base;
}

TEST(DataFolders, LogAndSettingsLiveUnderThePerUserDataFolder) {
  JZ::log::SetLogDirectory(nullptr);
  JZ::cfg::SetStoreDirectory(nullptr);
  JZ::log::SetProductName(L"Tandrel");
  const std::wstring base = AppData() + L"\\Tandrel\\";
  ASSERT_GT(base.size(), 10u);
  EXPECT_EQ(JZ::cfg::GetStorePath(), base + L"config.ini");
  std::wstring log = JZ::log::GetLogFilePath();
  EXPECT_EQ(log.rfind(base + L"log\\Tandrel_", 0), 0u) << log;
  EXPECT_EQ(log.substr(log.size() - 4), L".log");
}

TEST(DataFolders, ProductNameIsKeptToOneFolderName) {
  JZ::log::SetLogDirectory(nullptr);
  JZ::log::SetProductName(L"..\\..\\evil:name");
  std::wstring log = JZ::log::GetLogFilePath();
  // Each backslash and colon became an underscore; the dots stay.
  EXPECT_EQ(log.rfind(AppData() + L"\\.._.._evil_name\\log\\", 0), 0u) << log;
  JZ::log::SetProductName(L"");  // ignored
  EXPECT_EQ(JZ::log::GetLogFilePath().rfind(AppData() + L"\\.._.._evil_name\\", 0), 0u);
  JZ::log::SetProductName(L"Tandrel");
}

}  // namespace
