// The uninstaller's entry: the framework's application, the controller with the window side, and
// the message loop, which runs the prompt or the progress window until it closes. The silent
// run models do their work before the loop and leave it only the quit message.
#include <windows.h>

#include "qegui/QeApplication.h"
#include "setup/dll_search.h"
#include "setup/setup_log.h"
#include "setup/uninstall_control.h"
#include "setup/uninstall_ui.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  restrictDllSearchToSystem32();
  setLogFileName(L"unistV2.log");
  printLog(L"\r\n\r\nUninstall start, command line is %ls", commandLine);
  int result = 0;
  {
    QeApplication app;
    {
      // The controller goes first: its core stops the workers that still post to the windows.
      WQUninstallUI ui;
      WQUninstallControl control(&ui);
      if (!control.uninstall()) QeApplication::quit();
      result = app.exec();
    }
  }
  printLog(L"Uninstall end, message loop result %d.", result);
  return 0;
}
