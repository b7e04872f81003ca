// A module with its own copy of the log-line builder, to check which file name its lines carry.
#include "LogStream.h"

extern "C" __declspec(dllexport) void logstream_probe_log(const wchar_t* text) {
  LOG_LINE(1) << text;
}

extern "C" __declspec(dllexport) const char* logstream_probe_module_file_name() {
  return moduleFileName();
}
