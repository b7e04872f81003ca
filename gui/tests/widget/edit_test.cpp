// The single-line edit in a shown frame window: posted characters and keys, selection by keys
// and by mouse, the width validator, the clipboard commands checked against the raw clipboard,
// control characters, and sideways scrolling of a long text.
#include <cmath>

#include "edit_fixture.h"
#include "qegui/QeTextLayoutEngine.h"

namespace {

using Edit = EditWindow;
using Change = std::pair<int, wchar_t>;
constexpr int kIns = QeTextEditEvent::Inserted;
constexpr int kRem = QeTextEditEvent::Removed;

TEST_F(Edit, PostedCharactersAndKeysEditTheTextAndPublishEachChange) {
  type(L"abc");
  EXPECT_EQ(text(), L"abc");
  EXPECT_EQ(cursor(), 3);
  EXPECT_EQ(edits, (std::vector<Change>{{kIns, L'a'}, {kIns, L'b'}, {kIns, L'c'}}));
  press(VK_LEFT);
  type(L"X");
  EXPECT_EQ(text(), L"abXc");
  EXPECT_EQ(cursor(), 3);
  press(VK_HOME);
  EXPECT_EQ(cursor(), 0);
  edits.clear();
  press(VK_DELETE);
  EXPECT_EQ(text(), L"bXc");
  EXPECT_EQ(edits, (std::vector<Change>{{kRem, L'a'}}));
  type(L"\b");  // backspace at the start without a selection: nothing, no event
  EXPECT_EQ(text(), L"bXc");
  EXPECT_EQ(edits.size(), 1u);
  press(VK_END);
  type(L"\b");
  EXPECT_EQ(text(), L"bX");
  EXPECT_EQ(cursor(), 2);
  EXPECT_EQ(anchor(), 2);
  press(VK_DELETE);  // at the end: nothing
  EXPECT_EQ(text(), L"bX");
}

TEST_F(Edit, TypingOverASelectionInsertsThenRemovesTheSelectedUnits) {
  for (bool cursorFirst : {false, true}) {
    edit->setText(QeString(L"hello"));
    edits.clear();
    if (cursorFirst)
      select(4, 1);
    else
      select(1, 4);
    type(L"J");
    EXPECT_EQ(text(), L"hJo") << cursorFirst;
    EXPECT_EQ(cursor(), 2) << cursorFirst;
    EXPECT_EQ(anchor(), 2) << cursorFirst;
    EXPECT_EQ(edits, (std::vector<Change>{{kIns, L'J'}, {kRem, L'l'}, {kRem, L'l'}, {kRem, L'e'}}))
        << cursorFirst;
  }
  select(0, 2);  // backspace on a selection deletes just the selection
  type(L"\b");
  EXPECT_EQ(text(), L"o");
}

TEST_F(Edit, ControlCharactersAreDroppedWhetherTypedOrPasted) {
  type(std::wstring(L"\x1b\x01\x7f\t\r\n", 6) + L"a");
  EXPECT_EQ(text(), L"a");
  EXPECT_EQ(edits.size(), 1u);
  ASSERT_TRUE(rawclip::putText(L"x\ty\r\nz\x1b"));
  press('V', {VK_CONTROL});
  EXPECT_EQ(text(), L"axyz");
  EXPECT_EQ(cursor(), 4);
}

TEST_F(Edit, CharactersWithCtrlOrAltAloneAreIgnoredAndAltGrTypes) {
  struct Case {
    std::vector<int> held;
    wchar_t c;
    bool typed;
  };
  for (const Case& c : {Case{{}, L'a', true}, Case{{VK_CONTROL}, L'b', false},
                        Case{{VK_MENU}, L'c', false}, Case{{VK_CONTROL, VK_MENU}, L'@', true}}) {
    for (int m : c.held) keyDown_[m] = true;
    const std::wstring before = text();
    type(std::wstring(1, c.c));
    for (int m : c.held) keyDown_[m] = false;
    EXPECT_EQ(text(), c.typed ? before + c.c : before) << static_cast<char>(c.c);
  }
}

TEST_F(Edit, ShiftArrowsExtendTheSelectionAndPlainArrowsCollapseIt) {
  edit->setText(QeString(L"abcdef"));
  select(3, 3);
  struct Step {
    UINT key;
    std::initializer_list<int> held;
    int cursor, anchor;
  };
  const Step steps[] = {
      {VK_LEFT, {VK_SHIFT}, 2, 3},  {VK_LEFT, {VK_SHIFT}, 1, 3},   {VK_LEFT, {}, 1, 1},
      {VK_RIGHT, {VK_SHIFT}, 2, 1}, {VK_RIGHT, {VK_SHIFT}, 3, 1}, {VK_RIGHT, {}, 3, 3},
      {VK_HOME, {VK_SHIFT}, 0, 3},  {VK_RIGHT, {}, 3, 3},         {VK_END, {VK_SHIFT}, 6, 3},
      {VK_LEFT, {}, 3, 3},          {'A', {VK_CONTROL}, 6, 0},    {VK_END, {}, 6, 6},
  };
  int i = 0;
  for (const Step& s : steps) {
    press(s.key, s.held);
    EXPECT_EQ(cursor(), s.cursor) << "step " << i;
    EXPECT_EQ(anchor(), s.anchor) << "step " << i;
    ++i;
  }
  EXPECT_EQ(text(), L"abcdef");
  EXPECT_TRUE(edits.size() == 6u);  // only setText's insertions
}

TEST_F(Edit, ControlArrowsMoveByWords) {
  edit->setText(QeString(L"ab  cd"));
  press(VK_LEFT, {VK_CONTROL});
  EXPECT_EQ(cursor(), 4);
  press(VK_LEFT, {VK_CONTROL, VK_SHIFT});
  EXPECT_EQ(cursor(), 0);
  EXPECT_EQ(anchor(), 4);  // Shift kept the anchor
  press(VK_RIGHT, {VK_CONTROL});
  EXPECT_EQ(cursor(), 4);
  EXPECT_EQ(anchor(), 4);
}

TEST_F(Edit, APressRightOfTheTextPutsTheCaretAtTheEndAndDraggingLeftSelects) {
  edit->setText(QeString(L"abcdef"));
  press(VK_HOME);
  QeGraphicsEditText* t = edit->editText();
  const QePointF origin = t->mapToScene(QePointF(0, 0));
  const int y = static_cast<int>(origin.y) + 8;
  const int right = static_cast<int>(origin.x + t->rect().width) - 5;
  // A point over the middle of the third character.
  const int overC = static_cast<int>(std::floor(origin.x + widthOf(L"ab") + widthOf(L"c") / 2));
  post({{WM_MOUSEMOVE, right, y}, {WM_LBUTTONDOWN, right, y}});
  EXPECT_EQ(cursor(), 6);
  EXPECT_EQ(anchor(), 6);
  post({{WM_MOUSEMOVE, overC, y}});
  EXPECT_EQ(cursor(), 2);
  EXPECT_EQ(anchor(), 6);
  post({{WM_LBUTTONUP, overC, y}});
  post({{WM_MOUSEMOVE, right, y}});  // no button: the selection stays
  EXPECT_EQ(cursor(), 2);
  EXPECT_EQ(anchor(), 6);
  press('C', {VK_CONTROL});
  EXPECT_EQ(rawclip::text(), L"cdef");
  post({{WM_LBUTTONDBLCLK, overC, y}, {WM_LBUTTONUP, overC, y}});
  EXPECT_EQ(cursor(), 6);
  EXPECT_EQ(anchor(), 0);
}

TEST_F(Edit, TheWidthLimitOf120HoldsAndWideCharactersCountDouble) {
  edit->addValidater(new QeNumWidthDocValidater(edit->document(), 120));
  type(std::wstring(118, L'a') + L"\x4f60");  // 118 + 2
  EXPECT_EQ(text().size(), 119u);
  type(L"b");
  EXPECT_EQ(text().size(), 119u);
  type(L"\b");  // the wide one goes: two units free again
  type(L"bcd");
  EXPECT_EQ(text(), std::wstring(118, L'a') + L"bc");
  // A path that does not fit: the refused wide unit is dropped from the middle while the later
  // narrow one still goes in, so the accepted count is what tells the caller.
  const std::wstring path = std::wstring(119, L'p') + L"\x4e1c" + L"q";
  EXPECT_EQ(edit->setText(QeString(path.c_str())), 120);
  EXPECT_NE(static_cast<size_t>(120), path.size());
  EXPECT_EQ(text(), std::wstring(119, L'p') + L"q");
}

TEST_F(Edit, AWidthValidatorAddedAfterTheTextCountsTheTextAlreadyThere) {
  edit->setText(QeString(std::wstring(100, L'x').c_str()));
  edit->addValidater(new QeNumWidthDocValidater(edit->document(), 120));
  type(std::wstring(25, L'y'));
  EXPECT_EQ(text(), std::wstring(100, L'x') + std::wstring(20, L'y'));
}

TEST_F(Edit, CopyCutAndPasteRoundTripThroughTheClipboard) {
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

TEST_F(Edit, PastingInsertsOnlyWhatTheValidatorsAccept) {
  edit->addValidater(new QeNumWidthDocValidater(edit->document(), 10));
  ASSERT_TRUE(rawclip::putText(L"abcdefghijkl"));
  press('V', {VK_CONTROL});
  EXPECT_EQ(text(), L"abcdefghij");
  EXPECT_EQ(cursor(), 10);
}

TEST_F(Edit, PasteTakesNoMoreThanTheClipboardBlockHolds) {
  // A block none of whose units is zero. (Wine zeroes the last unit of a text block that lacks
  // its zero; Windows hands it over as it is. Either way the paste ends inside the block.)
  std::vector<wchar_t> units(2048, L'z');
  ASSERT_TRUE(rawclip::put(CF_UNICODETEXT, units.data(), units.size() * sizeof(wchar_t)));
  const std::wstring held = rawclip::text();
  ASSERT_GE(held.size(), 2047u);
  press('V', {VK_CONTROL});
  EXPECT_EQ(text(), held);
}

TEST_F(Edit, CutKeepsTheTextWhenTheClipboardCannotTakeIt) {
  edit->setText(QeString(L"keep me"));
  ASSERT_TRUE(OpenClipboard(hwnd));  // another window holds the clipboard open
  press('X', {VK_CONTROL});
  CloseClipboard();
  EXPECT_EQ(text(), L"keep me");
  press('X', {VK_CONTROL});
  EXPECT_EQ(text(), L"");
  EXPECT_EQ(rawclip::text(), L"keep me");
}

TEST_F(Edit, ALongTextScrollsToKeepTheCaretInsideAndHomeScrollsBack) {
  QeGraphicsEditText* t = edit->editText();
  const double left = t->pos().x, width = t->rect().width;
  auto caretInside = [&] {
    QePoint top, bottom;
    t->layoutEngine()->caretLine(*t->document(), t->rect(), top, bottom);
    const double x = left + top.x + t->roundedScrollOffset().x;
    return x >= left && x < left + width;
  };
  type(std::wstring(60, L'w'));
  ASSERT_GT(widthOf(std::wstring(60, L'w').c_str()), width);
  EXPECT_LT(t->scrollOffset().x, 0);
  EXPECT_TRUE(caretInside());
  press(VK_HOME);
  EXPECT_EQ(t->scrollOffset().x, 0);
  EXPECT_TRUE(caretInside());
  press(VK_END);
  EXPECT_LT(t->scrollOffset().x, 0);
  EXPECT_TRUE(caretInside());
  press(VK_LEFT, {VK_CONTROL});  // a word move to the start (no separators) scrolls back too
  EXPECT_EQ(cursor(), 0);
  EXPECT_EQ(t->scrollOffset().x, 0);
}

}  // namespace
