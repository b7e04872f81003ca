// The send ring: wrap-around, full and empty, against a plain queue.
#include "pod_circular_buffer.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

namespace JZ {
namespace network {
namespace {

// Makes n bytes counting up from start, each cast to char so the values wrap past 127. Every byte
// differs from its neighbour, so a lost, repeated or reordered byte shows up when the output is
// compared.
std::vector<char> seq_bytes(int n, int start) {
  std::vector<char> v(n);
  for (int i = 0; i < n; ++i) v[i] = static_cast<char>(start + i);
  return v;
}

// With capacity 10240 and both positions at 10000, the 300-byte write puts 240 bytes before the
// end and 60 at the start. The read asks for 1000 but gets only the 300 queued, and free_space is
// 10240 - 300 = 9940.
TEST(PodCircularBuffer, WriteAcrossTheEndSplitsIntoTailAndHead) {
  PodCircularBuffer<char> ring(10240);
  ring.reset_positions(10000);
  const std::vector<char> in = seq_bytes(300, 1);
  EXPECT_EQ(300, ring.write(in.data(), 300));
  EXPECT_EQ(300, ring.used());
  EXPECT_EQ(9940, ring.free_space());
  std::vector<char> out(300);
  EXPECT_EQ(300, ring.read(out.data(), 1000));
  EXPECT_EQ(in, out);
  EXPECT_TRUE(ring.empty());
}

// With 90 of 100 bytes taken, a 20-byte write stores only its first 10 bytes (values 90..99) and
// returns that count. A further write then stores 0. Reading back 0..99 shows the partial write
// kept the front of b and left a untouched.
TEST(PodCircularBuffer, WriteBeyondTheFreeSpaceStoresWhatFitsAndSetsFull) {
  PodCircularBuffer<char> ring(100);
  const std::vector<char> a = seq_bytes(90, 0);
  ASSERT_EQ(90, ring.write(a.data(), 90));
  const std::vector<char> b = seq_bytes(20, 90);
  EXPECT_EQ(10, ring.write(b.data(), 20));
  EXPECT_TRUE(ring.full());
  EXPECT_EQ(0, ring.free_space());
  EXPECT_EQ(0, ring.write(b.data(), 1));
  // Nothing already queued was overwritten.
  std::vector<char> out(100);
  ASSERT_EQ(100, ring.read(out.data(), 100));
  EXPECT_EQ(seq_bytes(100, 0), out);
  EXPECT_TRUE(ring.empty());
  EXPECT_EQ(0, ring.read(out.data(), 1));
}

// Starting at 40 in a 64-byte ring, a full write puts 24 bytes before the end and 40 after the
// wrap. The ring must still report full with 64 used, not empty. The 10-byte and 54-byte reads
// then cross the wrap point.
TEST(PodCircularBuffer, FullRingWithWrappedPositionsReadsBackInOrder) {
  PodCircularBuffer<char> ring(64);
  ring.reset_positions(40);
  const std::vector<char> in = seq_bytes(64, 3);
  ASSERT_EQ(64, ring.write(in.data(), 64));
  EXPECT_TRUE(ring.full());
  EXPECT_EQ(64, ring.used());
  std::vector<char> out(64);
  ASSERT_EQ(10, ring.read(out.data(), 10));
  ASSERT_EQ(54, ring.read(out.data() + 10, 64));
  EXPECT_EQ(in, out);
}

TEST(PodCircularBuffer, ClearEmptiesTheRing) {
  PodCircularBuffer<char> ring(32);
  const std::vector<char> in = seq_bytes(32, 0);
  ring.write(in.data(), 32);
  ring.clear();
  EXPECT_TRUE(ring.empty());
  EXPECT_FALSE(ring.full());
  EXPECT_EQ(32, ring.free_space());
}

// The fixed seed 7 makes the run the same every time. Capacity 257 and request sizes from 0 to 299
// mean writes often overflow and reads often ask for more than is queued. The deque is the
// reference for every count and byte.
TEST(PodCircularBuffer, RandomWritesAndReadsMatchAQueue) {
  std::mt19937 rng(7);
  PodCircularBuffer<char> ring(257);
  std::deque<char> model;
  char next = 0;
  for (int step = 0; step < 20000; ++step) {
    if (rng() % 2) {
      const int n = static_cast<int>(rng() % 300);
      std::vector<char> in(n);
      for (char& c : in) c = next++;
      const int stored = ring.write(in.data(), n);
      const int room = 257 - static_cast<int>(model.size());
      // A write stores min(n, free room), and a write of 0 bytes stores 0.
      ASSERT_EQ(n <= 0 ? 0 : std::min(n, room), stored);
      model.insert(model.end(), in.begin(), in.begin() + stored);
      // This rewinds next past the bytes the ring refused, so the model stays one unbroken run.
      // For example, n = 50 with 20 stored moves next back by 30.
      next = static_cast<char>(next - (n - stored));  // unstored bytes are offered again
    } else {
      const int n = static_cast<int>(rng() % 300);
      std::vector<char> out(n);
      const int taken = ring.read(out.data(), n);
      ASSERT_EQ(std::min<int>(n, static_cast<int>(model.size())), taken);
      for (int i = 0; i < taken; ++i) {
        ASSERT_EQ(model.front(), out[i]);
        model.pop_front();
      }
    }
    // After every step, the ring's used, empty and full must match the model's size. Here full
    // means exactly 257 bytes are queued.
    ASSERT_EQ(static_cast<int>(model.size()), ring.used());
    ASSERT_EQ(model.empty(), ring.empty());
    ASSERT_EQ(model.size() == 257u, ring.full());
  }
}

}  // namespace
}  // namespace network
}  // namespace JZ
