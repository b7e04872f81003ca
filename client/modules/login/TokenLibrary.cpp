#include "login/TokenLibrary.h"

#include <winsock2.h>
#include <windows.h>

#include "vqcommon/sys.h"

namespace {

typedef void* (*TokenNew)();
typedef void (*TokenCalc)(void*);
typedef const char* (*TokenText)(void*);
typedef void (*TokenFree)(void*);

// The module this code is linked into (the client library, or a test program).
HMODULE ownModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ownModule), &module);
  return module;
}

template <class F>
F bind(const JZ::sys::AutoModule& lib, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(lib.GetProc(name)));
}

}  // namespace

void fetchLoginToken(std::string& salt, std::string& key) {
  salt.clear();
  key.clear();
  // Only from our own folder: never the working folder or PATH, where anyone may plant a DLL.
  JZ::sys::AutoModule lib(ownModule());
  if (!lib.Load(L"live.dll")) return;
  auto tokenNew = bind<TokenNew>(lib, "lv_token_new");
  if (!tokenNew) return;
  auto calc = bind<TokenCalc>(lib, "lv_token_calc");
  auto getSalt = bind<TokenText>(lib, "lv_token_get_salt");
  auto getKey = bind<TokenText>(lib, "lv_token_get_key");
  auto tokenFree = bind<TokenFree>(lib, "lv_token_free");
  void* token = tokenNew();
  if (calc) calc(token);
  if (getSalt) {
    const char* text = getSalt(token);
    if (text) salt = text;
  }
  if (getKey) {
    const char* text = getKey(token);
    if (text) key = text;
  }
  if (tokenFree) tokenFree(token);
}
