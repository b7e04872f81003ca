// Resources of a module (the skin package), addressed as "TYPE:NAME".
#include <cwctype>

#include "soui/res.h"

namespace SOUI {
namespace {

// Upper-cases each character with towupper, so lookups match the names the resource compiler
// stored.
std::wstring Upper(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towupper(c));
  return s;
}

class PeResProvider : public TObjRefImpl<IResProvider> {
 public:
  // The module handle comes in wParam and lParam is unused; a null module makes Init fail.
  bool Init(WPARAM wParam, LPARAM) override {
    module_ = reinterpret_cast<HMODULE>(wParam);
    return module_ != nullptr;
  }
  bool HasResource(const wchar_t* type, const wchar_t* name) override {
    return Find(type, name) != nullptr;
  }
  // data points into the module's loaded resource, which stays valid while the module is loaded;
  // the caller must not free it.
  bool GetRawBuffer(const wchar_t* type, const wchar_t* name, const void** data,
                    size_t* size) override {
    HRSRC r = Find(type, name);
    if (!r) return false;
    HGLOBAL g = LoadResource(module_, r);
    const void* p = g ? LockResource(g) : nullptr;
    if (!p) return false;
    *data = p;
    *size = SizeofResource(module_, r);
    return true;
  }

 private:
  // The resource compiler stores names in upper case; look them up the same way.
  HRSRC Find(const wchar_t* type, const wchar_t* name) {
    // A null or empty type or name finds nothing.
    if (!module_ || !type || !name || !*type || !*name) return nullptr;
    return FindResourceW(module_, Upper(name).c_str(), Upper(type).c_str());
  }
  HMODULE module_ = nullptr;
};

}  // namespace

// Only RES_PE is supported; any other type returns false with out set to null.
bool CreateResProvider(ResProviderType type, IResProvider** out) {
  if (!out) return false;
  *out = nullptr;
  if (type != RES_PE) return false;
  *out = new PeResProvider();
  return true;
}

// Splits at the first colon: "IMG:logo" gives "IMG" and "logo", "a:b:c" gives "a" and "b:c", and
// an id without a colon gives an empty type and the whole id as the name.
void SplitResId(const std::wstring& id, std::wstring* type, std::wstring* name) {
  size_t colon = id.find(L':');
  if (colon == std::wstring::npos) {
    type->clear();
    *name = id;
    return;
  }
  *type = id.substr(0, colon);
  *name = id.substr(colon + 1);
}

}  // namespace SOUI
