/*
 * Splits a URL string, after resolveAlias, into scheme, user, host, port, path, query and
 * fragment, and toString joins those parts back together. Text without a colon, or with a
 * one-letter scheme such as a drive letter, becomes a file URL that holds the whole text as its
 * path.
 */
#include "qegui/QeUrl.h"

#include "qegui/QeAssignLib.h"

QeUrl::QeUrl(const char* ansi) { parse(QeString(ansi)); }

QeUrl::QeUrl(const QeString& text) { parse(text); }

void QeUrl::reset() {
  null_ = true;
  scheme_ = user_ = host_ = port_ = path_ = fragment_ = query_ = QeString();
}

bool QeUrl::parse(const QeString& input) {
  reset();
  const QeString text = resolveAlias(input);
  const int colon = text.indexOf(L':');
  const bool driveLetter =
      colon == 1 && ((text.at(0) >= L'A' && text.at(0) <= L'Z') ||
                     (text.at(0) >= L'a' && text.at(0) <= L'z'));
  if (colon < 0 || driveLetter) {
    scheme_ = QeString(L"file");
    path_ = text;
    null_ = false;
    return true;
  }
  scheme_ = text.left(colon);
  null_ = false;
  // Without // after the scheme, parsing stops and returns false, but the scheme is kept and the
  // URL is no longer null.
  if (colon + 2 >= text.length() || text.at(colon + 1) != L'/' || text.at(colon + 2) != L'/')
    return false;
  const int authStart = colon + 3;
  const int slash = text.indexOf(L'/', authStart);
  QeString authority;
  QeString rest;
  if (slash < 0) {
    authority = text.mid(authStart);
  } else {
    authority = text.mid(authStart, slash - authStart);
    rest = text.mid(slash + 1);
  }
  // An authority that ends the text comes back null from mid and is made empty here.
  if (authority.isNull()) authority = QeString(L"", 0);
  const int at = authority.indexOf(L'@');
  const int portColon = authority.lastIndexOf(L':');
  if (at >= 0 && portColon > at) {
    port_ = authority.mid(portColon + 1);
    authority = authority.left(portColon);
  }
  if (at >= 0) {
    host_ = authority.mid(at + 1);
    user_ = authority.left(at);
  } else {
    host_ = authority;
  }
  if (!rest.isEmpty()) {
    const int q = rest.indexOf(L'?');
    if (q >= 0) {
      query_ = rest.mid(q + 1);
      rest = rest.left(q);
    }
    const int hash = rest.indexOf(L'#');
    if (hash >= 0) {
      fragment_ = rest.mid(hash + 1);
      rest = rest.left(hash);
    }
    path_ = rest;
  }
  return true;
}

QeString QeUrl::toString() const {
  QeString out(L"", 0);
  if (!scheme_.isEmpty()) {
    out.append(scheme_);
    out.append(L"://");
  }
  if (!user_.isEmpty()) {
    out.append(user_);
    out.append(L'@');
  }
  out.append(host_);
  if (!port_.isEmpty()) {
    out.append(L':');
    out.append(port_);
  }
  if (!path_.isEmpty()) {
    out.append(L'/');
    out.append(path_);
  }
  // The fragment stands before the query; parse() reads them back in that order.
  if (!fragment_.isEmpty()) {
    out.append(L'#');
    out.append(fragment_);
  }
  if (!query_.isEmpty()) {
    out.append(L'?');
    out.append(query_);
  }
  return out;
}
