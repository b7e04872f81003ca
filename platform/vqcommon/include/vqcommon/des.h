// Single DES in ECB mode over whole 8-byte blocks (no padding), done by the system's
// cryptographic provider.
#pragma once

#include <string>

#include "vqcommon/export.h"

class VQCOMMON_API CDes {
 public:
  CDes();
  ~CDes();
  CDes(const CDes&) = delete;
  CDes& operator=(const CDes&) = delete;

  // The first 8 bytes of key are the DES key; a shorter key is filled up with zero bytes.
  // Parity bits are ignored. True when the key is ready.
  bool SetKey(const std::string& key);

  // length must be a positive multiple of 8; out receives length bytes and may equal in.
  // False without a key, with a bad length or null buffers.
  bool EncryptDes(const char* in, long length, char* out);
  bool DecryptDes(const char* in, long length, char* out);

 private:
  bool run(bool encrypt, const char* in, long length, char* out);
  struct Impl;
  Impl* impl_;
};
