// Shared vector of strings; splits command lines.
#pragma once

#include "qegui/QeString.h"
#include "qegui/QeVector.h"

class QeStringList : public QeVector<QeString> {
 public:
  QeStringList() = default;
  QeStringList(std::initializer_list<QeString> init) : QeVector<QeString>(init) {}

  // Tokens separated by blanks, tabs, newlines and "="; a double-quoted token may hold them.
  void splitArguments(const QeString& text);
  static QeStringList fromArguments(const QeString& text) {
    QeStringList l;
    l.splitArguments(text);
    return l;
  }
  int indexOf(const QeString& s) const { return QeVector<QeString>::indexOf(s); }
  bool contains(const QeString& s) const { return indexOf(s) != -1; }
  // The element after the first one equal to key; def when key is absent or last.
  QeString valueAfter(const QeString& key, const QeString& def = QeString()) const;
};
