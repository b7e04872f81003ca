// The KCP segment header on the wire: 24 bytes, every field little-endian.
//   conv u32 | cmd u8 | frg u8 | wnd u16 | ts u32 | sn u32 | una u32 | len u32
#pragma once

#include <stdint.h>

namespace kcp {

struct SegmentHeader {
  uint32_t conv = 0;
  uint8_t cmd = 0;
  uint8_t frg = 0;   // fragments still to come after this one; 0 ends a message
  uint16_t wnd = 0;  // sender's free receive window
  uint32_t ts = 0;   // sender's clock when sent; an ACK echoes the acknowledged segment's ts
  uint32_t sn = 0;
  uint32_t una = 0;  // everything below this sequence number has arrived at the sender
  uint32_t len = 0;  // payload bytes following the header
};

constexpr int kHeaderSize = 24;

// Writes the header at out (kHeaderSize bytes) and returns the byte after it.
char* encode_header(char* out, const SegmentHeader& h);
// Reads a header from in (kHeaderSize bytes).
SegmentHeader decode_header(const char* in);

uint32_t load_u32(const char* p);

}  // namespace kcp
