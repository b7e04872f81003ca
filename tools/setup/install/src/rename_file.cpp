#include "setup/rename_file.h"

#include <windows.h>
#include <shellapi.h>

int renameFile(const std::wstring& from, const std::wstring& to) {
  // The shell wants each path followed by two zeros.
  wchar_t src[262] = {};
  wchar_t dst[262] = {};
  from.copy(src, 258);
  to.copy(dst, 258);
  SHFILEOPSTRUCTW op = {};
  op.wFunc = FO_RENAME;
  op.pFrom = src;
  op.pTo = dst;
  op.fFlags = FOF_NO_UI;
  if (SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted) return 0;
  if (MoveFileW(from.c_str(), to.c_str())) return 0;
  DWORD err = GetLastError();
  return err ? static_cast<int>(err) : 1;
}
