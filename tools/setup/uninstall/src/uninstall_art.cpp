/*
 * Setup helpers shared by the uninstaller windows. prepareUninstallArt registers the embedded
 * picture pack and the alias "uninstall", and the URLs from uninstallImage resolve through that
 * alias, so it runs before any image is built. The text helpers give labels and buttons one font
 * family, and anchorLine sets a margin and an anchor in one call.
 */
#include "uninstall_art.h"

#include <mutex>

#include "qegui/QeAssignLib.h"
#include "qegui/QeFont.h"
#include "qegui/QePushButton.h"
#include "qegui/QeResourceLib.h"
#include "qegui/QeSimpleItems.h"
#include "qegui/QeStringPair.h"

// Drawn by uninstall/uninstall_art.py at build time.
extern const int uninstallPackCount;
extern const char* const uninstallPackNames[];
extern const unsigned int uninstallPackSizes[];
extern const unsigned char uninstallPackData[];

namespace {
const wchar_t kFamily[] = L"微软雅黑";
}

void prepareUninstallArt() {
  QeFont::setDefaultSize(12);
  static std::once_flag packed;
  // call_once keeps a second window from registering the pack again, while the size and the alias
  // are still set on every call.
  std::call_once(packed, [] {
    registerEmbeddedPack(uninstallPackCount, uninstallPackNames, uninstallPackData,
                         uninstallPackSizes);
  });
  QeAssignLib::instance().assign(QeStringPair(QeString(L"uninstall"), QeString(L"dll:///res")));
}

QeString uninstallImage(const wchar_t* name) {
  // For example, the name "close.png" gives "uninstall:close.png".
  QeString url(L"uninstall:");
  url.append(QeString(name));
  return url;
}

void anchorLine(QeGraphicsItem* item, int line, QeGraphicsItem* target, int targetLine,
                double margin) {
  QeAnchors* a = item->anchors();
  // Only the margin setter that matches line is used; a line outside these six still gets its
  // anchor below, with no margin set.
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

QeGraphicsSimpleTextItem* uninstallText(QeGraphicsItem* parent, const wchar_t* text, int size,
                                        const QeColor& color) {
  QeGraphicsSimpleTextItem* item = new QeGraphicsSimpleTextItem(parent);
  item->setFont(QeFont(QeString(kFamily), size, 0, color));
  item->setText(QeString(text));
  return item;
}

void styleTextButton(QePushButton* button, const wchar_t* text, int size, double dx, double dy) {
  button->setTextOnly();
  button->setText(QeString(text));
  QeGraphicsSimpleTextItem* t = button->textItem();
  t->setFont(QeFont(QeString(kFamily), size, 0, QeColor(255, 255, 255, 255)));
  // The offsets go on the text item, not on the button.
  t->anchors()->setHorizontalCenterOffset(dx);
  t->anchors()->setVerticalCenterOffset(dy);
}
