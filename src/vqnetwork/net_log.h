// The library's log routine. Levels: 10 errors, 20 the peer closed or reset the connection,
// 40 information, 50 trace. Lines above 40 are dropped; the rest go to vqcommon at its level 1.
#pragma once

namespace JZ {
namespace network {

enum log_level : int {
  log_error = 10,
  log_peer = 20,
  log_info = 40,
  log_trace = 50,
};

// Formats printf-style into 1024 bytes (cut at 1023 characters), converts from the ANSI code
// page and hands the line to vqcommon with module "Main", the given function, file and line.
// Safe on any thread; keeps nothing between calls.
void log(const char* function, const char* file, unsigned short line, int level,
         const char* format, ...)
#if defined(__MINGW32__) && !defined(__clang__)
    __attribute__((format(gnu_printf, 5, 6)))
#elif defined(__GNUC__)
    __attribute__((format(printf, 5, 6)))
#endif
    ;

}  // namespace network
}  // namespace JZ

// NET_LOG(level, "JZ::network::Class::Method", format, ...): each source file defines
// NET_LOG_FILE, the source name its lines carry, before using it.
#define NET_LOG(level, function, ...) \
  ::JZ::network::log((function), NET_LOG_FILE, static_cast<unsigned short>(__LINE__), (level), __VA_ARGS__)
