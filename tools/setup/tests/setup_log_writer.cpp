// A program that writes one setup log beside others:
//   setup_log_writer FOLDER NAME TAG COUNT READY GO
// opens FOLDER\NAME as a setup log with the line "TAG opened", signals the event READY, waits
// for the event GO, then writes COUNT lines "TAG <n> <padding>" (n from 0). Exits 0 when it
// wrote them, 2 on a bad command line, 3 when GO never came.
#include <windows.h>

#include <stdlib.h>

#include <string>

#include "setup/setup_log.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 7) return 2;
  const std::wstring tag = argv[3];
  const int count = _wtoi(argv[4]);
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[5]);
  HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, argv[6]);
  if (!ready || !go || count <= 0) return 2;
  SetupLogFile log(argv[1]);
  log.setFileName(argv[2]);
  log.writeLine(tag + L" opened");
  SetEvent(ready);
  if (WaitForSingleObject(go, 120000) != WAIT_OBJECT_0) return 3;
  // Long lines: a line written over another's is then seen cut, not only missing.
  const std::wstring padding(200, tag.back());
  for (int i = 0; i < count; ++i) log.writeLine(tag + L" " + std::to_wstring(i) + L" " + padding);
  return 0;
}
