// Copy-on-write byte arrays; the static null and empty blocks are immortal like the strings'.
#include "qegui/QeByteArray.h"

#include <cstddef>
#include <cstring>

#include "qegui/mempool.h"

namespace {

// Two distinct static blocks let isNull tell a null array from an empty one, although both hold
// zero bytes.
QeByteArray::Data g_null = {1, 0, 0, g_null.inl, {0}};
QeByteArray::Data g_empty = {1, 0, 0, g_empty.inl, {0}};

constexpr size_t kHeader = offsetof(QeByteArray::Data, inl);

inline bool isStatic(const QeByteArray::Data* d) { return d == &g_null || d == &g_empty; }
inline bool isShared(const QeByteArray::Data* d) { return isStatic(d) || d->ref != 1; }

// One pool block holds the header, capacity bytes and a terminator; bytes points at the inline
// storage.
QeByteArray::Data* allocData(int capacity) {
  auto* d = static_cast<QeByteArray::Data*>(mp_alloc(kHeader + capacity + 1));
  d->ref = 1;
  d->capacity = capacity;
  d->size = 0;
  d->bytes = d->inl;
  d->inl[0] = 0;
  return d;
}

}  // namespace

int QeByteArray::grownCapacity(int n) {
  int b = n + 20;
  if (b < 64) b = (b + 16) & ~16;
  else if (b < 4096) b = (b + 64) & ~64;
  else b = (b + 4096) & ~4096;
  return b - 20;
}

QeByteArray::QeByteArray() : d_(&g_null) {}

// A null pointer gives a null array, and a non-positive size gives an empty one.
QeByteArray::QeByteArray(const void* data, int size) : d_(&g_null) {
  if (!data) return;
  if (size <= 0) {
    d_ = &g_empty;
    return;
  }
  Data* d = allocData(size);
  memcpy(d->inl, data, size);
  d->inl[size] = 0;
  d->size = size;
  d_ = d;
}

QeByteArray::QeByteArray(const QeByteArray& other) : d_(other.d_) {
  if (!isStatic(d_)) ++d_->ref;
}

QeByteArray::QeByteArray(QeByteArray&& other) noexcept : d_(other.d_) { other.d_ = &g_null; }

QeByteArray::~QeByteArray() { release(); }

void QeByteArray::release() {
  if (!isStatic(d_) && --d_->ref == 0) mp_free(d_);
  d_ = &g_null;
}

QeByteArray& QeByteArray::operator=(const QeByteArray& other) {
  if (d_ != other.d_) {
    Data* d = other.d_;
    if (!isStatic(d)) ++d->ref;
    release();
    d_ = d;
  }
  return *this;
}

QeByteArray& QeByteArray::operator=(QeByteArray&& other) noexcept {
  if (this != &other) {
    release();
    d_ = other.d_;
    other.d_ = &g_null;
  }
  return *this;
}

bool QeByteArray::isNull() const { return d_ == &g_null; }

void QeByteArray::reserve(int capacity) {
  if (capacity < 0) capacity = 0;
  if (!isShared(d_)) {
    // A sole owner reallocates in place; bytes is reset because the block may have moved, and data
    // beyond the new capacity is cut.
    Data* d = static_cast<Data*>(poolRealloc(d_, kHeader + capacity + 1));
    if (!d) return;
    d->bytes = d->inl;
    d->capacity = capacity;
    if (d->size > capacity) {
      d->size = capacity;
      d->inl[capacity] = 0;
    }
    d_ = d;
    return;
  }
  // A shared block is copied, keeping at most capacity bytes, and this array's reference to it is
  // then dropped.
  Data* d = allocData(capacity);
  const int n = d_->size < capacity ? d_->size : capacity;
  memcpy(d->inl, d_->bytes, n);
  d->inl[n] = 0;
  d->size = n;
  release();
  d_ = d;
}

void QeByteArray::resize(int n) {
  if (n <= 0) {
    release();
    d_ = &g_empty;
    return;
  }
  if (isNull()) {
    Data* d = allocData(n);
    memset(d->inl, 0, n + 1);
    d->size = n;
    d_ = d;
    return;
  }
  // A new block is taken when the data is shared or too small, or when shrinking below half the
  // capacity.
  if (isShared(d_) || d_->capacity < n || (n < d_->size && n < d_->capacity / 2))
    reserve(grownCapacity(n));
  // Bytes past the old size are zeroed, so resize(5) on ab gives ab followed by three zero bytes.
  if (n > d_->size) memset(d_->inl + d_->size, 0, n - d_->size);
  d_->size = n;
  d_->inl[n] = 0;
}

void QeByteArray::detach() {
  if (isShared(d_) && !isStatic(d_)) reserve(d_->size);
}

void QeByteArray::append(const void* data, int size) {
  if (!data || size <= 0) return;
  const int old = d_->size;
  const int total = old + size;
  // Keep the source alive when it points into this array.
  const char* src = static_cast<const char*>(data);
  QeByteArray keep;
  // Taking a reference also makes the block shared. The reserve below then always copies into a
  // new block, while the old one, still held by keep, stays readable for the memmove.
  if (src >= d_->inl && src <= d_->inl + d_->capacity) keep = *this;
  if (isShared(d_) || d_->capacity < total) {
    // The null block is static, so a fresh block replaces it without any release.
    if (isNull()) {
      Data* d = allocData(grownCapacity(total));
      d_ = d;
    } else {
      reserve(grownCapacity(total));
    }
  }
  memmove(d_->inl + old, data, size);
  d_->size = total;
  d_->inl[total] = 0;
}

// Null and empty arrays compare equal, because both have size 0.
bool QeByteArray::operator==(const QeByteArray& other) const {
  return d_->size == other.d_->size && memcmp(d_->bytes, other.d_->bytes, d_->size) == 0;
}
