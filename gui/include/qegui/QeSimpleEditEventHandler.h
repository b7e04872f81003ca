// Turns key, character, mouse and focus events of an edit widget into cursor moves and edits:
// typing (control characters other than backspace are dropped), Backspace and Delete, the
// arrows, Home and End with Shift extending the selection, Ctrl+arrows by words, Ctrl+A, C, X
// and V with the clipboard, selection by dragging, select-all by double click, and horizontal
// scrolling that keeps the caret in view. Modifier keys are asked through QeKeyEvent's
// key-state query. GUI thread only.
#pragma once

#include "qegui/QeDefaultItemEventHandler.h"

class QeSimpleEdit;

class QeSimpleEditEventHandler : public QeWidgetEventHandler {
  QE_OBJECT(QeSimpleEditEventHandler)

 public:
  explicit QeSimpleEditEventHandler(QeSimpleEdit* widget = nullptr,
                                    QeWidgetBackground* background = nullptr);
  static QeRttiObject* create() { return new QeSimpleEditEventHandler(); }

  void mouseDown(QeMouseEvent* e) override;
  void mouseUp(QeMouseEvent* e) override;
  void mouseMove(QeMouseMoveEvent* e) override;
  void mouseDoubleClick(QeMouseEvent* e) override;
  void mouseClicked(QeMouseEvent* e) override;
  void keyDown(QeKeyEvent* e) override;
  void character(QeCharEvent* e) override;
  void focusIn(QeFocusEvent* e) override;
  void focusOut(QeFocusEvent* e) override;
  // Scrolls the text sideways so that the caret stays inside the field.
  virtual void ensureCaretVisible();

  QeSimpleEdit* widget() const { return widget_; }
  bool isPressed() const { return pressed_; }

  // Whether a typed or pasted code unit may enter a single-line field: control characters
  // (below 32, and 127) never do; typed backspace is a command, not text.
  static bool isTextUnit(wchar_t unit) { return unit >= 32 && unit != 127; }

 private:
  int indexAt(QeMouseEvent* e) const;
  bool deleteSelection();
  QeSimpleEdit* widget_;
  bool pressed_ = false;
  // The window sends a press right after each double click; that press keeps the selection.
  bool afterDoubleClick_ = false;
};
