// What every setup window is built with: the windows' font family, their texts, image buttons
// and captions, one anchor line tied to another, and the alias of a program's picture pack.
// GUI thread only.
#pragma once

#include "qegui/QeAnchors.h"
#include "qegui/QeColor.h"
#include "qegui/QeFont.h"
#include "qegui/QeString.h"

class QeGraphicsItem;
class QeGraphicsSimpleTextItem;
class QePushButton;

// "<alias>:" names the entries of the program's picture pack ("dll:///res").
void assignPackAlias(const wchar_t* alias);
// "<alias>:<name>".
QeString packImage(const wchar_t* alias, const wchar_t* name);

// The windows' font family at a size (0: the process default size) and colour.
QeFont setupFont(double size, const QeColor& color);
// A text item in parent with the windows' font; its object and accessible name when one is
// given.
QeGraphicsSimpleTextItem* addSetupText(QeGraphicsItem* parent, const wchar_t* text, double size,
                                       const QeColor& color, const wchar_t* name = nullptr);
// The state images "<alias>:<normal>", hover, pressed and, when given, disabled; the normal
// image sizes the button.
void setButtonImages(QePushButton* button, const wchar_t* alias, const wchar_t* normal,
                     const wchar_t* hover, const wchar_t* pressed,
                     const wchar_t* disabled = nullptr);
// A button in parent named name (object and accessible name) with setButtonImages' images.
QePushButton* addImageButton(QeGraphicsItem* parent, const wchar_t* name, const wchar_t* alias,
                             const wchar_t* normal, const wchar_t* hover, const wchar_t* pressed,
                             const wchar_t* disabled = nullptr);
// The windows' large action button ("Install now", "Finish"): the pack's btn_install_*
// pictures stretched to width x 40 and a white caption of size 18.
QePushButton* addActionButton(QeGraphicsItem* parent, const wchar_t* name, const wchar_t* alias,
                              const wchar_t* caption, double width);
// A text-only caption in the windows' font, centred with the given offsets.
void setButtonCaption(QePushButton* button, const wchar_t* text, double size,
                      const QeColor& color, double horizontalOffset, double verticalOffset);
// Ties one line (a QeAnchorLine kind) of item to a line of target (its parent or a sibling)
// with a margin (an offset for the centre lines).
void anchorLine(QeGraphicsItem* item, int line, QeGraphicsItem* target, int targetLine,
                double margin = 0);
