/*
 * Checks QeUrl parsing against a table of texts and their expected parts, and that composing a URL
 * from those parts gives back the text it was parsed from.
 */
#include <gtest/gtest.h>

#include "qegui/QeUrl.h"

TEST(QeUrl, ParseTable) {
  const struct {
    const wchar_t* text;
    bool ok;
    // Each expected part is empty where the text has none, and ok is what parse is expected to
    // return.
    const wchar_t *scheme, *user, *host, *port, *path, *fragment, *query;
  } cases[] = {
      {L"C:/dir/file.txt", true, L"file", L"", L"", L"", L"C:/dir/file.txt", L"", L""},
      {L"relative/x.png", true, L"file", L"", L"", L"", L"relative/x.png", L"", L""},
      {L"abc:xyz", false, L"abc", L"", L"", L"", L"", L"", L""},
      {L"dll:///res/x?y#z", true, L"dll", L"", L"", L"", L"res/x", L"", L"y#z"},
      {L"dll:///res/x#f?q", true, L"dll", L"", L"", L"", L"res/x", L"f", L"q"},
      {L"dll:///theme/gui/a.png", true, L"dll", L"", L"", L"", L"theme/gui/a.png", L"", L""},
      {L"http://me@host:81/a/b", true, L"http", L"me", L"host", L"81", L"a/b", L"", L""},
      {L"http://host:81/a", true, L"http", L"", L"host:81", L"", L"a", L"", L""},
      {L"file:///C:/Apps/X/a.txt", true, L"file", L"", L"", L"", L"C:/Apps/X/a.txt", L"", L""},
  };
  // The table pins these rules. A bare drive path or relative path becomes a file URL whose path
  // is the whole text. In "y#z", a '?' met first ends the path and makes the rest the query, '#'
  // included. A port is split off only when a user is given, so "host:81" alone stays in host.
  for (const auto& c : cases) {
    QeUrl u;
    EXPECT_EQ(c.ok, u.parse(QeString(c.text))) << c.text;
    // Even a failed parse, as for "abc:xyz", leaves the URL non-null and keeps the scheme it read.
    EXPECT_FALSE(u.isNull());
    EXPECT_EQ(QeString(c.scheme), u.scheme()) << c.text;
    EXPECT_EQ(QeString(c.user), u.user()) << c.text;
    EXPECT_EQ(QeString(c.host), u.host()) << c.text;
    EXPECT_EQ(QeString(c.port), u.port()) << c.text;
    EXPECT_EQ(QeString(c.path), u.path()) << c.text;
    EXPECT_EQ(QeString(c.fragment), u.fragment()) << c.text;
    EXPECT_EQ(QeString(c.query), u.query()) << c.text;
  }
  EXPECT_TRUE(QeUrl().isNull());
}

TEST(QeUrl, ComposesTheFragmentBeforeTheQueryAndParsesItBack) {
  const wchar_t* texts[] = {L"dll:///theme/gui/a.png", L"dll:///res/x#f?q",
                            L"http://me@host:81/a/b", L"file:///C:/Apps/X/a.txt"};
  for (const wchar_t* t : texts) EXPECT_EQ(QeString(t), QeUrl(QeString(t)).toString()) << t;
  EXPECT_EQ(QeString(L"file:///C:/dir/file.txt"), QeUrl("C:/dir/file.txt").toString());
}
