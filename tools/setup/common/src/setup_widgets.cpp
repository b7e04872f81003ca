/*
 * Builds the setup windows' widgets from the qegui toolkit: text items and push buttons whose
 * images come from a resource pack and whose fonts share one family. packImage joins an alias
 * registered by assignPackAlias with an image name into an "alias:name" URL, which setButtonImages
 * hands to each button state. addImageButton and addActionButton build on that, and anchorLine
 * sets a margin or offset before anchoring one item's line to another item's.
 */
#include "setup/setup_widgets.h"

#include "qegui/QeAnchors.h"
#include "qegui/QeAssignLib.h"
#include "qegui/QeGraphicsFrameItem.h"
#include "qegui/QePushButton.h"
#include "qegui/QeSimpleItems.h"
#include "qegui/QeStringPair.h"

namespace {
const wchar_t kFamily[] = L"\x5fae\x8f6f\x96c5\x9ed1";  // the windows' font family
}

void assignPackAlias(const wchar_t* alias) {
  // Registers alias with the pack's resource location; packImage puts the same alias before each
  // image name.
  QeAssignLib::instance().assign(QeStringPair(QeString(alias), QeString(L"dll:///res")));
}

// packImage(L"skin", L"a.png") gives "skin:a.png".
QeString packImage(const wchar_t* alias, const wchar_t* name) {
  QeString url(alias);
  url.append(QeString(L":"));
  url.append(QeString(name));
  return url;
}

QeFont setupFont(double size, const QeColor& color) {
  // A size of zero or below falls back to the size of the toolkit's default font.
  return QeFont(QeString(kFamily), size > 0 ? size : QeFont::defaultFont().size(), 0, color);
}

QeGraphicsSimpleTextItem* addSetupText(QeGraphicsItem* parent, const wchar_t* text, double size,
                                       const QeColor& color, const wchar_t* name) {
  QeGraphicsSimpleTextItem* item = new QeGraphicsSimpleTextItem(parent);
  if (name) {
    item->setObjectName(QeString(name));
    item->setAccessibleName(QeString(name));
  }
  item->setFont(setupFont(size, color));
  item->setText(QeString(text));
  return item;
}

void setButtonImages(QePushButton* button, const wchar_t* alias, const wchar_t* normal,
                     const wchar_t* hover, const wchar_t* pressed, const wchar_t* disabled) {
  auto url = [alias](const wchar_t* name) { return QeUrl(packImage(alias, name)); };
  button->setStateImage(QeGraphicsFrameItem::Normal, url(normal));
  button->setStateImage(QeGraphicsFrameItem::Hover, url(hover));
  button->setStateImage(QeGraphicsFrameItem::Pressed, url(pressed));
  // The disabled image is optional: with a null name no disabled image is set.
  if (disabled) button->setStateImage(QeGraphicsFrameItem::Disabled, url(disabled));
  // The image shown at first is the normal state's.
  button->setImage(url(normal));
}

QePushButton* addImageButton(QeGraphicsItem* parent, const wchar_t* name, const wchar_t* alias,
                             const wchar_t* normal, const wchar_t* hover, const wchar_t* pressed,
                             const wchar_t* disabled) {
  QePushButton* button = new QePushButton(parent);
  button->setObjectName(QeString(name));
  button->setAccessibleName(QeString(name));
  setButtonImages(button, alias, normal, hover, pressed, disabled);
  return button;
}

void setButtonCaption(QePushButton* button, const wchar_t* text, double size,
                      const QeColor& color, double horizontalOffset, double verticalOffset) {
  button->setTextOnly();
  button->setText(QeString(text));
  QeGraphicsSimpleTextItem* caption = button->textItem();
  caption->setFont(setupFont(size, color));
  caption->anchors()->setHorizontalCenterOffset(horizontalOffset);
  caption->anchors()->setVerticalCenterOffset(verticalOffset);
}

QePushButton* addActionButton(QeGraphicsItem* parent, const wchar_t* name, const wchar_t* alias,
                              const wchar_t* caption, double width) {
  QePushButton* button =
      addImageButton(parent, name, alias, L"btn_install_normal.png", L"btn_install_hover.png",
                     L"btn_install_press.png", L"btn_install_disable.png");
  // The caption is white at size 18 with a horizontal offset of 2; the height is fixed at 40 while
  // the width comes from the caller.
  button->setImageMargins(QeMargins(17, 17, 17, 17));
  setButtonCaption(button, caption, 18, QeColor(255, 255, 255), 2, 0);
  button->setSize(width, 40);
  return button;
}

void anchorLine(QeGraphicsItem* item, int line, QeGraphicsItem* target, int targetLine,
                double margin) {
  QeAnchors* a = item->anchors();
  // Only the margin or offset belonging to the anchored line is set; any other line value sets
  // none but is still anchored.
  switch (line) {
    case QeAnchorLine::kLeft: a->setLeftMargin(margin); break;
    case QeAnchorLine::kRight: a->setRightMargin(margin); break;
    case QeAnchorLine::kTop: a->setTopMargin(margin); break;
    case QeAnchorLine::kBottom: a->setBottomMargin(margin); break;
    case QeAnchorLine::kHorizontalCenter: a->setHorizontalCenterOffset(margin); break;
    case QeAnchorLine::kVerticalCenter: a->setVerticalCenterOffset(margin); break;
    default: break;
  }
  a->setAnchor(line, QeAnchorLine(target, targetLine));
}
