#include "QeAccessibleEdit.h"

#include "qegui/QeEventsMore.h"
#include "qegui/QeSimpleEdit.h"
#include "qegui/QeTextDocument.h"

bool qeAccessibleIsEdit(QeGraphicsItem* item) { return qeCast<QeSimpleEdit>(item) != nullptr; }

bool qeAccessibleEditText(QeGraphicsItem* item, QeString* text) {
  QeSimpleEdit* e = qeCast<QeSimpleEdit>(item);
  if (!e) return false;
  *text = e->text();
  return true;
}

// Replaces the text through the document, so that its validators decide what goes in, then
// tells the widget that its text was replaced as a whole.
void qeAccessibleSetEditText(QeGraphicsItem* item, const QeString& text) {
  QeSimpleEdit* e = qeCast<QeSimpleEdit>(item);
  if (!e) return;
  QeTextDocument* d = e->document();
  d->clear();
  d->appendText(text);
  QeTextEditEvent replaced;
  replaced.change = QeTextEditEvent::Replaced;
  replaced.character = 0;
  e->sendEvent(&replaced);
  e->refresh();
}
