// Helpers shared by the wire schema tests: hex text <-> bytes.
#pragma once

#include <cctype>
#include <cstdio>
#include <string>

namespace wiretest {

// "08 80 89 0F" -> the four bytes; spaces are ignored.
inline std::string unhex(const std::string& text) {
  std::string out;
  int hi = -1;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    int v = std::isdigit(static_cast<unsigned char>(c))
                ? c - '0'
                : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<char>(hi * 16 + v));
      hi = -1;
    }
  }
  return out;
}

// Bytes as upper-case hex pairs separated by spaces, for readable failure messages.
inline std::string hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X", c);
    if (!out.empty()) out.push_back(' ');
    out += buf;
  }
  return out;
}

}  // namespace wiretest
