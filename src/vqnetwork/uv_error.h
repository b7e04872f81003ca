// Text of a libuv result code as log lines and the classes' last-error fields carry it:
// "" for 0, else "NAME:message" ("ECONNREFUSED:connection refused"); a code libuv has no name
// for reads "unknown system errcode N:message".
#pragma once

#include <string>

namespace JZ {
namespace network {

std::string uv_error_text(int code);

// The two halves separately: libuv's name (or "unknown system errcode N") and its message.
std::string uv_error_name(int code);
std::string uv_error_message(int code);

}  // namespace network
}  // namespace JZ
