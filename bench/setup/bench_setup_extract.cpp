// bench_setup_extract INSTALLER FOLDER [ROUNDS]: extracts the installer's payload (resource "ZIP"
// 101, read from memory as the installer reads it) into FOLDER with the install code, ROUNDS
// times (3 by default); prints "round <n> <milliseconds>" for each, "best <milliseconds>", and
// "decode <milliseconds>": the best time to decode every item without writing anything.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "setup/link_safe_files.h"
#include "setup/payload_extract.h"
#include "setup/setup_paths.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: bench_setup_extract INSTALLER FOLDER [ROUNDS]\n");
    return 2;
  }
  HMODULE installer = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  HRSRC res = installer ? FindResourceW(installer, MAKEINTRESOURCEW(101), L"zip") : nullptr;
  HGLOBAL loaded = res ? LoadResource(installer, res) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  const size_t size = res ? SizeofResource(installer, res) : 0;
  if (!data || !size) {
    fprintf(stderr, "no payload in the installer\n");
    return 1;
  }
  std::wstring folder = argv[2];
  if (folder.back() != L'\\') folder += L'\\';
  const int rounds = argc > 3 ? _wtoi(argv[3]) : 3;
  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  double best = 0;
  for (int r = 0; r < rounds; ++r) {
    emptyDirectory(folder);
    ensureDirectory(folder);
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    bool ok = extractArchive(data, size, folder, nullptr, nullptr);
    QueryPerformanceCounter(&t1);
    if (!ok) {
      fprintf(stderr, "extraction failed\n");
      return 1;
    }
    double ms = 1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / freq.QuadPart;
    printf("round %d %.1f\n", r + 1, ms);
    if (r == 0 || ms < best) best = ms;
  }
  printf("best %.1f\n", best);
  double decodeBest = 0;
  for (int r = 0; r < rounds; ++r) {
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    PayloadArchive archive;
    if (archive.open(data, size) != SZ_OK) return 1;
    for (size_t i = 0; i < archive.count(); ++i) {
      const uint8_t* item = nullptr;
      size_t itemSize = 0;
      if (!archive.isDir(i) && archive.extract(i, &item, &itemSize) != SZ_OK) return 1;
    }
    QueryPerformanceCounter(&t1);
    double ms = 1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / freq.QuadPart;
    if (r == 0 || ms < decodeBest) decodeBest = ms;
  }
  printf("decode %.1f\n", decodeBest);
  return 0;
}
