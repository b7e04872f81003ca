// Second process for the tests that need one:
//   cfg-get <store folder> <key> <out file>   writes the stored value (UTF-8); exit 0 when
//                                             stored, 3 when not
//   machine-id <out file>                     writes GetMachineId's number; exit 0, 3 on failure
#include <string>

#include "vqcommon/cfg.h"
#include "vqcommon/text.h"
#include "vqcommon/util.h"

namespace {
bool WriteUtf8(const wchar_t* path, const std::wstring& text) {
  std::string data = JZ::text::toNarrowString(text.c_str(), static_cast<int>(text.size()), CP_UTF8);
  HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &put, nullptr);
  CloseHandle(f);
  return put == data.size();
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 5 && std::wstring(argv[1]) == L"cfg-get") {
    JZ::cfg::SetStoreDirectory(argv[2]);
    std::string key = JZ::text::toNarrowString(argv[3], -1, CP_UTF8);
    const std::wstring missing = L"\x1F<missing>";
    std::wstring value = JZ::cfg::get(key.c_str(), missing);
    if (value == missing) return 3;
    return WriteUtf8(argv[4], value) ? 0 : 4;
  }
  if (argc == 3 && std::wstring(argv[1]) == L"machine-id") {
    unsigned int id = 0;
    if (!JZ::util::GetMachineId(id)) return 3;
    return WriteUtf8(argv[2], std::to_wstring(id)) ? 0 : 4;
  }
  return 2;
}
