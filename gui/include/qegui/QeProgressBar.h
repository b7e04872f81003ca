// A progress bar: an edit-field frame with a nine-patch fill whose width follows value /
// maximum inside the bar's margins (the minimum plays no part). Callers set the numbers and
// call updateBar. GUI thread only.
#pragma once

#include "qegui/QeMargins.h"
#include "qegui/QeString.h"
#include "qegui/QeWidgetItem.h"

class QeGraphicsMarginsPixmapItem;

class QeProgressBar : public QeWidgetItem {
  QE_OBJECT(QeProgressBar)

 public:
  explicit QeProgressBar(QeGraphicsItem* parent = nullptr);
  static QeRttiObject* create() { return new QeProgressBar(); }
  void setBarMargins(int left, int top, int right, int bottom);
  void setBarImage(const QeString& url);
  void updateBar();
  QeVariant itemChange(int code, const QeVariant& value) override;
  QeGraphicsMarginsPixmapItem* fillItem() const { return fill_; }

  double minimum = 0;
  double maximum = 1;
  double value = 0;

 private:
  QeGraphicsMarginsPixmapItem* fill_ = nullptr;
  QeMargins margins_{2, 2, 2, 2};
  int proportional_ = 1;
};
