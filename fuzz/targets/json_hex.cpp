// libFuzzer target of the JSON reader and the hexadecimal decoder of the common library.
//
// JSON (the input up to its first zero byte, as load takes a C string):
//  - load succeeds exactly for well-formed JSON nested no deeper than kMaxDepth (the reference
//    is the JSON library's own validation and a depth count of its events);
//  - what loads comes back through get/getarray as text that reads again to the same value
//    (strings as they are, everything else as JSON);
//  - a refused document leaves nothing behind from the one loaded before it;
//  - each input is also read wrapped in arrays a little below, at and above the depth limit;
//  - once per process: a document one byte over kMaxInputBytes is refused, one at it is taken.
// Hex: text to bytes and back gives the upper-case text; bytes to text and back gives the bytes;
// text of odd length or with a non-digit gives nothing.
#include <stdlib.h>

#include "fuzz_check.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <string>

#include "internal.h"
#include "vqcommon/json.h"
#include "vqcommon/text.h"

using nlohmann::json;

namespace {

// Counts how deep the events of a document nest.
struct DepthCount : nlohmann::json_sax<json> {
  int depth = 0, deepest = 0;
  bool open() {
    deepest = std::max(deepest, ++depth);
    return true;
  }
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return --depth, true; }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return --depth, true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }
};

std::string utf8(const std::wstring& w) { return vqcommon::ToUtf8(w.data(), w.size()); }

// The text the reader gives for a value must stand for that same value.
void check_text(const json& want, const std::wstring& got) {
  if (want.is_string()) {
    FUZZ_CHECK(utf8(got) == want.get_ref<const std::string&>());
  } else {
    const json back = json::parse(utf8(got), nullptr, false);
    FUZZ_CHECK(!back.is_discarded() && back == want);
  }
}

void check_document(const JZJsonRW& reader, const json& doc) {
  if (!doc.is_object()) return;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    // The reader names keys by C string: a key with a NUL inside ("\u0000") cannot be asked
    // for, and asking by its front part must not find it.
    if (it.key().find('\0') != std::string::npos) {
      std::wstring none;
      FUZZ_CHECK(doc.contains(it.key().c_str()) || !reader.get(it.key().c_str(), none));
      continue;
    }
    std::wstring text;
    const bool present = reader.get(it.key().c_str(), text);
    FUZZ_CHECK(present == !it.value().is_null());
    if (present) check_text(it.value(), text);
    const int count = reader.getarraycount(it.key().c_str());
    FUZZ_CHECK(count == (it.value().is_array() ? static_cast<int>(it.value().size()) : 0));
    for (int i = 0; i < count && i < 64; ++i) {
      const json& entry = it.value()[static_cast<size_t>(i)];
      FUZZ_CHECK(reader.getarray(it.key().c_str(), i, text) == !entry.is_null());
      if (!entry.is_null()) check_text(entry, text);
      if (entry.is_object() && !entry.empty()) {
        const auto sub = entry.begin();
        FUZZ_CHECK(reader.getarray(it.key().c_str(), i, text, sub.key().c_str()) ==
              !sub.value().is_null());
        if (!sub.value().is_null()) check_text(sub.value(), text);
      }
    }
    FUZZ_CHECK(!reader.getarray(it.key().c_str(), count, text));
  }
}

void check_size_limit() {
  std::string big(JZJsonRW::kMaxInputBytes, ' ');
  big.back() = '1';
  JZJsonRW reader;
  FUZZ_CHECK(reader.load(big.c_str(), false));
  big.insert(0, " ");
  FUZZ_CHECK(!reader.load(big.c_str(), false));
}

void check_hex(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::wstring hex = JZ::text::BinToHex(bytes);
  FUZZ_CHECK(hex.size() == 2 * bytes.size());
  FUZZ_CHECK(JZ::text::HexToBin(hex) == bytes);

  std::wstring text;
  for (uint8_t b : bytes) text += static_cast<wchar_t>(b);
  const std::string decoded = JZ::text::HexToBin(text);
  const bool well_formed =
      text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), [](wchar_t c) {
        return c < 128 && isxdigit(static_cast<int>(c));
      });
  FUZZ_CHECK(decoded.size() == (well_formed ? text.size() / 2 : 0));
  if (well_formed) {
    std::wstring upper = text;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(toupper(static_cast<int>(c)));
    FUZZ_CHECK(JZ::text::BinToHex(decoded) == upper);
  }
}

// Load must succeed exactly for well-formed text nested no deeper than the limit; what loads
// must read back the same.
void check_load(const std::string& text) {
  DepthCount depth;
  const bool well_formed = json::sax_parse(text, &depth, json::input_format_t::json, true);

  JZJsonRW reader;
  FUZZ_CHECK(reader.load("{\"previous\": 1}", false));
  const bool loaded = reader.load(text.c_str(), false);
  FUZZ_CHECK(loaded == (well_formed && depth.deepest <= JZJsonRW::kMaxDepth));
  std::wstring value;
  if (!loaded) {
    FUZZ_CHECK(!reader.get("previous", value) && reader.getarraycount("previous") == 0);
    return;
  }
  check_document(reader, json::parse(text));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  check_size_limit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check_hex(data, size);
  const std::string text(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), size));
  check_load(text);
  // The same text a little below, at and above the depth limit.
  const size_t levels = JZJsonRW::kMaxDepth - 4 + size % 8;
  check_load(std::string(levels, '[') + text + std::string(levels, ']'));
  return 0;
}
