// libFuzzer target of the client's readers of its servers' replies: the update manifest, the
// version text and the form login's reply. One body is read as each reply.
//
// The manifest reply (any bytes) gives only the documented results: no version, or a version
// that is the manifest's own "version" text and digits-and-dots; an update mode of 0, 1 or 2,
// above 0 exactly when the local version is older, 2 only with a "force" key.
// The form login's reply: its "code" reads as a number only when it is the decimal text of an
// int, and a login key is taken only when it cannot break the header line it goes into.
// Version comparison on accepted texts: every text equals itself; a < b exactly when b > a;
// older-than is transitive; a version equals its extension by further parts.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include "fuzz_check.h"

#include <string>

#include <cerrno>
#include <cwchar>

#include "login/LoginKey.h"
#include "update/Manifest.h"
#include "internal.h"
#include "util/StringUtil.h"
#include "vqcommon/json.h"

namespace {

enum { kEqual = 0, kNewer = 1, kOlder = 2 };

void check_order(const std::string& a, const std::string& b, const std::string& c) {
  const int ab = compareVersion(a, b), ba = compareVersion(b, a);
  FUZZ_CHECK(ab == kEqual || ab == kNewer || ab == kOlder);
  FUZZ_CHECK(compareVersion(a, a) == kEqual);
  FUZZ_CHECK((ab == kOlder) == (ba == kNewer) && (ab == kEqual) == (ba == kEqual));
  if (ab == kOlder && compareVersion(b, c) == kOlder) FUZZ_CHECK(compareVersion(a, c) == kOlder);
  const std::string longer = a + "." + b;
  if (isVersionText(longer)) FUZZ_CHECK(compareVersion(a, longer) == kEqual);
}

void check_manifest(const std::string& body, const std::string& local) {
  const ManifestResult r = readManifest(body, local);
  FUZZ_CHECK(r.updateMode >= 0 && r.updateMode <= 2);
  if (!r.hasVersion) {
    FUZZ_CHECK(r.updateMode == 0 && r.version.empty());
    return;
  }
  FUZZ_CHECK(isVersionText(r.version));
  JZJsonRW json;
  std::wstring text, force;
  FUZZ_CHECK(json.load(body.c_str(), false) && json.get("version", text));
  FUZZ_CHECK(vqcommon::ToUtf8(text.data(), text.size()) == r.version);
  FUZZ_CHECK((r.updateMode > 0) == (compareVersion(local, r.version) == kOlder));
  if (r.updateMode == 2) FUZZ_CHECK(json.get("force", force));
}

void check_code(const std::wstring& text) {
  int code = 12345;
  const bool ok = parseReplyCode(text, code);
  bool decimal = !text.empty() && text.size() <= 12;
  for (size_t i = 0; i < text.size(); ++i)
    decimal &= (text[i] >= L'0' && text[i] <= L'9') || (i == 0 && text[i] == L'-' && text.size() > 1);
  if (ok) {
    FUZZ_CHECK(decimal);
    errno = 0;
    FUZZ_CHECK(wcstoll(text.c_str(), nullptr, 10) == code && errno == 0);
  } else {
    FUZZ_CHECK(code == 12345);
    if (decimal) {  // refused only for not fitting an int
      const long long value = wcstoll(text.c_str(), nullptr, 10);
      FUZZ_CHECK(value < INT32_MIN || value > INT32_MAX);
    }
  }
}

void check_login_reply(const std::string& body) {
  JZJsonRW json;
  std::wstring text;
  if (!json.load(body.c_str(), false)) return;
  if (json.get("code", text)) check_code(text);
  if (json.get("key", text)) {
    const std::string key = vqcommon::ToUtf8(text.data(), text.size());
    if (isAcceptableLoginKey(key)) {
      FUZZ_CHECK(!key.empty() && key.size() <= 256);
      for (unsigned char c : key) FUZZ_CHECK(c >= 0x20 && c < 0x7F && c != ';');
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::string local = in.ConsumeRandomLengthString(24);
  const std::string a = in.ConsumeRandomLengthString(40);
  const std::string b = in.ConsumeRandomLengthString(40);
  const std::string c = in.ConsumeRandomLengthString(40);
  const std::string body = in.ConsumeRemainingBytesAsString();
  if (isVersionText(a) && isVersionText(b) && isVersionText(c)) check_order(a, b, c);
  if (!isVersionText(local)) local = "1.0.1.3014";  // the client's own version
  check_manifest(body.c_str(), local);
  check_login_reply(body.c_str());
  check_code(std::wstring(a.begin(), a.end()));  // the code's text straight from the input
  return 0;
}
