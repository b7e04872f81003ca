/*
 * Tests for the text document, its validators and its cursor. Each test builds a fresh document,
 * edits it through appendText, insertText, insertChar, removeChar or clear, and checks the
 * resulting text, counts and positions. Validators are attached with addValidater and are asked
 * about one code unit at a time. RefuseUnit counts its checks, so tests can tell whether a
 * validator was consulted at all. Cursor rows reset the position before each move, so no row
 * depends on the one before it.
 */
#include <gtest/gtest.h>

#include "qegui/QeTextDocument.h"

namespace {

// Refuses one code unit at the stage and kind it is set up for, and counts what it was asked.
class RefuseUnit : public QeDocumentValidater {
 public:
  // Kind and stage are switched on after enabling. BeforeChange is turned off first, so passing
  // AfterChange leaves only that stage on, while passing BeforeChange turns it straight back on.
  RefuseUnit(QeTextDocument* doc, wchar_t unit, int kind, int stage)
      : QeDocumentValidater(doc), unit_(unit) {
    setEnabled(true);
    setKind(kind, true);
    setStage(BeforeChange, false);
    setStage(stage, true);
  }
  // Both checks count every call, accepted or not, and refuse only unit_. The int argument is
  // ignored.
  bool checkInsert(wchar_t u, int) override { ++asked; return u != unit_; }
  bool checkRemove(wchar_t u, int) override { ++asked; return u != unit_; }
  // Public so a test can read how many checks the document made after it has used the validator.
  int asked = 0;

 private:
  wchar_t unit_;
};

// Turns a wide literal into a QeString, so table rows can hold plain pointers.
QeString str(const wchar_t* s) { return QeString(s); }

TEST(QeTextDocumentTest, NewDocumentIsEmptyWithOneFormat) {
  QeTextDocument doc;
  EXPECT_EQ(0, doc.length());
  EXPECT_TRUE(doc.text().isEmpty());
  EXPECT_EQ(0, doc.cursor().position());
  EXPECT_EQ(0, doc.anchor().position());
  // Only index 0 has a format in a new document, so one past it gives null.
  EXPECT_NE(nullptr, doc.charFormat(0));
  EXPECT_NE(nullptr, doc.textFormat(0));
  EXPECT_EQ(nullptr, doc.charFormat(1));
  EXPECT_EQ(65536, doc.maximumLength());
  EXPECT_EQ(1, doc.runCount());
  EXPECT_TRUE(doc.metaObject()->name() == L"QeTextDocument");
}

TEST(QeTextDocumentTest, InsertRemoveAndAppendEditTheText) {
  QeTextDocument doc;
  // result is the count returned by append or insert, or 1 and 0 for a removal that succeeded or
  // failed. For an insert, index -1 means the end of the text.
  struct Step {
    char op;  // a append, i insert at, r remove at
    const wchar_t* text;
    int index;
    int result;
    const wchar_t* after;
  } steps[] = {
      {'a', L"hello", -1, 5, L"hello"},
      {'i', L"XY", 0, 2, L"XYhello"},
      {'i', L"-", 4, 1, L"XYhe-llo"},
      {'i', L"!", -1, 1, L"XYhe-llo!"},
      {'r', nullptr, 0, 1, L"Yhe-llo!"},
      {'r', nullptr, 7, 1, L"Yhe-llo"},
      {'r', nullptr, 7, 0, L"Yhe-llo"},  // past the end: refused
  };
  // Steps run in order on one document, so each after string is cumulative. For example, inserting
  // - at 4 into XYhello gives XYhe-llo.
  for (const Step& s : steps) {
    int got = 0;
    if (s.op == 'a') got = doc.appendText(str(s.text));
    if (s.op == 'i') got = doc.insertText(str(s.text), s.index);
    // The bool is mapped to 1 or 0 to share the result column. Removing at 7 from the eight-unit
    // Yhe-llo! drops the !, and a second removal at 7 from the seven-unit text is past the end.
    if (s.op == 'r') got = doc.removeChar(s.index) ? 1 : 0;
    EXPECT_EQ(s.result, got) << s.op << s.index;
    EXPECT_TRUE(doc.text() == s.after) << s.op << s.index;
  }
  EXPECT_EQ(L'h', doc.charAt(1));
  // All text shares the single default format, so run 0 spans from 0 to the full length.
  EXPECT_EQ(0, doc.runStart(0));
  EXPECT_EQ(doc.length(), doc.runEnd(0));
}

TEST(QeTextDocumentTest, LengthNeverPassesTheMaximum) {
  QeTextDocument doc;
  doc.setMaximumLength(3);
  // With a limit of 3, only abc of the four units is stored, and the return value counts just
  // those.
  EXPECT_EQ(3, doc.appendText(str(L"abcd")));
  EXPECT_FALSE(doc.insertChar(L'x', 0));
  EXPECT_TRUE(doc.text() == L"abc");
  // Removing b frees one slot, so the next insert at 0 fits and yields xac.
  EXPECT_TRUE(doc.removeChar(1));
  EXPECT_TRUE(doc.insertChar(L'x', 0));
  EXPECT_TRUE(doc.text() == L"xac");
}

TEST(QeTextDocumentTest, ValidatorBeforeTheChangeRefusesAndChangesNothing) {
  QeTextDocument doc;
  auto* v = new RefuseUnit(&doc, L'b', QeDocumentValidater::Insertions,
                           QeDocumentValidater::BeforeChange);
  doc.addValidater(v);
  EXPECT_EQ(2, doc.appendText(str(L"abc")));  // the refused unit is skipped, the next goes in
  EXPECT_TRUE(doc.text() == L"ac");
  // A single refused unit makes insertChar return false and leaves the text as it was.
  EXPECT_FALSE(doc.insertChar(L'b', 1));
  EXPECT_TRUE(doc.text() == L"ac");
  // Into ac at 1, b is dropped and x and y land at 1 and 2, giving axyc with a count of 2.
  EXPECT_EQ(2, doc.insertText(str(L"bxy"), 1));
  EXPECT_TRUE(doc.text() == L"axyc");
  EXPECT_TRUE(doc.removeChar(0));  // removals are not its kind
}

TEST(QeTextDocumentTest, ValidatorAfterTheChangeReportsFalseButTheChangeStands) {
  QeTextDocument doc;
  doc.addValidater(new RefuseUnit(&doc, L'b', QeDocumentValidater::Insertions,
                                  QeDocumentValidater::AfterChange));
  doc.addValidater(new RefuseUnit(&doc, L'a', QeDocumentValidater::Removals,
                                  QeDocumentValidater::AfterChange));
  // At the AfterChange stage, b stays in the text even though insertChar reports false, as the
  // next check shows.
  EXPECT_FALSE(doc.insertChar(L'b'));
  EXPECT_TRUE(doc.text() == L"b");
  EXPECT_TRUE(doc.insertChar(L'a', 0));
  // The Removals validator refuses a after the change: removeChar returns false, yet the text is
  // back to b.
  EXPECT_FALSE(doc.removeChar(0));
  EXPECT_TRUE(doc.text() == L"b");
}

TEST(QeTextDocumentTest, DisabledValidatorIsNotAsked) {
  QeTextDocument doc;
  auto* v = new RefuseUnit(&doc, L'a', QeDocumentValidater::Insertions,
                           QeDocumentValidater::BeforeChange);
  v->setEnabled(false);
  doc.addValidater(v);
  EXPECT_TRUE(doc.insertChar(L'a'));
  // A count of 0 shows the disabled validator was skipped, not asked and then overruled.
  EXPECT_EQ(0, v->asked);
}

TEST(QeTextDocumentTest, ClearEmptiesTheTextEvenWhenRemovalsAreRefused) {
  QeTextDocument doc;
  doc.appendText(str(L"abc"));
  // Cursor and anchor are moved away from 0 so the later checks show that clear resets them.
  doc.cursor().setPosition(2);
  doc.anchor().setPosition(3);
  auto* v = new RefuseUnit(&doc, L'b', QeDocumentValidater::Removals,
                           QeDocumentValidater::BeforeChange);
  doc.addValidater(v);
  // clear removes every unit even though removing b is refused before the change.
  doc.clear();
  EXPECT_EQ(0, doc.length());
  EXPECT_EQ(3, v->asked);  // every unit went through the validators
  EXPECT_EQ(0, doc.cursor().position());
  EXPECT_EQ(0, doc.anchor().position());
  // The document still takes text after clear.
  EXPECT_EQ(2, doc.appendText(str(L"xy")));
}

TEST(QeNumWidthDocValidaterTest, LimitsWidthCountingWideUnitsTwice) {
  QeTextDocument doc;
  // The width limit is 5. widthOf gives 1 for units up to 0xff and 2 from 0x100, as the last two
  // checks show.
  auto* v = new QeNumWidthDocValidater(&doc, 5);
  doc.addValidater(v);
  EXPECT_EQ(3, doc.appendText(str(L"ab\x4f60")));  // 1 + 1 + 2
  // total() is the width in the document: 1 + 1 + 2 = 4, while the unit count is 3.
  EXPECT_EQ(4, v->total());
  EXPECT_FALSE(doc.insertChar(0x597d));  // 4 + 2 > 5
  EXPECT_TRUE(doc.insertChar(L'c'));     // 4 + 1 = 5
  // At width 5 even a narrow unit is refused.
  EXPECT_FALSE(doc.insertChar(L'd'));
  EXPECT_TRUE(doc.removeChar(2));  // the wide unit frees 2
  EXPECT_EQ(3, v->total());
  // The width is 3 after the removal, so a wide unit fits exactly: 3 + 2 = 5.
  EXPECT_TRUE(doc.insertChar(0x597d));
  EXPECT_TRUE(doc.text() == L"abc\x597d");
  // clear sends each removal through the validator, bringing total to 0, and recount agrees.
  doc.clear();
  EXPECT_EQ(0, v->total());
  EXPECT_TRUE(v->recount());
  EXPECT_EQ(0, v->total());
  EXPECT_EQ(1, QeNumWidthDocValidater::widthOf(0xff));
  EXPECT_EQ(2, QeNumWidthDocValidater::widthOf(0x100));
}

TEST(QeTextCursorTest, MovesAreClampedToTheText) {
  QeTextDocument doc;
  doc.appendText(str(L"ab  cd"));
  QeTextCursor& c = doc.cursor();
  // Each row sets the cursor to from, applies op, and expects both the return value and the new
  // position to equal to. In ab  cd, with two spaces, word moves stop at the word starts 0 and 4
  // or at the end 6. Word right from 0 skips ab and both spaces to reach c at 4. With no line
  // feed, line moves keep position 3.
  struct Move {
    const char* name;
    int from;
    int (*op)(QeTextCursor&);
    int to;
  } moves[] = {
      {"end", 2, [](QeTextCursor& k) { return k.moveToEnd(); }, 6},
      {"start", 4, [](QeTextCursor& k) { return k.moveToStart(); }, 0},
      {"right 3", 1, [](QeTextCursor& k) { return k.moveRight(3); }, 4},
      {"right past end", 5, [](QeTextCursor& k) { return k.moveRight(9); }, 6},
      {"left past start", 1, [](QeTextCursor& k) { return k.moveLeft(4); }, 0},
      {"set past end", 0, [](QeTextCursor& k) { return k.setPosition(99); }, 6},
      {"set negative", 3, [](QeTextCursor& k) { return k.setPosition(-2); }, 0},
      {"word left from end", 6, [](QeTextCursor& k) { return k.moveWordLeft(1); }, 4},
      {"word left from 4", 4, [](QeTextCursor& k) { return k.moveWordLeft(1); }, 0},
      {"word left twice", 6, [](QeTextCursor& k) { return k.moveWordLeft(2); }, 0},
      {"word right from 0", 0, [](QeTextCursor& k) { return k.moveWordRight(1); }, 4},
      {"word right from 4", 4, [](QeTextCursor& k) { return k.moveWordRight(1); }, 6},
      {"word right inside word", 1, [](QeTextCursor& k) { return k.moveWordRight(1); }, 4},
      {"line start", 5, [](QeTextCursor& k) { return k.moveToLineStart(); }, 0},
      {"line end", 1, [](QeTextCursor& k) { return k.moveToLineEnd(); }, 6},
      {"line up, one line", 3, [](QeTextCursor& k) { return k.moveLineUp(); }, 3},
      {"line down, one line", 3, [](QeTextCursor& k) { return k.moveLineDown(); }, 3},
  };
  for (const Move& m : moves) {
    c.setPosition(m.from);
    EXPECT_EQ(m.to, m.op(c)) << m.name;
    EXPECT_EQ(m.to, c.position()) << m.name;
  }
}

TEST(QeTextCursorTest, LineMovesFollowLineFeeds) {
  QeTextDocument doc;
  doc.appendText(str(L"abc\nde\nfgh"));  // lines start at 0, 4, 7
  QeTextCursor& c = doc.cursor();
  c.setPosition(5);
  EXPECT_EQ(4, c.moveToLineStart());
  c.setPosition(5);
  EXPECT_EQ(6, c.moveToLineEnd());
  c.setPosition(9);  // column 2 of the third line
  EXPECT_EQ(6, c.moveLineUp());  // start of the line above plus the column
  c.setPosition(1);  // two units before the first line's end
  EXPECT_EQ(4, c.moveLineDown());  // the next line's end minus two
  c.setPosition(8);
  // A line feed also ends a word. From 8, word left stops at 7, the start of fgh, then at 4, the
  // start of de.
  EXPECT_EQ(7, c.moveWordLeft(1));
  EXPECT_EQ(4, c.moveWordLeft(1));
}

}  // namespace
