#include "setup/firewall_rules.h"

#include "setup/client_process.h"
#include "setup/dll_search.h"
#include "setup/run_process.h"
#include "setup/setup_log.h"

namespace {

// "advfirewall firewall <verb> rule name="<client>"" and the rest. The client's path goes
// between quotes: a quote or a line break would end it early and let the rest be read as more
// arguments, and a "%" could be expanded into anything.
bool ruleArguments(const wchar_t* verb, const std::wstring& clientExe, const std::wstring& rest,
                   std::wstring* arguments) {
  if (clientExe.empty() || clientExe.find_first_of(L"\"\r\n%") != std::wstring::npos)
    return false;
  *arguments = std::wstring(L"advfirewall firewall ") + verb + L" rule name=\"" + clientExe +
               L"\"" + rest;
  return arguments->size() < 1024;
}

}  // namespace

std::wstring systemNetshPath() { return systemFilePath(L"netsh.exe"); }

bool firewallAddArguments(const std::wstring& clientExe, const wchar_t* direction,
                          std::wstring* arguments) {
  return ruleArguments(L"add", clientExe,
                       L" program=\"" + clientExe + L"\" action=allow dir=" + direction,
                       arguments);
}

bool firewallDeleteArguments(const std::wstring& installDir, std::wstring* arguments) {
  return !installDir.empty() &&
         ruleArguments(L"del", clientExePath(installDir), std::wstring(), arguments);
}

void addFirewallRules(const std::wstring& clientExe) {
  const std::wstring netsh = systemNetshPath();
  if (netsh.empty()) return;
  for (const wchar_t* dir : {L"in", L"out"}) {
    std::wstring arguments;
    if (!firewallAddArguments(clientExe, dir, &arguments)) {
      printLog(L"addFirewallRules, refused program path %ls", clientExe.c_str());
      return;
    }
    runProcess(netsh, arguments, std::wstring(), kNetshWaitMs, true);
  }
}

void deleteFirewallRules(const std::wstring& installDir) {
  std::wstring arguments;
  if (!firewallDeleteArguments(installDir, &arguments)) {
    printLog(L"deleteFirewallRules, refused install path %ls", installDir.c_str());
    return;
  }
  // By full path: the uninstaller's copy runs from a user-writable folder, also its current
  // folder.
  const std::wstring netsh = systemNetshPath();
  if (netsh.empty()) return;
  runProcess(netsh, arguments, std::wstring(), kUninstallNetshWaitMs, true);
}
