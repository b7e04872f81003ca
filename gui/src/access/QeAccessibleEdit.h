// What the accessibility layer needs of the edit widgets: whether an item is an edit, its text,
// and replacing its text as a user would (the widget learns of it through a text-edit event).
#pragma once

#include "qegui/QeString.h"

class QeGraphicsItem;

bool qeAccessibleIsEdit(QeGraphicsItem* item);
// False when the item is no edit.
bool qeAccessibleEditText(QeGraphicsItem* item, QeString* text);
void qeAccessibleSetEditText(QeGraphicsItem* item, const QeString& text);
