// The firewall rules named after the client, added and removed with the system's netsh.
#pragma once
#include <windows.h>
#include <string>

// How long the installer waits for one netsh run.
constexpr DWORD kNetshWaitMs = 30000;

// The netsh command line for one rule, starting with the quoted full netsh path; false for a
// program path that could break out of its quotes.
bool firewallRuleCommand(const std::wstring& netshPath, const std::wstring& clientExe,
                         const wchar_t* direction, std::wstring* commandLine);
std::wstring systemNetshPath();
// The "in" and "out" allow rules, each run hidden and waited for (bounded).
void addFirewallRules(const std::wstring& clientExe);
