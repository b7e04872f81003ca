// The installer the update tests download: it only writes a mark file saying it ran.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* mark = getenv("TANDREL_INSTALLER_MARK");
  if (!mark) return 2;
  FILE* f = fopen(mark, "w");
  if (!f) return 3;
  fprintf(f, "ran with %d arguments\n", argc - 1);
  fclose(f);
  return 0;
}
