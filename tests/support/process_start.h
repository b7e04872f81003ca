// Starting a test's helper program, by the harness's rule, stated once in
// tests/harness/winekit/startup.py:
//   RULE: A start that died in Wine's own start-up, before any of the program's code ran, is
//   made once more, and only once; every other ending stands.
// Here such a death is CreateProcessW failing with ERROR_INTERNAL_ERROR, as Wine reports a new
// process that died in its start-up (a heavily loaded machine makes that happen now and then).
// Every other failure is the caller's to report.
#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

// Runs create() (a CreateProcess call that sets the last error) at most twice: again only after
// a death in Wine's start-up. Returns what the last try returned, with its last error.
template <typename Create>
BOOL startRetryingWineStartup(Create create) {
  BOOL started = FALSE;
  for (int attempt = 0; attempt < 2 && !started; ++attempt) {
    started = create();
    if (!started && GetLastError() != ERROR_INTERNAL_ERROR) break;
  }
  return started;
}

// CreateProcessW with the rule above. Each try gets its own copy of the command line, which
// CreateProcessW may write into.
inline BOOL startProcess(const wchar_t* application, const std::wstring& commandLine,
                         BOOL inheritHandles, STARTUPINFOW* si, PROCESS_INFORMATION* pi) {
  return startRetryingWineStartup([&] {
    std::wstring line = commandLine;
    return CreateProcessW(application, &line[0], nullptr, nullptr, inheritHandles, 0, nullptr,
                          nullptr, si, pi);
  });
}

}  // namespace testsupport
