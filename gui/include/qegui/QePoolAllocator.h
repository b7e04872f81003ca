// Standard allocator over the memory pool, for the nodes and arrays of the shared containers.
#pragma once

#include <cstddef>
#include <new>

#include "qegui/mempool.h"

template <class T>
struct QePoolAllocator {
  typedef T value_type;
  QePoolAllocator() noexcept = default;
  template <class U>
  QePoolAllocator(const QePoolAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    void* p = mp_alloc(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) noexcept { mp_free(p); }
  template <class U>
  bool operator==(const QePoolAllocator<U>&) const noexcept { return true; }
  template <class U>
  bool operator!=(const QePoolAllocator<U>&) const noexcept { return false; }
};

// A reference-counted block from the pool holding one container; the base of QeList, QeVector,
// QeMap and QeSet. Copies share the block; mutable() gives a private block first (deep copy when
// shared, nothing when the count is 1).
template <class C>
class QeSharedBlock {
 public:
  QeSharedBlock() : b_(make()) {}
  QeSharedBlock(const QeSharedBlock& o) : b_(o.b_) { ++b_->ref; }
  QeSharedBlock(QeSharedBlock&& o) noexcept : b_(o.b_) { o.b_ = nullptr; }
  ~QeSharedBlock() { drop(); }
  QeSharedBlock& operator=(const QeSharedBlock& o) {
    if (b_ != o.b_) {
      ++o.b_->ref;
      drop();
      b_ = o.b_;
    }
    return *this;
  }
  QeSharedBlock& operator=(QeSharedBlock&& o) noexcept {
    if (this != &o) {
      drop();
      b_ = o.b_;
      o.b_ = nullptr;
    }
    return *this;
  }

  const C& data() const { return b_ ? b_->c : empty(); }
  C& mut() {
    if (!b_) {
      b_ = make();
    } else if (b_->ref != 1) {
      Block* copy = make(b_->c);
      drop();
      b_ = copy;
    }
    return b_->c;
  }
  bool isSharedWith(const QeSharedBlock& o) const { return b_ == o.b_; }
  int refCount() const { return b_ ? b_->ref : 0; }

 private:
  struct Block {
    int ref;
    C c;
    template <class... A>
    explicit Block(A&&... a) : ref(1), c(static_cast<A&&>(a)...) {}
  };
  template <class... A>
  static Block* make(A&&... a) {
    void* p = mp_alloc(sizeof(Block));
    if (!p) throw std::bad_alloc();
    return new (p) Block(static_cast<A&&>(a)...);
  }
  void drop() {
    if (b_ && --b_->ref == 0) {
      b_->~Block();
      mp_free(b_);
    }
    b_ = nullptr;
  }
  static const C& empty() {
    static const C e;
    return e;
  }
  Block* b_;
};
