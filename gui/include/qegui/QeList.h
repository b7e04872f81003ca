// Implicitly shared doubly linked list (insertion order). Same sharing rules as QeVector.
#pragma once

#include <list>

#include "qegui/QePoolAllocator.h"

template <class T>
class QeList {
 public:
  typedef std::list<T, QePoolAllocator<T>> Storage;
  typedef typename Storage::iterator iterator;
  typedef typename Storage::const_iterator const_iterator;

  int size() const { return static_cast<int>(s_.data().size()); }
  bool isEmpty() const { return s_.data().empty(); }
  // Both first and last need a non-empty list, because front() and back() of an empty std::list
  // are undefined.
  const T& first() const { return s_.data().front(); }
  const T& last() const { return s_.data().back(); }
  // Scans the whole list in insertion order with operator== and returns true at the first equal
  // element.
  bool contains(const T& v) const {
    for (const T& x : s_.data())
      if (x == v) return true;
    return false;
  }

  void append(const T& v) { s_.mut().push_back(v); }
  void prepend(const T& v) { s_.mut().push_front(v); }
  void removeFirst() { s_.mut().pop_front(); }
  void removeLast() { s_.mut().pop_back(); }
  // Needs a non-empty list; the front value is copied before it is erased, so the returned value
  // stays valid.
  T takeFirst() { T v = first(); removeFirst(); return v; }
  // Erases only the first element equal to v in insertion order, so later duplicates stay; false
  // means nothing matched.
  bool removeOne(const T& v) {
    Storage& d = s_.mut();
    for (auto it = d.begin(); it != d.end(); ++it)
      if (*it == v) { d.erase(it); return true; }
    return false;
  }
  iterator erase(iterator it) { return s_.mut().erase(it); }
  void clear() { s_.mut().clear(); }

  const_iterator begin() const { return s_.data().begin(); }
  const_iterator end() const { return s_.data().end(); }
  // The non-const iterators go through mut(), like every modifying call, while the const overloads
  // only read through data().
  iterator begin() { return s_.mut().begin(); }
  iterator end() { return s_.mut().end(); }
  bool isSharedWith(const QeList& o) const { return s_.isSharedWith(o.s_); }

 private:
  QeSharedBlock<Storage> s_;
};
