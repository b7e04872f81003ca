// A caption row for a frame window: icon, caption text and a row of window buttons (close
// always; minimise, maximise and restore for a resizable window) wired by their object names.
// Placed in a frame window it serves that window. GUI thread only.
#pragma once

#include "qegui/QeWidgetItem.h"

class QeFrameWindow;
class QeImageWidget;
class QeLabel;
class QePushButton;
class QeRowPositioner;

class QeTitleBar : public QeWidgetItem {
  QE_OBJECT(QeTitleBar)

 public:
  explicit QeTitleBar(QeGraphicsItem* parent = nullptr);
  static QeRttiObject* create() { return new QeTitleBar(); }
  void setWindow(QeFrameWindow* window);
  QeFrameWindow* window() const { return window_; }
  QeLabel* caption() const { return caption_; }
  QeImageWidget* icon() const { return icon_; }
  QeRowPositioner* buttonRow() const { return row_; }
  void itemChanged(int code, const QeVariant& newValue, const QeVariant& oldValue) override;

 private:
  static void buttonClicked(QeGraphicsItem* owner, QeEvent* e);
  QePushButton* addButton(const wchar_t* name, const wchar_t* image);

  QeLabel* caption_ = nullptr;
  QeImageWidget* icon_ = nullptr;
  QeRowPositioner* row_ = nullptr;
  QeFrameWindow* window_ = nullptr;
};
