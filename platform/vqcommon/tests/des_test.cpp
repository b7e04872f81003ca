/*
 * Checks the CDes block cipher, with inputs and outputs given in hex. It uses known-answer vectors
 * in both directions, encryption in place, and keys shorter or longer than eight bytes. It also
 * checks that inputs and states the cipher refuses give false.
 */
#include <gtest/gtest.h>

#include "vqcommon/des.h"
#include "vqcommon/text.h"

namespace {

// BinToHex writes uppercase digits, so the expected cipher strings are written in uppercase to
// compare equal.
std::string Bin(const wchar_t* hex) { return JZ::text::HexToBin(hex); }

TEST(Des, KnownAnswerVectors) {
  struct Case {
    const wchar_t* key;
    const wchar_t* plain;
    const wchar_t* cipher;
  } cases[] = {
      {L"133457799BBCDFF1", L"0123456789ABCDEF", L"85E813540F0AB405"},
      // Two blocks: ECB encrypts each alone, so equal blocks give equal cipher blocks.
      {L"133457799BBCDFF1", L"0123456789ABCDEF0123456789ABCDEF",
       L"85E813540F0AB40585E813540F0AB405"},
      {L"0E329232EA6D0D73", L"8787878787878787", L"0000000000000000"},
  };
  // Each vector is encrypted and then decrypted, so one case checks both directions.
  for (const Case& c : cases) {
    CDes des;
    ASSERT_TRUE(des.SetKey(Bin(c.key)));
    std::string plain = Bin(c.plain);
    // Output has the input's length: whole 8-byte blocks, with nothing added.
    std::string out(plain.size(), '\0');
    ASSERT_TRUE(des.EncryptDes(plain.data(), static_cast<long>(plain.size()), &out[0]));
    EXPECT_EQ(JZ::text::BinToHex(out), c.cipher);
    std::string back(out.size(), '\0');
    ASSERT_TRUE(des.DecryptDes(out.data(), static_cast<long>(out.size()), &back[0]));
    EXPECT_EQ(back, plain);
  }
}

TEST(Des, TextKeyRoundTripInPlace) {
  // The client keys the cipher with a decimal machine number (ten characters: the first eight
  // count).
  CDes des;
  // Ten characters are given, and the check at the end shows that only the first eight form the
  // key.
  ASSERT_TRUE(des.SetKey("3735928559"));
  char buf[32] = "secret password AAAAAAAAAAAAAAA";
  const std::string plain(buf, 32);
  // Input and output may be the same buffer.
  ASSERT_TRUE(des.EncryptDes(buf, 32, buf));
  EXPECT_NE(std::string(buf, 32), plain);
  CDes other;
  // Decrypting with a key made from only the first eight characters must restore the text.
  ASSERT_TRUE(other.SetKey("37359285"));  // same first eight characters: same key
  ASSERT_TRUE(other.DecryptDes(buf, 32, buf));
  EXPECT_EQ(std::string(buf, 32), plain);
}

TEST(Des, ShortKeyIsFilledWithZeros) {
  CDes a, b;
  ASSERT_TRUE(a.SetKey("abc"));
  // A key shorter than eight bytes must behave like the same key padded with zero bytes.
  ASSERT_TRUE(b.SetKey(std::string("abc\0\0\0\0\0", 8)));
  const char plain[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  char x[8], y[8];
  ASSERT_TRUE(a.EncryptDes(plain, 8, x));
  ASSERT_TRUE(b.EncryptDes(plain, 8, y));
  EXPECT_EQ(std::string(x, 8), std::string(y, 8));
}

TEST(Des, RefusesBadLengthsMissingKeyAndNullBuffers) {
  char buf[16] = {0};
  CDes des;
  // Encrypting before SetKey fails.
  EXPECT_FALSE(des.EncryptDes(buf, 8, buf));  // no key yet
  ASSERT_TRUE(des.SetKey("12345678"));
  // Lengths that are not a positive multiple of 8 and null buffers are refused; 16 bytes, two
  // blocks, succeed.
  EXPECT_FALSE(des.EncryptDes(buf, 7, buf));
  EXPECT_FALSE(des.EncryptDes(buf, 0, buf));
  EXPECT_FALSE(des.DecryptDes(buf, 12, buf));
  EXPECT_FALSE(des.EncryptDes(nullptr, 8, buf));
  EXPECT_FALSE(des.DecryptDes(buf, 8, nullptr));
  EXPECT_TRUE(des.EncryptDes(buf, 16, buf));
}

}  // namespace
