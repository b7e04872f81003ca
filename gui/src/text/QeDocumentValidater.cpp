/*
 * Validators that a text document asks about each inserted or removed unit. The base accepts every
 * change. The width-counting one keeps a running total of widthOf over the text and refuses an
 * insertion that would push the total past maximum_. recount rebuilds the total from the document,
 * which addValidater calls when the validator is added.
 */
#include "qegui/QeDocumentValidater.h"

#include "qegui/QeTextDocument.h"

QE_REGISTER_CLASS(QeDocumentValidater, QeRttiObject, 'DVER')
QE_REGISTER_CLASS(QeNumWidthDocValidater, QeDocumentValidater, 'NDVR')

bool QeDocumentValidater::recount() { return false; }
bool QeDocumentValidater::checkInsert(wchar_t, int) { return true; }
bool QeDocumentValidater::checkRemove(wchar_t, int) { return true; }

QeNumWidthDocValidater::QeNumWidthDocValidater(QeTextDocument* document, int maximum)
    : QeDocumentValidater(document), maximum_(maximum) {
  setEnabled(true);
  setKind(Insertions, true);
  setKind(Removals, true);
}

bool QeNumWidthDocValidater::recount() {
  total_ = 0;
  if (!document_) return true;
  for (int i = 0; i < document_->length(); ++i) total_ += widthOf(document_->charAt(i));
  return true;
}

bool QeNumWidthDocValidater::checkInsert(wchar_t unit, int) {
  const int w = widthOf(unit);
  // Example: with maximum_ 10 and total_ 8, a unit of width 3 is refused and total_ stays 8.
  if (total_ + w > maximum_) return false;
  total_ += w;
  return true;
}

bool QeNumWidthDocValidater::checkRemove(wchar_t unit, int) {
  total_ -= widthOf(unit);
  return true;
}
