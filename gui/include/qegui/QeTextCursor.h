// A character position in a text document (the insertion point or the selection's other end).
// Every move ends clamped to [0, length]. Separators for word moves: space, tab, line feed.
#pragma once

#include "qegui/QeRttiObject.h"

class QeTextDocument;

class QeTextCursor : public QeRttiObject {
  QE_OBJECT(QeTextCursor)

 public:
  QeTextCursor() = default;
  explicit QeTextCursor(QeTextDocument* document) : document_(document) {}

  QeTextDocument* document() const { return document_; }
  void setDocument(QeTextDocument* document) { document_ = document; }
  int position() const { return position_; }

  int moveToStart();
  int moveToEnd();
  int setPosition(int p);
  int moveRight(int n = 1);
  int moveLeft(int n = 1);
  int moveToLineStart();
  int moveToLineEnd();
  int moveLineUp();
  int moveLineDown();
  int moveWordLeft(int n = 1);
  int moveWordRight(int n = 1);

 private:
  int length() const;
  wchar_t at(int i) const;
  int lineStartOf(int p) const;
  int lineEndOf(int p) const;
  int clamp(int p);
  QeTextDocument* document_ = nullptr;
  int position_ = 0;
};
