#include "journal.h"

#include <windows.h>

#include <atomic>

#include "env.h"

namespace gmesdk {

namespace {
std::atomic<unsigned long long> g_seq{0};
}

void journal(const char* op, nlohmann::json fields) {
  std::string path;
  if (!envText("GMESDK_JOURNAL", &path) || path.empty()) return;
  nlohmann::json line = nlohmann::json::object();
  line["seq"] = ++g_seq;
  line["op"] = op;
  if (fields.is_object()) {
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  }
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '\n';
  // Opened per line: the test may move or read the file at any time, and several processes may
  // append to one journal.
  HANDLE f = CreateFileW(widen(path).c_str(), FILE_APPEND_DATA,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, text.data(), (DWORD)text.size(), &written, nullptr);
  CloseHandle(f);
}

}  // namespace gmesdk
