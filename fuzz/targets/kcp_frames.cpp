// libFuzzer target of a KCP connection cutting frames out of the messages its peer sends, over
// arbitrary message boundaries (one message may hold several frames, or part of one).
//
// Input: one mode byte, four bytes that seed the cutting of the stream, then the payload.
//  - mode even: the payload describes frames (kind, seq, body length, body) that are encoded as
//    the connection's peer encodes them; every frame must reach the sink exactly as encoded,
//    none lost, none added, in order, whatever the message boundaries, duplicated datagrams or
//    datagrams from another address;
//  - mode odd: the payload is the byte stream itself; every frame that reaches the sink must
//    stand in the stream as a header and its body, each one after the one before.
// The peer is a KCP block like the connection's own, whose datagrams are handed to on_recv.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "ikcp.h"
#include "kcp_connect.h"
#include "packet_header.h"

using JZ::network::kHeaderLen;
using JZ::network::kcp_connect;

namespace {

const uint32_t kConv = 0x51525354;

struct Frame {
  int kind, seq;
  std::string body;
  bool operator==(const Frame& o) const {
    return kind == o.kind && seq == o.seq && body == o.body;
  }
};

struct Sink : JZ::network::connect_sink {
  std::vector<Frame> frames;
  void on_report(int, void*, int) override {}
  void on_data(int kind, int seq, const char* body, int len) override {
    FUZZ_CHECK(len >= 0 && (len == 0 || body));
    frames.push_back(Frame{kind, seq, std::string(body, static_cast<size_t>(len))});
  }
  void on_connect(int) override {}
  void on_disconnect(int) override {}
  void on_release() override {}
};

struct Peer {
  std::vector<std::string> out;
  ikcpcb* kcp;
  Peer() : kcp(ikcp_create(kConv, this)) {
    ikcp_setoutput(kcp, [](const char* buf, int len, ikcpcb*, void* user) {
      static_cast<Peer*>(user)->out.emplace_back(buf, static_cast<size_t>(len));
      return 0;
    });
    ikcp_nodelay(kcp, 1, 10, 2, 1);
    ikcp_wndsize(kcp, 1024, 1024);
    ikcp_setmtu(kcp, 1319);
    ikcp_update(kcp, 1000);
  }
  ~Peer() { ikcp_release(kcp); }
};

std::string encode(const std::vector<Frame>& frames) {
  std::string s;
  for (const Frame& f : frames) {
    char h[kHeaderLen];
    JZ::network::encode_host_header(h, f.kind, f.seq, static_cast<uint32_t>(f.body.size()));
    s.append(h, kHeaderLen);
    s += f.body;
  }
  return s;
}

// Frames described by the payload: kind, seq, a 10-bit length, then the body bytes as far as the
// payload holds them (the rest a pattern).
std::vector<Frame> frames_from(const uint8_t* p, size_t n) {
  std::vector<Frame> frames;
  size_t at = 0;
  while (n - at >= 4 && frames.size() < 24) {
    Frame f;
    f.kind = p[at];
    f.seq = static_cast<int>(p[at + 1] * 0x01010101u);
    const size_t len = ((static_cast<size_t>(p[at + 2]) << 8) | p[at + 3]) & 0x3FF;
    at += 4;
    const size_t take = len < n - at ? len : n - at;
    f.body.assign(reinterpret_cast<const char*>(p + at), take);
    for (size_t i = take; i < len; ++i) f.body.push_back(static_cast<char>(i * 31 + f.kind));
    at += take;
    frames.push_back(std::move(f));
  }
  return frames;
}

// The frame stands in the stream at or after from: its header, then its body. Returns the
// offset behind it, or npos.
size_t find_frame(const std::string& stream, size_t from, const Frame& f) {
  for (size_t p = from; p + kHeaderLen + f.body.size() <= stream.size(); ++p) {
    JZ::network::packet_header h;
    memcpy(&h, stream.data() + p, sizeof h);
    if (h.head_len == static_cast<uint32_t>(kHeaderLen) && h.kind == static_cast<uint32_t>(f.kind) &&
        h.seq == static_cast<uint32_t>(f.seq) && h.body_len == f.body.size() &&
        stream.compare(p + kHeaderLen, f.body.size(), f.body) == 0)
      return p + kHeaderLen + f.body.size();
  }
  return std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const bool structured = (data[0] & 1) == 0;
  uint32_t rng = static_cast<uint32_t>(data[1]) | (static_cast<uint32_t>(data[2]) << 8) |
                 (static_cast<uint32_t>(data[3]) << 16) | (static_cast<uint32_t>(data[4]) << 24);
  const uint8_t* payload = data + 5;
  const size_t payload_len = size - 5;

  std::vector<Frame> encoded;
  std::string stream;
  if (structured) {
    encoded = frames_from(payload, payload_len);
    stream = encode(encoded);
  } else {
    stream.assign(reinterpret_cast<const char*>(payload), payload_len);
  }

  sockaddr_in peer_addr = {}, stranger = {};
  peer_addr.sin_family = stranger.sin_family = AF_INET;
  peer_addr.sin_port = htons(7000);
  stranger.sin_port = htons(7001);
  peer_addr.sin_addr.s_addr = stranger.sin_addr.s_addr = htonl(0x7F000001);

  Sink sink;
  kcp_connect conn(kConv);
  conn.attach(nullptr, nullptr, reinterpret_cast<const sockaddr*>(&peer_addr), nullptr, nullptr);
  conn.set_sink(&sink);
  Peer peer;

  // The peer's window is not opened by acknowledgements here, so the stream goes out in at most
  // 100 messages of one segment each (mostly short, sometimes a whole segment).
  const size_t kSegment = 1295, kMessages = 100;
  if (stream.size() > kSegment * kMessages) return 0;
  size_t at = 0;
  size_t messages = 0;
  while (at < stream.size()) {
    rng = rng * 1664525u + 1013904223u;
    size_t piece = (rng >> 8) % 16 == 0 ? 1 + (rng >> 4) % kSegment : 1 + (rng >> 16) % 97;
    const size_t least = (stream.size() - at + kMessages - messages - 1) / (kMessages - messages);
    if (piece < least) piece = least;
    if (piece > stream.size() - at) piece = stream.size() - at;
    FUZZ_CHECK(ikcp_send(peer.kcp, stream.data() + at, static_cast<int>(piece)) == 0);
    ikcp_flush(peer.kcp);
    at += piece;
    ++messages;
    for (const std::string& d : peer.out) {
      const int how = static_cast<int>((rng >> 24) % 8);
      if (how == 0) conn.on_recv(d.data(), static_cast<int>(d.size()), reinterpret_cast<const sockaddr*>(&stranger));
      conn.on_recv(d.data(), static_cast<int>(d.size()), reinterpret_cast<const sockaddr*>(&peer_addr));
      if (how == 1) conn.on_recv(d.data(), static_cast<int>(d.size()), reinterpret_cast<const sockaddr*>(&peer_addr));
    }
    peer.out.clear();
  }

  if (structured) {
    FUZZ_CHECK(sink.frames == encoded);
  } else {
    size_t from = 0;
    for (const Frame& f : sink.frames) {
      from = find_frame(stream, from, f);
      FUZZ_CHECK(from != std::string::npos);
    }
  }
  return 0;
}
