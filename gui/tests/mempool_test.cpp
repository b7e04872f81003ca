/*
 * Tests the small-block pool behind mp_alloc and mp_free: the mapping from request to slot class,
 * pooled versus heap blocks, free-list reuse, chunk growth, double-free and guard-overrun reports,
 * realloc, the chunk limit, threaded use and the command-line switch. The pool is one process-wide
 * state shared by these tests, so several read qepool::stats() before and after a call and compare
 * the two. ReporterScope swaps in a reporter that collects messages in g_reports and puts the old
 * one back when it ends. The switch is checked in child processes: runProbe relaunches this
 * program with the probe flag, and the static PoolProbe answers through its exit code.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "process_start.h"
#include "qegui/mempool.h"

namespace {

// Child-process probe: run with --qegui-pool-probe, the program reports through its exit code
// whether the pool served blocks (8) or passed everything to the C heap (7).
struct PoolProbe {
  // Runs during static initialisation of every launch but returns at once unless the probe flag is
  // on the command line; with the flag, the process ends here before any test runs.
  PoolProbe() {
    if (!wcsstr(GetCommandLineW(), L"--qegui-pool-probe")) return;
    void* small = mp_alloc(16);
    void* mid = mp_alloc(200);
    // "Off" needs both sizes served outside the pool and no chunk ever made; "on" needs both owned
    // by the pool; any mix of the two exits with 9.
    const bool off = !qepool::enabled() && !qepool::owns(small) && !qepool::owns(mid) &&
                     qepool::stats().chunkCount == 0;
    const bool on = qepool::enabled() && qepool::owns(small) && qepool::owns(mid);
    mp_free(small);
    mp_free(mid);
    ExitProcess(off ? 7 : on ? 8 : 9);
  }
} g_probe;

std::vector<std::wstring> g_reports;
void recordReport(const wchar_t* message) { g_reports.push_back(message); }

struct ReporterScope {
  ReporterScope() {
    g_reports.clear();
    // setReporter returns the previous reporter, kept so the destructor can restore it.
    old = qepool::setReporter(recordReport);
  }
  ~ReporterScope() { qepool::setReporter(old); }
  qepool::Reporter old;
};

int classOf(size_t slot) { return qepool::classIndexFor(slot); }

DWORD runProbe(const wchar_t* extra) {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // The path is quoted so spaces survive; extra follows the probe flag, so the switch can sit
  // anywhere on the line.
  std::wstring cmd = L"\"" + std::wstring(exe) + L"\" --qegui-pool-probe " + extra;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  // 0xFFFFFFFF marks a failed launch, apart from the probe's own codes 7, 8 and 9.
  if (!testsupport::startProcess(nullptr, cmd, FALSE, &si, &pi)) return 0xFFFFFFFF;
  // Waits at most 60 seconds; if the child is still running then, GetExitCodeProcess gives
  // STILL_ACTIVE rather than a probe code.
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 0xFFFFFFFF;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return code;
}

}  // namespace

TEST(MemPool, RequestsTakeTheSmallestClassThatHoldsThem) {
  const struct {
    size_t request, slot;
  } cases[] = {{0, 8},    {1, 8},     {8, 8},     {9, 16},    {32, 32},   {33, 48},
               {48, 48},  {49, 64},   {96, 96},   {97, 128},  {128, 128}, {129, 160},
               {193, 224}, {225, 256}, {256, 256}, {257, 0},   {4096, 0}};
  // Each request takes the next class up, for example 33 gets 48 and 129 gets 160; 0 still gets
  // the 8-byte class, and anything over 256 gets 0, meaning no pooled class.
  for (const auto& c : cases) EXPECT_EQ(c.slot, qepool::slotSizeFor(c.request)) << c.request;
}

TEST(MemPool, SmallBlocksArePooledAndLargerOnesGoToTheHeap) {
  ASSERT_TRUE(qepool::enabled());
  void* zero = mp_alloc(0);
  void* edge = mp_alloc(256);
  void* big = mp_alloc(257);
  EXPECT_TRUE(qepool::owns(zero));
  EXPECT_EQ(8u, poolBlockSize(zero));
  EXPECT_TRUE(qepool::owns(edge));
  EXPECT_EQ(256u, poolBlockSize(edge));
  EXPECT_FALSE(qepool::owns(big));
  // The low two bits are zero, so pooled blocks are at least 4-byte aligned.
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(zero) & 3);
  memset(edge, 0x5A, 256);  // the whole slot is usable
  mp_free(zero);
  mp_free(edge);
  mp_free(big);
  // A null pointer is accepted and ignored.
  mp_free(nullptr);
}

TEST(MemPool, FreedSlotIsReusedFirst) {
  void* a = mp_alloc(40);
  mp_free(a);
  // 40 and 48 both map to the 48-byte class, so the slot just freed is the first one handed out
  // again.
  void* b = mp_alloc(48);  // same class
  EXPECT_EQ(a, b);
  mp_free(b);
}

TEST(MemPool, ChunksOfAClassDoubleFrom128KiBUpTo1MiB) {
  const int cls = classOf(224);
  std::vector<void*> blocks;
  std::vector<size_t> lengths;
  const size_t start = qepool::stats().lastChunkLength[cls];
  // Allocates 224-byte blocks until five new chunks appear, bounded at 40000 blocks; a new chunk
  // shows as a rise in chunkCount, and that class's lastChunkLength then gives its size.
  while (lengths.size() < 5 && blocks.size() < 40000) {
    const int before = qepool::stats().chunkCount;
    blocks.push_back(mp_alloc(224));
    if (qepool::stats().chunkCount > before) lengths.push_back(qepool::stats().lastChunkLength[cls]);
  }
  for (void* b : blocks) mp_free(b);
  ASSERT_EQ(5u, lengths.size());
  size_t prev = start;
  for (size_t len : lengths) {
    // Each chunk doubles the previous one, clamped to 0x20000..0x100000; from a class with no
    // chunk yet: 0x20000, 0x40000, 0x80000, 0x100000, then 0x100000 again.
    size_t want = prev * 2;
    if (want < 0x20000) want = 0x20000;
    if (want > 0x100000) want = 0x100000;
    EXPECT_EQ(want, len);
    prev = len;
  }
  if (start == 0) {
    const std::vector<size_t> fresh = {0x20000, 0x40000, 0x80000, 0x100000, 0x100000};
    EXPECT_EQ(fresh, lengths);
  }
}

TEST(MemPool, DoubleFreeIsReportedAndLeavesTheFreeListAlone) {
  ReporterScope scope;
  void* a = mp_alloc(64);
  mp_free(a);
  // The free count is read between the two frees; an unchanged count afterwards shows the block
  // was not pushed onto the list twice.
  const size_t before = qepool::stats().freeSlots[classOf(64)];
  mp_free(a);
  EXPECT_EQ(before, qepool::stats().freeSlots[classOf(64)]);
  ASSERT_EQ(1u, g_reports.size());
  wchar_t expected[96];
  // The address is printed as upper-case hex, padded to at least eight digits.
  swprintf(expected, 96, L"mp_free - repeat free block 0x%08llX!",
           static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(a)));
  EXPECT_EQ(std::wstring(expected), g_reports[0]);
  // The list still hands each slot out once.
  void* b = mp_alloc(64);
  void* c = mp_alloc(64);
  // Had the block gone onto the list twice, these two allocations would return the same address.
  EXPECT_NE(b, c);
  mp_free(b);
  mp_free(c);
}

TEST(MemPool, OverrunPastTheSlotIsReportedWhenFreed) {
  ReporterScope scope;
  char* a = static_cast<char*>(mp_alloc(16));
  // A 16-byte request fills its 16-byte slot exactly, so index 16 lies just past it.
  a[16] = 0x11;  // the first byte of the guard
  mp_free(a);
  ASSERT_EQ(1u, g_reports.size());
  EXPECT_EQ(0u, g_reports[0].find(L"mp_free - detect block 0x"));
  EXPECT_NE(std::wstring::npos, g_reports[0].find(L"corrupt!"));
  // The free went on and the guard was mended: the slot is clean for its next user.
  g_reports.clear();
  // This block frees without a report, so the earlier free restored the guard it found damaged.
  void* again = mp_alloc(16);
  mp_free(again);
  EXPECT_TRUE(g_reports.empty());
}

TEST(MemPool, GrowingAPoolBlockKeepsItsBytes) {
  char* p = static_cast<char*>(mp_alloc(20));
  memcpy(p, "0123456789abcdefghi", 20);
  // A 20-byte request got a 24-byte slot, so growing to 24 returns the same pointer.
  EXPECT_EQ(p, poolRealloc(p, 24));  // still fits its 24-byte slot
  // 300 is over the largest class, so the block moves to the heap with its 20 bytes copied.
  char* q = static_cast<char*>(poolRealloc(p, 300));  // moves to the heap
  EXPECT_FALSE(qepool::owns(q));
  EXPECT_STREQ("0123456789abcdefghi", q);
  mp_free(q);
  // With a null pointer poolRealloc acts as a plain allocation, here a pooled one.
  char* r = static_cast<char*>(poolRealloc(nullptr, 10));
  EXPECT_TRUE(qepool::owns(r));
  mp_free(r);
}

TEST(MemPool, WhenNoChunkMayBeMadeTheHeapServesAndTakesBlocksBack) {
  const int cls = classOf(160);
  std::vector<void*> drained;
  size_t freeSlots = qepool::stats().freeSlots[cls];
  // Takes every free slot of the 160-byte class, so the next request would need a new chunk.
  for (size_t i = 0; i < freeSlots; ++i) drained.push_back(mp_alloc(160));
  // A limit equal to the current chunk count forbids any new chunk; the old limit is returned so
  // it can be restored.
  const int old = qepool::setChunkLimit(qepool::stats().chunkCount);
  void* extra = mp_alloc(160);
  EXPECT_FALSE(qepool::owns(extra));
  EXPECT_EQ(0u, qepool::stats().freeSlots[cls]);
  mp_free(extra);  // goes back to the heap, not onto the free list
  EXPECT_EQ(0u, qepool::stats().freeSlots[cls]);
  qepool::setChunkLimit(old);
  for (void* p : drained) mp_free(p);
}

TEST(MemPool, ThreadsShareThePoolUnderItsLock) {
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &bad] {
      std::vector<unsigned char*> mine;
      for (int i = 0; i < 20000; ++i) {
        // Sizes cycle through 1..250, all pooled; each thread fills its blocks with its own byte t
        // + 1.
        const size_t n = 1 + (i * 7 + t) % 250;
        unsigned char* p = static_cast<unsigned char*>(mp_alloc(n));
        memset(p, t + 1, n);
        mine.push_back(p);
        // Keeps at most 64 live blocks per thread and frees the oldest first; a changed first byte
        // would mean another thread was handed the same slot while it was in use.
        if (mine.size() > 64) {
          unsigned char* q = mine.front();
          mine.erase(mine.begin());
          if (q[0] != t + 1) ++bad;
          mp_free(q);
        }
      }
      for (unsigned char* q : mine) {
        if (q[0] != t + 1) ++bad;
        mp_free(q);
      }
    });
  }
  ReporterScope scope;
  for (auto& th : threads) th.join();
  EXPECT_EQ(0, bad.load());
  EXPECT_TRUE(g_reports.empty());
}

TEST(MemPoolSwitch, DisableMemPoolInAnyCaseSendsEveryBlockToTheHeap) {
  // The switch matches in any letter case and at any place on the command line: 7 means everything
  // went to the heap, 8 that the pool served.
  EXPECT_EQ(7u, runProbe(L"/DisAbleMemPool"));
  EXPECT_EQ(7u, runProbe(L"x=1 /disablemempool"));
  EXPECT_EQ(8u, runProbe(L"/enablemempool"));
}
