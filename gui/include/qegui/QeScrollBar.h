// A scroll bar: a track with a draggable thumb that steps a value between a minimum and a
// maximum (clicks beside the thumb and the wheel step it, a drag moves it by the dragged share
// of the track); a bar inside a scroll area scrolls that area. GUI thread only.
#pragma once

#include "qegui/QeDefaultItemEventHandler.h"
#include "qegui/QeWidgetItem.h"

class QePushButton;
class QeScrollArea;

class QeScrollBar : public QeWidgetItem {
  QE_OBJECT(QeScrollBar)

 public:
  enum Orientation { Horizontal = 1, Vertical = 2 };
  explicit QeScrollBar(QeGraphicsItem* parent = nullptr);
  static QeRttiObject* create() { return new QeScrollBar(); }

  void setOrientation(int orientation);
  int orientation() const { return orientation_; }
  void stepForward(double amount);
  void stepBackward(double amount);
  // Positive amounts forward, negative backward.
  void scrollBy(double amount);
  // Places the thumb and scrolls the served area.
  void valueChanged();
  double trackLength() const;
  QePushButton* thumb() const { return thumb_; }

  double minimum = 0;
  double maximum = 1;
  double value = 0;
  double step = 0.1;

 private:
  static void thumbDragged(QeGraphicsItem* owner, QeEvent* e);
  void placeThumb();
  int orientation_ = Vertical;
  double thickness_ = 0;  // the track image's width: a vertical bar's width, a horizontal one's height
  QePushButton* thumb_ = nullptr;
  QeScrollArea* area_ = nullptr;
};

class QeScrollBarEventHandler : public QeWidgetEventHandler {
  QE_OBJECT(QeScrollBarEventHandler)

 public:
  explicit QeScrollBarEventHandler(QeGraphicsItem* bar = nullptr,
                                   QeWidgetBackground* background = nullptr)
      : QeWidgetEventHandler(bar, background) {}
  static QeRttiObject* create() { return new QeScrollBarEventHandler(); }
  void mouseWheel(QeMouseWheelEvent* e) override;
  void mouseClicked(QeMouseEvent* e) override;
};
