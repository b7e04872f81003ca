// The edit's clipboard commands (Ctrl+C, X and V), checked against the raw clipboard. The
// clipboard is one for the whole Wine prefix, so these tests never run beside each other.
#include "edit_fixture.h"

namespace {

using EditClipboard = EditWindow;

TEST_F(EditClipboard, PastedControlCharactersAreDropped) {
  type(L"a");
  ASSERT_TRUE(rawclip::putText(L"x\ty\r\nz\x1b"));
  press('V', {VK_CONTROL});
  EXPECT_EQ(text(), L"axyz");
  EXPECT_EQ(cursor(), 4);
}

TEST_F(EditClipboard, CopyCutAndPasteRoundTripThroughTheClipboard) {
  edit->setText(QeString(L"hello"));
  rawclip::clear();
  press('C', {VK_CONTROL});  // nothing selected: the whole text
  EXPECT_EQ(rawclip::text(), L"hello");
  EXPECT_EQ(cursor(), 5);
  select(1, 3);
  press('C', {VK_CONTROL});
  EXPECT_EQ(rawclip::text(), L"el");
  EXPECT_EQ(text(), L"hello");
  press('X', {VK_CONTROL});
  EXPECT_EQ(rawclip::text(), L"el");
  EXPECT_EQ(text(), L"hlo");
  EXPECT_EQ(cursor(), 1);
  EXPECT_EQ(anchor(), 1);
  press('X', {VK_CONTROL});  // nothing selected: the whole text
  EXPECT_EQ(rawclip::text(), L"hlo");
  EXPECT_EQ(text(), L"");
  EXPECT_EQ(cursor(), 0);
  press('C', {VK_CONTROL});  // an empty field leaves the clipboard as it was
  EXPECT_EQ(rawclip::text(), L"hlo");
  ASSERT_TRUE(rawclip::putText(L"Z\x00fcrich \x6771\x4eac"));
  type(L"<>");
  press(VK_LEFT);
  press('V', {VK_CONTROL});
  EXPECT_EQ(text(), L"<Z\x00fcrich \x6771\x4eac>");
  EXPECT_EQ(cursor(), 10);
  select(1, 10);  // pasting over a selection replaces it
  ASSERT_TRUE(rawclip::putText(L"ab"));
  press('V', {VK_CONTROL});
  EXPECT_EQ(text(), L"<ab>");
  EXPECT_EQ(cursor(), 3);
  EXPECT_EQ(anchor(), 3);
}

TEST_F(EditClipboard, PastingInsertsOnlyWhatTheValidatorsAccept) {
  edit->addValidater(new QeNumWidthDocValidater(edit->document(), 10));
  ASSERT_TRUE(rawclip::putText(L"abcdefghijkl"));
  press('V', {VK_CONTROL});
  EXPECT_EQ(text(), L"abcdefghij");
  EXPECT_EQ(cursor(), 10);
}

TEST_F(EditClipboard, PasteTakesNoMoreThanTheClipboardBlockHolds) {
  // A block none of whose units is zero. (Wine zeroes the last unit of a text block that lacks
  // its zero; Windows hands it over as it is. Either way the paste ends inside the block.)
  std::vector<wchar_t> units(2048, L'z');
  ASSERT_TRUE(rawclip::put(CF_UNICODETEXT, units.data(), units.size() * sizeof(wchar_t)));
  const std::wstring held = rawclip::text();
  ASSERT_GE(held.size(), 2047u);
  press('V', {VK_CONTROL});
  EXPECT_EQ(text(), held);
}

TEST_F(EditClipboard, CutKeepsTheTextWhenTheClipboardCannotTakeIt) {
  edit->setText(QeString(L"keep me"));
  ASSERT_TRUE(OpenClipboard(hwnd));  // another window holds the clipboard open
  press('X', {VK_CONTROL});
  CloseClipboard();
  EXPECT_EQ(text(), L"keep me");
  press('X', {VK_CONTROL});
  EXPECT_EQ(text(), L"");
  EXPECT_EQ(rawclip::text(), L"keep me");
}

}  // namespace
