// A DLL loaded for the life of one object.
#pragma once

#include "vqcommon/export.h"

namespace JZ {
namespace sys {

class VQCOMMON_API AutoModule {
 public:
  // caller: the module whose folder a bare file name is looked up in (the process's program
  // when null).
  explicit AutoModule(HINSTANCE caller = nullptr);
  ~AutoModule();

  AutoModule(const AutoModule&) = delete;
  AutoModule& operator=(const AutoModule&) = delete;

  // Loads file and keeps it until destruction (or the next Load). A bare or relative name is
  // taken from the caller's folder only, never from the working folder or PATH; an absolute
  // path is loaded as given. The DLL's own imports are searched from its folder first.
  // Non-zero when loaded.
  int Load(const wchar_t* file);
  void Free();

  HMODULE Get() const { return module_; }
  FARPROC GetProc(const char* name) const;

 private:
  HINSTANCE caller_;
  HMODULE module_;
};

}  // namespace sys
}  // namespace JZ
