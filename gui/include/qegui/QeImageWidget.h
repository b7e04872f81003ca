// An image in a framed widget: the edit-field state images as background and a pixmap item
// centred inside a two-pixel margin; the widget sizes itself to the image. GUI thread only.
#pragma once

#include "qegui/QeUrl.h"
#include "qegui/QeWidgetItem.h"

class QeGraphicsPixmapItem;

class QeImageWidget : public QeWidgetItem {
  QE_OBJECT(QeImageWidget)

 public:
  explicit QeImageWidget(QeGraphicsItem* parent = nullptr);
  static QeRttiObject* create() { return new QeImageWidget(); }
  void setImage(const QeUrl& url);
  void adjustSize();
  QeGraphicsPixmapItem* imageItem() const { return image_; }

 private:
  QeGraphicsPixmapItem* image_ = nullptr;
};

// The edit-field look shared by framed widgets: state images and 6-pixel nine-patch margins.
void qeApplyEditFrame(QeWidgetItem* widget, int margin);
