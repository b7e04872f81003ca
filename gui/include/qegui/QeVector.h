// Implicitly shared contiguous array. Lookups never copy; every non-const access first detaches
// (deep copy when the block is shared). Walk a copy when callbacks may change the vector.
#pragma once

#include <algorithm>
#include <vector>

#include "qegui/QePoolAllocator.h"

template <class T>
class QeVector {
 public:
  // Elements live in pool-allocated storage, and the shared block s_ holds one such storage.
  typedef std::vector<T, QePoolAllocator<T>> Storage;
  typedef typename Storage::iterator iterator;
  typedef typename Storage::const_iterator const_iterator;

  QeVector() = default;
  // Goes through append, so the doubling rule applies: three elements reserve 1, 2, then 4.
  QeVector(std::initializer_list<T> init) { for (const T& v : init) append(v); }

  int size() const { return static_cast<int>(s_.data().size()); }
  int count() const { return size(); }
  bool isEmpty() const { return s_.data().empty(); }
  const T& at(int i) const { return s_.data()[i]; }
  const T& operator[](int i) const { return s_.data()[i]; }
  // Detaches even when only reading, so const callers or at() avoid a deep copy of a shared block.
  T& operator[](int i) { return s_.mut()[i]; }
  const T& first() const { return s_.data().front(); }
  const T& last() const { return s_.data().back(); }
  const T* constData() const { return s_.data().data(); }
  // A negative from starts at 0; a from at or past the end gives -1.
  int indexOf(const T& v, int from = 0) const {
    const Storage& d = s_.data();
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(d.size()); ++i)
      if (d[i] == v) return i;
    return -1;
  }
  bool contains(const T& v) const { return indexOf(v) != -1; }

  // Growth doubles the element count (1 when empty), as the framework's arrays always did.
  void append(const T& v) {
    Storage& d = s_.mut();
    // Growing here keeps the doubling rule instead of std::vector's own; size 4 with capacity 4
    // reserves 8.
    if (d.size() == d.capacity()) d.reserve(d.empty() ? 1 : d.size() * 2);
    d.push_back(v);
  }
  void push_back(const T& v) { append(v); }
  // i must lie in [0, size]; size appends at the end.
  void insert(int i, const T& v) { Storage& d = s_.mut(); d.insert(d.begin() + i, v); }
  void removeAt(int i) { Storage& d = s_.mut(); d.erase(d.begin() + i); }
  // Only the first equal element goes.
  bool removeOne(const T& v) {
    int i = indexOf(v);
    if (i < 0) return false;
    removeAt(i);
    return true;
  }
  void removeLast() { s_.mut().pop_back(); }
  void clear() { s_.mut().clear(); }
  void reserve(int n) { s_.mut().reserve(n); }

  const_iterator begin() const { return s_.data().begin(); }
  const_iterator end() const { return s_.data().end(); }
  const_iterator constBegin() const { return s_.data().begin(); }
  const_iterator constEnd() const { return s_.data().end(); }
  // A range-for over a non-const vector detaches once, in begin(); end() then finds the block
  // unshared and copies nothing.
  iterator begin() { return s_.mut().begin(); }
  iterator end() { return s_.mut().end(); }

  // Compares element values, so unshared vectors with equal contents are equal.
  bool operator==(const QeVector& o) const { return s_.data() == o.s_.data(); }
  // True until either side detaches.
  bool isSharedWith(const QeVector& o) const { return s_.isSharedWith(o.s_); }

 private:
  QeSharedBlock<Storage> s_;
};
