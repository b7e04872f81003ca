// Memory pool: per size class a LIFO free list of slots cut from chunks of committed memory.
// Slot layout: 16-bit header (bit 0 free, bits 6-15 chunk index), data, 16-bit guard 0xCDAB.
// All state is constant-initialised plain data: the pool serves static initialisers of other
// units before this unit's own initialisers would run.
#include "qegui/mempool.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

constexpr uint16_t kFreeBit = 1;
constexpr uint16_t kGuard = 0xCDAB;
constexpr size_t kMinChunk = 0x20000;
constexpr size_t kMaxChunk = 0x100000;
constexpr size_t kSlotSizes[qepool::kClassCount] = {8,  16,  24,  32,  48,  64, 80,
                                                    96, 128, 160, 192, 224, 256};

struct ClassEntry {
  size_t lastChunk;
  uint8_t* freeHead;  // header address of the first free slot
};

struct Chunk {
  uint8_t* base;
  size_t length;
  int cls;
  size_t slotSize;
};

struct PoolState {
  std::atomic<int> init;  // 0 not started, 1 in progress, 2 ready
  bool disabled;
  int chunkLimit;
  int chunkCount;
  CRITICAL_SECTION lock;
  ClassEntry classes[qepool::kClassCount];
  Chunk chunks[qepool::kMaxChunks];
};

PoolState g_pool;  // zero-initialised: constant initialisation, no constructor
std::atomic<qepool::Reporter> g_reporter{nullptr};

void defaultReport(const wchar_t* message) {
  MessageBoxW(nullptr, message, L"mem pool error dectect!", MB_SERVICE_NOTIFICATION);
  DebugBreak();
}

void report(const wchar_t* format, const void* block) {
  wchar_t text[4096];
  // Addresses print in full on 64-bit builds; 8 digits on 32-bit ones.
  wchar_t digits[32];
  swprintf(digits, 32, L"%08llX", (unsigned long long)(uintptr_t)block);
  // format holds one "0x%08X": put the digits in its place.
  const wchar_t* at = wcsstr(format, L"%08X");
  if (!at) return;
  swprintf(text, 4096, L"%.*ls%ls%ls", (int)(at - format), format, digits, at + 4);
  qepool::Reporter r = g_reporter.load();
  (r ? r : defaultReport)(text);
}

void initialise() {
  int state = g_pool.init.load(std::memory_order_acquire);
  if (state == 2) return;
  int expected = 0;
  if (!g_pool.init.compare_exchange_strong(expected, 1)) {
    while (g_pool.init.load(std::memory_order_acquire) != 2) Sleep(0);
    return;
  }
  InitializeCriticalSection(&g_pool.lock);
  if (g_pool.chunkLimit == 0) g_pool.chunkLimit = qepool::kMaxChunks;
  const wchar_t* cmd = GetCommandLineW();
  wchar_t copy[260] = {0};
  if (cmd) {
    wcsncpy(copy, cmd, 259);
    for (wchar_t* p = copy; *p; ++p) *p = towlower(*p);
    if (wcsstr(copy, L"/disablemempool")) g_pool.disabled = true;
  }
  g_pool.init.store(2, std::memory_order_release);
}

struct Lock {
  Lock() { EnterCriticalSection(&g_pool.lock); }
  ~Lock() { LeaveCriticalSection(&g_pool.lock); }
};

inline uint16_t& headerOf(uint8_t* hdr) { return *reinterpret_cast<uint16_t*>(hdr); }
inline uint16_t& guardOf(uint8_t* hdr, size_t slot) {
  return *reinterpret_cast<uint16_t*>(hdr + 2 + slot);
}
inline uint8_t*& nextOf(uint8_t* hdr) { return *reinterpret_cast<uint8_t**>(hdr + 2); }

// Cuts a new chunk for the class; false when the limit is reached or the system refuses.
bool growClass(int cls) {
  if (g_pool.chunkCount >= g_pool.chunkLimit) return false;
  ClassEntry& ce = g_pool.classes[cls];
  size_t length = ce.lastChunk * 2;
  if (length < kMinChunk) length = kMinChunk;
  if (length > kMaxChunk) length = kMaxChunk;
  uint8_t* base = static_cast<uint8_t*>(
      VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (!base) return false;
  const int index = g_pool.chunkCount;
  const size_t slot = kSlotSizes[cls];
  const size_t stride = slot + 4;
  // The pointer link of a free slot lives in its data: slots of 8 bytes hold an 8-byte pointer
  // on 64-bit builds, which fits exactly.
  uint8_t* prev = nullptr;
  uint8_t* first = nullptr;
  for (uint8_t* hdr = base + 2; hdr + stride <= base + length; hdr += stride) {
    headerOf(hdr) = static_cast<uint16_t>(kFreeBit | (index << 6));
    guardOf(hdr, slot) = kGuard;
    nextOf(hdr) = nullptr;
    if (prev) nextOf(prev) = hdr;
    else first = hdr;
    prev = hdr;
  }
  if (prev) nextOf(prev) = ce.freeHead;
  ce.freeHead = first;
  g_pool.chunks[index] = Chunk{base, length, cls, slot};
  ce.lastChunk = length;
  ++g_pool.chunkCount;
  return true;
}

// Chunk of a pool block, or null when the block did not come from the pool. Holds the lock.
const Chunk* chunkOf(const void* block) {
  if (!block || (reinterpret_cast<uintptr_t>(block) & 3) != 0) return nullptr;
  const uint8_t* hdr = static_cast<const uint8_t*>(block) - 2;
  if (IsBadReadPtr(hdr, 2)) return nullptr;
  const int index = *reinterpret_cast<const uint16_t*>(hdr) >> 6;
  if (index >= g_pool.chunkCount) return nullptr;
  const Chunk& c = g_pool.chunks[index];
  if (hdr < c.base || hdr >= c.base + c.length) return nullptr;
  return &c;
}

}  // namespace

namespace qepool {

int classIndexFor(size_t n) {
  if (n == 0) n = 1;
  if (n > kMaxPooled) return -1;
  size_t rounded;
  if (n <= 32) rounded = (n + 7) & ~size_t(7);
  else if (n <= 96) rounded = (n + 15) & ~size_t(15);
  else rounded = (n + 31) & ~size_t(31);
  for (int i = 0; i < kClassCount; ++i)
    if (kSlotSizes[i] >= rounded) return i;
  return -1;
}

size_t slotSizeFor(size_t n) {
  int c = classIndexFor(n);
  return c < 0 ? 0 : kSlotSizes[c];
}

bool enabled() {
  initialise();
  return !g_pool.disabled;
}

bool owns(const void* block) {
  initialise();
  if (g_pool.disabled || !block) return false;
  Lock lock;
  return chunkOf(block) != nullptr;
}

Reporter setReporter(Reporter reporter) { return g_reporter.exchange(reporter); }

Stats stats() {
  initialise();
  Stats s{};
  Lock lock;
  s.chunkCount = g_pool.chunkCount;
  for (int i = 0; i < kClassCount; ++i) {
    s.lastChunkLength[i] = g_pool.classes[i].lastChunk;
    size_t n = 0;
    for (uint8_t* h = g_pool.classes[i].freeHead; h; h = nextOf(h)) ++n;
    s.freeSlots[i] = n;
  }
  return s;
}

int setChunkLimit(int limit) {
  initialise();
  Lock lock;
  int old = g_pool.chunkLimit;
  if (limit < 0) limit = 0;
  if (limit > kMaxChunks) limit = kMaxChunks;
  g_pool.chunkLimit = limit;
  return old;
}

}  // namespace qepool

void* mp_alloc(size_t size) {
  initialise();
  if (g_pool.disabled) return malloc(size);
  const int cls = qepool::classIndexFor(size);
  if (cls < 0) return malloc(size);
  {
    Lock lock;
    ClassEntry& ce = g_pool.classes[cls];
    if (!ce.freeHead) growClass(cls);
    if (uint8_t* hdr = ce.freeHead) {
      ce.freeHead = nextOf(hdr);
      const size_t slot = kSlotSizes[cls];
      if (!(headerOf(hdr) & kFreeBit) || guardOf(hdr, slot) != kGuard)
        report(L"mp_alloc - detect block 0x%08X corrupt!", hdr + 2);
      headerOf(hdr) = static_cast<uint16_t>(headerOf(hdr) & ~kFreeBit);
      guardOf(hdr, slot) = kGuard;
      return hdr + 2;
    }
  }
  // No chunk could be made (limit reached or the system refused): the C heap serves it.
  return malloc(size == 0 ? 1 : size);
}

void mp_free(void* block) {
  initialise();
  if (!block) return;
  if (g_pool.disabled) {
    free(block);
    return;
  }
  Lock lock;
  const Chunk* c = chunkOf(block);
  if (!c) {
    free(block);
    return;
  }
  uint8_t* hdr = static_cast<uint8_t*>(block) - 2;
  const size_t stride = c->slotSize + 4;
  // The header must sit on a slot boundary of its chunk.
  if (hdr + stride > c->base + c->length || (size_t)(hdr - (c->base + 2)) % stride != 0) {
    report(L"mp_free - block 0x%08X not in mem pool!", block);
    return;
  }
  if (headerOf(hdr) & kFreeBit) {
    report(L"mp_free - repeat free block 0x%08X!", block);
    return;
  }
  if (guardOf(hdr, c->slotSize) != kGuard) report(L"mp_free - detect block 0x%08X corrupt!", block);
  headerOf(hdr) = static_cast<uint16_t>(headerOf(hdr) | kFreeBit);
  guardOf(hdr, c->slotSize) = kGuard;
  ClassEntry& ce = g_pool.classes[c->cls];
  nextOf(hdr) = ce.freeHead;
  ce.freeHead = hdr;
}

void poolFree(void* block) { mp_free(block); }

size_t poolBlockSize(const void* block) {
  initialise();
  if (!block) return 0;
  if (!g_pool.disabled) {
    Lock lock;
    if (const Chunk* c = chunkOf(block)) return c->slotSize;
  }
  return _msize(const_cast<void*>(block));
}

void* poolRealloc(void* block, size_t size) {
  initialise();
  if (g_pool.disabled) return realloc(block, size);
  if (!block) return mp_alloc(size);
  size_t oldSize = 0;
  {
    Lock lock;
    if (const Chunk* c = chunkOf(block)) {
      if (c->slotSize >= size) {
        uint8_t* hdr = static_cast<uint8_t*>(block) - 2;
        if ((headerOf(hdr) & kFreeBit) || guardOf(hdr, c->slotSize) != kGuard) {
          report(L"mp_free - detect block 0x%08X corrupt!", block);
          headerOf(hdr) = static_cast<uint16_t>(headerOf(hdr) & ~kFreeBit);
          guardOf(hdr, c->slotSize) = kGuard;
        }
        return block;
      }
      oldSize = c->slotSize;
    }
  }
  if (oldSize == 0) {
    // A heap block: the heap resizes it; only when that fails is it moved by hand.
    if (void* p = realloc(block, size)) return p;
    oldSize = _msize(block);
  }
  void* fresh = mp_alloc(size);
  if (!fresh) return nullptr;  // the old block stays valid, as with realloc
  memcpy(fresh, block, oldSize < size ? oldSize : size);
  mp_free(block);
  return fresh;
}
