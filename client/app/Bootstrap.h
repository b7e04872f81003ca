// The client's start-up behind RoomHostA: the window toolkit's application over the skin
// package, then the run step (login window, main window, message loop).
#pragma once

#include <winsock2.h>  // before windows.h, which the toolkit's headers bring

#include <windows.h>

#include "soui/soui.h"

// The client's application object; the toolkit's application as it stands.
class CApplication : public SOUI::SApplication {
 public:
  CApplication(SOUI::IRenderFactory* render, HINSTANCE instance, const wchar_t* hostClass)
      : SOUI::SApplication(render, instance, hostClass) {}
  ~CApplication() override;
};

// -1 when out is null or already holds an application; otherwise sets up the application,
// stores it in *out (the caller deletes it) and returns runClient's result.
int bootstrapApplication(HINSTANCE instance, HMODULE skin, int argc, char** argv,
                         CApplication** out);

// The run step: 0 when the first login window is closed without a login, else the message
// loop's quit code.
int runClient(CApplication* app);
