// An in-window message box: a modal panel covering its parent with a 350 x 208 content panel
// (title row with icon, text and close button; message icon and text; OK and cancel buttons)
// and a shadow border. A click on a button hides the box, sends it a QeMessageBoxEvent carrying
// that button and deletes the box on the next tick; the receiver of that event may delete the
// box itself instead. A click beside the panel makes the shadow blink for a second. GUI thread
// only.
#pragma once

#include "qegui/QeGuard.h"
#include "qegui/QeString.h"
#include "qegui/QeUrl.h"
#include "qegui/QeWidgetItem.h"

class QeGraphicsMarginsPixmapItem;
class QeGraphicsPixmapItem;
class QeGraphicsSimpleTextItem;
class QePropertyAnimation;
class QePushButton;
class QeRowPositioner;

class QeMessageBox : public QeWidgetItem {
  QE_OBJECT(QeMessageBox)

 public:
  enum ButtonType { Ok = 0, Cancel = 1, Close = 2 };
  static constexpr int kFlashMs = 1000;

  explicit QeMessageBox(QeGraphicsItem* parent = nullptr);
  ~QeMessageBox() override;
  static QeRttiObject* create() { return new QeMessageBox(); }

  void show();
  QePushButton* button(int type) const;
  void setButtonText(int type, const QeString& text);
  void setTitle(const QeString& text);
  void setTitleIcon(const QeUrl& url);
  void setIcon(const QeUrl& url);
  void setText(const QeString& text);
  QeGraphicsPixmapItem* titleIconItem() const { return titleIcon_; }
  QeGraphicsSimpleTextItem* titleItem() const { return title_; }
  QeGraphicsPixmapItem* iconItem() const { return icon_; }
  QeGraphicsSimpleTextItem* textItem() const { return text_; }
  QeGraphicsMarginsPixmapItem* backgroundItem() const { return backgroundItem_; }
  QeGraphicsMarginsPixmapItem* border() const { return border_; }
  QeWidgetItem* contentWidget() const { return content_; }

  // The "flash" property: even values show the border, odd ones hide it.
  void setFlash(int value);
  int flash() const { return flash_; }
  bool isFlashing() const;

  void setProperty(const QeString& name, const QeVariant& value) override;
  QeVariant property(const QeString& name) const override;
  bool hasProperty(const QeString& name) const override;
  void ensurePropertiesRegistered() const override;

 private:
  static void boxClicked(QeGraphicsItem* owner, QeEvent* e);
  static void buttonClicked(QeGraphicsItem* owner, QeEvent* e);
  QePushButton* addButton(QeGraphicsItem* row, const wchar_t* name, const wchar_t* accessible);

  QeGraphicsMarginsPixmapItem* backgroundItem_ = nullptr;
  QeWidgetItem* content_ = nullptr;
  QeGraphicsMarginsPixmapItem* border_ = nullptr;
  QeGraphicsPixmapItem* titleIcon_ = nullptr;
  QeGraphicsSimpleTextItem* title_ = nullptr;
  QeRowPositioner* row_ = nullptr;
  QeGraphicsPixmapItem* icon_ = nullptr;
  QeGraphicsSimpleTextItem* text_ = nullptr;
  QePushButton* close_ = nullptr;
  QePushButton* ok_ = nullptr;
  QePushButton* cancel_ = nullptr;
  int flash_ = 0;
  QeGuard<QePropertyAnimation> flashAnimation_;
};
