/*
 * Exposes a caller-owned memory block as a seekable input stream for the 7-Zip C decoder.
 * MemoryInStream_Init fills the read and seek slots and resets the position, and the decoder then
 * calls both through the vtable. Every seek keeps the position within [0, size], so reads only
 * ever copy from inside the block.
 */
#include <string.h>

#include "setup/payload_archive.h"

static SRes memoryRead(ISeekInStreamPtr p, void* buf, size_t* size) {
  MemoryInStream* s = reinterpret_cast<MemoryInStream*>(const_cast<ISeekInStream*>(p));
  size_t left = s->size - s->pos;
  // Clamped to what is left: at the end, *size comes back 0 with SZ_OK.
  size_t n = *size < left ? *size : left;
  if (n) memcpy(buf, s->data + s->pos, n);
  s->pos += n;
  *size = n;
  return SZ_OK;
}

static SRes memorySeek(ISeekInStreamPtr p, Int64* pos, ESzSeek origin) {
  MemoryInStream* s = reinterpret_cast<MemoryInStream*>(const_cast<ISeekInStream*>(p));
  Int64 base;
  switch (origin) {
    case SZ_SEEK_SET: base = 0; break;
    case SZ_SEEK_CUR: base = static_cast<Int64>(s->pos); break;
    case SZ_SEEK_END: base = static_cast<Int64>(s->size); break;
    default: return SZ_ERROR_PARAM;
  }
  // Compared without overflow: the target must lie within [0, size].
  Int64 offset = *pos;
  // With size 100 and SZ_SEEK_END, offset -30 lands at 70, while offset 1 would land at 101 and
  // fails.
  if (offset < -base || offset > static_cast<Int64>(s->size) - base) return SZ_ERROR_READ;
  s->pos = static_cast<size_t>(base + offset);
  *pos = static_cast<Int64>(s->pos);
  return SZ_OK;
}

void MemoryInStream_Init(MemoryInStream* s, const void* data, size_t size) {
  s->vt.Read = memoryRead;
  s->vt.Seek = memorySeek;
  s->data = static_cast<const uint8_t*>(data);
  s->size = data ? size : 0;
  s->pos = 0;
}
