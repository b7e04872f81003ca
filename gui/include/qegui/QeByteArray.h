// Copy-on-write bytes (resource data): the 8-bit counterpart of QeString.
#pragma once

class QeByteArray {
 public:
  struct Data {
    int ref;
    int capacity;
    int size;
    char* bytes;  // always points at inl
    char inl[1];
  };

  QeByteArray();  // the null array
  // A null data pointer gives the null array, a size of 0 or less the empty array; otherwise the
  // bytes are copied (a leading zero byte is kept: resource data is binary).
  QeByteArray(const void* data, int size);
  QeByteArray(const QeByteArray& other);
  QeByteArray(QeByteArray&& other) noexcept;
  ~QeByteArray();
  QeByteArray& operator=(const QeByteArray& other);
  QeByteArray& operator=(QeByteArray&& other) noexcept;

  static int grownCapacity(int n);

  void resize(int n);
  void detach();
  void append(const void* data, int size);

  const char* data() const { return d_->bytes; }
  char* data() { detach(); return d_->bytes; }
  const char* constData() const { return d_->bytes; }
  int size() const { return d_->size; }
  int capacity() const { return d_->capacity; }
  bool isNull() const;
  bool isEmpty() const { return d_->size == 0; }
  bool isSharedWith(const QeByteArray& other) const { return d_ == other.d_; }
  bool operator==(const QeByteArray& other) const;
  bool operator!=(const QeByteArray& other) const { return !(*this == other); }

 private:
  void release();
  void reserve(int capacity);
  Data* d_;
};
