// libFuzzer target of the uninstaller's command line (any text, and which of its tokens name
// an existing folder).
//
// Tokens appear in the text in order; an empty token or one holding a separator stands between
// quotes there. The run model is one of the four; "-silence" anywhere gives the silent first run;
// a deleting run needs its option and an existing folder right after the first "-path", and the
// folder it hands on is exactly that token: nothing the command line did not name. Every other
// command line is the windowed first run and leaves the caller's path alone.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "command_line_text.h"
#include "fuzz_check.h"
#include "native_files.h"
#include "setup/uninstall_command_line.h"
#include "shlwapi.h"

namespace {

bool isSeparator(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'=';
}

bool has(const std::vector<std::wstring>& tokens, const wchar_t* option) {
  return std::find(tokens.begin(), tokens.end(), option) != tokens.end();
}

void check_tokens(const std::wstring& line, const std::vector<std::wstring>& tokens) {
  size_t at = 0;
  for (const std::wstring& t : tokens) {
    const bool must_be_quoted =
        t.empty() || std::any_of(t.begin(), t.end(), [](wchar_t c) { return isSeparator(c); });
    const size_t found = must_be_quoted ? line.find(L'"' + t + L'"', at) : line.find(t, at);
    FUZZ_CHECK(found != std::wstring::npos);
    at = found + t.size() + (must_be_quoted ? 2 : 0);
  }
}

const wchar_t* const kWords[] = {L"-path", L"-delete", L"-silencedelete", L"-silence",
                                 L"\"", L" ", L"=", L"\t", L"\r\n", L"C:\\a b",
                                 L"D:\\x", L"u.exe"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::wstring line = command_line_text(in, kWords);
  const std::vector<std::wstring> tokens = splitCommandLine(line);
  check_tokens(line, tokens);

  // Some of the tokens name existing folders.
  native_files_clear();
  for (const std::wstring& t : tokens)
    if (in.ConsumeBool()) native_files_add(t);

  const std::wstring untouched = L"\x1 untouched";
  std::wstring path = untouched;
  const int model = parseRunModel(line, &path);
  FUZZ_CHECK(model >= RM_WindowedFirst && model <= RM_SilentDelete);
  FUZZ_CHECK((model == RM_SilentFirst) == has(tokens, L"-silence"));

  const auto option = std::find(tokens.begin(), tokens.end(), L"-path");
  const bool folder_given = option != tokens.end() && option + 1 != tokens.end() &&
                            !(option + 1)->empty() && PathFileExistsW((option + 1)->c_str());
  if (model == RM_WindowedDelete || model == RM_SilentDelete) {
    FUZZ_CHECK(folder_given && path == *(option + 1));
    FUZZ_CHECK(line.find(path) != std::wstring::npos);
    FUZZ_CHECK(has(tokens, model == RM_WindowedDelete ? L"-delete" : L"-silencedelete"));
    FUZZ_CHECK(model == RM_SilentDelete || !has(tokens, L"-silence"));
  } else {
    FUZZ_CHECK(path == untouched);
  }
  if (model == RM_WindowedFirst)
    FUZZ_CHECK(!(folder_given && (has(tokens, L"-delete") || has(tokens, L"-silencedelete"))));
  return 0;
}
