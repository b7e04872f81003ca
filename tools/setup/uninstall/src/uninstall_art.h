// What both uninstaller windows set up before they build their items: the default font size,
// the uninstaller's picture pack and its alias "uninstall".
#pragma once

#include "qegui/QeAnchors.h"
#include "qegui/QeColor.h"
#include "qegui/QeString.h"

class QeGraphicsItem;
class QeGraphicsSimpleTextItem;
class QePushButton;

// The font size 12 for new texts, the pack "res/*.png" (registered once per process) and the
// alias "uninstall" for "dll:///res".
void prepareUninstallArt();

// "uninstall:" + name.
QeString uninstallImage(const wchar_t* name);

// Ties one line of item to a line of target (its parent or a sibling) with a margin (an offset
// for the centre lines).
void anchorLine(QeGraphicsItem* item, int line, QeGraphicsItem* target, int targetLine,
                double margin = 0);

// A text item of the windows' family with its size and colour.
QeGraphicsSimpleTextItem* uninstallText(QeGraphicsItem* parent, const wchar_t* text, int size,
                                        const QeColor& color);

// A button that shows only its text, white in the windows' family, centred with the offsets.
void styleTextButton(QePushButton* button, const wchar_t* text, int size, double dx, double dy);
