// Parsed resource address: scheme, user, host, port, path, fragment, query. Aliases ("qegui:",
// "home:", ...) are expanded while parsing; a text without a scheme, or with a drive letter, is a
// file path. Composed back as scheme://user@host:port/path#fragment?query (fragment first).
#pragma once

#include "qegui/QeString.h"

class QeUrl {
 public:
  QeUrl() = default;
  QeUrl(const char* ansi);
  QeUrl(const QeString& text);

  bool parse(const QeString& text);
  QeString toString() const;
  bool isNull() const { return null_; }

  const QeString& scheme() const { return scheme_; }
  const QeString& user() const { return user_; }
  const QeString& host() const { return host_; }
  const QeString& port() const { return port_; }
  const QeString& path() const { return path_; }
  const QeString& fragment() const { return fragment_; }
  const QeString& query() const { return query_; }
  void setScheme(const QeString& s) { scheme_ = s; null_ = false; }
  void setPath(const QeString& s) { path_ = s; null_ = false; }

 private:
  void reset();
  bool null_ = true;
  QeString scheme_, user_, host_, port_, path_, fragment_, query_;
};
