/* Stand-ins for roomhost.dll in the launcher's tests. Built twice: with FAKE_ENTRY, RoomHostA
 * writes the module handles' agreement and its arguments to the file named by
 * FAKE_ROOMHOST_OUT and returns FAKE_ROOMHOST_RESULT; without it the DLL has no RoomHostA. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#ifdef FAKE_ENTRY
__declspec(dllexport) int RoomHostA(HINSTANCE instance, HMODULE self, int argc, char** argv) {
  const char* out = getenv("FAKE_ROOMHOST_OUT");
  const char* result = getenv("FAKE_ROOMHOST_RESULT");
  HMODULE mine = NULL;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     (LPCSTR)(void*)&RoomHostA, &mine);
  if (out) {
    FILE* f = fopen(out, "w");
    if (f) {
      int i;
      fprintf(f, "instance %s\nself %s\nargc %d\n",
              instance == GetModuleHandleA(NULL) ? "launcher" : "other",
              self == mine ? "this" : "other", argc);
      for (i = 0; i < argc; ++i) fprintf(f, "%s\n", argv[i]);
      fclose(f);
    }
  }
  return result ? atoi(result) : 0;
}
#else
__declspec(dllexport) int SomethingElse(void) { return 1; }
#endif
