// Basic types of the window toolkit: reference-counted objects, a rectangle helper and colours.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

namespace SOUI {

// Objects handed out by the toolkit's factories are released through Release(), never deleted.
class IObjRef {
 public:
  virtual long AddRef() = 0;
  virtual long Release() = 0;

 protected:
  virtual ~IObjRef() = default;
};

template <class T>
class TObjRefImpl : public T {
 public:
  long AddRef() override { return ++refs_; }
  long Release() override {
    long n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 private:
  std::atomic<long> refs_{1};
};

// Holds one reference; assignment from a raw pointer takes a new reference.
template <class T>
class SAutoRefPtr {
 public:
  SAutoRefPtr() = default;
  SAutoRefPtr(T* p) : p_(p) {  // NOLINT: implicit like the raw pointer it stands for
    if (p_) p_->AddRef();
  }
  SAutoRefPtr(const SAutoRefPtr& o) : SAutoRefPtr(o.p_) {}
  ~SAutoRefPtr() { reset(); }
  SAutoRefPtr& operator=(T* p) {
    if (p) p->AddRef();
    reset();
    p_ = p;
    return *this;
  }
  SAutoRefPtr& operator=(const SAutoRefPtr& o) { return *this = o.p_; }
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }
  // For factory out-parameters: the pointer put here already carries its reference.
  T** operator&() {
    reset();
    return &p_;
  }
  T* operator->() const { return p_; }
  operator T*() const { return p_; }

 private:
  T* p_ = nullptr;
};

struct CRect : RECT {
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& rc) : RECT(rc) {}  // NOLINT
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
  void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
  void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
};

// "#RRGGBB" or "#RRGGBBAA" (alpha ignored) -> COLORREF; false when the text is not a colour.
bool ParseColor(const std::wstring& text, COLORREF* out);
// "x,y,w,h" or "x,y" -> the numbers; returns how many were read.
int ParseInts(const std::wstring& text, int* out, int max);

std::wstring Utf8ToWide(const char* s);
std::string WideToUtf8(const std::wstring& s);

}  // namespace SOUI
