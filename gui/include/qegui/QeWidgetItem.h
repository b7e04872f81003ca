// A graphics item that behaves like a control: hover, focus by click, the left mouse button, a
// background frame with per-state images that fills it, and a widget event handler that
// publishes the events it receives as signals. Its hit-test type tells the frame window whether
// a press on it moves the window. GUI thread only.
#pragma once

#include "qegui/QeGraphicsItem.h"

class QeGraphicsFrameItem;
class QeEventSignalDispatch;

class QeWidgetItem : public QeGraphicsItem {
  QE_OBJECT(QeWidgetItem)

 public:
  // Hit-test types: 0 the client area, 1 a caption (a press on it moves the window); any
  // other value defers to the parent widget.
  enum HitTestType { ClientArea = 0, Caption = 1 };

  explicit QeWidgetItem(QeGraphicsItem* parent = nullptr);
  ~QeWidgetItem() override;
  static QeRttiObject* create() { return new QeWidgetItem(); }

  void setHitTestType(int type) { hitTestType_ = type; }
  int hitTestType() const { return hitTestType_; }
  // The signal dispatch of the widget's handler when that is a widget handler, else null.
  virtual QeEventSignalDispatch* signalDispatch();
  QeGraphicsFrameItem* background() const { return background_; }

  // The type that counts for an item: the first widget up the parent chain whose type is 0 or
  // 1 answers; with none the answer is 0.
  static int resolveHitTestType(QeGraphicsItem* item);

 private:
  int hitTestType_ = ClientArea;
  QeGraphicsFrameItem* background_ = nullptr;
};
