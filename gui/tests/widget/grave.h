// Use-after-free probes that do not depend on the heap. A probe class takes its storage from a
// Grave, one static slot that is never given to the heap, and buries itself there on deletion:
// a Tomb is built in its place. Code that still holds the probe's pointer then reaches the tomb,
// a live object that counts what is done to it, instead of freed memory that may or may not have
// been reused.
//
// The probe declares   static void* operator new(size_t n) { return G::take(n); }
//                      static void operator delete(void* p) { G::bury(p); }
// and the tomb a static int `deletions`, raised by its own class operator delete, which must not
// free anything: a stale pointer deleted again lands there.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

template <class Tomb, size_t kSize>
class Grave {
 public:
  static_assert(sizeof(Tomb) <= kSize, "the tomb must fit where the probe was");

  static void* take(size_t size) {
    if (size > kSize || taken_) std::abort();
    taken_ = true;
    return slot_;
  }
  static void bury(void* p) {
    deletionsAtBurial_ = Tomb::deletions;
    tomb_ = new (p) Tomb();
  }
  // The tomb, or null while the probe lives (or before it was made).
  static Tomb* tomb() { return tomb_; }
  // Ends the tomb (unless a stale delete already did) and frees the slot for the next probe.
  static void reset() {
    if (tomb_ && Tomb::deletions == deletionsAtBurial_) tomb_->~Tomb();
    tomb_ = nullptr;
    taken_ = false;
  }

 private:
  alignas(std::max_align_t) static inline unsigned char slot_[kSize];
  static inline Tomb* tomb_ = nullptr;
  static inline bool taken_ = false;
  static inline int deletionsAtBurial_ = 0;
};
