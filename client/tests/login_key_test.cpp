// What the form login accepts from the server's reply.
#include <gtest/gtest.h>

#include "login/LoginKey.h"

struct KeyCase {
  const char* key;
  bool ok;
};

class LoginKeyCheck : public ::testing::TestWithParam<KeyCase> {};

TEST_P(LoginKeyCheck, AcceptsOnlyPrintableAsciiWithoutSemicolon) {
  EXPECT_EQ(isAcceptableLoginKey(GetParam().key), GetParam().ok);
}

// A space is the only whitespace accepted; CR/LF, tab, DEL, a semicolon, non-ASCII bytes and the
// empty key are all refused.
INSTANTIATE_TEST_SUITE_P(Table, LoginKeyCheck, ::testing::Values(
    KeyCase{"0123456789abcdef0123456789abcdef", true}, KeyCase{"a b", true},
    KeyCase{"", false}, KeyCase{"k\r\nX-Evil: 1", false}, KeyCase{"k;X-Token:other", false},
    KeyCase{"k\x7f", false}, KeyCase{"\xE5\xB2\x9A", false}, KeyCase{"k\t", false}));

TEST(LoginKeyCheck, RefusesOverlongKeys) {
  // 256 characters is the longest key accepted; one more is refused.
  EXPECT_TRUE(isAcceptableLoginKey(std::string(256, 'a')));
  EXPECT_FALSE(isAcceptableLoginKey(std::string(257, 'a')));
}

struct CodeCase {
  const wchar_t* text;
  bool ok;
  int code;
};

class ReplyCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(ReplyCode, ReadsDecimalIntegersOnly) {
  // Preset to a value no case expects, so a success that leaves code untouched fails; on failure
  // code is not checked.
  int code = 12345;
  EXPECT_EQ(parseReplyCode(GetParam().text, code), GetParam().ok);
  if (GetParam().ok) {
    EXPECT_EQ(code, GetParam().code);
  }
}

// A leading minus is read, but a leading space, a decimal point, a lone minus and a number too
// large for an int are refused.
INSTANTIATE_TEST_SUITE_P(Table, ReplyCode, ::testing::Values(
    CodeCase{L"0", true, 0}, CodeCase{L"11", true, 11}, CodeCase{L"-3", true, -3},
    CodeCase{L"abc", false, 0}, CodeCase{L"", false, 0}, CodeCase{L"-", false, 0},
    CodeCase{L"1.0", false, 0}, CodeCase{L" 1", false, 0}, CodeCase{L"99999999999", false, 0}));
