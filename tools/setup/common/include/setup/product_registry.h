// The product's registry entries below HKCU, written by the installer and deleted by the
// uninstaller: its own key, the uninstall entry and the Run value.
#pragma once
#include <windows.h>
#include <string>

#include "setup/product_names.h"

constexpr const wchar_t kProductKey[] = L"Software\\ZAVire\\Tandrel";
constexpr const wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tandrel";
constexpr const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t kRunValueName[] = L"Tandrel";

// HKCU product key ("InstallDir", "RootDir") and uninstall entry; false when a key failed.
bool writeProductRegistry(const std::wstring& installDir);
// The product key's "RootDir" as stored (the last install folder, with its trailing backslash);
// empty when the key or a text value is missing.
std::wstring readRootDir();
// Writes or deletes the Run value; false when the Run key does not open.
bool setAutoRunValue(const std::wstring& installDir, bool on);
// Deletes all three. Only a key without sub-keys goes; the parent "Software\ZAVire" stays.
void deleteProductRegistry();
