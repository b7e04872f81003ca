// The framework's single-line text fields. QeSimpleEdit is a widget with a state-image
// background and one child, the QeGraphicsEditText, which owns the text document, paints the
// text, the selection and the caret, and scrolls the text sideways to keep the caret visible.
// Keys, characters, the mouse and focus changes edit it through its QeSimpleEditEventHandler;
// validators on the document decide what may enter or leave the text. After every accepted
// insertion or removal the widget receives a QeTextEditEvent (change 1 inserted, 2 removed,
// with the code unit): subscribe through signalDispatch(). QeLineEdit is the same widget under
// a class of its own. GUI thread only.
#pragma once

#include "qegui/QeDocumentValidater.h"
#include "qegui/QeString.h"
#include "qegui/QeWidgetItem.h"

class QeGraphicsEditText;
class QeTextDocument;

class QeSimpleEdit : public QeWidgetItem {
  QE_OBJECT(QeSimpleEdit)

 public:
  explicit QeSimpleEdit(QeGraphicsItem* parent = nullptr);
  ~QeSimpleEdit() override;
  static QeRttiObject* create() { return new QeSimpleEdit(); }

  QeGraphicsEditText* editText() const { return editText_; }
  // The text item's document (the same as editText()->document()).
  QeTextDocument* document() const;

  QeString text() const;
  // Replaces the text through the validators (each code unit the document refuses is skipped,
  // the later ones are still tried) and returns how many code units went in; a caller that
  // needs the whole text compares this with text.length(). The cursor ends after the text.
  int setText(const QeString& text);
  // Adds a validator to the document (which owns it) and lets it count the text already there.
  void addValidater(QeDocumentValidater* validator);

  // After a change: repaints the widget, shows the caret at once and keeps it in view.
  void refresh();

 private:
  QeGraphicsEditText* editText_ = nullptr;
};

class QeLineEdit : public QeSimpleEdit {
  QE_OBJECT(QeLineEdit)

 public:
  explicit QeLineEdit(QeGraphicsItem* parent = nullptr) : QeSimpleEdit(parent) {}
  static QeRttiObject* create() { return new QeLineEdit(); }
};

// Tells an edit widget of every accepted insertion and removal of its document (asked after
// the change; it never refuses).
class QeEditEventListener : public QeDocumentValidater {
  QE_OBJECT(QeEditEventListener)

 public:
  QeEditEventListener() = default;
  QeEditEventListener(QeTextDocument* document, QeGraphicsItem* widget);
  bool recount() override { return true; }
  bool checkInsert(wchar_t unit, int index) override;
  bool checkRemove(wchar_t unit, int index) override;

 private:
  void notify(int change, wchar_t unit);
  QeGraphicsItem* widget_ = nullptr;
};
