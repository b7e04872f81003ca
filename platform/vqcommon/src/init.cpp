// Process-wide Winsock and OLE start-up.
#include "vqcommon/init.h"

#include <ole2.h>

namespace JZ {
namespace init {

WSA::WSA(unsigned char major, unsigned char minor) : error_(0), version_(0) {
  WSADATA data;
  error_ = WSAStartup(MAKEWORD(major, minor), &data);
  if (error_ == 0) version_ = data.wVersion;
}

WSA& WSA::Instance(unsigned char major, unsigned char minor) {
  // Never cleaned up: other modules may use sockets until the process ends, and WSACleanup
  // must not run under the loader lock.
  static WSA* instance = new WSA(major, minor);
  return *instance;
}

Ole::Ole() : result_(OleInitialize(nullptr)) {}

Ole& Ole::Instance() {
  static Ole* instance = new Ole();
  return *instance;
}

}  // namespace init
}  // namespace JZ
