// Copy-on-write UTF-16 strings. The static null and empty blocks are immortal: their counts are
// never touched, so strings may be copied on any thread without racing on them.
#include "qegui/QeString.h"

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <cwctype>

#include "qegui/mempool.h"

namespace {

QeString::Data g_null = {1, 0, 0, g_null.inl, {0}};
QeString::Data g_empty = {1, 0, 0, g_empty.inl, {0}};

constexpr size_t kHeader = offsetof(QeString::Data, inl);

inline bool isStatic(const QeString::Data* d) { return d == &g_null || d == &g_empty; }
inline bool isShared(const QeString::Data* d) { return isStatic(d) || d->ref != 1; }

// Negative capacities are clamped to zero. The block holds capacity units plus a terminator, and
// chars points at the inline storage.
QeString::Data* allocData(int capacity) {
  if (capacity < 0) capacity = 0;
  auto* d = static_cast<QeString::Data*>(mp_alloc(kHeader + sizeof(wchar_t) * (capacity + 1)));
  d->ref = 1;
  d->capacity = capacity;
  d->length = 0;
  d->chars = d->inl;
  d->inl[0] = 0;
  return d;
}

// Zero or negative counts give the shared empty block, so a non-null pointer with no units yields
// an empty string rather than a null one.
QeString::Data* fromUnits(const wchar_t* text, int n) {
  if (n <= 0) return &g_empty;
  QeString::Data* d = allocData(n);
  memcpy(d->inl, text, sizeof(wchar_t) * n);
  d->inl[n] = 0;
  d->length = n;
  return d;
}

}  // namespace

int QeString::grownCapacity(int n) {
  int b = 2 * n + 20;
  if (b < 64) b = (b + 16) & ~16;
  else if (b < 4096) b = (b + 64) & ~64;
  else b = (b + 4096) & ~4096;
  return (b - 20) / 2;
}

QeString::QeString() : d_(&g_null) {}

QeString::QeString(const QeString& other) : d_(other.d_) {
  if (!isStatic(d_)) ++d_->ref;
}

QeString::QeString(QeString&& other) noexcept : d_(other.d_) { other.d_ = &g_null; }

QeString::QeString(const char* ansi, int bytes) : d_(&g_null) {
  if (!ansi) return;
  // A negative byte count means the text is NUL-terminated.
  if (bytes < 0) bytes = static_cast<int>(strlen(ansi));
  if (bytes == 0) {
    d_ = &g_empty;
    return;
  }
  // One byte never yields more than one UTF-16 unit, so the byte count is enough room.
  Data* d = allocData(bytes);
  // Converts from the system ANSI code page; a failed conversion leaves an allocated string of
  // length zero.
  int n = MultiByteToWideChar(CP_ACP, 0, ansi, bytes, d->inl, bytes);
  d->length = n > 0 ? n : 0;
  d->inl[d->length] = 0;
  d_ = d;
}

QeString::QeString(const wchar_t* text, int units) : d_(&g_null) {
  if (!text) return;
  if (units < 0) units = static_cast<int>(wcslen(text));
  d_ = fromUnits(text, units);
}

QeString::QeString(wchar_t ch) : d_(fromUnits(&ch, 1)) {}

QeString::~QeString() { release(); }

void QeString::release() {
  if (!isStatic(d_) && --d_->ref == 0) mp_free(d_);
  d_ = &g_null;
}

QeString& QeString::operator=(const QeString& other) {
  if (d_ != other.d_) {
    Data* d = other.d_;
    if (!isStatic(d)) ++d->ref;
    release();
    d_ = d;
  }
  return *this;
}

QeString& QeString::operator=(QeString&& other) noexcept {
  if (this != &other) {
    release();
    d_ = other.d_;
    other.d_ = &g_null;
  }
  return *this;
}

QeString QeString::fromUtf8(const char* bytes, int count) {
  if (!bytes) return QeString();
  if (count < 0) count = static_cast<int>(strlen(bytes));
  if (count == 0) return QeString(L"", 0);
  // The first call only measures the UTF-16 length, and the second writes into a block of exactly
  // that size; a failed measurement yields an empty string.
  int n = MultiByteToWideChar(CP_UTF8, 0, bytes, count, nullptr, 0);
  if (n <= 0) return QeString(L"", 0);
  Data* d = allocData(n);
  MultiByteToWideChar(CP_UTF8, 0, bytes, count, d->inl, n);
  d->length = n;
  d->inl[n] = 0;
  return QeString(d);
}

std::string QeString::toUtf8() const {
  if (d_->length == 0) return std::string();
  // Measures the UTF-8 size first, then converts into a string of that size; a failed measurement
  // returns an empty result.
  int n = WideCharToMultiByte(CP_UTF8, 0, d_->chars, d_->length, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, d_->chars, d_->length, &out[0], n, nullptr, nullptr);
  return out;
}

bool QeString::isNull() const { return d_ == &g_null; }

void QeString::reserve(int capacity) {
  if (capacity < 0) capacity = 0;
  // A sole owner reallocates in place; chars is reset because the block may have moved, and text
  // beyond the new capacity is cut.
  if (!isShared(d_)) {
    Data* d = static_cast<Data*>(poolRealloc(d_, kHeader + sizeof(wchar_t) * (capacity + 1)));
    if (!d) return;
    d->chars = d->inl;
    d->capacity = capacity;
    if (d->length > capacity) {
      d->length = capacity;
      d->inl[capacity] = 0;
    }
    d_ = d;
    return;
  }
  detachTo(capacity);
}

// Copies at most capacity units into a new unshared block, then drops this string's reference to
// the old one.
void QeString::detachTo(int capacity) {
  Data* d = allocData(capacity);
  int n = d_->length < capacity ? d_->length : capacity;
  memcpy(d->inl, d_->chars, sizeof(wchar_t) * n);
  d->inl[n] = 0;
  d->length = n;
  release();
  d_ = d;
}

QeString& QeString::append(const QeString& other) {
  // Appending a null string changes nothing. Appending to a null string just shares the other
  // string's block, without allocating.
  if (other.isNull()) return *this;
  if (isNull()) return *this = other;
  const int add = other.d_->length;
  const int total = d_->length + add;
  if (isShared(d_) || d_->capacity < total) {
    // Keep the source alive across the reserve: it may be this very string.
    QeString keep(other);
    reserve(grownCapacity(total));
    memmove(d_->inl + d_->length, keep.d_->chars, sizeof(wchar_t) * add);
  } else {
    memmove(d_->inl + d_->length, other.d_->chars, sizeof(wchar_t) * add);
  }
  d_->length = total;
  d_->inl[total] = 0;
  return *this;
}

QeString& QeString::append(const wchar_t* text) {
  if (!text) return *this;
  return append(QeString(text));
}

QeString& QeString::append(wchar_t ch) {
  const int total = d_->length + 1;
  // A null or empty string uses a static block and so counts as shared, which routes its first
  // character through reserve into a real block.
  if (isShared(d_) || d_->capacity < total) reserve(grownCapacity(total));
  d_->inl[total - 1] = ch;
  d_->length = total;
  d_->inl[total] = 0;
  return *this;
}

// Clearing gives a null string, unlike resize(0), which gives an empty one.
void QeString::clear() { release(); }

void QeString::resize(int n) {
  if (n <= 0) {
    release();
    d_ = &g_empty;
    return;
  }
  if (isShared(d_) || d_->capacity < n) reserve(grownCapacity(n));
  // New units are cleared: a grown string never shows stale pool memory.
  for (int i = d_->length; i < n; ++i) d_->inl[i] = 0;
  d_->length = n;
  d_->inl[n] = 0;
}

bool QeString::operator==(const QeString& other) const {
  // Null and empty strings compare equal, because both have length 0.
  if (d_ == other.d_) return true;
  return d_->length == other.d_->length &&
         memcmp(d_->chars, other.d_->chars, sizeof(wchar_t) * d_->length) == 0;
}

bool QeString::operator==(const wchar_t* text) const {
  const int n = text ? static_cast<int>(wcslen(text)) : 0;
  // A null pointer compares like an empty text.
  return n == d_->length && (n == 0 || memcmp(d_->chars, text, sizeof(wchar_t) * n) == 0);
}

// Orders by unsigned UTF-16 unit, then by length, and returns the difference: b against a gives 1,
// and ab against abc gives -1.
int QeString::compare(const QeString& a, const QeString& b) {
  if (a.d_ == b.d_) return 0;
  const int la = a.d_->length, lb = b.d_->length;
  const int n = la < lb ? la : lb;
  for (int i = 0; i < n; ++i) {
    const unsigned ca = static_cast<unsigned short>(a.d_->chars[i]);
    const unsigned cb = static_cast<unsigned short>(b.d_->chars[i]);
    if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
  }
  return la - lb;
}

bool QeString::startsWith(const QeString& s) const {
  // A null string starts only with a null one; otherwise an empty string starts only with an empty
  // one.
  if (isNull()) return s.isNull();
  if (isEmpty()) return s.isEmpty();
  return s.length() <= length() &&
         memcmp(d_->chars, s.d_->chars, sizeof(wchar_t) * s.length()) == 0;
}

bool QeString::endsWith(const QeString& s) const {
  return s.length() <= length() &&
         memcmp(d_->chars + length() - s.length(), s.d_->chars, sizeof(wchar_t) * s.length()) == 0;
}

int QeString::indexOf(const QeString& text, int from) const {
  const int len = length();
  if (from < 0) from = 0;  // a negative start counts from the beginning
  if (len == 0 || from >= len) return -1;
  const int tl = text.length();
  // An empty needle matches at from, so abc.indexOf of an empty string from 2 gives 2, while the
  // check above makes any search in an empty text fail.
  if (tl == 0) return from;
  for (int i = from; i + tl <= len; ++i)
    if (memcmp(d_->chars + i, text.d_->chars, sizeof(wchar_t) * tl) == 0) return i;
  return -1;
}

int QeString::indexOf(wchar_t ch, int from) const {
  if (from < 0) from = 0;
  for (int i = from; i < length(); ++i)
    if (d_->chars[i] == ch) return i;
  return -1;
}

int QeString::lastIndexOf(wchar_t ch, int from) const {
  const int len = length();
  if (len == 0) return -1;
  // A negative start counts back from the end: on length 5, -1 starts at 4 and -6 finds nothing.
  if (from < 0) from += len;
  if (from < 0) return -1;
  if (from >= len) from = len - 1;  // never read past the text
  for (int i = from; i >= 0; --i)
    if (d_->chars[i] == ch) return i;
  return -1;
}

QeString QeString::left(int n) const {
  // A negative count, or one covering the whole text, returns this string and shares its block.
  if (n < 0 || n >= length()) return *this;
  return QeString(d_->chars, n);
}

QeString QeString::right(int n) const {
  if (n < 0 || n >= length()) return *this;
  return QeString(d_->chars + length() - n, n);
}

QeString QeString::mid(int pos, int n) const {
  const int len = length();
  if (isNull() || pos >= len) return QeString();
  // A negative n takes the rest of the text, and a negative pos shortens n by the same amount, so
  // hello.mid(-2, 4) gives he.
  if (n < 0) n = len - pos;
  if (pos < 0) {
    n += pos;
    pos = 0;
  }
  if (n > len - pos) n = len - pos;
  // Asking for the whole text returns this string and shares its block.
  if (pos == 0 && n == len) return *this;
  return QeString(d_->chars + pos, n < 0 ? 0 : n);
}

// Builds the result piece by piece: aXbX with X replaced by -- gives a--b--. Text with no match,
// or an empty pattern, returns this string unchanged.
QeString QeString::replace(const QeString& before, const QeString& after) const {
  if (before.isEmpty()) return *this;
  QeString out;
  int start = 0;
  int at;
  bool found = false;
  while ((at = indexOf(before, start)) >= 0) {
    found = true;
    out.append(mid(start, at - start));
    out.append(after);
    start = at + before.length();
    if (start >= length()) break;
  }
  if (!found) return *this;
  if (start < length()) out.append(mid(start));
  if (out.isNull()) return QeString(L"", 0);
  return out;
}

QeString QeString::toUpper() const {
  if (isEmpty()) return *this;
  // Works on a fresh copy so no shared block is altered; towupper maps each UTF-16 unit on its
  // own.
  QeString r(d_->chars, d_->length);
  for (int i = 0; i < r.d_->length; ++i) r.d_->inl[i] = towupper(r.d_->inl[i]);
  return r;
}

QeString QeString::toLower() const {
  if (isEmpty()) return *this;
  QeString r(d_->chars, d_->length);
  for (int i = 0; i < r.d_->length; ++i) r.d_->inl[i] = towlower(r.d_->inl[i]);
  return r;
}

QeString QeString::number(int value, int base) {
  // A base outside 2 to 36 falls back to 10, so number(7, 1) gives 7.
  if (base < 2 || base > 36) base = 10;
  // Forty units hold the 32 binary digits of an int plus the terminator.
  wchar_t buf[40];
  int pos = 39;
  buf[pos] = 0;
  // Only base 10 prints a minus sign. Negation is done in 64 bits, so INT_MIN gives 2147483648
  // without overflow; in other bases, -1 in base 16 gives ffffffff.
  const bool negative = base == 10 && value < 0;
  // Other bases show the value as unsigned.
  unsigned long long v = negative ? 0ULL - static_cast<long long>(value)
                                  : static_cast<unsigned long long>(static_cast<unsigned>(value));
  do {
    const unsigned digit = static_cast<unsigned>(v % base);
    buf[--pos] = static_cast<wchar_t>(digit < 10 ? L'0' + digit : L'a' + digit - 10);
    v /= base;
  } while (v);
  if (negative) buf[--pos] = L'-';
  return QeString(buf + pos);
}
