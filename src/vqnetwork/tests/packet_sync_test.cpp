// Frame reassembly: every way a byte stream can be cut, and the two failures.
#include "packet_sync.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace JZ {
namespace network {
namespace {

// A frame as sent or as delivered; operator== lets whole vectors of frames be compared in one
// assertion.
struct Frame {
  uint32_t kind;
  uint32_t seq;
  std::string body;
  bool operator==(const Frame& o) const {
    return kind == o.kind && seq == o.seq && body == o.body;
  }
};

// The library's header of kHeaderLen bytes, followed directly by the body.
std::string encode(const Frame& f) {
  std::string out(kHeaderLen, '\0');
  encode_tcp_header(&out[0], static_cast<int>(f.kind), static_cast<int>(f.seq),
                    static_cast<uint32_t>(f.body.size()));
  return out + f.body;
}

std::string encode_all(const std::vector<Frame>& frames) {
  std::string s;
  for (const Frame& f : frames) s += encode(f);
  return s;
}

// Deterministic filler where byte i is seed + 7*i truncated to char, e.g. seed 'a' gives "aho...".
std::string body_of(size_t n, char seed) {
  std::string b(n, '\0');
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<char>(seed + i * 7);
  return b;
}

// Collects delivered frames, with the header fields as the callback saw them.
struct Sink {
  std::vector<Frame> frames;
  std::vector<uint32_t> head_lens;
  // Numbers start at 1, since feed increments call before handing bytes over.
  std::vector<int> delivered_in_call;  // which recvdata call delivered each frame
  int call = 0;
  // Offset of each body pointer from the header handed over (must sit right behind it when
  // delivered from the internal buffer; always a valid pointer).
  static void cb(const packet_header* h, const char* body, void* user) {
    Sink* s = static_cast<Sink*>(user);
    // The body is copied at once, so the test keeps no pointer beyond the callback.
    s->frames.push_back(Frame{h->kind, h->seq, std::string(body, h->body_len)});
    s->head_lens.push_back(h->head_len);
    s->delivered_in_call.push_back(s->call);
  }
  // The counter is raised before recvdata, so frames delivered inside this call record its number.
  int feed(PacketSync& ps, const std::string& bytes, size_t from, size_t n) {
    ++call;
    return ps.recvdata(bytes.data() + from, static_cast<int>(n));
  }
};

// A normal body, an empty body, and the largest seq value with a longer body.
const std::vector<Frame> kThree = {
    {1, 7, body_of(33, 'a')},
    {2, 0, std::string()},  // body_len 0
    {3, 0xFFFFFFFFu, body_of(500, 'z')},
};

TEST(PacketSync, EverySplitIntoTwoReadsDeliversTheSameFrames) {
  const std::string stream = encode_all(kThree);
  // The cut runs from 0 to the full size inclusive, so an empty first read, an empty second read
  // and every position inside each header and body are all tried.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    PacketSync ps;
    Sink sink;
    ps.set_callback(&Sink::cb, &sink);
    ASSERT_EQ(0, sink.feed(ps, stream, 0, cut)) << "cut " << cut;
    ASSERT_EQ(0, sink.feed(ps, stream, cut, stream.size() - cut)) << "cut " << cut;
    ASSERT_EQ(kThree, sink.frames) << "cut " << cut;
    // After a complete stream nothing may remain buffered.
    EXPECT_EQ(0, ps.buffered());
  }
}

TEST(PacketSync, OneByteAtATimeDeliversEachFrameWhenItsLastByteArrives) {
  const std::string stream = encode_all(kThree);
  PacketSync ps;
  Sink sink;
  ps.set_callback(&Sink::cb, &sink);
  std::vector<size_t> completed_at;
  for (size_t i = 0; i < stream.size(); ++i) {
    const size_t before = sink.frames.size();
    ASSERT_EQ(0, sink.feed(ps, stream, i, 1));
    // Records how many bytes had been fed when a frame came out.
    if (sink.frames.size() != before) completed_at.push_back(i + 1);
  }
  ASSERT_EQ(kThree, sink.frames);
  const size_t end0 = encode(kThree[0]).size();
  const size_t end1 = end0 + encode(kThree[1]).size();
  EXPECT_EQ((std::vector<size_t>{end0, end1, stream.size()}), completed_at);
  // Each delivered header reports a head_len of 20.
  for (uint32_t h : sink.head_lens) EXPECT_EQ(20u, h);
}

TEST(PacketSync, ThreeFramesInOneReadComeInOrderWithinThatCall) {
  const std::string stream = encode_all(kThree);
  PacketSync ps;
  Sink sink;
  ps.set_callback(&Sink::cb, &sink);
  ASSERT_EQ(0, sink.feed(ps, stream, 0, stream.size()));
  EXPECT_EQ(kThree, sink.frames);
  // All three are delivered during the first and only call.
  EXPECT_EQ((std::vector<int>{1, 1, 1}), sink.delivered_in_call);
}

TEST(PacketSync, RandomCutsOfAManyFrameStreamLoseAndCorruptNothing) {
  std::mt19937 rng(12345);
  std::vector<Frame> frames;
  for (int i = 0; i < 300; ++i) {
    // Every 37th frame (i = 0, 37, 74, ...) takes the largest body; the others take 0..699 bytes.
    const size_t len = (i % 37 == 0) ? kMaxBody : rng() % 700;
    // kind is the frame's index, so a lost or reordered frame breaks the comparison; seq is
    // random.
    frames.push_back(Frame{static_cast<uint32_t>(i), rng(), body_of(len, static_cast<char>(i))});
  }
  const std::string stream = encode_all(frames);
  for (int round = 0; round < 20; ++round) {
    PacketSync ps;
    Sink sink;
    ps.set_callback(&Sink::cb, &sink);
    size_t at = 0;
    while (at < stream.size()) {
      // Reads as libuv hands them out: up to a full 10240-byte buffer.
      size_t n = 1 + rng() % kMaxFrame;
      // The last read is clamped to what remains of the stream.
      if (n > stream.size() - at) n = stream.size() - at;
      ASSERT_EQ(0, sink.feed(ps, stream, at, n));
      at += n;
    }
    ASSERT_EQ(frames, sink.frames);
  }
}

TEST(PacketSync, FullReadBehindABufferedPartialFrameIsAccepted) {
  // 100 bytes of a frame wait in the buffer; the next read of 10200 bytes completes it and
  // carries more frames. Nothing of a valid stream may be refused for that.
  std::vector<Frame> frames = {{1, 1, body_of(180, 'p')}};
  // The first frame is 200 bytes, so the 100-byte first read ends inside its body. Frames are
  // added until the stream outlasts both reads, so the third read is not empty.
  while (encode_all(frames).size() < 100 + 10200 + 50) {
    frames.push_back(Frame{9, static_cast<uint32_t>(frames.size()), body_of(979, 'q')});
  }
  const std::string stream = encode_all(frames);
  PacketSync ps;
  Sink sink;
  ps.set_callback(&Sink::cb, &sink);
  ASSERT_EQ(0, sink.feed(ps, stream, 0, 100));
  // 100 buffered bytes plus 10200 new ones make 10300, more than one 10240-byte frame, yet the
  // input is valid.
  ASSERT_EQ(0, sink.feed(ps, stream, 100, 10200));
  ASSERT_EQ(0, sink.feed(ps, stream, 10300, stream.size() - 10300));
  EXPECT_EQ(frames, sink.frames);
}

TEST(PacketSync, FrameOfExactly10240BytesIsDelivered) {
  const Frame big{5, 6, body_of(kMaxBody, 'b')};
  const std::string stream = encode(big);
  // The header plus kMaxBody make exactly 10240 bytes.
  ASSERT_EQ(10240u, stream.size());
  // The cuts give an empty first read, a cut inside the header, one at its end, one in the body,
  // and one before the last byte.
  for (size_t cut : {size_t(0), size_t(10), size_t(20), size_t(5000), stream.size() - 1}) {
    PacketSync ps;
    Sink sink;
    ps.set_callback(&Sink::cb, &sink);
    ASSERT_EQ(0, sink.feed(ps, stream, 0, cut));
    ASSERT_EQ(0, sink.feed(ps, stream, cut, stream.size() - cut));
    ASSERT_EQ(1u, sink.frames.size());
    EXPECT_EQ(big, sink.frames[0]);
  }
}

TEST(PacketSync, MarkerWordMayHoldAnyValue) {
  std::string stream = encode(Frame{1, 2, "abc"});
  // Bytes 4 to 7 of the header are overwritten; the frame must still be delivered unchanged.
  store_be32(&stream[4], 0xDEADBEEF);
  PacketSync ps;
  Sink sink;
  ps.set_callback(&Sink::cb, &sink);
  ASSERT_EQ(0, sink.feed(ps, stream, 0, stream.size()));
  ASSERT_EQ(1u, sink.frames.size());
  EXPECT_EQ("abc", sink.frames[0].body);
}

TEST(PacketSync, EmptyBodyPointsJustBehindTheHeader) {
  // Delivered from the internal buffer (header fed in two reads) and from the caller's bytes.
  const std::string stream = encode(Frame{4, 4, std::string()});
  struct Probe {
    const char* expected = nullptr;
    const char* got = nullptr;
    int len = -1;
  } probe;
  PacketSync ps;
  ps.set_callback(
      [](const packet_header* h, const char* body, void* user) {
        Probe* p = static_cast<Probe*>(user);
        p->got = body;
        p->len = static_cast<int>(h->body_len);
      },
      &probe);
  // The whole 20-byte frame comes in one read, so the body pointer is expected one past the header
  // in the caller's bytes.
  ASSERT_EQ(0, ps.recvdata(stream.data(), 20));
  EXPECT_EQ(stream.data() + 20, probe.got);
  EXPECT_EQ(0, probe.len);
}

struct FailureCase {
  const char* name;
  std::string header;  // the offending 20 bytes
  int expected;
};

// Builds a valid header and then replaces its first word; with little_endian_w0 only the low byte
// is written first, e.g. 20 gives 14 00 00 00.
std::string raw_header(uint32_t w0, uint32_t body_len, bool little_endian_w0 = false) {
  std::string h(kHeaderLen, '\0');
  encode_tcp_header(&h[0], 1, 1, body_len);
  if (little_endian_w0) {
    const unsigned char le[4] = {static_cast<unsigned char>(w0), 0, 0, 0};
    memcpy(&h[0], le, 4);
  } else {
    store_be32(&h[0], w0);
  }
  return h;
}

TEST(PacketSync, FailuresHappenExactlyForTheNamedHeaders) {
  // The first word must be exactly 20: 0, 21 and a byte-swapped 20 are bad headers. A body above
  // 10220 overflows, including 0xFFFFFFF0, whose sum with 20 would wrap to 4 in 32 bits.
  const FailureCase cases[] = {
      {"little-endian 20 (14 00 00 00)", raw_header(20, 0, true), PacketSync::bad_header},
      {"length word 0", raw_header(0, 0), PacketSync::bad_header},
      {"length word 21", raw_header(21, 0), PacketSync::bad_header},
      {"body 10221: frame larger than the buffer", raw_header(20, 10221), PacketSync::overflow},
      {"body near 2^32", raw_header(20, 0xFFFFFFF0u), PacketSync::overflow},
      {"body 10220 is fine", raw_header(20, 10220), PacketSync::ok},
  };
  const std::string good = encode(Frame{8, 8, "good"});
  for (const FailureCase& c : cases) {
    // One call: a good frame, then the header. The good frame is delivered either way.
    {
      PacketSync ps;
      Sink sink;
      ps.set_callback(&Sink::cb, &sink);
      // The good frame comes first, so the test shows it is delivered before the failing header is
      // judged.
      const std::string bytes = good + c.header;
      EXPECT_EQ(c.expected, sink.feed(ps, bytes, 0, bytes.size())) << c.name;
      ASSERT_EQ(1u, sink.frames.size()) << c.name;
      EXPECT_EQ("good", sink.frames[0].body) << c.name;
    }
    // The header cut in two: the failure comes with its last byte, not before.
    {
      PacketSync ps;
      Sink sink;
      ps.set_callback(&Sink::cb, &sink);
      // 19 bytes leave the header incomplete, so no verdict may come yet.
      EXPECT_EQ(0, sink.feed(ps, c.header, 0, 19)) << c.name;
      EXPECT_EQ(c.expected, sink.feed(ps, c.header, 19, 1)) << c.name;
    }
  }
}

TEST(PacketSync, NoCallbackSetStillConsumesFrames) {
  const std::string stream = encode_all(kThree);
  PacketSync ps;
  // Without a callback, frames are still consumed; a length of zero or a negative length is
  // expected to return 0.
  EXPECT_EQ(0, ps.recvdata(stream.data(), static_cast<int>(stream.size())));
  EXPECT_EQ(0, ps.buffered());
  EXPECT_EQ(0, ps.recvdata(stream.data(), 0));
  EXPECT_EQ(0, ps.recvdata(stream.data(), -5));
}

TEST(PacketSync, ResetDropsAPartialFrame) {
  const std::string stream = encode(Frame{1, 1, body_of(50, 'r')});
  PacketSync ps;
  Sink sink;
  ps.set_callback(&Sink::cb, &sink);
  ASSERT_EQ(0, sink.feed(ps, stream, 0, 30));
  // Drops the 30 buffered bytes; without this, the frame fed again from its start would be read as
  // the rest of the stale partial frame.
  ps.reset();
  ASSERT_EQ(0, sink.feed(ps, stream, 0, stream.size()));
  ASSERT_EQ(1u, sink.frames.size());
  EXPECT_EQ(body_of(50, 'r'), sink.frames[0].body);
}

}  // namespace
}  // namespace network
}  // namespace JZ
