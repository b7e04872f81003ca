// Font description (family, GDI+ style bits, pixel size, colour) with a process-wide default,
// and text measuring through GDI+.
#pragma once

#include "qegui/QeColor.h"
#include "qegui/QeGeometry.h"
#include "qegui/QeString.h"

class QeFont {
 public:
  enum Style { Bold = 1, Italic = 2, Underline = 4, Strikeout = 8 };

  QeFont();  // a copy of the default font ("SimSun", 14 px, opaque black at first)
  QeFont(const QeString& family, double size, int style = 0, const QeColor& color = QeColor());

  const QeString& family() const { return family_; }
  int style() const { return style_; }
  double size() const { return size_; }
  const QeColor& color() const { return color_; }
  void setFamily(const QeString& family) { family_ = family; }
  void setStyle(int style) { style_ = style; }
  void setSize(double size) { size_ = size; }
  void setColor(const QeColor& color) { color_ = color; }

  static void setDefaultSize(double size);
  static const QeFont& defaultFont();

  // The text's extent on one line, as GDI+ measures it (trailing spaces counted).
  QeRectF boundingRect(const QeString& text) const;
  // The text wrapped at the width: (0, 0, ceil(width), height).
  QeRectF boundingRect(const QeString& text, double width) const;

 private:
  QeRectF measure(const QeString& text, double width, int flags, bool ceilWidth) const;
  QeString family_;
  int style_ = 0;
  double size_ = 14.0;
  QeColor color_;
};
