/*
 * Converts segment headers to and from the 24-byte little-endian wire layout, byte by byte, so
 * neither host byte order nor alignment matters. encode_header chains the put helpers, each
 * returning the position just past what it wrote. decode_header reads the same fields from fixed
 * offsets 0, 4, 5, 6, 8, 12, 16 and 20. Both need at least 24 bytes at the pointer.
 */
#include "kcp_segment.h"

namespace kcp {

namespace {

char* put_u8(char* p, uint8_t v) {
  *p = static_cast<char>(v);
  return p + 1;
}

char* put_u16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
  return p + 2;
}

char* put_u32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return p + 4;
}

uint16_t load_u16(const char* p) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  // Reading through unsigned char avoids sign extension, so a byte 0xFF contributes 255 rather
  // than -1.
  return static_cast<uint16_t>(u[0] | (u[1] << 8));
}

}  // namespace

uint32_t load_u32(const char* p) {
  const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint32_t>(u[0]) | (static_cast<uint32_t>(u[1]) << 8) |
         (static_cast<uint32_t>(u[2]) << 16) | (static_cast<uint32_t>(u[3]) << 24);
}

char* encode_header(char* out, const SegmentHeader& h) {
  out = put_u32(out, h.conv);
  out = put_u8(out, h.cmd);
  out = put_u8(out, h.frg);
  out = put_u16(out, h.wnd);
  out = put_u32(out, h.ts);
  out = put_u32(out, h.sn);
  out = put_u32(out, h.una);
  return put_u32(out, h.len);
}

// The offsets must stay in step with the write order in encode_header.
SegmentHeader decode_header(const char* in) {
  SegmentHeader h;
  h.conv = load_u32(in);
  h.cmd = static_cast<uint8_t>(in[4]);
  h.frg = static_cast<uint8_t>(in[5]);
  h.wnd = load_u16(in + 6);
  h.ts = load_u32(in + 8);
  h.sn = load_u32(in + 12);
  h.una = load_u32(in + 16);
  h.len = load_u32(in + 20);
  return h;
}

}  // namespace kcp
