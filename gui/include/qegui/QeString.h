// Copy-on-write UTF-16 text. One pointer to a shared block from the memory pool; copies share
// the block and every change first takes a private block when it is shared.
#pragma once

#include <cstdint>
#include <string>

class QeString {
 public:
  struct Data {
    int ref;
    int capacity;  // UTF-16 units, not counting the terminating zero
    int length;
    wchar_t* chars;  // always points at inl
    wchar_t inl[1];
  };

  QeString();  // the null string
  QeString(const QeString& other);
  QeString(QeString&& other) noexcept;
  QeString(const char* ansi, int bytes = -1);  // CP_ACP; negative count: up to the zero
  QeString(const wchar_t* text, int units = -1);
  explicit QeString(wchar_t ch);
  ~QeString();
  QeString& operator=(const QeString& other);
  QeString& operator=(QeString&& other) noexcept;

  static QeString fromUtf8(const char* bytes, int count = -1);
  static QeString number(int value, int base = 10);
  static int compare(const QeString& a, const QeString& b);
  // Capacity that the growth rule gives when a string must hold n units.
  static int grownCapacity(int n);

  QeString& append(const QeString& other);
  QeString& append(const wchar_t* text);
  QeString& append(wchar_t ch);
  QeString& operator+=(const QeString& other) { return append(other); }
  QeString& operator+=(const wchar_t* text) { return append(text); }
  QeString& operator+=(wchar_t ch) { return append(ch); }
  void clear();
  void resize(int n);
  void reserve(int capacity);

  int length() const { return d_->length; }
  int size() const { return d_->length; }
  bool isEmpty() const { return d_->length == 0; }
  bool isNull() const;
  const wchar_t* c_str() const { return d_->chars; }
  const wchar_t* constData() const { return d_->chars; }
  int capacity() const { return d_->capacity; }
  wchar_t at(int i) const { return d_->chars[i]; }
  bool isSharedWith(const QeString& other) const { return d_ == other.d_; }

  bool operator==(const QeString& other) const;
  bool operator==(const wchar_t* text) const;
  bool operator!=(const QeString& other) const { return !(*this == other); }
  bool operator!=(const wchar_t* text) const { return !(*this == text); }
  bool operator<(const QeString& other) const { return compare(*this, other) < 0; }

  bool startsWith(const QeString& s) const;
  bool endsWith(const QeString& s) const;
  int indexOf(const QeString& text, int from = 0) const;
  int indexOf(wchar_t ch, int from = 0) const;
  int lastIndexOf(wchar_t ch, int from = -1) const;

  QeString left(int n) const;
  QeString right(int n) const;
  QeString mid(int pos, int n = -1) const;
  QeString replace(const QeString& before, const QeString& after) const;
  QeString toUpper() const;
  QeString toLower() const;
  // UTF-8 bytes of the text (for logs and file names handed to narrow APIs).
  std::string toUtf8() const;

 private:
  explicit QeString(Data* d) : d_(d) {}
  void release();
  void detachTo(int capacity);
  Data* d_;
};

inline QeString operator+(const QeString& a, const QeString& b) {
  QeString r(a);
  r.append(b);
  return r;
}
inline QeString operator+(const QeString& a, const wchar_t* b) {
  QeString r(a);
  r.append(b);
  return r;
}
