// JSON reading on nlohmann/json's SAX parser with a depth limit; nothing is thrown out.
#include "vqcommon/json.h"

#include <nlohmann/json.hpp>

#include "internal.h"

using nlohmann::json;

namespace {

// Builds the document like nlohmann's own DOM builder, but refuses nesting deeper than
// JZJsonRW::kMaxDepth, so hostile input cannot exhaust the stack of later recursive walks.
class LimitedBuilder {
 public:
  // Passing false as allow_exceptions makes the DOM builder mark bad input as discarded instead of
  // throwing.
  explicit LimitedBuilder(json& root) : dom_(root, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) {
    return dom_.number_float(v, s);
  }
  bool string(json::string_t& v) { return dom_.string(v); }
  bool binary(json::binary_t& v) { return dom_.binary(v); }
  // The depth is raised before the check, so opening a container one level past kMaxDepth returns
  // false, and sax_parse then stops and returns false.
  bool start_object(std::size_t n) { return ++depth_ <= JZJsonRW::kMaxDepth && dom_.start_object(n); }
  bool key(json::string_t& v) { return dom_.key(v); }
  // Closing a container lowers the depth again, so sibling containers do not add up.
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return ++depth_ <= JZJsonRW::kMaxDepth && dom_.start_array(n); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  // Returning false ends the parse with a false result instead of an exception.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

 private:
  nlohmann::detail::json_sax_dom_parser<json> dom_;
  int depth_ = 0;
};

// Null and discarded values give false, so a null member looks the same to callers as a missing
// one. Strings come out without quotes.
bool ToText(const json& v, std::wstring& out) {
  std::string s;
  switch (v.type()) {
    case json::value_t::null:
    case json::value_t::discarded:
      return false;
    case json::value_t::string:
      s = v.get_ref<const std::string&>();
      break;
    default:
      // Numbers, booleans, objects and arrays in compact JSON form. The parser has checked the
      // UTF-8 of every string, so dump cannot fail on encoding.
      s = v.dump(-1, ' ', false, json::error_handler_t::replace);
      break;
  }
  out = vqcommon::FromUtf8(s.data(), s.size());
  return true;
}

}  // namespace

struct JZJsonRW::Impl {
  json doc;
  bool loaded = false;

  // Only keys of a top-level object are found; when the root is an array or a scalar, every lookup
  // gives null.
  const json* member(const char* key) const {
    if (!loaded || key == nullptr || !doc.is_object()) return nullptr;
    auto it = doc.find(key);
    return it == doc.end() ? nullptr : &*it;
  }
};

// Because of nothrow, impl_ may be null, and every method checks for that before use.
JZJsonRW::JZJsonRW() : impl_(new (std::nothrow) Impl) {}

JZJsonRW::~JZJsonRW() { delete impl_; }

// The old document is dropped first, so a failed load leaves nothing readable. With fromFile, text
// is a UTF-8 path and the whole file is read in one ReadFile; a short read fails.
bool JZJsonRW::load(const char* text, bool fromFile) {
  if (impl_ == nullptr) return false;
  try {
    impl_->doc = json();
    impl_->loaded = false;
    if (text == nullptr) return false;
    std::string data;
    if (fromFile) {
      std::wstring path = vqcommon::FromUtf8(text, strlen(text));
      HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (f == INVALID_HANDLE_VALUE) return false;
      LARGE_INTEGER size;
      bool ok = GetFileSizeEx(f, &size) && size.QuadPart >= 0 &&
                static_cast<unsigned long long>(size.QuadPart) <= kMaxInputBytes;
      if (ok) {
        data.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        ok = data.empty() ||
             (ReadFile(f, &data[0], static_cast<DWORD>(data.size()), &got, nullptr) &&
              got == data.size());
      }
      CloseHandle(f);
      if (!ok) return false;
    } else {
      // The scan is bounded at kMaxInputBytes + 1, so an over-long string is found without reading
      // past that limit.
      size_t n = strnlen(text, kMaxInputBytes + 1);
      if (n > kMaxInputBytes) return false;
      data.assign(text, n);
    }
    // Parsing goes into a local document, so impl_->doc is replaced only on success.
    json doc;
    LimitedBuilder builder(doc);
    // The strict flag makes anything after the first value an error. Empty input also fails here.
    if (!json::sax_parse(data, &builder, json::input_format_t::json, true)) return false;
    impl_->doc = std::move(doc);
    impl_->loaded = true;
    return true;
  } catch (...) {
    impl_->doc = json();
    impl_->loaded = false;
    return false;
  }
}

bool JZJsonRW::get(const char* key, std::wstring& value) const {
  if (impl_ == nullptr) return false;
  try {
    const json* v = impl_->member(key);
    return v != nullptr && ToText(*v, value);
  } catch (...) {
    return false;
  }
}

// The result is 0 for a missing member, a member that is not an array, and an empty array alike.
// The size is clamped to the largest int.
int JZJsonRW::getarraycount(const char* key) const {
  if (impl_ == nullptr) return 0;
  const json* v = impl_->member(key);
  if (v == nullptr || !v->is_array()) return 0;
  size_t n = v->size();
  return n > 0x7fffffff ? 0x7fffffff : static_cast<int>(n);
}

// With a null subkey, the element itself is converted. Otherwise the element must be an object
// that has subkey.
bool JZJsonRW::getarray(const char* key, int index, std::wstring& value,
                        const char* subkey) const {
  if (impl_ == nullptr || index < 0) return false;
  try {
    const json* v = impl_->member(key);
    if (v == nullptr || !v->is_array() || static_cast<size_t>(index) >= v->size()) return false;
    const json& entry = (*v)[static_cast<size_t>(index)];
    if (subkey == nullptr) return ToText(entry, value);
    if (!entry.is_object()) return false;
    auto it = entry.find(subkey);
    return it != entry.end() && ToText(*it, value);
  } catch (...) {
    return false;
  }
}
