#include "QeAccessibleEdit.h"

// The framework has no edit widget yet: no item is an edit.
bool qeAccessibleIsEdit(QeGraphicsItem*) { return false; }

bool qeAccessibleEditText(QeGraphicsItem*, QeString*) { return false; }

void qeAccessibleSetEditText(QeGraphicsItem*, const QeString&) {}
