/*
 * Checks the string, byte-array, string-list and debug-output classes against fixed expected
 * values. QeString and QeByteArray copies share storage until one of them is written, and
 * isSharedWith makes that sharing visible. The tests pin down the capacity growth rule, the
 * difference between null and empty values, and the edge cases of slicing and searching. The
 * string-list cases cover argument splitting and lookups. The last test captures QeDebug output by
 * installing a sink and then restoring the previous one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qegui/QeByteArray.h"
#include "qegui/QeDebug.h"
#include "qegui/QeString.h"
#include "qegui/QeStringList.h"

namespace {
// Copies exactly length() units, so the comparisons do not depend on a terminator.
std::wstring w(const QeString& s) { return std::wstring(s.c_str(), s.length()); }
}  // namespace

TEST(QeString, CopiesShareUntilOneIsChanged) {
  QeString a(L"abc");
  QeString b = a;
  EXPECT_TRUE(a.isSharedWith(b));
  // Appending detaches a only; b keeps the shared "abc".
  a.append(L"def");
  EXPECT_FALSE(a.isSharedWith(b));
  EXPECT_EQ(L"abcdef", w(a));
  EXPECT_EQ(L"abc", w(b));
}

TEST(QeString, UnsharedStringGrowsInPlaceWithinItsCapacity) {
  QeString a(L"x");
  // The first append reallocates; the loop then fills up to capacity, and the buffer must not move
  // while it does.
  a.append(L'y');  // grows to the rule's capacity
  const int cap = a.capacity();
  const wchar_t* before = a.c_str();
  while (a.length() < cap) a.append(L'z');
  EXPECT_EQ(before, a.c_str());
}

TEST(QeString, AppendingToAndFromTheNullString) {
  QeString null;
  QeString text(L"hello");
  // Appending to the null string adopts the other string's storage instead of copying it;
  // appending a null string leaves the storage untouched.
  null.append(text);
  EXPECT_TRUE(null.isSharedWith(text));
  QeString other(L"keep");
  const wchar_t* before = other.c_str();
  other.append(QeString());
  EXPECT_EQ(before, other.c_str());
  EXPECT_EQ(L"keep", w(other));
}

TEST(QeString, ResizeToZeroGivesTheEmptyStringNotTheNullOne) {
  QeString s(L"abc");
  s.resize(0);
  EXPECT_TRUE(s.isEmpty());
  EXPECT_FALSE(s.isNull());
  EXPECT_TRUE(QeString().isNull());
  s.resize(2);
  EXPECT_EQ(2, s.length());
  // resize keeps a terminator at the new length, so index 2 reads 0.
  EXPECT_EQ(0, s.c_str()[2]);
}

TEST(QeString, GrowthRuleCapacities) {
  EXPECT_EQ(9, QeString::grownCapacity(1));    // 22 bytes -> 38
  EXPECT_EQ(10, QeString::grownCapacity(10));  // 40 bytes -> 56 with bit 4 cleared -> 40
  EXPECT_EQ(54, QeString::grownCapacity(22));  // 64 bytes -> 128
  // Every request from 0 to 9999 must get a capacity of at least that many units.
  for (int n = 0; n < 10000; ++n) ASSERT_GE(QeString::grownCapacity(n), n) << n;
  EXPECT_EQ(17, QeByteArray::grownCapacity(1));  // 21 bytes -> 37
}

TEST(QeString, PiecesAndSearches) {
  const QeString s(L"abcdef");
  // Length -1 runs to the end. A negative start moves to 0 and shortens the length by the same
  // amount, so mid(-1,3) gives the 2 units "ab". A start equal to the length gives the null
  // string, and a piece spanning the whole string shares its storage.
  EXPECT_EQ(L"cdef", w(s.mid(2, -1)));
  EXPECT_EQ(L"ab", w(s.mid(-1, 3)));
  EXPECT_TRUE(s.mid(6).isNull());
  EXPECT_TRUE(s.mid(0).isSharedWith(s));
  EXPECT_EQ(L"abc", w(s.left(3)));
  EXPECT_TRUE(s.left(-1).isSharedWith(s));
  EXPECT_TRUE(s.left(6).isSharedWith(s));
  EXPECT_EQ(L"ef", w(s.right(2)));
  // The search runs backwards from the given start: -1 means from the end, and from 2 it finds the
  // '/' at 1.
  EXPECT_EQ(3, QeString(L"a/b/c").lastIndexOf(L'/', -1));
  EXPECT_EQ(1, QeString(L"a/b/c").lastIndexOf(L'/', 2));
  EXPECT_EQ(3, QeString(L"a/b/c").lastIndexOf(L'/', 99));  // clamped to the last unit
  EXPECT_EQ(-1, QeString().lastIndexOf(L'/'));
  EXPECT_EQ(2, s.indexOf(QeString(L"cd")));
  EXPECT_EQ(-1, s.indexOf(QeString(L"cd"), 3));
  // An empty needle matches at the start position, 4.
  EXPECT_EQ(4, s.indexOf(QeString(), 4));
  EXPECT_EQ(0, s.indexOf(QeString(L"ab"), -5));  // a negative start counts from 0
  EXPECT_EQ(-1, s.indexOf(L'a', 6));
  // Searching an empty string for an empty one gives -1, unlike the empty needle in a non-empty
  // string above.
  EXPECT_EQ(-1, QeString(L"").indexOf(QeString(L""), 0));
}

TEST(QeString, CompareOrdersByCodeUnitsThenLength) {
  EXPECT_LT(QeString::compare(QeString(L"ab"), QeString(L"abc")), 0);
  EXPECT_GT(QeString::compare(QeString(L"b"), QeString(L"abc")), 0);
  // 'Z' sorts before 'a' because raw code units are compared, so the ordering is case sensitive.
  EXPECT_LT(QeString::compare(QeString(L"Z"), QeString(L"a")), 0);
  EXPECT_EQ(0, QeString::compare(QeString(L"same"), QeString(L"same")));
  EXPECT_TRUE(QeString(L"ab") < QeString(L"abc"));
  EXPECT_TRUE(QeString(L"x") == L"x");
  // The null and empty strings compare equal, though only one of them is null.
  EXPECT_TRUE(QeString() == QeString(L""));
}

TEST(QeString, NumbersInBases) {
  EXPECT_EQ(L"ff", w(QeString::number(255, 16)));
  EXPECT_EQ(L"-5", w(QeString::number(-5, 10)));
  // Base 16 prints the 32-bit two's-complement pattern, while base 10 keeps the sign.
  EXPECT_EQ(L"ffffffff", w(QeString::number(-1, 16)));
  EXPECT_EQ(L"0", w(QeString::number(0)));
  // Written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
  EXPECT_EQ(L"-2147483648", w(QeString::number(-2147483647 - 1)));
}

TEST(QeString, ReplaceStartsWithUpperAndUtf8) {
  EXPECT_EQ(L"a-b-c", w(QeString(L"a\\b\\c").replace(QeString(L"\\"), QeString(L"-"))));
  EXPECT_EQ(L"xyxy", w(QeString(L"aa").replace(QeString(L"a"), QeString(L"xy"))));
  // A null pattern leaves the text unchanged.
  EXPECT_EQ(L"abc", w(QeString(L"abc").replace(QeString(), QeString(L"z"))));
  EXPECT_TRUE(QeString().startsWith(QeString()));
  // The null string starts with null but not with empty; the empty string starts with empty.
  EXPECT_FALSE(QeString().startsWith(QeString(L"")));
  EXPECT_TRUE(QeString(L"").startsWith(QeString(L"")));
  EXPECT_TRUE(QeString(L"-silence").startsWith(QeString(L"-sil")));
  EXPECT_FALSE(QeString(L"-s").startsWith(QeString(L"-silence")));
  EXPECT_EQ(L"ABC1", w(QeString(L"aBc1").toUpper()));
  EXPECT_EQ(L"\x5b89\x88c5", w(QeString::fromUtf8("\xe5\xae\x89\xe8\xa3\x85")));
  // The length argument limits the input to its first 2 bytes.
  EXPECT_EQ(L"ab", w(QeString::fromUtf8("abc", 2)));
  EXPECT_EQ(L"plain", w(QeString("plain")));
}

TEST(QeByteArray, BinaryDataIsKeptWhateverItsFirstByte) {
  // The first byte is 0, so the size must come from the argument, not from a terminator.
  const char data[] = {0, 1, 2, 3};
  QeByteArray b(data, 4);
  EXPECT_EQ(4, b.size());
  EXPECT_EQ(0, b.constData()[0]);
  EXPECT_EQ(0, b.constData()[4]);  // terminated
  // A null pointer gives a null array whatever the size; a real pointer with size 0 gives an empty
  // array that is not null.
  EXPECT_TRUE(QeByteArray(nullptr, 3).isNull());
  EXPECT_TRUE(QeByteArray(data, 0).isEmpty());
  EXPECT_FALSE(QeByteArray(data, 0).isNull());
}

TEST(QeByteArray, CopiesShareAndDetachOnWrite) {
  QeByteArray a("abcd", 4);
  QeByteArray b = a;
  EXPECT_TRUE(a.isSharedWith(b));
  // data() detaches before the write, so b still reads 'a'.
  a.data()[0] = 'z';
  EXPECT_EQ('a', b.constData()[0]);
  EXPECT_EQ('z', a.constData()[0]);
  a.resize(2);
  EXPECT_EQ(2, a.size());
  EXPECT_EQ(4, b.size());
  QeByteArray big;
  big.resize(1000);
  big.resize(10);  // a large shrink gives memory back
  EXPECT_LT(big.capacity(), 100);
  big.resize(0);
  EXPECT_TRUE(big.isEmpty());
  EXPECT_FALSE(big.isNull());
}

TEST(QeStringList, SplitArgumentsTable) {
  const struct {
    const wchar_t* text;
    std::vector<std::wstring> tokens;
  } cases[] = {
      {L"-silence=D:/app x", {L"-silence", L"D:/app", L"x"}},
      {L"-path \"D:/a b\"", {L"-path", L"D:/a b"}},
      {L"a  \"\" b", {L"a", L"", L"b"}},
      {L"\"unclosed rest", {L"unclosed", L"rest"}},
      {L"  \t\n= ", {}},
      {L"x\t\ty\nz", {L"x", L"y", L"z"}},
      {L"", {}},
  };
  for (const auto& c : cases) {
    QeStringList l;
    // The list starts with "stale", so each case also checks that splitArguments replaces earlier
    // contents. The cases show that '=' separates like whitespace, quotes group spaces, "" yields
    // an empty token, an unclosed quote is dropped, and whitespace or '=' alone yields nothing.
    l.append(QeString(L"stale"));
    l.splitArguments(QeString(c.text));
    std::vector<std::wstring> got;
    for (const QeString& s : l) got.push_back(w(s));
    EXPECT_EQ(c.tokens, got) << c.text;
  }
}

TEST(QeStringList, LookupsAndValueAfter) {
  QeStringList l = QeStringList::fromArguments(QeString(L"-delete -path C:/x -silence"));
  EXPECT_TRUE(l.contains(QeString(L"-delete")));
  EXPECT_FALSE(l.contains(QeString(L"-Delete")));
  EXPECT_EQ(1, l.indexOf(QeString(L"-path")));
  // valueAfter returns the entry after the key, or the default when the key is last or absent;
  // contains is case sensitive.
  EXPECT_EQ(L"C:/x", w(l.valueAfter(QeString(L"-path"))));
  EXPECT_EQ(L"def", w(l.valueAfter(QeString(L"-silence"), QeString(L"def"))));
  EXPECT_EQ(L"def", w(l.valueAfter(QeString(L"-nothing"), QeString(L"def"))));
  QeStringList copy = l;
  // Appending to the copy leaves l at 4 entries.
  copy.append(QeString(L"more"));
  EXPECT_EQ(4, l.size());
  EXPECT_EQ(5, copy.size());
}

namespace {
std::vector<std::wstring> g_lines;
void captureLine(const QeString& line) { g_lines.push_back(w(line)); }
}  // namespace

TEST(QeDebug, EachValueIsFollowedByOneSpaceAndTheLineEndsWithTheStatement) {
  g_lines.clear();
  QeDebug::Sink old = QeDebug::setSink(captureLine);
  QeDebug() << "anchor" << 42 << QeString(L"item") << -3;
  QeDebug() << "second";
  // The old sink is restored before the assertions so a failure does not leave debug output going
  // to g_lines.
  QeDebug::setSink(old);
  ASSERT_EQ(2u, g_lines.size());
  EXPECT_EQ(L"anchor 42 item -3 ", g_lines[0]);
  EXPECT_EQ(L"second ", g_lines[1]);
}
