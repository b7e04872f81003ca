// What the installer does outside the install folder: registry entries, shortcuts, pinned
// shortcuts, the Winsock category, firewall rules, and starting programs.
#pragma once
#include <windows.h>
#include <string>

constexpr const wchar_t kProductDisplayName[] = L"岚铃助手";
constexpr const wchar_t kPublisherName[] = L"岚铃科技";
constexpr const wchar_t kMakerWebAddress[] = L"http://www.zavire.com/";
constexpr const wchar_t kProductKey[] = L"Software\\ZAVire\\Tandrel";
constexpr const wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tandrel";
constexpr const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t kRunValueName[] = L"Tandrel";
// How long the installer waits for one netsh run.
constexpr DWORD kNetshWaitMs = 30000;

// The install folder for a typed or passed folder: one trailing backslash, a drive root with
// extra backslashes cut to the root, and "Tandrel\" appended to a drive root.
std::wstring settleInstallPath(const std::wstring& text);

// HKCU product key ("InstallDir", "RootDir") and uninstall entry; false when a key failed.
bool writeProductRegistry(const std::wstring& installDir);
// Writes or deletes the Run value; false when the Run key does not open.
bool setAutoRunValue(const std::wstring& installDir, bool on);

// A shell link with a target and a working folder.
bool createLink(const std::wstring& target, const std::wstring& linkFile,
                const std::wstring& workingFolder);
// Desktop, Programs\岚铃助手\ (client and uninstaller) and Start menu links.
void createShortcuts(const std::wstring& installDir);
// Rewrites pinned links (Quick Launch, User Pinned\StartMenu and TaskBar) whose target is the
// client in the install folder.
void retargetPinnedShortcuts(const std::wstring& installDir);
// Only the .lnk files of one folder; returns how many were rewritten.
int retargetLinksIn(const std::wstring& folder, const std::wstring& clientExe);

// WSCSetApplicationCategory(path, LSP_SYSTEM) from ws2_32 loaded at run time.
bool setWinsockCategory(const std::wstring& clientExe);

// The netsh command line for one rule, starting with the quoted full netsh path; false for a
// program path that could break out of its quotes.
bool firewallRuleCommand(const std::wstring& netshPath, const std::wstring& clientExe,
                         const wchar_t* direction, std::wstring* commandLine);
std::wstring systemNetshPath();
// The "in" and "out" allow rules, each run hidden and waited for (bounded).
void addFirewallRules(const std::wstring& clientExe);

// Starts application (full path, never searched for) with the given command line. waitMs 0:
// don't wait. Returns false when the process could not be started.
bool runProcess(const std::wstring& application, const std::wstring& commandLine,
                const std::wstring& workingFolder, DWORD waitMs, bool hidden);
