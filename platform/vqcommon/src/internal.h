// Helpers shared by the pieces of vqcommon.dll; not exported.
#pragma once

#include <string>

#include "vqcommon/export.h"

namespace vqcommon {

// The product name given to JZ::log::SetProductName ("Tandrel" until then).
std::wstring ProductName();
void SetProduct(const wchar_t* name);

// "<per-user application data folder>\<product>", without a trailing backslash; empty when
// the system has no such folder.
std::wstring ProductDataFolder();

// Creates folder and its missing parents. True when it exists afterwards.
bool EnsureFolder(const std::wstring& folder);

// Value of an environment variable, empty when unset.
std::wstring EnvW(const wchar_t* name);

// Full path of a module (any length).
std::wstring ModulePath(HMODULE module);

// Folder part of a path (without the trailing separator).
std::wstring FolderOf(const std::wstring& path);

// "C:\..." or "\\server\..." (either slash).
bool IsAbsolutePath(const wchar_t* path);

std::string ToUtf8(const wchar_t* text, size_t length);
std::wstring FromUtf8(const char* text, size_t length);

}  // namespace vqcommon
