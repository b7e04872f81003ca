/*
 * Splits one command line into a verb and a map of UTF-8 arguments, and converts text between
 * UTF-8 and the UTF-16 that Windows calls take; ParseCommand fills a Command, whose map num, get
 * and has then read.
 */
#include "args.h"

#include <windows.h>

#include <cstdlib>

// strtoll with base 0 reads "0x1f" as 31, "017" as 15 and "31" as 31; a missing or empty value, or
// one with trailing text such as "12ms", gives def.
long long Command::num(const std::string& k, long long def) const {
  auto it = args.find(k);
  if (it == args.end() || it->second.empty()) return def;
  char* end = nullptr;
  long long v = std::strtoll(it->second.c_str(), &end, 0);
  return (end && *end == '\0') ? v : def;
}

// Example: get title=Main name="OK box" gives verb "get" and args title=Main, name=OK box. A
// repeated key keeps its last value, and a first token holding '=' leaves the verb empty, so the
// command fails.
bool ParseCommand(const std::string& line, Command* out, std::string* error) {
  out->verb.clear();
  out->args.clear();
  size_t i = 0, n = line.size();
  bool first = true;
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n'))
      i++;
    if (i >= n) break;
    std::string key, value;
    bool isPair = false;
    // key=value, where value may be "quoted" with \" and \\ escapes.
    while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '=') key += line[i++];
    if (i < n && line[i] == '=') {
      isPair = true;
      i++;
      if (i < n && line[i] == '"') {
        i++;
        bool closed = false;
        while (i < n) {
          char c = line[i++];
          if (c == '\\' && i < n) {
            char e = line[i++];
            value += e == 'n' ? '\n' : e;
          } else if (c == '"') {
            closed = true;
            break;
          } else {
            value += c;
          }
        }
        if (!closed) {
          *error = "unterminated quote";
          return false;
        }
      } else {
        while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') value += line[i++];
      }
    }
    if (first && !isPair) {
      out->verb = key;
    } else if (isPair) {
      out->args[key] = value;
    } else {
      *error = "expected key=value: " + key;
      return false;
    }
    first = false;
  }
  if (out->verb.empty()) {
    *error = "empty command";
    return false;
  }
  return true;
}

std::wstring Wide(const std::string& s) {
  if (s.empty()) return std::wstring();
  // The call without a buffer returns the length needed in wide characters, and the second call
  // fills exactly that many.
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
  return w;
}

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr,
                      nullptr);
  return s;
}
