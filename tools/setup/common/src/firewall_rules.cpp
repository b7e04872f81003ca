#include "setup/firewall_rules.h"
#include "setup/run_process.h"
#include "setup/setup_log.h"

std::wstring systemNetshPath() {
  wchar_t sys[MAX_PATH] = {};
  UINT n = GetSystemDirectoryW(sys, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::wstring();
  return std::wstring(sys) + L"\\netsh.exe";
}

bool firewallRuleCommand(const std::wstring& netshPath, const std::wstring& clientExe,
                         const wchar_t* direction, std::wstring* commandLine) {
  // The path goes between quotes on a command line: a quote or a line break would end it early
  // and let the rest be read as more arguments.
  if (clientExe.empty() || clientExe.find_first_of(L"\"\r\n%") != std::wstring::npos)
    return false;
  *commandLine = L"\"" + netshPath + L"\" advfirewall firewall add rule name=\"" + clientExe +
                 L"\" program=\"" + clientExe + L"\" action=allow dir=" + direction;
  return commandLine->size() < 1024;
}

void addFirewallRules(const std::wstring& clientExe) {
  const std::wstring netsh = systemNetshPath();
  if (netsh.empty()) return;
  for (const wchar_t* dir : {L"in", L"out"}) {
    std::wstring cmd;
    if (!firewallRuleCommand(netsh, clientExe, dir, &cmd)) {
      printLog(L"WQSetupCore::_addFirewallRules, refused program path %ls", clientExe.c_str());
      return;
    }
    runProcess(netsh, cmd, std::wstring(), kNetshWaitMs, true);
  }
}
