/*
 * Splits a command line into tokens and looks up the token that follows a key.
 */
#include "qegui/QeStringList.h"

namespace {
inline bool isSeparator(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'='; }
}  // namespace

void QeStringList::splitArguments(const QeString& text) {
  *this = QeStringList();
  const wchar_t* s = text.c_str();
  const int len = text.length();
  int i = 0;
  while (true) {
    while (i < len && isSeparator(s[i])) ++i;
    if (i >= len) break;
    if (s[i] == L'"') {
      int close = text.indexOf(L'"', i + 1);
      if (close >= 0) {
        // A quoted token is taken whole up to the next quote, separators included, so a="b c" d
        // gives a, b c and d.
        append(text.mid(i + 1, close - i - 1));
        i = close + 1;
        continue;
      }
      ++i;  // an unclosed quote is dropped; the token starts after it
      if (i >= len) break;
    }
    int start = i;
    while (i < len && !isSeparator(s[i])) ++i;
    if (i > start) append(text.mid(start, i - start));
    if (i < len) ++i;
  }
}

QeString QeStringList::valueAfter(const QeString& key, const QeString& def) const {
  int i = indexOf(key);
  // A missing key, or one in last place, returns def.
  if (i < 0 || i + 1 >= size()) return def;
  return at(i + 1);
}
