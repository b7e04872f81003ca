// Shows one form of the uninstaller's windows for a screenshot, fed as the workers feed them:
//   uninstall_shots.exe confirm|running|refused|finish READY_FILE
// Once the window has handled what was posted to it, its screen rectangle ("left top right
// bottom") is written to READY_FILE; the program runs until the window is closed.
#include <windows.h>

#include <cstdio>
#include <string>

#include "qegui/QeApplication.h"
#include "uninstall_main_window.h"
#include "uninstall_prompt_window.h"
#include "setup/uninstall_refusal.h"
#include "setup/uninstall_ui.h"

namespace {

HWND shown = nullptr;
std::wstring readyFile;

// A thread timer comes after every message posted before it was set.
void CALLBACK writeReady(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  RECT r;
  GetWindowRect(shown, &r);
  FILE* f = _wfopen(readyFile.c_str(), L"wb");
  if (!f) return;
  fprintf(f, "%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
  fclose(f);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const std::wstring form = argv[1];
  readyFile = argv[2];
  QeApplication app;
  WQUninstallUI ui;
  if (form == L"confirm" || form == L"running") {
    ui.showPrompt();
    if (form == L"running") ui.showClientRunning();
    shown = ui.prompt()->winId();
  } else if (form == L"refused") {
    ui.showPrompt();
    ui.showRefusal(UR_LinkInDataFolder);
    shown = ui.prompt()->winId();
  } else if (form == L"finish") {
    ui.showMainWindow();
    for (int i = 1; i <= 7; ++i)
      ui.onProgress(L"C:\\Program Files\\ZAVire\\Tandrel\\file" + std::to_wstring(i) + L".dll",
                    i, 200);
    ui.onCleanFinish(true);
    shown = ui.mainWindow()->winId();
  } else {
    return 2;
  }
  SetTimer(nullptr, 0, 200, writeReady);
  return app.exec();
}
