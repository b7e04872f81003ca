// The framework's process-wide allocator: 13 size classes of small fixed-size slots carved from
// chunks of committed memory, one lock for every thread. Blocks above 256 bytes, and every block
// when the command line holds "/disablemempool" (any case), go to the C heap.
#pragma once

#include <cstddef>
#include <cstdint>

void* mp_alloc(size_t size);
void mp_free(void* block);
void poolFree(void* block);  // the name the string and container code uses; same as mp_free
void* poolRealloc(void* block, size_t size);
size_t poolBlockSize(const void* block);

namespace qepool {

constexpr int kClassCount = 13;
constexpr size_t kMaxPooled = 256;
constexpr int kMaxChunks = 1024;

// Slot data size of the class that serves a request of n bytes (0 counts as 1), or 0 when the
// request is not pooled (n > 256).
size_t slotSizeFor(size_t n);
int classIndexFor(size_t n);  // -1 when not pooled

// Whether the pool is serving blocks (false after "/disablemempool"). Initialises the pool.
bool enabled();
// Whether the block was handed out by the pool (as opposed to the C heap).
bool owns(const void* block);

// Corruption reports ("mp_free - repeat free block 0x%08X!" etc.) go to the reporter; the default
// one shows a service-notification message box and breaks into the debugger. Tests install their
// own. Returns the previous reporter.
typedef void (*Reporter)(const wchar_t* message);
Reporter setReporter(Reporter reporter);

// Read-only statistics for diagnostics and tests.
struct Stats {
  int chunkCount;
  size_t lastChunkLength[kClassCount];
  size_t freeSlots[kClassCount];
};
Stats stats();
// Lowers the chunk limit (at most 1024) so that the heap fallback can be reached; returns the old
// limit.
int setChunkLimit(int limit);

}  // namespace qepool
