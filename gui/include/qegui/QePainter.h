// Front end of one paint pass: every call goes to the device it was made on (not owned).
// Created on the stack.
#pragma once

#include "qegui/QeObject.h"
#include "qegui/QePaintEngine.h"

// Holds nothing but the engine pointer and passes each state, clip and drawing call to it
// unchanged, so the engine keeps every piece of paint state and decides what each call means.
class QePainter : public QeObject {
 public:
  // The device must not be null: every method dereferences it without a check.
  explicit QePainter(QePaintEngine* device) : device_(device) {}
  QePaintEngine* device() const { return device_; }

  // The saved-state stack belongs to the engine, so unbalanced save and restore calls leave their
  // effect on the engine for anyone painting on it later.
  void save() { device_->save(); }
  void restore() { device_->restore(); }
  void setTransform(const QeTransform& t) { device_->setTransform(t); }
  // The operation code is passed through as given; only the engine interprets it.
  void setClipRect(const QeRect& rect, int operation) { device_->setClipRect(rect, operation); }
  void setClipRegion(const QeRegion& region, int operation) {
    device_->setClipRegion(region, operation);
  }
  void fillRect(const QeRectF& rect, const QeColor& color) { device_->fillRect(rect, color); }
  void drawRect(const QeRectF& rect, const QeColor& color) { device_->drawRect(rect, color); }
  void drawLine(const QePointF& a, const QePointF& b, const QeColor& color) {
    device_->drawLine(a, b, color);
  }
  void drawText(const QeRectF& layout, const QeString& text, const QeFont& font) {
    device_->drawText(layout, text, font);
  }
  void drawImage(double x, double y, double w, double h, const QeImage& image) {
    device_->drawImage(x, y, w, h, image);
  }
  void drawImage(const QeRectF& target, const QeImage& image, const QeRectF& source) {
    device_->drawImage(target, image, source);
  }
  // The integer and floating-point overloads reach separate engine overloads, so the argument
  // types choose which engine path draws.
  void drawImage(const QeRect& target, const QeImage& image, const QeRect& source) {
    device_->drawImage(target, image, source);
  }
  void drawBorderImage(const QeRect& target, const QeImage& image, const QeMargins& margins) {
    device_->drawBorderImage(target, image, margins);
  }
  void drawLayer(const QeLayerImage& layer) { device_->drawLayer(layer); }

 private:
  QePaintEngine* device_;
};
