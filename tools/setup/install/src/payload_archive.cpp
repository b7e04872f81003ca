/*
 * Wraps the 7-Zip C reader around an in-memory payload. The constructor sets up a MemoryInStream
 * under a look-ahead reader and an empty archive database. open points the stream at the data and
 * parses the headers, and extract decodes items through the same reader. The decoded block stays
 * in outBuffer_ and blockIndex_ between extract calls, so items that share one solid block are
 * decoded only once. The destructor frees that buffer, the database and the look buffer.
 */
#include "setup/payload_archive.h"

#include <stdlib.h>

#include <vector>

#include "7zCrc.h"

namespace {
void* heapAlloc(ISzAllocPtr, size_t size) { return size ? malloc(size) : nullptr; }
void heapFree(ISzAllocPtr, void* address) { free(address); }
const ISzAlloc kAlloc = {heapAlloc, heapFree};
const size_t kLookBufSize = 1 << 18;
}  // namespace

PayloadArchive::PayloadArchive() {
  MemoryInStream_Init(&stream_, nullptr, 0);
  LookToRead2_CreateVTable(&look_, False);  // exact mode: never reads ahead of the need
  look_.buf = static_cast<Byte*>(malloc(kLookBufSize));
  look_.bufSize = look_.buf ? kLookBufSize : 0;
  look_.realStream = &stream_.vt;
  LookToRead2_INIT(&look_);
  SzArEx_Init(&db_);
}

PayloadArchive::~PayloadArchive() {
  kAlloc.Free(&kAlloc, outBuffer_);
  SzArEx_Free(&db_, &kAlloc);
  free(look_.buf);
}

SRes PayloadArchive::open(const void* data, size_t size) {
  // If malloc failed in the constructor, bufSize is 0, and open refuses here before anything reads
  // through that reader.
  if (!look_.buf) return SZ_ERROR_MEM;
  if (opened_) return SZ_ERROR_FAIL;
  MemoryInStream_Init(&stream_, data, size);
  LookToRead2_INIT(&look_);
  // Built once per process, on the first open, so the table is ready before SzArEx_Open checks the
  // header CRCs.
  static const bool crcReady = (CrcGenerateTable(), true);
  (void)crcReady;
  SRes res = SzArEx_Open(&db_, &look_.vt, &kAlloc, &kAlloc);
  opened_ = res == SZ_OK;
  return res;
}

size_t PayloadArchive::count() const { return opened_ ? db_.NumFiles : 0; }

SRes PayloadArchive::name(size_t index, std::wstring* out) {
  size_t len = SzArEx_GetFileNameUtf16(&db_, index, nullptr);
  std::vector<UInt16> buf;
  try {
    buf.resize(len ? len : 1);
  } catch (...) {
    return SZ_ERROR_MEM;
  }
  SzArEx_GetFileNameUtf16(&db_, index, buf.data());
  // len counts the terminating zero, which is dropped here; a len of 0 gives an empty name.
  out->assign(buf.begin(), buf.begin() + (len ? len - 1 : 0));
  return SZ_OK;
}

bool PayloadArchive::isDir(size_t index) const { return SzArEx_IsDir(&db_, index) != 0; }

SRes PayloadArchive::extract(size_t index, const uint8_t** data, size_t* size) {
  size_t offset = 0, processed = 0;
  SRes res = SzArEx_Extract(&db_, &look_.vt, static_cast<UInt32>(index), &blockIndex_,
                            &outBuffer_, &outBufferSize_, &offset, &processed, &kAlloc, &kAlloc);
  if (res != SZ_OK) return res;
  *data = outBuffer_ ? outBuffer_ + offset : nullptr;
  *size = processed;
  return SZ_OK;
}
