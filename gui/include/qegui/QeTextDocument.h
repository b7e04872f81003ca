// The model behind the edit widgets: UTF-16 code units with one character format, the
// insertion point and the selection's other end, and validators every inserted or removed
// code unit passes. Works on single code units (no surrogate pairs, no right-to-left text).
#pragma once

#include "qegui/QeCharFormat.h"
#include "qegui/QeDocumentValidater.h"
#include "qegui/QeString.h"
#include "qegui/QeTextCursor.h"
#include "qegui/QeVector.h"

class QeTextDocument : public QeRttiObject {
  QE_OBJECT(QeTextDocument)

 public:
  QeTextDocument();
  ~QeTextDocument() override;

  // False when the length limit or a validator refuses. A validator that refuses after the
  // change makes the result false, but the change stands. Index -1: at the end.
  bool insertChar(wchar_t unit, int index = -1);
  bool removeChar(int index);
  // Each code unit in order; refused ones are skipped. The number accepted.
  int appendText(const QeString& text);
  int insertText(const QeString& text, int index);  // index -1: appendText
  // Removes every code unit through the validators, then empties the text whatever they said.
  void clear();

  QeString text() const;
  int length() const { return chars_.size(); }
  wchar_t charAt(int index) const { return chars_.at(index); }

  QeTextCursor& cursor() { return cursor_; }
  QeTextCursor& anchor() { return anchor_; }
  const QeTextCursor& cursor() const { return cursor_; }
  const QeTextCursor& anchor() const { return anchor_; }

  QeCharFormat* charFormat(int index) const;
  QeTextFormat* textFormat(int index) const;
  // Format runs: each starts at a character index; one run covers the whole text.
  int runCount() const { return runStarts_.size(); }
  int runStart(int run) const { return runStarts_.at(run); }
  int runEnd(int run) const;
  QeCharFormat* runFormat(int run) const;

  int maximumLength() const { return maximumLength_; }
  void setMaximumLength(int n) { maximumLength_ = n; }
  // Takes ownership and lets the validator count the text already there (recount).
  bool addValidater(QeDocumentValidater* validator);
  const QeVector<QeDocumentValidater*>& validators() const { return validators_; }

 private:
  bool ask(int kind, int stage, wchar_t unit, int index) const;
  int runAt(int index) const;
  QeVector<wchar_t> chars_;
  QeVector<int> runStarts_;
  QeVector<int> runFormats_;
  QeVector<QeCharFormat*> charFormats_;
  QeVector<int> blockStarts_;
  QeVector<int> blockFormats_;
  QeVector<QeTextFormat*> textFormats_;
  QeTextCursor cursor_;
  QeTextCursor anchor_;
  int maximumLength_ = 65536;
  QeVector<QeDocumentValidater*> validators_;
};
