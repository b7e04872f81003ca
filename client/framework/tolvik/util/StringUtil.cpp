/*
 * Splitting and version checks: compareVersion splits both texts on dots with splitAnyOf and
 * compares the parts as numbers, relying on isVersionText to have kept each part to 9 digits.
 */
#include "util/StringUtil.h"

#include <cstdlib>

std::vector<std::string> splitAnyOf(const std::string& text, const std::string& delims) {
  std::vector<std::string> parts;
  size_t pos = 0;
  // Each pass skips a run of delimiters, then takes the run up to the next one: "1..2" split on
  // "." gives {"1","2"}.
  while (pos < text.size()) {
    size_t start = text.find_first_not_of(delims, pos);
    if (start == std::string::npos) break;
    size_t end = text.find_first_of(delims, start);
    if (end == std::string::npos) end = text.size();
    parts.push_back(text.substr(start, end - start));
    pos = end;
  }
  return parts;
}

bool isVersionText(const std::string& text) {
  int parts = 0;
  size_t digits = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (++digits > 9) return false;
    } else if (c == '.') {
      if (digits == 0) return false;
      digits = 0;
      ++parts;
    } else {
      return false;
    }
  }
  // A trailing dot leaves digits at 0 and fails ("1." is refused); parts counts dots, so three
  // dots (four parts) is the most allowed.
  return digits > 0 && parts < 4;
}

int compareVersion(const std::string& first, const std::string& second) {
  std::vector<std::string> a = splitAnyOf(first, ".");
  std::vector<std::string> b = splitAnyOf(second, ".");
  // Only the shared parts count: "1.10" against "1.9" gives 1 (10 > 9), and "1.0" against "1.0.5"
  // gives 0.
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Numbers, not text: 10 is newer than 9. Parts are at most 9 digits (isVersionText).
    unsigned long long x = strtoull(a[i].c_str(), nullptr, 10);
    unsigned long long y = strtoull(b[i].c_str(), nullptr, 10);
    if (x < y) return 2;
    if (x > y) return 1;
  }
  return 0;
}
