// What an HttpRequest puts on the wire: the form body, the header line and the URL.
#include <gtest/gtest.h>

#include <regex>

#include "http/HttpRequest.h"

TEST(HttpRequestForm, SendsFieldsInKeyOrderPercentEncoded) {
  HttpRequest request;
  // setForm switches the request to POST, and the fields go out sorted by key: id, passwd, tkk,
  // tks. The characters &, =, +, % and space become %26, %3D, %2B, %25 and %20; a space never
  // becomes '+'.
  request.setForm({{"passwd", "a&b=c+d%e f"}, {"id", "10001"}, {"tks", "s"}, {"tkk", "k"}});
  EXPECT_EQ(request.method(), BaseRequest::METHOD_POST);
  EXPECT_EQ(request.formBody(), "id=10001&passwd=a%26b%3Dc%2Bd%25e%20f&tkk=k&tks=s");
}

TEST(HttpRequestForm, EncodesEveryNonAsciiByte) {
  // Only letters, digits and -._~ pass through. Every other byte, including newline, ';' and bytes
  // above 0x7F, becomes % followed by two uppercase hex digits.
  EXPECT_EQ(formEscape("\xE5\xB2\x9A\n;"), "%E5%B2%9A%0A%3B");
  EXPECT_EQ(formEscape("Az09-._~"), "Az09-._~");
}

TEST(HttpRequestHeader, JoinsContentTypeAndToken) {
  HttpRequest request;
  // Without a token, nothing follows "X-Token:". Each body setter replaces the content type, and
  // form data is the only type that carries a charset.
  EXPECT_EQ(request.headerLine(),
            "Content-Type: application/x-www-form-urlencoded;charset=UTF-8;X-Token:");
  request.setToken("K1");
  request.setProtobufBody("x");
  EXPECT_EQ(request.headerLine(), "Content-Type: application/x-protobuf;X-Token:K1");
  request.setOctetBody("y");
  EXPECT_EQ(request.headerLine(), "Content-Type: application/octet-stream;X-Token:K1");
}

TEST(HttpRequestUrl, AppendsEmptyHeaderAndClock) {
  HttpRequest request;
  request.setUrl("https://localhost:1/pc_assistant/vqpcversion.js");
  // The query "?header=&t=" is followed by a run of digits. The pattern accepts any digits, since
  // the value changes from call to call.
  EXPECT_TRUE(std::regex_match(request.fullUrl(),
                               std::regex("https://localhost:1/pc_assistant/vqpcversion\\.js"
                                          "\\?header=&t=[0-9]+")))
      << request.fullUrl();
}
