// A read-only view of a JSON document: top-level keys and arrays, every value as text.
#pragma once

#include <string>

#include "vqcommon/export.h"

class VQCOMMON_API JZJsonRW {
 public:
  // Documents larger than this, or nested deeper, are refused.
  static constexpr size_t kMaxInputBytes = 8u << 20;
  static constexpr int kMaxDepth = 64;

  JZJsonRW();
  ~JZJsonRW();
  JZJsonRW(const JZJsonRW&) = delete;
  JZJsonRW& operator=(const JZJsonRW&) = delete;

  // Parses UTF-8 JSON text (fromFile false) or the file whose UTF-8 path is given (fromFile
  // true). False on malformed, too large or too deep input; the previous document is dropped
  // either way. Never throws.
  bool load(const char* text, bool fromFile = false);

  // Value of a top-level key as text: strings as they are, numbers in JSON form ("12", "1.5"),
  // booleans "true"/"false", objects and arrays as compact JSON. False when the document is
  // not an object, the key is missing or its value is null.
  bool get(const char* key, std::wstring& value) const;

  // Number of entries of the top-level array key; 0 when missing or not an array.
  int getarraycount(const char* key) const;

  // Entry index of the top-level array key as text (as get). With subkey, the entry must be
  // an object and its member subkey is read instead.
  bool getarray(const char* key, int index, std::wstring& value,
                const char* subkey = nullptr) const;

 private:
  struct Impl;
  Impl* impl_;
};
