#include <gtest/gtest.h>

#include "vqcommon/text.h"

namespace {

TEST(HexText, RoundTripsEveryByteValue) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  std::wstring hex = JZ::text::BinToHex(all);
  EXPECT_EQ(hex.size(), 512u);
  EXPECT_EQ(hex.substr(0, 8), L"00010203");
  EXPECT_EQ(hex.substr(508), L"FEFF");
  EXPECT_EQ(JZ::text::HexToBin(hex), all);
}

TEST(HexText, ReadsBothCasesAndRefusesMalformedText) {
  struct Case {
    const wchar_t* hex;
    std::string bin;
  } cases[] = {
      {L"", ""},
      {L"85e813540F0AB405", std::string("\x85\xE8\x13\x54\x0F\x0A\xB4\x05", 8)},
      {L"00", std::string(1, '\0')},
      {L"ABC", ""},    // odd length
      {L"0G", ""},     // not a digit
      {L"12 4", ""},   // blank inside
      {L"\x0661\x0662", ""},  // digits of another script
  };
  for (const Case& c : cases) EXPECT_EQ(JZ::text::HexToBin(c.hex), c.bin) << c.hex;
}

TEST(CodePageText, Utf8BothWaysWithTerminatorAndExplicitLengths) {
  const char* utf8 = "caf\xC3\xA9 \xE6\x88\xBF \xF0\x9F\x98\x80";
  const std::wstring wide = L"caf\u00e9 \u623f \U0001F600";
  EXPECT_EQ(JZ::text::toWideString(utf8, -1, CP_UTF8), wide);
  EXPECT_EQ(JZ::text::toNarrowString(wide.c_str(), -1, CP_UTF8), utf8);
  EXPECT_EQ(JZ::text::toWideString(utf8, 3, CP_UTF8), L"caf");
  EXPECT_EQ(JZ::text::toNarrowString(wide.c_str(), 4, CP_UTF8), "caf\xC3\xA9");
  // An explicit length may span a zero; -1 stops at it.
  EXPECT_EQ(JZ::text::toWideString("ab\0cd", 5, CP_UTF8), std::wstring(L"ab\0cd", 5));
  EXPECT_EQ(JZ::text::toWideString("ab\0cd", -1, CP_UTF8), L"ab");
  EXPECT_EQ(JZ::text::toWideString(nullptr, -1, CP_UTF8), L"");
  EXPECT_EQ(JZ::text::toNarrowString(L"", -1, CP_UTF8), "");
}

TEST(CodePageText, AnsiCodePageRoundTripsItsOwnCharacters) {
  // Every single byte the ANSI code page maps comes back unchanged through code page 0.
  int mapped = 0;
  for (int b = 0x20; b < 0x100; ++b) {
    char in[2] = {static_cast<char>(b), 0};
    wchar_t w = 0;
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, in, 1, &w, 1) != 1) continue;
    std::wstring wide = JZ::text::toWideString(in, -1, 0);
    ASSERT_EQ(wide, std::wstring(1, w)) << b;
    EXPECT_EQ(JZ::text::toNarrowString(wide.c_str(), -1, 0), std::string(in)) << b;
    ++mapped;
  }
  EXPECT_GE(mapped, 0x5F);  // at least the printable ASCII range
}

}  // namespace
