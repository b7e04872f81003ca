// Implicitly shared ordered map and set (red-black trees ordered by the key's less-than: QeString
// keys by QeString::compare, integers and addresses by value). Same sharing rules as QeVector.
#pragma once

#include <functional>
#include <map>
#include <set>

#include "qegui/QePoolAllocator.h"

template <class K, class V>
class QeMap {
 public:
  typedef std::map<K, V, std::less<K>, QePoolAllocator<std::pair<const K, V>>> Storage;
  typedef typename Storage::iterator iterator;
  typedef typename Storage::const_iterator const_iterator;

  int size() const { return static_cast<int>(s_.data().size()); }
  bool isEmpty() const { return s_.data().empty(); }
  bool contains(const K& k) const { return s_.data().count(k) != 0; }
  const_iterator find(const K& k) const { return s_.data().find(k); }
  V value(const K& k, const V& def = V()) const {
    auto it = s_.data().find(k);
    return it == s_.data().end() ? def : it->second;
  }
  // Pointer to the stored value, or null; does not detach.
  const V* lookup(const K& k) const {
    auto it = s_.data().find(k);
    return it == s_.data().end() ? nullptr : &it->second;
  }

  // Keeps an existing entry; true when the pair was inserted.
  bool insert(const K& k, const V& v) { return s_.mut().emplace(k, v).second; }
  // Inserts or overwrites.
  void set(const K& k, const V& v) { s_.mut()[k] = v; }
  // Inserts a default value for a missing key.
  V& operator[](const K& k) { return s_.mut()[k]; }
  bool remove(const K& k) { return s_.mut().erase(k) != 0; }
  iterator erase(iterator it) { return s_.mut().erase(it); }
  void clear() { s_.mut().clear(); }

  const_iterator begin() const { return s_.data().begin(); }
  const_iterator end() const { return s_.data().end(); }
  iterator begin() { return s_.mut().begin(); }
  iterator end() { return s_.mut().end(); }
  bool isSharedWith(const QeMap& o) const { return s_.isSharedWith(o.s_); }

 private:
  QeSharedBlock<Storage> s_;
};

template <class K>
class QeSet {
 public:
  typedef std::set<K, std::less<K>, QePoolAllocator<K>> Storage;
  typedef typename Storage::const_iterator const_iterator;

  int size() const { return static_cast<int>(s_.data().size()); }
  bool isEmpty() const { return s_.data().empty(); }
  bool contains(const K& k) const { return s_.data().count(k) != 0; }
  bool insert(const K& k) { return s_.mut().insert(k).second; }
  bool remove(const K& k) { return s_.mut().erase(k) != 0; }
  void clear() { s_.mut().clear(); }
  const_iterator begin() const { return s_.data().begin(); }
  const_iterator end() const { return s_.data().end(); }
  bool isSharedWith(const QeSet& o) const { return s_.isSharedWith(o.s_); }

 private:
  QeSharedBlock<Storage> s_;
};
