// Command lines of the UI driver: "verb key=value key=\"quoted value\" ...".
#pragma once

#include <map>
#include <string>

struct Command {
  std::string verb;
  std::map<std::string, std::string> args;  // UTF-8
  bool has(const std::string& k) const { return args.count(k) != 0; }
  std::string get(const std::string& k, const std::string& def = "") const {
    auto it = args.find(k);
    return it == args.end() ? def : it->second;
  }
  long long num(const std::string& k, long long def) const;
};

// Splits one line; false when it is empty or malformed (unterminated quote).
bool ParseCommand(const std::string& line, Command* out, std::string* error);

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& w);
