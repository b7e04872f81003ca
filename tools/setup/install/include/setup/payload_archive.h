// A 7z archive read from memory with the LZMA SDK's decoder: item names, folder flags, and the
// items' bytes (one solid block is decoded once and kept across items).
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string>

#include "7z.h"
#include "7zTypes.h"

// The archive input over a block of memory. Reads stop at the end (a short read, which the
// decoder reports as an unexpected end), and seeks outside the block fail.
struct MemoryInStream {
  ISeekInStream vt;
  const uint8_t* data;
  size_t size;
  size_t pos;
};
void MemoryInStream_Init(MemoryInStream* s, const void* data, size_t size);

class PayloadArchive {
public:
  PayloadArchive();
  ~PayloadArchive();
  PayloadArchive(const PayloadArchive&) = delete;
  PayloadArchive& operator=(const PayloadArchive&) = delete;

  // SZ_OK or the decoder's error code. The memory must outlive this object.
  SRes open(const void* data, size_t size);
  size_t count() const;
  // SZ_OK, or SZ_ERROR_MEM when the name buffer cannot grow.
  SRes name(size_t index, std::wstring* out);
  bool isDir(size_t index) const;
  // Decodes the item; *data points into the cached block until the next call.
  SRes extract(size_t index, const uint8_t** data, size_t* size);

private:
  MemoryInStream stream_;
  CLookToRead2 look_;
  CSzArEx db_;
  bool opened_ = false;
  UInt32 blockIndex_ = 0xFFFFFFFF;
  Byte* outBuffer_ = nullptr;
  size_t outBufferSize_ = 0;
};
