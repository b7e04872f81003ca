// The installer the update tests download: it only writes a mark file saying it ran, with its
// own size (which tells one installer file from another).
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* mark = getenv("TANDREL_INSTALLER_MARK");
  if (!mark) return 2;
  wchar_t self[MAX_PATH + 1] = {0};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  long long size = -1;
  if (GetFileAttributesExW(self, GetFileExInfoStandard, &data))
    size = (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  FILE* f = fopen(mark, "w");
  if (!f) return 3;
  fprintf(f, "ran with %d arguments\nsize %lld\n", argc - 1, size);
  fclose(f);
  return 0;
}
