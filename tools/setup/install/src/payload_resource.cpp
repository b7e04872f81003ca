/*
 * Finds the payload among this module's resources by kPayloadResourceId and returns a pointer and
 * size into the loaded image, with nothing copied.
 */
#include <windows.h>

#include "setup/setup_decompressor.h"
#include "setup/setup_log.h"

bool loadPayloadResource(const void** data, size_t* size) {
  // Resource type names compare without case: "zip" finds the "ZIP" resource.
  HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(kPayloadResourceId), L"zip");
  if (!res) {
    printLog(L"WQSetupDecompressor::_load7zDataFromResource, Find resource(bin.7z) fail.");
    return false;
  }
  HGLOBAL mem = LoadResource(nullptr, res);
  if (!mem) {
    printLog(L"WQSetupDecompressor::_load7zDataFromResource, Load resource(bin.7z) fail.");
    return false;
  }
  *size = SizeofResource(nullptr, res);
  *data = LockResource(mem);
  return *data != nullptr;
}
