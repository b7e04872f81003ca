// Makes the caret of the focused edit blink. It remembers the edit that has the text focus and
// runs a 600 ms timer; each expiry repaints that edit, and the edit's paint asks paintCaret,
// which draws on every other blink step only. Repaints between steps (hover, other widgets)
// draw no caret. One instance for the process, created on first use. GUI thread only.
#pragma once

#include "qegui/QeColor.h"
#include "qegui/QeCountedRef.h"
#include "qegui/QeGeometry.h"
#include "qegui/QeReceiverAnchor.h"
#include "qegui/QeRttiObject.h"
#include "qegui/QeTimer.h"

class QeGraphicsItem;
class QePainter;

class QeInputFocusPainter : public QeRttiObject, public QeReceiverAnchor {
  QE_OBJECT(QeInputFocusPainter)

 public:
  static constexpr int kBlinkMs = 600;
  static QeInputFocusPainter* instance();

  // An edit gained the text focus: the caret shows at its next paint and the blink starts.
  bool attach(QeGraphicsItem* widget);
  // An edit lost it: the blink stops and the edit is repainted without its caret.
  bool detach(QeGraphicsItem* widget);
  // On: the next paint shows the caret and the period starts again (after edits, clicks and
  // cursor moves). Off: no caret and no blink.
  void restartBlink(bool on);
  // Called by the edit item's paint with the caret line in the item's paint coordinates.
  bool paintCaret(QePainter* painter, QeGraphicsItem* item, const QePointF& top,
                  const QePointF& bottom, const QeColor& color);
  // The blink timer's expiry: repaints the focused edit while it has the focus.
  void tick();

  // The edit that has the text focus, null once it is deleted.
  QeGraphicsItem* focused() const;
  bool phase() const { return phase_; }
  int tickMark() const { return tickMark_; }
  QeTimer& blinkTimer() { return blinkTimer_; }

 private:
  QeInputFocusPainter();
  // Items are not guardable objects; a counted reference reads null once the edit is deleted.
  QeCountedRef focused_;
  QeTimer blinkTimer_;
  bool phase_ = false;
  int tickMark_ = kBlinkMs;
};
