// libFuzzer target of the installer's command line (any text).
//
// The run is silent exactly when "-silence" is one of the split tokens (whole, with case); the
// folder a silent run hands on is the token right after the first "-silence", or empty when it is
// the last: nothing the command line did not name. A windowed run leaves the caller's path alone.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <string>

#include "command_line_text.h"
#include "fuzz_check.h"
#include "qegui/QeStringList.h"
#include "setup/install_command_line.h"

namespace {

const wchar_t* const kWords[] = {L"-silence", L"-Silence", L"-silencex", L"\"", L" ",
                                 L"\t", L"\r\n", L"=", L"C:\\a b", L"D:\\x", L"jz.exe"};

std::wstring units(const QeString& s) { return std::wstring(s.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::wstring line = command_line_text(in, kWords);
  const QeStringList tokens = QeStringList::fromArguments(QeString(line.c_str()));

  int first = -1;
  for (int i = 0; i < tokens.size() && first < 0; ++i)
    if (units(tokens.at(i)) == L"-silence") first = i;

  const std::wstring untouched = L"\x1 untouched";
  std::wstring path = untouched;
  const int model = parseInstallModel(line, &path);
  FUZZ_CHECK(model == IM_Normal || model == IM_Silent);
  FUZZ_CHECK((model == IM_Silent) == (first >= 0));
  if (model == IM_Normal) {
    FUZZ_CHECK(path == untouched);
    return 0;
  }
  if (first + 1 < tokens.size()) {
    FUZZ_CHECK(path == units(tokens.at(first + 1)));
    FUZZ_CHECK(path.empty() || line.find(path) != std::wstring::npos);
  } else {
    FUZZ_CHECK(path.empty());
  }
  // Without a path argument the caller's pointer is optional.
  FUZZ_CHECK(parseInstallModel(line, nullptr) == model);
  return 0;
}
