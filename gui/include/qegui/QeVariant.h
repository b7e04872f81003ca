// Tagged value: an 8-byte payload and a type word (type code in bits 0-29, bit 31 = null).
// Codes 1-10 hold the value in place; 11-18 own a copy on the general heap.
#pragma once

#include <cstdint>

#include "qegui/QeGeometry.h"
#include "qegui/QeString.h"

class QeRttiObject;

struct QeQuad {
  uint32_t w[4] = {0, 0, 0, 0};
  bool operator==(const QeQuad& o) const {
    return w[0] == o.w[0] && w[1] == o.w[1] && w[2] == o.w[2] && w[3] == o.w[3];
  }
};

class QeVariant {
 public:
  enum Type {
    Null = 0,
    Char = 1,
    UChar = 2,
    Bool = 3,
    Int = 4,
    UInt = 5,
    Double = 6,
    Float = 7,
    LongLong = 8,
    ULongLong = 9,
    Object = 10,
    RectF = 11,
    Rect = 12,
    PointF = 13,
    Point = 14,
    SizeF = 15,
    Size = 16,
    String = 17,
    Quad = 18,
  };
  static constexpr uint32_t kNullBit = 0x80000000u;

  QeVariant() : type_(kNullBit) { v_.u64 = 0; }
  QeVariant(const QeVariant& o);
  QeVariant(QeVariant&& o) noexcept;
  ~QeVariant() { clear(); }
  QeVariant& operator=(const QeVariant& o);
  QeVariant& operator=(QeVariant&& o) noexcept;

  static QeVariant fromChar(signed char c);
  static QeVariant fromUChar(unsigned char c);
  QeVariant(bool v);
  QeVariant(int v);
  QeVariant(unsigned v);
  QeVariant(long long v);
  QeVariant(unsigned long long v);
  QeVariant(double v);
  QeVariant(float v);
  QeVariant(QeRttiObject* o);
  QeVariant(const QeRectF& v);
  QeVariant(const QeRect& v);
  QeVariant(const QePointF& v);
  QeVariant(const QePoint& v);
  QeVariant(const QeSizeF& v);
  QeVariant(const QeSize& v);
  QeVariant(const QeString& v);
  // Text literals make string variants (without these they would convert to bool).
  QeVariant(const wchar_t* text) : QeVariant(QeString(text)) {}
  QeVariant(const char* ansi) : QeVariant(QeString(ansi)) {}
  QeVariant(const QeQuad& v);

  bool isNull() const { return (type_ & kNullBit) != 0; }
  int type() const { return static_cast<int>(type_ & 0x3FFFFFFFu); }
  uint32_t typeWord() const { return type_; }
  void clear();

  // Exact getters: the value when the code matches, else a zero value and ok = false.
  signed char getChar(bool* ok = nullptr) const;
  unsigned char getUChar(bool* ok = nullptr) const;
  bool getBool(bool* ok = nullptr) const;
  int getInt(bool* ok = nullptr) const;
  unsigned getUInt(bool* ok = nullptr) const;
  double getDouble(bool* ok = nullptr) const;
  float getFloat(bool* ok = nullptr) const;
  long long getLongLong(bool* ok = nullptr) const;
  unsigned long long getULongLong(bool* ok = nullptr) const;
  QeRttiObject* getObject(bool* ok = nullptr) const;
  QeRectF getRectF(bool* ok = nullptr) const;
  QeRect getRect(bool* ok = nullptr) const;  // zero value (0, 0, -1, -1)
  QePointF getPointF(bool* ok = nullptr) const;
  QePoint getPoint(bool* ok = nullptr) const;
  QeSizeF getSizeF(bool* ok = nullptr) const;
  QeSize getSize(bool* ok = nullptr) const;
  QeString getString(bool* ok = nullptr) const;
  QeQuad getQuad(bool* ok = nullptr) const;

  // Conversions between the numeric codes and between the integer and double geometry forms;
  // any other code falls back on the exact getter (ok = false when it does not match).
  double toDouble(bool* ok = nullptr) const;
  float toFloat(bool* ok = nullptr) const;
  int toInt(bool* ok = nullptr) const;
  unsigned toUInt(bool* ok = nullptr) const;
  QePoint toPoint(bool* ok = nullptr) const;
  QeSize toSize(bool* ok = nullptr) const;
  QeRect toRect(bool* ok = nullptr) const;
  QePointF toPointF(bool* ok = nullptr) const;
  QeSizeF toSizeF(bool* ok = nullptr) const;
  QeRectF toRectF(bool* ok = nullptr) const;

  // Address of the heap copy for codes 11-18 (tests check that assignment reuses it).
  const void* heapCopy() const;

 private:
  union {
    int8_t i8;
    uint8_t u8;
    int32_t i32;
    uint32_t u32;
    double f64;
    float f32;
    int64_t i64;
    uint64_t u64;
    QeRttiObject* obj;
    void* heap;
  } v_;
  uint32_t type_;
};
