// What the installer's windows share: the image packs and the "setup" alias, the text font and
// the helpers that build their texts and buttons from the packs. GUI thread only.
#pragma once

#include "qegui/QeColor.h"
#include "qegui/QeFont.h"
#include "qegui/QeMargins.h"
#include "qegui/QeString.h"

class QeGraphicsItem;
class QeGraphicsSimpleTextItem;
class QePushButton;

// Registers the setup pack (31 pictures) and the zh-CN pack (the user agreement and the pictures
// of the installing page) once per process.
void registerSetupPacks();
// "setup:" names entries of the packs ("setup:button_normal.png" is "dll:///res/button_normal.png").
void assignSetupAlias();

// The windows' font family at a size (0: the process default size) and colour.
QeFont setupFont(double size, const QeColor& color);
// A text item in parent with the windows' font; its accessible name when one is given.
QeGraphicsSimpleTextItem* addSetupText(QeGraphicsItem* parent, const wchar_t* text, double size,
                                       const QeColor& color, const wchar_t* name = nullptr);
// The state images "setup:<normal>", hover, pressed and, when given, disabled; the normal image
// sizes the button.
void setButtonImages(QePushButton* button, const wchar_t* normal, const wchar_t* hover,
                     const wchar_t* pressed, const wchar_t* disabled = nullptr);
// A text-only caption in the windows' font, centred with the given offsets.
void setButtonCaption(QePushButton* button, const wchar_t* text, double size,
                      const QeColor& color, double horizontalOffset, double verticalOffset);
