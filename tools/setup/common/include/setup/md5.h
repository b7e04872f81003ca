// RFC 1321 message digest; used to name the per-install cache folders.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>

class MD5 {
public:
  MD5() { begin(); }
  void begin();
  void add(const void* data, size_t size);
  void finish();
  // 32 lower-case hex digits; empty until finish().
  std::string hexDigest() const;

private:
  void transform(const uint8_t block[64]);

  uint32_t state_[4];
  uint64_t bits_ = 0;
  uint8_t buffer_[64];
  uint8_t digest_[16];
  bool finished_ = false;
};
