// The 20-byte frame header that precedes every body: five unsigned 32-bit words. On TCP every
// word is big-endian; inside KCP messages they are in host order (little-endian).
#pragma once

#include <stdint.h>
#include <string.h>

namespace JZ {
namespace network {

struct packet_header {
  uint32_t head_len;  // always 20
  uint32_t marker;    // 1 when sent, ignored on receipt
  uint32_t kind;      // caller's frame kind
  uint32_t seq;       // caller's sequence number
  uint32_t body_len;  // body bytes behind the header
};
static_assert(sizeof(packet_header) == 20, "packet_header is five 32-bit words");

constexpr int kHeaderLen = 20;
// The sender's ring and the receiver's reassembly buffer each hold this many bytes, so no TCP
// frame may be larger.
constexpr int kMaxFrame = 10240;
constexpr int kMaxBody = kMaxFrame - kHeaderLen;
constexpr uint32_t kHeaderMarker = 1;

inline uint32_t load_be32(const void* p) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

inline void store_be32(void* p, uint32_t v) {
  unsigned char* b = static_cast<unsigned char*>(p);
  b[0] = static_cast<unsigned char>(v >> 24);
  b[1] = static_cast<unsigned char>(v >> 16);
  b[2] = static_cast<unsigned char>(v >> 8);
  b[3] = static_cast<unsigned char>(v);
}

// Writes the TCP (big-endian) header of a frame into out[0..19].
inline void encode_tcp_header(void* out, int kind, int seq, uint32_t body_len) {
  char* o = static_cast<char*>(out);
  store_be32(o, kHeaderLen);
  store_be32(o + 4, kHeaderMarker);
  store_be32(o + 8, static_cast<uint32_t>(kind));
  store_be32(o + 12, static_cast<uint32_t>(seq));
  store_be32(o + 16, body_len);
}

// Reads a TCP (big-endian) header into host order.
inline packet_header decode_tcp_header(const void* in) {
  const char* i = static_cast<const char*>(in);
  packet_header h;
  h.head_len = load_be32(i);
  h.marker = load_be32(i + 4);
  h.kind = load_be32(i + 8);
  h.seq = load_be32(i + 12);
  h.body_len = load_be32(i + 16);
  return h;
}

// The KCP form: the same words in host order.
inline void encode_host_header(void* out, int kind, int seq, uint32_t body_len) {
  packet_header h = {static_cast<uint32_t>(kHeaderLen), kHeaderMarker, static_cast<uint32_t>(kind),
                     static_cast<uint32_t>(seq), body_len};
  memcpy(out, &h, sizeof h);
}

}  // namespace network
}  // namespace JZ
