#include "kcp_clock.h"

#include <windows.h>

#include <time.h>

namespace JZ {
namespace network {

namespace {

struct clock_base {
  int64_t frequency;
  int64_t offset;  // wall seconds minus counter seconds at the first use
  clock_base() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    frequency = f.QuadPart != 0 ? f.QuadPart : 1;
    offset = static_cast<int64_t>(_time64(nullptr)) - ((c.QuadPart / frequency) & 0x7FFFFFFF);
  }
};

}  // namespace

uint32_t kcp_clock_ms() {
  static const clock_base base;  // thread-safe one-time initialisation
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  int64_t seconds = c.QuadPart / base.frequency + base.offset;
  int64_t micros = (c.QuadPart % base.frequency) * 1000000 / base.frequency;
  return static_cast<uint32_t>(seconds * 1000 + micros / 1000);
}

}  // namespace network
}  // namespace JZ
