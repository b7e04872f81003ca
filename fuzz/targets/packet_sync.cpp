// libFuzzer target of the TCP frame reassembler.
//
// Input: one mode byte, four bytes that seed the cutting of the stream, then the payload.
//  - mode even: the payload describes frames (kind, seq, body length, body) that are encoded
//    into a valid stream; every frame must come out exactly as encoded, none lost or added.
//  - mode odd:  the payload is the stream itself, any bytes at all; what comes out must match
//    a straightforward reading of the whole stream in one piece: the same frames, and the same
//    failure (-2 for a length word other than 20, -1 for a frame over 10240 bytes) in the read
//    that completes the offending header.
// The stream is fed in pieces of pseudo-random length, from 1 byte up to two full buffers.
#include "packet_sync.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace JZ {
namespace network {
// The reassembler's two log lines go nowhere here.
void log(const char*, const char*, unsigned short, int, const char*, ...) {}
}  // namespace network
}  // namespace JZ

using JZ::network::PacketSync;
using JZ::network::kHeaderLen;
using JZ::network::kMaxBody;
using JZ::network::kMaxFrame;

namespace {

struct Frame {
  uint32_t kind, seq;
  std::string body;
  bool operator==(const Frame& o) const {
    return kind == o.kind && seq == o.seq && body == o.body;
  }
};

struct Reading {
  std::vector<Frame> frames;
  int failure = 0;         // 0, -1 or -2
  size_t failure_end = 0;  // offset just behind the offending header
};

// The whole stream read in one piece, frame after frame.
Reading read_whole(const std::string& s) {
  Reading r;
  size_t at = 0;
  while (s.size() - at >= static_cast<size_t>(kHeaderLen)) {
    const char* h = s.data() + at;
    if (JZ::network::load_be32(h) != static_cast<uint32_t>(kHeaderLen)) {
      r.failure = PacketSync::bad_header;
      r.failure_end = at + kHeaderLen;
      break;
    }
    const uint32_t body_len = JZ::network::load_be32(h + 16);
    if (body_len > static_cast<uint32_t>(kMaxBody)) {
      r.failure = PacketSync::overflow;
      r.failure_end = at + kHeaderLen;
      break;
    }
    if (s.size() - at < kHeaderLen + body_len) break;
    r.frames.push_back(Frame{JZ::network::load_be32(h + 8), JZ::network::load_be32(h + 12),
                             std::string(h + kHeaderLen, body_len)});
    at += kHeaderLen + body_len;
  }
  return r;
}

std::string encode(const std::vector<Frame>& frames) {
  std::string s;
  for (const Frame& f : frames) {
    char h[kHeaderLen];
    JZ::network::encode_tcp_header(h, static_cast<int>(f.kind), static_cast<int>(f.seq),
                                   static_cast<uint32_t>(f.body.size()));
    s.append(h, kHeaderLen);
    s += f.body;
  }
  return s;
}

// Frames described by the payload: kind, seq, a 16-bit length (cut to the largest body), then
// the body bytes as far as the payload holds them (the rest a pattern).
std::vector<Frame> frames_from(const uint8_t* p, size_t n) {
  std::vector<Frame> frames;
  size_t at = 0;
  while (n - at >= 4 && frames.size() < 64) {
    Frame f;
    f.kind = p[at];
    f.seq = static_cast<uint32_t>(p[at + 1]) * 0x01010101u;
    const size_t len = ((static_cast<size_t>(p[at + 2]) << 8) | p[at + 3]) %
                       (static_cast<size_t>(kMaxBody) + 1);
    at += 4;
    const size_t take = len < n - at ? len : n - at;
    f.body.assign(reinterpret_cast<const char*>(p + at), take);
    for (size_t i = take; i < len; ++i) f.body.push_back(static_cast<char>(i * 31 + f.kind));
    at += take;
    frames.push_back(std::move(f));
  }
  return frames;
}

struct Collected {
  std::vector<Frame> frames;
  static void cb(const JZ::network::packet_header* h, const char* body, void* user) {
    if (h->head_len != static_cast<uint32_t>(kHeaderLen)) abort();
    static_cast<Collected*>(user)->frames.push_back(
        Frame{h->kind, h->seq, std::string(body, h->body_len)});
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const bool structured = (data[0] & 1) == 0;
  uint32_t rng = static_cast<uint32_t>(data[1]) | (static_cast<uint32_t>(data[2]) << 8) |
                 (static_cast<uint32_t>(data[3]) << 16) | (static_cast<uint32_t>(data[4]) << 24);
  const uint8_t* payload = data + 5;
  const size_t payload_len = size - 5;

  std::string stream;
  Reading expected;
  if (structured) {
    const std::vector<Frame> encoded = frames_from(payload, payload_len);
    stream = encode(encoded);
    // A few bytes of a frame that never completes stay undelivered.
    if (payload_len > 0) stream.append(reinterpret_cast<const char*>(payload), payload_len % 7);
    expected = read_whole(stream);
    if (!(expected.frames == encoded) || expected.failure != 0) abort();
  } else {
    stream.assign(reinterpret_cast<const char*>(payload), payload_len);
    expected = read_whole(stream);
  }

  PacketSync ps;
  Collected got;
  ps.set_callback(&Collected::cb, &got);
  size_t at = 0;
  int failure = 0;
  size_t failed_piece_start = 0, failed_piece_end = 0;
  while (at < stream.size()) {
    rng = rng * 1664525u + 1013904223u;
    // Mostly short pieces, sometimes up to two full buffers.
    size_t piece = (rng >> 8) % 64 == 0 ? 1 + (rng >> 4) % (2 * kMaxFrame) : 1 + (rng >> 16) % 97;
    if (piece > stream.size() - at) piece = stream.size() - at;
    const int r = ps.recvdata(stream.data() + at, static_cast<int>(piece));
    if (r != 0) {
      failure = r;
      failed_piece_start = at;
      failed_piece_end = at + piece;
      break;
    }
    at += piece;
  }

  if (!(got.frames == expected.frames)) abort();
  if (failure != expected.failure) abort();
  // The failing read is the one that holds the last byte of the offending header.
  if (failure != 0 &&
      !(expected.failure_end > failed_piece_start && expected.failure_end <= failed_piece_end)) {
    abort();
  }
  return 0;
}
