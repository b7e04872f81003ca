// The client's own version, given by the build (TANDREL_CLIENT_VERSION). Alone in its file so
// that one build can link the same client sources with another version: the update build's client
// library puts its own copy of this object ahead of the core library's.
#include <cstdio>

#include "util/StringUtil.h"

#ifndef TANDREL_CLIENT_VERSION
#error "TANDREL_CLIENT_VERSION names the client version"
#endif

int getLocalVersion(char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  snprintf(buffer, size, "%s", TANDREL_CLIENT_VERSION);
  return 1;
}
