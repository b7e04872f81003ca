/*
 * Holds text as a flat array of units with runs of character formats over it. runStarts_ gives
 * each run's first index, and runFormats_ gives its index into charFormats_. Each inserted or
 * removed unit passes validators asked before and after the change, and run starts shift to follow
 * the text. The document owns its formats and validators and deletes them.
 */
#include "qegui/QeTextDocument.h"

QE_REGISTER_CLASS(QeTextDocument, QeRttiObject, 'TDNT')

QeTextDocument::QeTextDocument() : cursor_(this), anchor_(this) {
  // Starts with one default character format and one text format, each covering everything from 0
  // as run or block 0. Run 0 survives every later edit.
  charFormats_.append(new QeCharFormat);
  runStarts_.append(0);
  runFormats_.append(0);
  textFormats_.append(new QeTextFormat);
  blockStarts_.append(0);
  blockFormats_.append(0);
}

QeTextDocument::~QeTextDocument() {
  for (QeCharFormat* f : charFormats_) delete f;
  for (QeTextFormat* f : textFormats_) delete f;
  for (QeDocumentValidater* v : validators_) delete v;
}

bool QeTextDocument::ask(int kind, int stage, wchar_t unit, int index) const {
  // A copy: a validator may add another one while it is asked.
  const QeVector<QeDocumentValidater*> list = validators_;
  for (QeDocumentValidater* v : list) {
    // Disabled validators, and those not taking this kind or stage, are skipped, and the first
    // refusal ends the round. Any kind other than Insertions goes to checkRemove.
    if (!v->isEnabled() || !v->takes(kind) || !v->runsAt(stage)) continue;
    const bool ok = kind == QeDocumentValidater::Insertions ? v->checkInsert(unit, index)
                                                            : v->checkRemove(unit, index);
    if (!ok) return false;
  }
  return true;
}

int QeTextDocument::runAt(int index) const {
  // Returns the last run starting at or before the index, or run 0 when none does.
  int run = 0;
  for (int i = 0; i < runStarts_.size(); ++i)
    if (runStarts_.at(i) <= index) run = i;
  return run;
}

// A maximumLength_ of 0 or below sets no limit. Any negative index appends, and an index past the
// end is refused.
bool QeTextDocument::insertChar(wchar_t unit, int index) {
  // The text never grows past the limit.
  if (maximumLength_ > 0 && length() >= maximumLength_) return false;
  if (index < 0) index = length();
  if (index > length()) return false;
  if (!ask(QeDocumentValidater::Insertions, QeDocumentValidater::BeforeChange, unit, index))
    return false;
  chars_.insert(index, unit);
  // Runs after the index move up; a run starting exactly at the index grows.
  for (int i = 0; i < runStarts_.size(); ++i)
    if (runStarts_.at(i) > index) ++runStarts_[i];
  if (QeCharFormat* f = runFormat(runAt(index))) f->unitInserted(unit, index);
  // A refusal after the change is returned as false, but the unit stays inserted.
  return ask(QeDocumentValidater::Insertions, QeDocumentValidater::AfterChange, unit, index);
}

bool QeTextDocument::removeChar(int index) {
  if (index < 0 || index >= length()) return false;
  const wchar_t unit = chars_.at(index);
  if (!ask(QeDocumentValidater::Removals, QeDocumentValidater::BeforeChange, unit, index))
    return false;
  chars_.removeAt(index);
  // The run is looked up after the unit is gone but before the starts shift.
  if (QeCharFormat* f = runFormat(runAt(index))) f->unitRemoved(unit, index);
  // Example: with runs at 0, 3 and 4, removing index 3 shifts the last run to 3, equal to the one
  // before it, so that run is dropped.
  for (int i = 0; i < runStarts_.size(); ++i)
    if (runStarts_.at(i) > index) --runStarts_[i];
  // Drop runs that became empty or fell off the end; the first run always stays.
  for (int i = runStarts_.size() - 1; i >= 1; --i) {
    const int s = runStarts_.at(i);
    if (s == runStarts_.at(i - 1) || s < 0 || s >= length()) {
      runStarts_.removeAt(i);
      runFormats_.removeAt(i);
    }
  }
  return ask(QeDocumentValidater::Removals, QeDocumentValidater::AfterChange, unit, index);
}

int QeTextDocument::appendText(const QeString& text) {
  int accepted = 0;
  for (int i = 0; i < text.length(); ++i)
    if (insertChar(text.at(i), -1)) ++accepted;
  return accepted;
}

int QeTextDocument::insertText(const QeString& text, int index) {
  // Only -1 appends here. The index advances only for accepted units, so the next unit takes the
  // place of a refused one.
  if (index == -1) return appendText(text);
  int accepted = 0;
  for (int i = 0; i < text.length(); ++i) {
    if (insertChar(text.at(i), index)) {
      ++accepted;
      ++index;
    }
  }
  return accepted;
}

void QeTextDocument::clear() {
  // Units are removed one by one from the end so validators see each removal. The text and runs
  // are then emptied whatever the validators answered, leaving one run at 0 with format 0, and
  // both cursors end at 0.
  for (int i = length() - 1; i >= 0; --i) removeChar(i);
  chars_.clear();
  runStarts_.clear();
  runFormats_.clear();
  runStarts_.append(0);
  runFormats_.append(0);
  cursor_.moveToEnd();
  anchor_.moveToEnd();
}

QeString QeTextDocument::text() const {
  if (chars_.isEmpty()) return QeString(L"");
  return QeString(chars_.constData(), chars_.size());
}

QeCharFormat* QeTextDocument::charFormat(int index) const {
  return index >= 0 && index < charFormats_.size() ? charFormats_.at(index) : nullptr;
}

QeTextFormat* QeTextDocument::textFormat(int index) const {
  return index >= 0 && index < textFormats_.size() ? textFormats_.at(index) : nullptr;
}

int QeTextDocument::runEnd(int run) const {
  // A run ends where the next one starts; the last run ends at length().
  return run + 1 < runStarts_.size() ? runStarts_.at(run + 1) : length();
}

QeCharFormat* QeTextDocument::runFormat(int run) const {
  if (run < 0 || run >= runFormats_.size()) return nullptr;
  return charFormat(runFormats_.at(run));
}

bool QeTextDocument::addValidater(QeDocumentValidater* validator) {
  // A null validator adds nothing; an added validator is owned and deleted by the document.
  if (!validator) return true;
  validators_.append(validator);
  // A counting validator added to a document that already holds text starts from that text.
  validator->recount();
  return true;
}
