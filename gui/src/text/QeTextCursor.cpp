/*
 * Moves a position over a document's units, clamped to 0..length(), and each move returns the new
 * position. Lines end at the unit 10, and words are runs between separator units.
 */
#include "qegui/QeTextCursor.h"

#include "qegui/QeTextDocument.h"

QE_REGISTER_CLASS(QeTextCursor, QeRttiObject, 'QTCR')

namespace {
// Three units count as separators; one of them is 10, which also ends a line.
bool isSeparator(wchar_t c) { return c == 32 || c == 9 || c == 10; }
}  // namespace

int QeTextCursor::length() const { return document_ ? document_->length() : 0; }
// Only called with 0 <= i < length(), so with no document, where length() is 0, it is never
// reached.
wchar_t QeTextCursor::at(int i) const { return document_->charAt(i); }

int QeTextCursor::clamp(int p) {
  const int n = length();
  position_ = p < 0 ? 0 : (p > n ? n : p);
  return position_;
}

int QeTextCursor::lineStartOf(int p) const {
  const int n = length();
  int i = p - 1;
  while (i >= 0 && i < n && at(i) != 10) --i;
  // Clamped like every move, so that a line move from the first line stays on it.
  return i + 1 < 0 ? 0 : (i + 1 > n ? n : i + 1);
}

int QeTextCursor::lineEndOf(int p) const {
  const int n = length();
  int i = p;
  while (i >= 0 && i < n && at(i) != 10) ++i;
  return i < 0 ? 0 : (i > n ? n : i);
}

int QeTextCursor::moveToStart() { return clamp(0); }
int QeTextCursor::moveToEnd() { return clamp(length()); }
int QeTextCursor::setPosition(int p) { return clamp(p); }
int QeTextCursor::moveRight(int n) { return clamp(position_ + n); }
int QeTextCursor::moveLeft(int n) { return clamp(position_ - n); }
int QeTextCursor::moveToLineStart() { return clamp(lineStartOf(position_)); }
int QeTextCursor::moveToLineEnd() { return clamp(lineEndOf(position_)); }

int QeTextCursor::moveLineUp() {
  const int start = lineStartOf(position_);
  const int column = position_ - start;
  // Looks two units before the line start to land on the previous line, then keeps the column.
  // Example: with units a, b, 10, c, d, from 4 (start 3, column 1) lineStartOf(1) is 0, so the
  // cursor goes to 1.
  return clamp(lineStartOf(start - 2) + column);
}

int QeTextCursor::moveLineDown() {
  const int end = lineEndOf(position_);
  const int toEnd = end - position_;
  // Keeps the distance to the line end rather than the column. Example: with units a, b, 10, c, d,
  // from 1 (end 2, one unit before it) lineEndOf(4) is 5, so the cursor goes to 4.
  return clamp(lineEndOf(end + 2) - toEnd);
}

int QeTextCursor::moveWordLeft(int count) {
  const int n = length();
  int p = position_;
  for (int k = 0; k < count; ++k) {
    // Skips separators and any position past the end, then the word, and stops at the word's first
    // unit. Example: with a, b, separator, c, d, from 5 it stops at 3.
    int i = p - 1;
    while (i >= 0 && (i >= n || isSeparator(at(i)))) --i;
    while (i >= 0 && i < n && !isSeparator(at(i))) --i;
    p = i + 1;
  }
  return clamp(p);
}

int QeTextCursor::moveWordRight(int count) {
  const int n = length();
  int j = position_ < 0 ? 0 : position_;
  // Each step skips separators, then the word, then the separators after it, so it stops at the
  // next word's start. Example: with a, b, separator, c, d, from 0 it stops at 3.
  for (int k = 0; k < count; ++k) {
    while (j < n && isSeparator(at(j))) ++j;
    while (j < n && !isSeparator(at(j))) ++j;
    while (j < n && isSeparator(at(j))) ++j;
  }
  return clamp(j);
}
