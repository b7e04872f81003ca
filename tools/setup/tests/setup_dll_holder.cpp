// Keeps a DLL loaded, as a running program does, for the installer's end-to-end tests:
//   setup_dll_holder PATH   -> loads PATH (its dependencies from its own folder), prints
//                              "loaded", and keeps it until its input ends.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: setup_dll_holder PATH\n");
    return 2;
  }
  HMODULE dll = LoadLibraryExW(argv[1], nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!dll) {
    printf("failed %lu\n", GetLastError());
    return 1;
  }
  printf("loaded\n");
  fflush(stdout);
  char line[64];
  while (fgets(line, sizeof line, stdin)) {
  }
  FreeLibrary(dll);
  return 0;
}
