/*
 * Blinks the text caret of the single focused edit item. attach records the item and starts a
 * repeating timer, and each tick repaints that item. The repaint's call to paintCaret flips
 * phase_, so the line is drawn only on every other step. tickMark_ equal to kBlinkMs marks a
 * pending step, which paintCaret consumes, so other repaints leave the caret as it was.
 */
#include "qegui/QeInputFocusPainter.h"

#include <atomic>
#include <cmath>

#include "qegui/QeGraphicsItem.h"
#include "qegui/QePainter.h"

QE_REGISTER_CLASS_IMPL(QeInputFocusPainter, QeRttiObject, 'IFPR',
                       static_cast<QeMetaClass::Factory>(nullptr))

namespace {
std::atomic<QeInputFocusPainter*> g_painter{nullptr};

QePointF roundedPoint(const QePointF& p) {
  return QePointF(std::floor(p.x + 0.5), std::floor(p.y + 0.5));
}
}  // namespace

QeInputFocusPainter* QeInputFocusPainter::instance() {
  QeInputFocusPainter* p = g_painter.load(std::memory_order_acquire);
  if (p) return p;
  QeInputFocusPainter* made = new QeInputFocusPainter();
  if (g_painter.compare_exchange_strong(p, made, std::memory_order_acq_rel)) return made;
  delete made;  // another thread published first
  return p;
}

QeInputFocusPainter::QeInputFocusPainter() {
  blinkTimer_.expired.connect(this, &QeInputFocusPainter::tick);
}

QeGraphicsItem* QeInputFocusPainter::focused() const {
  return static_cast<QeGraphicsItem*>(focused_.get());
}

bool QeInputFocusPainter::attach(QeGraphicsItem* widget) {
  // A new focus starts in the phase that draws, so the caret shows on the first step.
  phase_ = false;
  focused_ = widget;
  if (!blinkTimer_.isActive()) {
    // The timer is started only once; a focus moving between items keeps the running blink.
    tickMark_ = kBlinkMs;
    blinkTimer_.start(kBlinkMs);
  }
  return true;
}

bool QeInputFocusPainter::detach(QeGraphicsItem*) {
  if (blinkTimer_.isActive()) blinkTimer_.stop();
  if (QeGraphicsItem* w = focused()) w->update();
  focused_ = nullptr;
  return true;
}

void QeInputFocusPainter::tick() {
  QeGraphicsItem* w = focused();
  // A tick for an item without focus repaints nothing and marks no step.
  if (!w || !w->hasFocus()) return;
  w->update();
  tickMark_ = kBlinkMs;
}

void QeInputFocusPainter::restartBlink(bool on) {
  if (on) {
    // A step is already pending, so the running blink is left alone.
    if (tickMark_ == kBlinkMs) return;
    tickMark_ = kBlinkMs;
    phase_ = false;
    blinkTimer_.stop();
    blinkTimer_.start(kBlinkMs);
  } else {
    // With no step pending and the timer stopped, paintCaret draws nothing until the blink
    // restarts.
    tickMark_ = 0;
    phase_ = true;
    blinkTimer_.stop();
  }
}

bool QeInputFocusPainter::paintCaret(QePainter* painter, QeGraphicsItem* item, const QePointF& top,
                                     const QePointF& bottom, const QeColor& color) {
  if (!item) return true;
  QeGraphicsItem* w = focused();
  // Only the focused edit's own item draws, and only at a blink step (not at other repaints).
  if ((item->parentItem() && item->parentItem() != w) || !w || tickMark_ != kBlinkMs) return true;
  // phase_ false draws the line and true leaves it off, and the item must still hold focus.
  if (!phase_ && w->hasFocus() && painter)
    painter->drawLine(roundedPoint(top), roundedPoint(bottom), color);
  // The step is consumed, so further repaints before the next tick do not flip the phase.
  tickMark_ = 0;
  phase_ = !phase_;
  return true;
}
