/*
 * Answers the driver's hold-process and wait-exit verbs through one pid-to-handle map.
 * hold-process opens a handle once per pid. wait-exit waits on that handle, reads the exit code,
 * then closes the handle and forgets the pid, so each wait-exit needs its own earlier hold.
 */
#include "process_exit.h"

#include <windows.h>

#include <map>
#include <string>

#include "answer.h"

using nlohmann::json;

namespace {

std::map<DWORD, HANDLE>& held() {
  static std::map<DWORD, HANDLE> handles;
  return handles;
}

}  // namespace

bool RunProcessCommand(const Command& c, json* answer) {
  if (c.verb != "hold-process" && c.verb != "wait-exit") return false;
  const DWORD pid = static_cast<DWORD>(c.num("pid", 0));
  if (!pid) {
    *answer = Fail("no pid= given");
    return true;
  }
  if (c.verb == "hold-process") {
    // Holding a pid again keeps the handle already open rather than opening a second one.
    if (!held().count(pid)) {
      HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
      if (!h) {
        *answer = Fail("cannot open process " + std::to_string(pid) + ": " +
                       std::to_string(GetLastError()));
        return true;
      }
      held()[pid] = h;
    }
    *answer = {{"ok", true}};
    return true;
  }
  auto it = held().find(pid);
  if (it == held().end()) {
    *answer = Fail("process not held: " + std::to_string(pid));
    return true;
  }
  const long long timeout = c.num("timeout", 10000);
  // A negative timeout becomes 0, a single check without waiting. On timeout the handle stays
  // held, so a later wait-exit can try again.
  if (WaitForSingleObject(it->second, static_cast<DWORD>(timeout < 0 ? 0 : timeout)) !=
      WAIT_OBJECT_0) {
    *answer = Fail("timeout waiting for process " + std::to_string(pid) + " to end");
    return true;
  }
  DWORD code = 0;
  GetExitCodeProcess(it->second, &code);
  CloseHandle(it->second);
  held().erase(it);
  *answer = {{"ok", true}, {"exitCode", static_cast<long>(code)}};
  return true;
}
