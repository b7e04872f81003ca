// RoomHostA: the client library's entry, called once by the launcher on its main thread, which
// becomes the UI thread.
#include <winsock2.h>
#include <windows.h>

#include "Bootstrap.h"
#include "LogStream.h"
#include "resource.h"
#include "vqcommon/init.h"
#include "vqcommon/lock.h"
#include "vqcommon/log.h"
#include "vqcommon/sys.h"
#include "vqcommon/util.h"

extern "C" int RoomHostA(HINSTANCE instance, HMODULE self, int argc, char** argv) {
  JZ::log::SetProductName(L"Tandrel");

  wchar_t exePath[260] = {0};
  ::GetModuleFileNameW(nullptr, exePath, 260);
  LOG_LINE(1) << L"Module: " << exePath;

  JZ::lock::CMutex mutex;
  if (mutex.Create(FALSE, L"Global\\tandrel", nullptr, 0)) {
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
      LOG_LINE(1) << "Tandrel already run";
      return 0;
    }
  } else {
    DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED) {
      LOG_LINE(1) << "Tandrel already run";
      return 0;
    }
    LOG_LINE(1) << "Tandrel create mutex error " << static_cast<unsigned long>(error);
    JZ::util::SysMessageBox(nullptr, self, IDS_INTERNAL_ERROR, IDS_CAPTION, MB_ICONERROR);
    return 0;
  }

  // The skin package comes from this library's own folder only, never from the working folder
  // or PATH (the installer starts the client elevated in the per-user data folder).
  JZ::sys::AutoModule skin(self);
  if (!skin.Load(L"res.dll")) {
    LOG_LINE(1) << "Tandrel load res.dll error " << static_cast<unsigned long>(::GetLastError());
    JZ::util::SysMessageBox(nullptr, self, IDS_RES_LOAD_FAILED, IDS_CAPTION, MB_ICONERROR);
    return -1;
  }

  LOG_LINE(1) << "Tandrel start";
  JZ::init::WSA::Instance(2, 2);
  JZ::init::Ole::Instance();
  JZ::util::SetProcessDpiAwareness(2);

  unsigned int machineId = 0;
  if (!JZ::util::GetMachineId(machineId)) machineId = 0;
  int card = JZ::vc::GetVideoCardType();
  LOG_LINE(1) << "Machine Id: " << static_cast<unsigned long>(machineId)
              << ", DisplayCardType: " << card;

  CApplication* app = nullptr;
  int result = bootstrapApplication(instance, skin.Get(), argc, argv, &app);
  delete app;
  LOG_LINE(1) << "Tandrel exit";
  skin.Free();
  mutex.Close();
  return result;
}
