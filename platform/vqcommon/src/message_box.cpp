// Message boxes whose texts come from a module's string table.
#include "internal.h"
#include "vqcommon/util.h"

namespace JZ {
namespace util {

namespace {
bool LoadText(HINSTANCE module, unsigned int id, std::wstring& out) {
  const wchar_t* p = nullptr;
  // Length 0 asks for a read-only pointer into the resource (not zero-terminated).
  int n = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&p), 0);
  if (n <= 0 || p == nullptr) return false;
  out.assign(p, static_cast<size_t>(n));
  return true;
}
}  // namespace

int SysMessageBox(HWND owner, HINSTANCE module, unsigned int textId, unsigned int captionId,
                  unsigned int flags) {
  if (module == nullptr) module = GetModuleHandleW(nullptr);
  std::wstring text, caption;
  if (!LoadText(module, textId, text)) return 0;
  LoadText(module, captionId, caption);  // an untitled box is still useful
  return MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

}  // namespace util
}  // namespace JZ
