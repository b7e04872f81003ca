// Use-after-free probes that do not depend on the heap. Grave<T, Tomb>::Probe is a T that lives
// in one static slot, never given to the heap; deleting it builds a Tomb in its place. Code that
// still holds the probe's pointer then reaches the tomb, a live object that counts what is done to
// it, instead of freed memory that may or may not have been reused.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

// Base of a tomb: deleting a stale pointer again lands in this operator delete, which counts it
// and frees nothing.
template <class Base>
struct TombOf : Base {
  static void operator delete(void*) { ++deletions; }
  static inline int deletions = 0;
};

template <class T, class Tomb>
class Grave {
 public:
  static_assert(sizeof(Tomb) <= sizeof(T), "the tomb must fit where the probe was");

  class Probe : public T {
   public:
    using T::T;
    static void* operator new(size_t size) { return take(size); }
    static void operator delete(void* p) { bury(p); }
  };

  // The tomb, or null while the probe lives (or before it was made).
  static Tomb* tomb() { return tomb_; }
  // Ends the tomb (unless a stale delete already did) and frees the slot for the next probe.
  static void reset() {
    if (tomb_ && Tomb::deletions == deletionsAtBurial_) tomb_->~Tomb();
    tomb_ = nullptr;
    taken_ = false;
  }

 private:
  static void* take(size_t size) {
    if (size > sizeof(slot_) || taken_) std::abort();
    taken_ = true;
    return slot_;
  }
  static void bury(void* p) {
    deletionsAtBurial_ = Tomb::deletions;
    tomb_ = new (p) Tomb();
  }

  alignas(std::max_align_t) static inline unsigned char slot_[sizeof(T)];
  static inline Tomb* tomb_ = nullptr;
  static inline bool taken_ = false;
  static inline int deletionsAtBurial_ = 0;
};
