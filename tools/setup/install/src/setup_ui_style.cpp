#include "setup_ui_style.h"

#include <mutex>

#include "qegui/QeAnchors.h"
#include "qegui/QeAssignLib.h"
#include "qegui/QeGraphicsFrameItem.h"
#include "qegui/QePushButton.h"
#include "qegui/QeResourceLib.h"
#include "qegui/QeSimpleItems.h"
#include "qegui/QeStringPair.h"

// The packs, compiled in from tools/setup/res/pack (drawn by draw_setup_pack.py).
extern const int setupPackCount;
extern const char* const setupPackNames[];
extern const unsigned int setupPackSizes[];
extern const unsigned char setupPackData[];
extern const int setupPackZhCount;
extern const char* const setupPackZhNames[];
extern const unsigned int setupPackZhSizes[];
extern const unsigned char setupPackZhData[];

namespace {
const wchar_t kFamily[] = L"\x5fae\x8f6f\x96c5\x9ed1";  // the windows' font family
}

void registerSetupPacks() {
  static std::once_flag once;
  std::call_once(once, [] {
    registerEmbeddedPack(setupPackCount, setupPackNames, setupPackData, setupPackSizes);
    registerEmbeddedPack(setupPackZhCount, setupPackZhNames, setupPackZhData, setupPackZhSizes);
  });
}

void assignSetupAlias() {
  QeAssignLib::instance().assign(QeStringPair(QeString(L"setup"), QeString(L"dll:///res")));
}

QeFont setupFont(double size, const QeColor& color) {
  // Any size of zero or below takes the default font's size: setupFont(0, c) uses
  // QeFont::defaultFont().size(), and setupFont(14, c) uses 14.
  return QeFont(QeString(kFamily), size > 0 ? size : QeFont::defaultFont().size(), 0, color);
}

QeGraphicsSimpleTextItem* addSetupText(QeGraphicsItem* parent, const wchar_t* text, double size,
                                       const QeColor& color, const wchar_t* name) {
  QeGraphicsSimpleTextItem* item = new QeGraphicsSimpleTextItem(parent);
  // With a null name, the item gets neither an object name nor an accessible name.
  if (name) {
    item->setObjectName(QeString(name));
    item->setAccessibleName(QeString(name));
  }
  item->setFont(setupFont(size, color));
  item->setText(QeString(text));
  return item;
}

void setButtonImages(QePushButton* button, const wchar_t* normal, const wchar_t* hover,
                     const wchar_t* pressed, const wchar_t* disabled) {
  // For example, url(L"button_normal.png") gives "setup:button_normal.png", which resolves through
  // the alias.
  auto url = [](const wchar_t* name) { return QeUrl(QeString(L"setup:") + name); };
  button->setStateImage(QeGraphicsFrameItem::Normal, url(normal));
  button->setStateImage(QeGraphicsFrameItem::Hover, url(hover));
  button->setStateImage(QeGraphicsFrameItem::Pressed, url(pressed));
  // A null disabled name leaves the Disabled state without an image of its own.
  if (disabled) button->setStateImage(QeGraphicsFrameItem::Disabled, url(disabled));
  // The plain image is the normal one, the image the header says sizes the button.
  button->setImage(url(normal));
}

void setButtonCaption(QePushButton* button, const wchar_t* text, double size,
                      const QeColor& color, double horizontalOffset, double verticalOffset) {
  button->setTextOnly();
  button->setText(QeString(text));
  // The caption item is styled after its text is set. Its offsets move it away from the button's
  // centre, and 0 and 0 keep it centred.
  QeGraphicsSimpleTextItem* caption = button->textItem();
  caption->setFont(setupFont(size, color));
  caption->anchors()->setHorizontalCenterOffset(horizontalOffset);
  caption->anchors()->setVerticalCenterOffset(verticalOffset);
}
