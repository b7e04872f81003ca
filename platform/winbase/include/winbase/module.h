// The module whose instance handle registers the window classes and loads icons. init() is
// called by the application object; until then (and after term()) the program's own module is
// used.
#pragma once

#include <windows.h>

namespace winbase {

class Module {
 public:
  static void init(HINSTANCE instance = nullptr);
  static void term();
  static HINSTANCE instance();
};

}  // namespace winbase
