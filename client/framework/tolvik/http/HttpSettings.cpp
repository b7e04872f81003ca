#include "http/HttpSettings.h"

#include <cstdio>

#include <atomic>
#include <mutex>

namespace {
std::mutex g_lock;
std::string g_caPem;
std::atomic<long> g_lowSpeedTime{30};
}  // namespace

namespace HttpSettings {

bool setCaFile(const std::wstring& path) {
  std::string pem;
  bool ok = true;
  if (!path.empty()) {
    ok = false;
    if (FILE* file = _wfopen(path.c_str(), L"rb")) {
      char block[4096];
      size_t n;
      while ((n = fread(block, 1, sizeof block, file)) > 0 && pem.size() < (1u << 20))
        pem.append(block, n);
      ok = ferror(file) == 0 && !pem.empty();
      fclose(file);
    }
    if (!ok) pem.clear();
  }
  std::lock_guard<std::mutex> lock(g_lock);
  g_caPem = pem;
  return ok;
}

std::string caPem() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_caPem;
}

void setLowSpeedTime(long seconds) { g_lowSpeedTime = seconds > 0 ? seconds : 30; }
long lowSpeedTime() { return g_lowSpeedTime; }

}  // namespace HttpSettings
