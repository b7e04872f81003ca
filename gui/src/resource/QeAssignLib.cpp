/*
 * Keeps a table of path aliases and expands a leading "name:" prefix into its assigned target,
 * repeatedly, then turns backslashes into slashes and strips trailing slashes. The first resolve
 * enters built-in aliases for the program's home and binary folders, root and qegui, replacing
 * earlier assignments of those names. clear empties the table, and the built-ins are entered again
 * on the next resolve.
 */
#include "qegui/QeAssignLib.h"

#include <atomic>

#include "qegui/QeFile.h"

QE_REGISTER_CLASS(QeAssignLib, QeRttiObject, 'ASLB')

namespace {

std::atomic<QeAssignLib*> g_assign{nullptr};

// The text up to its last separator ("/", else "\", else ":"), after cutting separators that
// end it; a text without separators is kept whole.
QeString folderOf(const QeString& path) {
  // "C:/a/b/" loses its trailing slash first and gives "C:/a".
  QeString t = path;
  for (;;) {
    int sep = t.lastIndexOf(L'/');
    if (sep < 0) sep = t.lastIndexOf(L'\\');
    if (sep < 0) sep = t.lastIndexOf(L':');
    if (sep < 0) return t;
    if (sep == t.length() - 1) {
      t = t.left(sep);
      continue;
    }
    return t.left(sep);
  }
}

QeString lastComponent(const QeString& folder) {
  int sep = folder.lastIndexOf(L'/');
  if (sep < 0) sep = folder.lastIndexOf(L'\\');
  if (sep < 0) sep = folder.lastIndexOf(L':');
  return sep < 0 ? folder : folder.mid(sep + 1);
}

QeString toFolderUrl(QeString folder) {
  while (folder.length() > 0 && folder.at(folder.length() - 1) == L'/')
    folder = folder.left(folder.length() - 1);
  if (folder.isEmpty()) return QeString();
  return QeString(L"file:///") + folder;
}

QeString forwardSlashes(const QeString& path) { return path.replace(QeString(L"\\"), QeString(L"/")); }

// Build folders ("Win32", "Debug", "Release") compared over the shorter of the two lengths.
bool isBuildFolderName(const QeString& name) {
  if (name.isEmpty()) return false;  // an empty name would match every word
  static const wchar_t* const kWords[] = {L"win32", L"debug", L"release"};
  const QeString lower = name.toLower();
  for (const wchar_t* w : kWords) {
    const QeString word(w);
    // Prefixes match in either direction: "Debugger" matches "debug", and so does "deb".
    const int n = lower.length() < word.length() ? lower.length() : word.length();
    if (lower.left(n) == word.left(n)) return true;
  }
  return false;
}

}  // namespace

QeString qeApplicationFolderUrl(const QeString& programPath) {
  if (programPath.isEmpty()) return QeString();
  return toFolderUrl(folderOf(forwardSlashes(programPath)));
}

QeString qeHomeFolderUrl(const QeString& programPath) {
  if (programPath.isEmpty()) return QeString();
  QeString folder = folderOf(forwardSlashes(programPath));
  if (isBuildFolderName(lastComponent(folder))) folder = folderOf(folder);
  return toFolderUrl(folder);
}

// Lazy creation without a lock: a thread that loses the exchange deletes its own instance and uses
// the winner's.
QeAssignLib& QeAssignLib::instance() {
  QeAssignLib* a = g_assign.load(std::memory_order_acquire);
  if (a) return *a;
  QeAssignLib* fresh = new QeAssignLib();
  QeAssignLib* expected = nullptr;
  if (g_assign.compare_exchange_strong(expected, fresh)) return *fresh;
  delete fresh;
  return *expected;
}

void QeAssignLib::assign(const QeStringPair& pair) {
  // Removing first lets a later assign of the same name replace the earlier target.
  map_.remove(pair.first);
  map_.insert(pair.first, pair.second);
}

void QeAssignLib::clear() {
  map_.clear();
  builtinsEntered_ = false;
}

void QeAssignLib::enterBuiltins() {
  builtinsEntered_ = true;
  const QeString program = applicationFilePath();
  const QeString home = qeHomeFolderUrl(program);
  const QeString app = qeApplicationFolderUrl(program);
  if (!home.isEmpty()) assign(QeStringPair(QeString(L"home"), home));
  if (!app.isEmpty()) assign(QeStringPair(QeString(L"bin"), app));
  // Unlike home and bin, root is assigned even when the folder URL is empty, and it then expands
  // to empty text.
  assign(QeStringPair(QeString(L"root"), app));
  assign(QeStringPair(QeString(L"qegui"), QeString(L"dll:///theme/gui")));
}

QeString QeAssignLib::resolve(const QeString& input) {
  if (!builtinsEntered_) enterBuiltins();
  QeString text = input;
  // kMaxExpansions bounds the passes, so aliases that point at each other stop instead of looping.
  for (int step = 0; step < kMaxExpansions; ++step) {
    const int colon = text.indexOf(L':');
    if (colon <= 1) break;  // missing, or a drive letter
    const QeString alias = text.left(colon);
    const QeString* target = map_.lookup(alias);
    if (!target) break;
    QeString result = *target;
    if (!result.isEmpty()) {
      if (!result.endsWith(QeString(L":")) && !result.endsWith(QeString(L":/")))
        result.append(L'/');
      if (colon + 1 < text.length()) result.append(text.mid(colon + 1));
    }
    text = result;
  }
  text = text.replace(QeString(L"\\"), QeString(L"/"));
  int end = text.length();
  while (end > 0 && text.at(end - 1) == L'/') --end;
  return text.left(end);
}

QeString resolveAlias(const QeString& text) { return QeAssignLib::instance().resolve(text); }
