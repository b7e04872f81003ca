// Paths, folders and text helpers shared by the installer and the uninstaller.
#pragma once
#include <windows.h>
#include <string>

#include "setup/product_names.h"


// folder with a trailing backslash added when it has none. An empty text stays empty: it names
// no folder, and "\" alone would be the root of the current drive.
std::wstring withBackslash(const std::wstring& folder);
// A special folder (a CSIDL_ value) without a trailing backslash; empty when the system cannot
// resolve it.
std::wstring specialFolder(int csidl);

// %APPDATA%\ with a trailing backslash: where the per-user data folder lies, as a path only.
// Never a HeldWay's base: the user can make it, or a folder above it, a link, so a way below it
// is held from userOwnedBase (held_way.h) like every other.
std::wstring userDataBase();
// base + "ZAVire\Tandrel\" (not created).
std::wstring productDataFolder(const std::wstring& base);
// %APPDATA%\ZAVire\Tandrel\ with a trailing backslash, created on every call (never through a
// link on its way).
std::wstring productDataPath();
// productDataPath + "setup\" + pathDigest(installDir) + "\", created on every call.
std::wstring setupCachePath(const std::wstring& installDir);
// productDataPath + "update\" + pathDigest(installDir) + "\", not created.
std::wstring updateCachePath(const std::wstring& installDir);

// Lower case, "/" -> "\", single backslashes, none at either end.
std::wstring normalizePath(const std::wstring& path);
// MD5 of normalizePath(path) in the ANSI code page, 32 lower-case hex digits; "" when empty.
std::wstring pathDigest(const std::wstring& path);
// The longest name of one item the system can be handed: its counted strings hold a 16-bit
// count of bytes. A longer name names no item anywhere.
constexpr size_t kLongestItemName = 0xFFF0 / sizeof(wchar_t);
// A relative path that stays below its folder and can name an item: not empty, no drive, no
// leading backslash, and no empty, "." or ".." part nor one longer than kLongestItemName.
bool isSafeRelativeName(const std::wstring& name);
// Case-insensitive over the shorter length, then by length; 0 means equal.
int compareNoCase(const std::wstring& a, const std::wstring& b);

// Creates a folder with all missing parents by path; true when it exists afterwards. For the
// tests and tools that run as the user: the setup programs make their folders through HeldWay.
bool ensureDirectory(const std::wstring& folder);

std::string toMultiByte(const wchar_t* text, int count, UINT codePage);
std::wstring toWideChar(const char* bytes, int count, UINT codePage);
