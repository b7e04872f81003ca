// The firewall rules named after the client, added by the installer and deleted by the
// uninstaller with the system's netsh.
#pragma once
#include <windows.h>
#include <string>

// How long the installer waits for one netsh run that adds a rule.
constexpr DWORD kNetshWaitMs = 30000;
// How long a netsh run deleting the rules may take before the removal goes on without it.
constexpr DWORD kUninstallNetshWaitMs = 10000;

// System32\netsh.exe; empty when the system folder cannot be read.
std::wstring systemNetshPath();
// The netsh arguments adding the allow rule of one direction ("in", "out") for the client;
// false for a program path that could break out of its quotes.
bool firewallAddArguments(const std::wstring& clientExe, const wchar_t* direction,
                          std::wstring* arguments);
// The netsh arguments deleting the rules named after the install folder's client; false for a
// folder whose client path could break out of its quotes.
bool firewallDeleteArguments(const std::wstring& installDir, std::wstring* arguments);
// The "in" and "out" allow rules, each run hidden and waited for (bounded).
void addFirewallRules(const std::wstring& clientExe);
// Deletes the rules of the install folder's client, run hidden and waited for (bounded).
void deleteFirewallRules(const std::wstring& installDir);
