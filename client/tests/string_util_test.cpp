// Version text, comparison (by number, part by part) and splitting.
#include <gtest/gtest.h>

#include "util/StringUtil.h"

struct CompareCase {
  const char* first;
  const char* second;
  int result;
};

class CompareVersion : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareVersion, ComparesPartsAsNumbers) {
  // compareVersion returns 2 when the second version is newer, 1 when the first is, and 0 when
  // they match over the shorter one's parts.
  EXPECT_EQ(compareVersion(GetParam().first, GetParam().second), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Table, CompareVersion, ::testing::Values(
    CompareCase{"1.0.1.3014", "1.0.2.0", 2},
    CompareCase{"1.0.1.3014", "1.0.1.3014", 0},
    CompareCase{"1.0.10", "1.0.9", 1},          // numbers, not text
    CompareCase{"1.0.1.3014", "1.0.1.999", 1},  // 999 is older than 3014
    CompareCase{"2", "1.9", 1},
    CompareCase{"1.0", "1.0.5", 0},             // parts beyond the shorter one are ignored
    CompareCase{"1.0.1.3014", "1.0.1.3015", 2}));

struct TextCase {
  const char* text;
  bool ok;
};

class VersionText : public ::testing::TestWithParam<TextCase> {};

TEST_P(VersionText, AcceptsOnlyDigitsAndDots) {
  EXPECT_EQ(isVersionText(GetParam().text), GetParam().ok) << GetParam().text;
}

// Accepted text has one to four dot-separated parts of one to nine digits: "1.2.3.4.5" fails on
// the part count, "1234567890" on ten digits, and empty parts such as ".1" or "1..2" fail too.
INSTANTIATE_TEST_SUITE_P(Table, VersionText, ::testing::Values(
    TextCase{"1.0.2.0", true}, TextCase{"7", true}, TextCase{"123456789.1", true},
    TextCase{"", false}, TextCase{"1.0/../x", false}, TextCase{"1..2", false},
    TextCase{".1", false}, TextCase{"1.", false}, TextCase{"1.2.3.4.5", false},
    TextCase{"1234567890", false}, TextCase{"1.0 ", false}, TextCase{"1.0\\x", false}));

TEST(SplitAnyOf, SkipsEmptyRuns) {
  EXPECT_EQ(splitAnyOf("..1..2.", "."), (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(splitAnyOf("...", ".").empty());
  EXPECT_TRUE(splitAnyOf("", ".").empty());
  EXPECT_EQ(splitAnyOf("a,b;c", ",;"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(GetLocalVersion, WritesTheClientVersion) {
  // Starts non-empty so a call that writes nothing can be told apart from one that writes an empty
  // string.
  char buffer[64] = "x";
  EXPECT_EQ(getLocalVersion(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "1.0.1.3014");
  char small[5] = "x";
  EXPECT_EQ(getLocalVersion(small, 0), 0);
  EXPECT_STREQ(small, "x");
  EXPECT_EQ(getLocalVersion(nullptr, 10), 0);
  // A five-byte buffer takes four characters and the terminator, so the version is cut to "1.0."
  // and the call still reports 1.
  EXPECT_EQ(getLocalVersion(small, sizeof small), 1);
  EXPECT_STREQ(small, "1.0.");
}
