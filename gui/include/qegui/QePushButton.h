// A push button: state images on its background frame (the normal image sets its size), a
// content item that carries an optional icon and text laid out side by side or stacked, and
// shifts by one pixel right and down while the button is pressed. GUI thread only.
#pragma once

#include "qegui/QeMargins.h"
#include "qegui/QeString.h"
#include "qegui/QeUrl.h"
#include "qegui/QeWidgetItem.h"

class QeGraphicsPixmapItem;
class QeGraphicsSimpleTextItem;

class QePushButton : public QeWidgetItem {
  QE_OBJECT(QePushButton)

 public:
  explicit QePushButton(QeGraphicsItem* parent = nullptr);
  ~QePushButton() override;
  static QeRttiObject* create() { return new QePushButton(); }

  // The normal-state image; the button takes its size.
  void setImage(const QeUrl& url);
  // State indexes of the background frame: 0 normal, 1 hover, 2 pressed, 3 focus, 4 disabled.
  void setStateImage(int state, const QeUrl& url);
  void setImageMargins(const QeMargins& margins);
  void setIcon(const QeUrl& url);
  void setText(const QeString& text);
  // No icon; the text centred in the button.
  void setTextOnly();
  void setHorizontalLayout(bool on);
  bool horizontalLayout() const { return horizontal_; }
  // Icon margin, text margin (left, or top when stacked) and the text's trailing margin.
  void setContentMargins(double icon, double text, double trailing);
  // Fits the width (side by side) or height (stacked) to the icon and the text.
  void adjustSize();

  QeGraphicsItem* contentItem() const { return content_; }
  QeGraphicsPixmapItem* iconItem() const { return icon_; }
  QeGraphicsSimpleTextItem* textItem() const { return text_; }

 private:
  static void pressed(QeGraphicsItem* owner, QeEvent* e);
  static void released(QeGraphicsItem* owner, QeEvent* e);
  void shiftContent(double dx, double dy);
  void ensureText();
  void layOut();

  QeGraphicsItem* content_ = nullptr;
  QeGraphicsPixmapItem* icon_ = nullptr;
  QeGraphicsSimpleTextItem* text_ = nullptr;
  bool horizontal_ = true;
  double shiftX_ = 1, shiftY_ = 1;
};
