/*
 * Renames within a held folder; returns 0, else the last error, else 1.
 */
#include "setup/rename_file.h"

int renameFile(const HeldWay& way, const std::wstring& from, const std::wstring& to) {
  if (way.rename(from, to)) return 0;
  const DWORD err = GetLastError();
  return err ? static_cast<int>(err) : 1;
}
