// Alias table for resource addresses: "alias:rest" is replaced by the alias's target joined with
// the rest, repeatedly (aliases may lead to other aliases). Built-in aliases, entered on first
// use: "home" (the home folder URL), "bin" and "root" (the application folder URL) and "qegui"
// ("dll:///theme/gui"). A ":" at position 0 or 1 is never an alias (drive letters).
#pragma once

#include "qegui/QeMap.h"
#include "qegui/QeRttiObject.h"
#include "qegui/QeStringPair.h"

class QeAssignLib : public QeRttiObject {
  QE_OBJECT(QeAssignLib)

 public:
  static QeAssignLib& instance();

  // A known alias is removed first, then the pair is inserted.
  void assign(const QeStringPair& pair);
  QeString target(const QeString& alias) const { return map_.value(alias); }
  bool contains(const QeString& alias) const { return map_.contains(alias); }
  QeString resolve(const QeString& text);
  // Empties the table and marks the built-in aliases as not entered.
  void clear();

  // At most this many expansions per text: aliases that point at each other stop there.
  static constexpr int kMaxExpansions = 16;

 private:
  void enterBuiltins();
  bool builtinsEntered_ = false;
  QeMap<QeString, QeString> map_;
};

QeString resolveAlias(const QeString& text);

// Folder URLs of a program file path (exposed for tests): "file:///C:/Apps/X" for
// C:\Apps\X\setup.exe; the home folder is the parent when the program's folder name begins like
// "Win32", "Debug" or "Release" (ignoring case, compared over the shorter length).
QeString qeApplicationFolderUrl(const QeString& programPath);
QeString qeHomeFolderUrl(const QeString& programPath);
