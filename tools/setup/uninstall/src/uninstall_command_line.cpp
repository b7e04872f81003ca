/*
 * Turns the uninstaller's command line into a run model. splitCommandLine cuts the text into
 * tokens, and parseRunModel matches options exactly, taking the token after "-path" as the folder
 * only when that folder exists.
 */
#include "setup/uninstall_command_line.h"

#include <shlwapi.h>

#include <algorithm>

namespace {

bool isSeparator(wchar_t c) {
  // '=' also separates, so "-path=C:\x" gives the tokens "-path" and "C:\x".
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'=';
}

bool hasToken(const std::vector<std::wstring>& tokens, const wchar_t* option) {
  return std::find(tokens.begin(), tokens.end(), option) != tokens.end();
}

bool readPathArgument(const std::vector<std::wstring>& tokens, std::wstring* path) {
  auto it = std::find(tokens.begin(), tokens.end(), L"-path");
  // Empty when "-path" is missing or is the last token; path is written even when false is
  // returned.
  std::wstring value = (it == tokens.end() || it + 1 == tokens.end()) ? L"" : *(it + 1);
  *path = value;
  return !value.empty() && PathFileExistsW(value.c_str());
}

}  // namespace

std::vector<std::wstring> splitCommandLine(const std::wstring& text) {
  std::vector<std::wstring> tokens;
  const size_t len = text.size();
  size_t i = 0;
  while (true) {
    while (i < len && isSeparator(text[i])) ++i;
    if (i >= len) break;
    if (text[i] == L'"') {
      // A closed quote makes one token of everything inside it, separators included: the tokens of
      // "\"a b\" c" are "a b" and "c".
      size_t close = text.find(L'"', i + 1);
      if (close != std::wstring::npos) {
        tokens.push_back(text.substr(i + 1, close - i - 1));
        i = close + 1;
        continue;
      }
      ++i;  // an unclosed quote is dropped; the token starts after it
      if (i >= len) break;
    }
    size_t start = i;
    while (i < len && !isSeparator(text[i])) ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
    if (i < len) ++i;
  }
  return tokens;
}

int parseRunModel(const std::wstring& commandLine, std::wstring* path) {
  const std::vector<std::wstring> tokens = splitCommandLine(commandLine);
  std::wstring folder;
  // Checked first, so "-silence" wins over every other option; "-silencedelete" is a different
  // token and does not match it.
  if (hasToken(tokens, L"-silence")) return RM_SilentFirst;
  // A delete option whose path is missing or not on disk falls through to the next check, ending
  // at RM_WindowedFirst.
  if (hasToken(tokens, L"-delete") && readPathArgument(tokens, &folder)) {
    if (path) *path = folder;
    return RM_WindowedDelete;
  }
  if (hasToken(tokens, L"-silencedelete") && readPathArgument(tokens, &folder)) {
    if (path) *path = folder;
    return RM_SilentDelete;
  }
  return RM_WindowedFirst;
}
