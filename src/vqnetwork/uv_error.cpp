#include "uv_error.h"

#include <uv.h>

#include <stdio.h>

namespace JZ {
namespace network {

namespace {

// uv_err_name() allocates (and leaks) a text for codes it does not know, so ask the error
// table directly whether the code has a name.
bool uv_has_name(int code) {
  switch (code) {
#define NET_UV_KNOWN(name, _) case UV_##name:
    UV_ERRNO_MAP(NET_UV_KNOWN)
#undef NET_UV_KNOWN
    return true;
    default:
      return false;
  }
}

}  // namespace

std::string uv_error_name(int code) {
  char name[64];
  if (uv_has_name(code)) {
    uv_err_name_r(code, name, sizeof name);
  } else {
    snprintf(name, sizeof name, "unknown system errcode %d", code);
  }
  return name;
}

std::string uv_error_message(int code) {
  char message[256];
  uv_strerror_r(code, message, sizeof message);
  return message;
}

std::string uv_error_text(int code) {
  if (code == 0) return std::string();
  return uv_error_name(code) + ":" + uv_error_message(code);
}

}  // namespace network
}  // namespace JZ
