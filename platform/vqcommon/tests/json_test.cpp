/*
 * Checks the JZJsonRW reader against one shared document. get() returns any present top-level
 * value, scalar or nested, as wide text, and reports false for null, absent or differently cased
 * keys. Array entries are read by index, optionally through a member of an object entry. A failed
 * load leaves no earlier document behind. Each test calls load() first, since the later calls only
 * read what that load kept.
 */
#include <gtest/gtest.h>

#include "test_support.h"
#include "vqcommon/json.h"
#include "vqcommon/text.h"

namespace {

// One key per kind of value; "name" mixes a surrogate-pair escape with escaped quote, backslash
// and solidus, so the expected text below shows each escape decoded.
const char* kDoc = R"({
  "code": 0, "ratio": 1.5, "big": 12345678901234, "neg": -7, "force": true, "off": false,
  "nothing": null, "version": "1.0.2.15",
  "name": "\u623f\u95f4 \ud83d\ude00 \"q\" \\ \/",
  "utf8": "caf\u00e9 \u00e9t\u00e9",
  "user_list": ["1001", 1002, {"id": "u3", "n": 3}, null],
  "nested": {"a": [1, {"b": "c"}]}
})";

TEST(JsonRead, TopLevelValuesComeBackAsText) {
  JZJsonRW json;
  ASSERT_TRUE(json.load(kDoc, false));
  struct Case {
    const char* key;
    bool found;
    const wchar_t* text;
  } cases[] = {
      {"code", true, L"0"},
      {"ratio", true, L"1.5"},
      {"big", true, L"12345678901234"},
      {"neg", true, L"-7"},
      {"force", true, L"true"},
      {"off", true, L"false"},
      {"version", true, L"1.0.2.15"},
      {"name", true, L"\u623f\u95f4 \U0001F600 \"q\" \\ /"},
      {"utf8", true, L"caf\u00e9 \u00e9t\u00e9"},
      {"nested", true, L"{\"a\":[1,{\"b\":\"c\"}]}"},
      {"nothing", false, L""},
      {"missing", false, L""},
      {"CODE", false, L""},  // keys are case-sensitive
  };
  // An object value comes back as compact JSON text without blanks, while a JSON null counts as
  // not found rather than as empty text.
  for (const Case& c : cases) {
    // Seeded with a sentinel so a found case must overwrite it; for not-found cases the value is
    // left unchecked.
    std::wstring v = L"untouched";
    EXPECT_EQ(json.get(c.key, v), c.found) << c.key;
    if (c.found) {
      EXPECT_EQ(v, c.text) << c.key;
    }
  }
}

TEST(JsonRead, ArraysByIndexAndSubkey) {
  JZJsonRW json;
  ASSERT_TRUE(json.load(kDoc, false));
  // 0 comes back both for an absent key and for a non-array value, so 0 alone cannot tell them
  // apart.
  EXPECT_EQ(json.getarraycount("user_list"), 4);
  EXPECT_EQ(json.getarraycount("missing"), 0);
  EXPECT_EQ(json.getarraycount("code"), 0);  // not an array
  std::wstring v;
  ASSERT_TRUE(json.getarray("user_list", 0, v, nullptr));
  EXPECT_EQ(v, L"1001");
  ASSERT_TRUE(json.getarray("user_list", 1, v, nullptr));
  EXPECT_EQ(v, L"1002");
  ASSERT_TRUE(json.getarray("user_list", 2, v, "id"));
  EXPECT_EQ(v, L"u3");
  EXPECT_FALSE(json.getarray("user_list", 2, v, "absent"));
  EXPECT_FALSE(json.getarray("user_list", 0, v, "id"));  // entry is not an object
  EXPECT_FALSE(json.getarray("user_list", 3, v, nullptr));  // null entry
  EXPECT_FALSE(json.getarray("user_list", 4, v, nullptr));
  EXPECT_FALSE(json.getarray("user_list", -1, v, nullptr));
  EXPECT_FALSE(json.getarray("missing", 0, v, nullptr));
}

TEST(JsonRead, MalformedInputFailsCleanlyAndDropsTheOldDocument) {
  // kMaxDepth - 1 brackets around one number load, but kMaxDepth + 1 fully closed brackets fail
  // although balanced, so the limit is on nesting depth itself.
  const std::string deep_ok = std::string(JZJsonRW::kMaxDepth - 1, '[') + "1" +
                              std::string(JZJsonRW::kMaxDepth - 1, ']');
  std::string deep_bad = "{\"a\":" + std::string(100000, '[');
  std::string deep_closed = std::string(JZJsonRW::kMaxDepth + 1, '[') +
                            std::string(JZJsonRW::kMaxDepth + 1, ']');
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {"{\"a\":1}", true},
      {deep_ok, true},
      {deep_bad, false},
      {deep_closed, false},
      {"", false},
      {"{", false},
      {"{\"a\":}", false},
      {"{\"a\":1,}", false},
      {"{\"a\":1} trailing", false},
      {"{'a':1}", false},
      {"{\"a\":\"\\ud800\"}", false},  // lone surrogate
      {"{\"a\":\"\xC3\x28\"}", false},  // invalid UTF-8
      {"{\"a\":\"\\x41\"}", false},
      {"[1,2", false},
      {"nul", false},
  };
  for (const Case& c : cases) {
    JZJsonRW json;
    // Each case first loads a document holding "keep"; whatever the second load returns, "keep"
    // must then be gone.
    ASSERT_TRUE(json.load("{\"keep\":\"old\"}", false));
    EXPECT_EQ(json.load(c.text.c_str(), false), c.ok) << c.text.substr(0, 40);
    std::wstring v;
    EXPECT_FALSE(json.get("keep", v));
  }
  JZJsonRW json;
  EXPECT_FALSE(json.load(nullptr, false));
}

TEST(JsonRead, NonObjectDocumentHasNoKeys) {
  JZJsonRW json;
  // A top-level array loads, but with no object at the root it answers no key lookups, not even an
  // index written as a key.
  ASSERT_TRUE(json.load("[1,2,3]", false));
  std::wstring v;
  EXPECT_FALSE(json.get("0", v));
  EXPECT_EQ(json.getarraycount("0"), 0);
}

TEST(JsonRead, LoadsAFileByUtf8Path) {
  vqtest::TempDir dir(L"vqjson");
  // The file name has a non-ASCII letter, so load(..., true) must take the path as UTF-8; true
  // makes load read the named file instead of parsing the text.
  std::wstring path = dir.file(L"m\u00e4nifest.json");
  ASSERT_TRUE(vqtest::WriteFileBytes(path, "{\"version\":\"2.0\",\"force\":1}"));
  std::string utf8 = JZ::text::toNarrowString(path.c_str(), -1, CP_UTF8);
  JZJsonRW json;
  ASSERT_TRUE(json.load(utf8.c_str(), true));
  std::wstring v;
  ASSERT_TRUE(json.get("force", v));
  EXPECT_EQ(v, L"1");
  EXPECT_FALSE(json.load((utf8 + ".absent").c_str(), true));
}

}  // namespace
