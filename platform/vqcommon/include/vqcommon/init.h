// Process-wide Winsock and OLE start-up. The first Instance() call starts the service; it stays
// up for the life of the process (the system tears both down at exit).
#pragma once

#include "vqcommon/export.h"

namespace JZ {
namespace init {

class VQCOMMON_API WSA {
 public:
  // The version of the first call wins; later calls return the same object.
  static WSA& Instance(unsigned char major = 2, unsigned char minor = 2);
  bool ok() const { return error_ == 0; }
  int error() const { return error_; }  // WSAStartup's result
  WORD version() const { return version_; }

  WSA(const WSA&) = delete;
  WSA& operator=(const WSA&) = delete;

 private:
  WSA(unsigned char major, unsigned char minor);
  int error_;
  WORD version_;
};

class VQCOMMON_API Ole {
 public:
  // OleInitialize on the thread of the first call (the UI thread by convention).
  static Ole& Instance();
  bool ok() const { return SUCCEEDED(result_); }
  HRESULT result() const { return result_; }

  Ole(const Ole&) = delete;
  Ole& operator=(const Ole&) = delete;

 private:
  Ole();
  HRESULT result_;
};

}  // namespace init
}  // namespace JZ
