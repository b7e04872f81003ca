// DLLs loaded for the life of an object, never from the working folder or PATH.
#include "internal.h"
#include "vqcommon/sys.h"

namespace JZ {
namespace sys {

AutoModule::AutoModule(HINSTANCE caller) : caller_(caller), module_(nullptr) {}

AutoModule::~AutoModule() { Free(); }

int AutoModule::Load(const wchar_t* file) {
  Free();
  if (file == nullptr || *file == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::wstring path;
  if (vqcommon::IsAbsolutePath(file)) {
    path = file;
  } else {
    std::wstring folder =
        vqcommon::FolderOf(vqcommon::ModulePath(caller_ ? caller_ : GetModuleHandleW(nullptr)));
    if (folder.empty()) return 0;
    path = folder + L"\\" + file;
  }
  // With a full path, LOAD_WITH_ALTERED_SEARCH_PATH looks for the DLL's own imports in its
  // folder first, as a program's folder is for the program.
  module_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  return module_ != nullptr ? 1 : 0;
}

void AutoModule::Free() {
  if (module_ != nullptr) FreeLibrary(module_);
  module_ = nullptr;
}

FARPROC AutoModule::GetProc(const char* name) const {
  return module_ != nullptr && name != nullptr ? GetProcAddress(module_, name) : nullptr;
}

}  // namespace sys
}  // namespace JZ
