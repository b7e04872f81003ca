// A text label: a simple text item centred in the widget, which sizes itself to the text plus
// its content margins. It takes no focus, hover or mouse button. GUI thread only.
#pragma once

#include "qegui/QeMargins.h"
#include "qegui/QeString.h"
#include "qegui/QeWidgetItem.h"

class QeGraphicsSimpleTextItem;

class QeLabel : public QeWidgetItem {
  QE_OBJECT(QeLabel)

 public:
  explicit QeLabel(QeGraphicsItem* parent = nullptr);
  static QeRttiObject* create() { return new QeLabel(); }
  void setText(const QeString& text);
  void setContentMargins(const QeMargins& margins);
  const QeMargins& contentMargins() const { return margins_; }
  // The rectangle becomes the text's grown by the margins; the text sits inside the margins.
  void adjustSize();
  QeGraphicsSimpleTextItem* textItem() const { return text_; }

 private:
  QeGraphicsSimpleTextItem* text_ = nullptr;
  QeMargins margins_{2, 2, 2, 2};
};

// Sizes a widget to its centred child plus margins and offsets the child by half the
// difference of opposite margins, so that it sits exactly inside them.
void qeFitAroundCentred(QeGraphicsItem* widget, QeGraphicsItem* child, const QeMargins& margins);
