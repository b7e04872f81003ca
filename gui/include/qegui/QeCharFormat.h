// Character and block formats of a text document. A character format measures and draws text
// with its font.
#pragma once

#include "qegui/QeFont.h"
#include "qegui/QeRttiObject.h"

class QePainter;

class QeCharFormat : public QeRttiObject {
  QE_OBJECT(QeCharFormat)

 public:
  QeCharFormat() = default;  // the process default font
  QeFont& font() { return font_; }
  const QeFont& font() const { return font_; }

  // The text's extent as the font measures it on one line.
  virtual QeSizeF measure(const QeString& text) const;
  virtual QeSizeF measure(const wchar_t* units, int count) const;
  virtual QeSizeF measure(wchar_t unit) const;
  // Draws the text in the rectangle when it has an area; returns the rectangle's size.
  virtual QeSizeF draw(QePainter* painter, double x, double y, double w, double h,
                       const QeString& text) const;
  // Draws the text at (x, y) in its measured size (rounded to whole pixels).
  virtual QeSizeF draw(QePainter* painter, double x, double y, const wchar_t* units,
                       int count) const;
  virtual QeSizeF draw(QePainter* painter, double x, double y, wchar_t unit) const;
  // Called by the document for every code unit that enters or leaves this format's run.
  virtual void unitInserted(wchar_t unit, int index);
  virtual void unitRemoved(wchar_t unit, int index);

 private:
  QeFont font_;
};

class QeTextFormat : public QeRttiObject {
  QE_OBJECT(QeTextFormat)

 public:
  // When set, an edit re-lays its text out on a width change.
  bool reflow() const { return reflow_ != 0; }
  void setReflow(bool on) { reflow_ = on ? 1 : 0; }

 private:
  unsigned char reflow_ = 0;
};
