#include "update/Manifest.h"

#include <winsock2.h>
#include <windows.h>

#include <cwchar>

#include "util/StringUtil.h"
#include "vqcommon/json.h"
#include "vqcommon/text.h"

namespace {

// "force" read as a decimal floating-point number: exactly 1 forces the update.
bool isForced(const std::wstring& text) {
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  double value = wcstod(text.c_str(), &end);
  return end && end != text.c_str() && *end == L'\0' && value == 1.0;
}

}  // namespace

ManifestResult readManifest(const std::string& body, const std::string& localVersion) {
  ManifestResult result;
  JZJsonRW json;
  std::wstring version;
  if (!json.load(body.c_str(), false) || !json.get("version", version) || version.empty())
    return result;
  std::string text = JZ::text::toNarrowString(version.c_str(), -1, CP_UTF8);
  // The version becomes part of a file name and a URL: only digits and dots are taken.
  if (!isVersionText(text)) return result;
  result.hasVersion = true;
  result.version = text;
  if (compareVersion(localVersion, text) == 2) {
    std::wstring force;
    result.updateMode = json.get("force", force) && isForced(force) ? 2 : 1;
  }
  return result;
}
