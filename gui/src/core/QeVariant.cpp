// Tagged values. Geometry, string and quad values live in a heap copy owned by the variant (the
// general heap, not the pool); assignment between variants of the same heap code reuses it.
#include "qegui/QeVariant.h"

#include <new>

namespace {

// Any code from RectF through Quad counts as a heap code, and each helper below switches over the
// eight value classes stored that way.
inline bool isHeapCode(int t) { return t >= QeVariant::RectF && t <= QeVariant::Quad; }
// Every ok pointer is optional.
inline void setOk(bool* ok, bool v) {
  if (ok) *ok = v;
}

template <class T>
void* copyOf(const void* src) {
  return new T(*static_cast<const T*>(src));
}

// Allocates a copy of the value on the general heap for the given heap code; an unlisted code
// gives null.
void* cloneHeap(int type, const void* src) {
  switch (type) {
    case QeVariant::RectF: return copyOf<QeRectF>(src);
    case QeVariant::Rect: return copyOf<QeRect>(src);
    case QeVariant::PointF: return copyOf<QePointF>(src);
    case QeVariant::Point: return copyOf<QePoint>(src);
    case QeVariant::SizeF: return copyOf<QeSizeF>(src);
    case QeVariant::Size: return copyOf<QeSize>(src);
    case QeVariant::String: return copyOf<QeString>(src);
    case QeVariant::Quad: return copyOf<QeQuad>(src);
  }
  return nullptr;
}

// Assigns through the concrete type, so a string copy follows QeString's own sharing rules.
void assignHeap(int type, void* dst, const void* src) {
  switch (type) {
    case QeVariant::RectF: *static_cast<QeRectF*>(dst) = *static_cast<const QeRectF*>(src); break;
    case QeVariant::Rect: *static_cast<QeRect*>(dst) = *static_cast<const QeRect*>(src); break;
    case QeVariant::PointF: *static_cast<QePointF*>(dst) = *static_cast<const QePointF*>(src); break;
    case QeVariant::Point: *static_cast<QePoint*>(dst) = *static_cast<const QePoint*>(src); break;
    case QeVariant::SizeF: *static_cast<QeSizeF*>(dst) = *static_cast<const QeSizeF*>(src); break;
    case QeVariant::Size: *static_cast<QeSize*>(dst) = *static_cast<const QeSize*>(src); break;
    case QeVariant::String: *static_cast<QeString*>(dst) = *static_cast<const QeString*>(src); break;
    case QeVariant::Quad: *static_cast<QeQuad*>(dst) = *static_cast<const QeQuad*>(src); break;
  }
}

// Deletes through the concrete type so its destructor runs, which releases a string's block.
void freeHeap(int type, void* p) {
  switch (type) {
    case QeVariant::RectF: delete static_cast<QeRectF*>(p); break;
    case QeVariant::Rect: delete static_cast<QeRect*>(p); break;
    case QeVariant::PointF: delete static_cast<QePointF*>(p); break;
    case QeVariant::Point: delete static_cast<QePoint*>(p); break;
    case QeVariant::SizeF: delete static_cast<QeSizeF*>(p); break;
    case QeVariant::Size: delete static_cast<QeSize*>(p); break;
    case QeVariant::String: delete static_cast<QeString*>(p); break;
    case QeVariant::Quad: delete static_cast<QeQuad*>(p); break;
  }
}

}  // namespace

// Zeroing the whole union first means a narrow field such as a bool leaves no stale bytes, which
// matters because copies move the union as a whole.
#define QE_VARIANT_IN_PLACE(Ctype, field, code) \
  QeVariant::QeVariant(Ctype v) : type_(code) { v_.u64 = 0; v_.field = v; }
QE_VARIANT_IN_PLACE(bool, u8, Bool)
QE_VARIANT_IN_PLACE(int, i32, Int)
QE_VARIANT_IN_PLACE(unsigned, u32, UInt)
QE_VARIANT_IN_PLACE(long long, i64, LongLong)
QE_VARIANT_IN_PLACE(unsigned long long, u64, ULongLong)
QE_VARIANT_IN_PLACE(double, f64, Double)
QE_VARIANT_IN_PLACE(float, f32, Float)
QE_VARIANT_IN_PLACE(QeRttiObject*, obj, Object)
#undef QE_VARIANT_IN_PLACE

#define QE_VARIANT_ON_HEAP(Ctype, code) \
  QeVariant::QeVariant(const Ctype& v) : type_(code) { v_.u64 = 0; v_.heap = new Ctype(v); }
QE_VARIANT_ON_HEAP(QeRectF, RectF)
QE_VARIANT_ON_HEAP(QeRect, Rect)
QE_VARIANT_ON_HEAP(QePointF, PointF)
QE_VARIANT_ON_HEAP(QePoint, Point)
QE_VARIANT_ON_HEAP(QeSizeF, SizeF)
QE_VARIANT_ON_HEAP(QeSize, Size)
QE_VARIANT_ON_HEAP(QeString, String)
QE_VARIANT_ON_HEAP(QeQuad, Quad)
#undef QE_VARIANT_ON_HEAP

QeVariant QeVariant::fromChar(signed char c) {
  QeVariant v;
  v.type_ = Char;
  v.v_.i8 = c;
  return v;
}

QeVariant QeVariant::fromUChar(unsigned char c) {
  QeVariant v;
  v.type_ = UChar;
  v.v_.u8 = c;
  return v;
}

// Starting as null with a zeroed union means the assignment finds no heap copy to reuse or free.
QeVariant::QeVariant(const QeVariant& o) : type_(kNullBit) {
  v_.u64 = 0;
  *this = o;
}

// The heap pointer moves with the union, and the source is left null, so only one variant frees
// it.
QeVariant::QeVariant(QeVariant&& o) noexcept : v_(o.v_), type_(o.type_) {
  o.type_ = kNullBit;
  o.v_.u64 = 0;
}

QeVariant& QeVariant::operator=(QeVariant&& o) noexcept {
  if (this != &o) {
    clear();
    v_ = o.v_;
    type_ = o.type_;
    o.type_ = kNullBit;
    o.v_.u64 = 0;
  }
  return *this;
}

QeVariant& QeVariant::operator=(const QeVariant& o) {
  if (this == &o) return *this;
  const int t = o.type();
  // A different type drops the old value first, freeing any heap copy.
  if (type() != t) clear();
  if (isHeapCode(t)) {
    // For the same heap type, the existing copy is assigned in place, so a string-to-string
    // assignment reuses the allocation; otherwise a fresh copy is made.
    if (type() == t && v_.heap) assignHeap(t, v_.heap, o.v_.heap);
    else v_.heap = cloneHeap(t, o.v_.heap);
  } else {
    v_ = o.v_;
  }
  // Copies the whole stored tag, not just type().
  type_ = o.type_;
  return *this;
}

// Frees any heap copy, then zeroes the union and marks the variant null.
void QeVariant::clear() {
  if (isHeapCode(type()) && v_.heap) freeHeap(type(), v_.heap);
  v_.u64 = 0;
  type_ = kNullBit;
}

// Returns the owned heap copy, or null for values stored in place.
const void* QeVariant::heapCopy() const { return isHeapCode(type()) ? v_.heap : nullptr; }

// Getters do no conversion. They return the value only when the code matches exactly and the
// variant is not null, and otherwise return a default with ok false, so getDouble on an Int
// variant gives 0.0.
#define QE_VARIANT_GETTER(Name, Ctype, code, expr, zero) \
  Ctype QeVariant::Name(bool* ok) const {                \
    if (type() == code && !isNull()) {                   \
      setOk(ok, true);                                   \
      return expr;                                       \
    }                                                    \
    setOk(ok, false);                                    \
    return zero;                                         \
  }
QE_VARIANT_GETTER(getChar, signed char, Char, v_.i8, 0)
QE_VARIANT_GETTER(getUChar, unsigned char, UChar, v_.u8, 0)
QE_VARIANT_GETTER(getBool, bool, Bool, v_.u8 != 0, false)
QE_VARIANT_GETTER(getInt, int, Int, v_.i32, 0)
QE_VARIANT_GETTER(getUInt, unsigned, UInt, v_.u32, 0u)
QE_VARIANT_GETTER(getDouble, double, Double, v_.f64, 0.0)
QE_VARIANT_GETTER(getFloat, float, Float, v_.f32, 0.0f)
QE_VARIANT_GETTER(getLongLong, long long, LongLong, v_.i64, 0)
QE_VARIANT_GETTER(getULongLong, unsigned long long, ULongLong, v_.u64, 0u)
QE_VARIANT_GETTER(getObject, QeRttiObject*, Object, v_.obj, nullptr)
QE_VARIANT_GETTER(getRectF, QeRectF, RectF, *static_cast<const QeRectF*>(v_.heap), QeRectF())
QE_VARIANT_GETTER(getRect, QeRect, Rect, *static_cast<const QeRect*>(v_.heap), QeRect())
QE_VARIANT_GETTER(getPointF, QePointF, PointF, *static_cast<const QePointF*>(v_.heap), QePointF())
QE_VARIANT_GETTER(getPoint, QePoint, Point, *static_cast<const QePoint*>(v_.heap), QePoint())
QE_VARIANT_GETTER(getSizeF, QeSizeF, SizeF, *static_cast<const QeSizeF*>(v_.heap), QeSizeF())
QE_VARIANT_GETTER(getSize, QeSize, Size, *static_cast<const QeSize*>(v_.heap), QeSize())
QE_VARIANT_GETTER(getString, QeString, String, *static_cast<const QeString*>(v_.heap), QeString())
QE_VARIANT_GETTER(getQuad, QeQuad, Quad, *static_cast<const QeQuad*>(v_.heap), QeQuad())
#undef QE_VARIANT_GETTER

// The numeric value as a 64-bit pattern for the integer and floating conversions.
#define QE_NUMERIC_CASES(Target)                        \
  case Char: return static_cast<Target>(v_.i8);         \
  case UChar: return static_cast<Target>(v_.u8);        \
  case Bool: return static_cast<Target>(v_.u8 != 0);    \
  case LongLong: return static_cast<Target>(v_.i64);    \
  case ULongLong: return static_cast<Target>(v_.u64);

double QeVariant::toDouble(bool* ok) const {
  // ok is set true up front for the converted cases. The fallback getter resets it, so only an
  // exact Double succeeds there, and any other type, such as a string, yields 0 with ok false;
  // Bool true gives 1.0.
  setOk(ok, true);
  switch (type()) {
    QE_NUMERIC_CASES(double)
    case Int: return v_.i32;
    case UInt: return v_.u32;
    case Float: return v_.f32;
  }
  return getDouble(ok);
}

float QeVariant::toFloat(bool* ok) const {
  setOk(ok, true);
  switch (type()) {
    QE_NUMERIC_CASES(float)
    case Int: return static_cast<float>(v_.i32);
    case UInt: return static_cast<float>(v_.u32);
    // Double narrows to float; any type not listed falls to getFloat.
    case Double: return static_cast<float>(v_.f64);
  }
  return getFloat(ok);
}

int QeVariant::toInt(bool* ok) const {
  setOk(ok, true);
  switch (type()) {
    case Char: return v_.i8;
    case UChar: return v_.u8;
    case Bool: return v_.u8 != 0;
    case UInt: return static_cast<int>(v_.u32);
    // Floating values truncate toward zero: 2.9 gives 2 and -2.9 gives -2.
    case Double: return static_cast<int>(v_.f64);
    case Float: return static_cast<int>(v_.f32);
    // 64-bit values keep only their low 32 bits, so 0x100000005 gives 5.
    case LongLong: return static_cast<int>(static_cast<uint32_t>(v_.u64));
    case ULongLong: return static_cast<int>(static_cast<uint32_t>(v_.u64));
  }
  return getInt(ok);
}

unsigned QeVariant::toUInt(bool* ok) const {
  setOk(ok, true);
  switch (type()) {
    // Signed sources wrap, so Char -1 gives 4294967295.
    case Char: return static_cast<unsigned>(static_cast<int>(v_.i8));
    case UChar: return v_.u8;
    case Bool: return v_.u8 != 0;
    case Int: return static_cast<unsigned>(v_.i32);
    // Floating values go through a 64-bit integer first, so -1.5 becomes -1 and then 4294967295.
    case Double: return static_cast<unsigned>(static_cast<long long>(v_.f64));
    case Float: return static_cast<unsigned>(static_cast<long long>(v_.f32));
    case LongLong: return static_cast<uint32_t>(v_.u64);
    case ULongLong: return static_cast<uint32_t>(v_.u64);
  }
  return getUInt(ok);
}
#undef QE_NUMERIC_CASES

QePoint QeVariant::toPoint(bool* ok) const {
  // A PointF is rounded per axis with qeRound, so (1.5, -0.5) gives (2, 0).
  if (type() == PointF) {
    setOk(ok, true);
    const QePointF& p = *static_cast<const QePointF*>(v_.heap);
    return QePoint(qeRound(p.x), qeRound(p.y));
  }
  return getPoint(ok);
}

QeSize QeVariant::toSize(bool* ok) const {
  if (type() == SizeF) {
    setOk(ok, true);
    const QeSizeF& s = *static_cast<const QeSizeF*>(v_.heap);
    return QeSize(qeRound(s.width), qeRound(s.height));
  }
  return getSize(ok);
}

QeRect QeVariant::toRect(bool* ok) const {
  if (type() == RectF) {
    setOk(ok, true);
    const QeRectF& r = *static_cast<const QeRectF*>(v_.heap);
    // Origin and size are rounded separately and turned into inclusive edges: x 0.4 with width 2.6
    // gives left 0 and right 0 + 3 - 1 = 2.
    const int l = qeRound(r.x), t = qeRound(r.y);
    return QeRect(l, t, l + qeRound(r.width) - 1, t + qeRound(r.height) - 1);
  }
  return getRect(ok);
}

QePointF QeVariant::toPointF(bool* ok) const {
  if (type() == Point) {
    setOk(ok, true);
    const QePoint& p = *static_cast<const QePoint*>(v_.heap);
    return QePointF(p.x, p.y);
  }
  return getPointF(ok);
}

QeSizeF QeVariant::toSizeF(bool* ok) const {
  if (type() == Size) {
    setOk(ok, true);
    const QeSize& s = *static_cast<const QeSize*>(v_.heap);
    return QeSizeF(s.width, s.height);
  }
  return getSizeF(ok);
}

QeRectF QeVariant::toRectF(bool* ok) const {
  if (type() == Rect) {
    setOk(ok, true);
    const QeRect& r = *static_cast<const QeRect*>(v_.heap);
    // Inclusive edges add one to each extent, so edges 0 to 9 give a width of 10.
    return QeRectF(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
  }
  return getRectF(ok);
}
