// Typing through QDM_TYPETEXT (handled as a translated WM_CHAR): the maximum length, overwrite
// mode, optional hyphens, Backspace and the notices of a change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/typing.h"
#include "layout/line_entry.h"
#include "typing_fixture.h"

namespace {

using qdtest::TypingTest;

TEST_F(TypingTest, TypedTextGoesInAtTheCaretAndTellsTheHost) {
  SetText(u"held");
  PlaceCaret(2);
  EXPECT_EQ(2, Type(u"ab"));
  EXPECT_EQ(u"heabld", Document());
  EXPECT_EQ(4, Caret());
  EXPECT_EQ(1, Notices(QDN_CONTENTCHANGED));
  EXPECT_EQ(0u, Beeps());
  ExpectWholeDocument();
}

TEST_F(TypingTest, MaximumLengthRefusesAWholeStringThatDoesNotFit) {
  ASSERT_EQ(1, Send(QDM_SETMAXLENGTH, 10));
  SetText(u"123456789");
  PlaceCaret(9);
  EXPECT_EQ(1, Type(u"xy"));
  EXPECT_EQ(u"123456789", Document());
  EXPECT_EQ(1u, Beeps());
  EXPECT_EQ(0, Notices(QDN_CONTENTCHANGED));
  EXPECT_EQ(2, Type(u"x"));
  EXPECT_EQ(u"123456789x", Document());
  EXPECT_EQ(1u, Beeps());
}

// The selection goes before the length is checked, and stays gone when the text is refused.
TEST_F(TypingTest, MaximumLengthAfterTheSelectionWasDeleted) {
  ASSERT_EQ(1, Send(QDM_SETMAXLENGTH, 10));
  SetText(u"0123456789");
  Select(4, 3);
  EXPECT_EQ(2, Type(u"xyz"));
  EXPECT_EQ(u"012456789", Document());
  EXPECT_EQ(1u, Beeps());
  EXPECT_EQ(3, Caret());
}

TEST_F(TypingTest, OverwriteReplacesUpToTheParagraphEnd) {
  struct Case {
    std::u16string text;
    int32_t caret;
    std::u16string typed;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"abc", 0, u"xy", u"xyc"},
      {u"ab", 0, u"wxyz", u"wxyz"},
      {u"ab\ncd", 0, u"wxyz", u"wxyz\ncd"},  // the mark stays; the rest goes in before it
      {u"ab\ncd", 2, u"x", u"abx\ncd"},      // right before a mark: inserted
      {u"ab", 1, u"\n", u"a\nb"},             // a typed break never overwrites
  };
  for (const Case& c : cases) {
    SetText(c.text);
    WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->style_options |= 0x4; });
    PlaceCaret(c.caret);
    EXPECT_EQ(2, Type(c.typed));
    EXPECT_EQ(c.expected, Document()) << "typing at " << c.caret;
    ExpectWholeDocument();
  }
}

TEST_F(TypingTest, AnOptionalHyphenNextToAnotherIsNotInserted) {
  SetText(u"ab\x1F" u"cd");
  for (int32_t at : {2, 3}) {
    PlaceCaret(at);
    EXPECT_EQ(1, Type(u"\x1F"));
  }
  EXPECT_EQ(u"ab\x1F" u"cd", Document());
  PlaceCaret(1);
  EXPECT_EQ(2, Type(u"\x1F"));
  EXPECT_EQ(u"a\x1F" u"b\x1F" u"cd", Document());
}

TEST_F(TypingTest, BackspaceDeletesTheCharacterOrTheSelection) {
  SetText(u"one\ntwo");
  PlaceCaret(4);
  EXPECT_EQ(2, Type(u"\b"));
  EXPECT_EQ(u"onetwo", Document());
  EXPECT_EQ(3, Caret());
  Select(1, 5);
  EXPECT_EQ(2, Type(u"\b"));
  EXPECT_EQ(u"oo", Document());
  EXPECT_EQ(1, Caret());
  ExpectWholeDocument();
}

// Ctrl+Backspace (127) selects back to the previous word start and deletes that as a
// Backspace would.
TEST_F(TypingTest, CtrlBackspaceDeletesBackToTheWordStart) {
  const struct {
    const char16_t* text;
    int32_t caret;
    const char16_t* left;
    int32_t caret_after;
  } cases[] = {
      {u"foo bar", 7, u"foo ", 4},           // a whole word
      {u"foo bar ", 8, u"foo ", 4},          // with the blank behind it
      {u"foo bar", 6, u"foo r", 4},          // the part before the caret
      {u"one\ntwo", 4, u"onetwo", 3},        // at a paragraph start: the mark
      {u"foo", 3, u"", 0},
  };
  for (const auto& c : cases) {
    SetText(c.text);
    PlaceCaret(c.caret);
    EXPECT_EQ(2, Type(u"\x7f")) << c.caret;
    EXPECT_EQ(c.left, Document());
    EXPECT_EQ(c.caret_after, Caret()) << c.caret;
  }
  PlaceCaret(0);
  EXPECT_EQ(0, Type(u"\x7f")) << "nothing before the caret";
  ExpectWholeDocument();
}

TEST_F(TypingTest, BackspaceAtTheStartOfTheFirstBlockIsSilent) {
  SetText(u"text");
  PlaceCaret(0);
  EXPECT_EQ(1, Type(u"\b"));
  EXPECT_EQ(u"text", Document());
  EXPECT_EQ(0u, Beeps());
}

TEST_F(TypingTest, NoBeepBitKeepsARefusalQuiet) {
  ASSERT_EQ(1, Send(QDM_SETMAXLENGTH, 3));
  SetText(u"abc");
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x40000; });
  PlaceCaret(3);
  EXPECT_EQ(1, Type(u"d"));
  EXPECT_EQ(0u, Beeps());
}

TEST_F(TypingTest, AFailedCopyOfTheTypedStringInsertsNothing) {
  SetText(u"abc");
  PlaceCaret(1);
  (void)TakeError();
  QdTestFailAllocations(1, FALSE);
  EXPECT_EQ(0, Type(u"x"));
  QdTestFailAllocations(0, FALSE);
  EXPECT_EQ(u"abc", Document());
  EXPECT_EQ(QDERR_PUBLIC(QDERR_TYPEDTEXT_NOMEM), TakeError());
}

TEST_F(TypingTest, HostTypedTextPassesTheReadOnlyGate) {
  SetText(u"ab");
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x1; });
  PlaceCaret(2);
  EXPECT_EQ(0, Send(WM_CHAR, u'c', 0));
  EXPECT_EQ(u"ab", Document());
  EXPECT_EQ(2, Type(u"c"));  // QDM_TYPETEXT always reaches the handler
  EXPECT_EQ(u"abc", Document());
}

TEST_F(TypingTest, TypingIntoTheCurrentFieldTellsTheHost) {
  SetText(u"ab");
  PlaceCaret(1);
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->current_field_id = 7; });
  EXPECT_EQ(2, Type(u"x"));
  int told = 0;
  for (const qdtest::HostEvent& e : qdtest::Log().events) {
    if (e.message == WM_NOTIFY && e.code == QDN_FIELDTEXTCHANGED && e.record.value == 7) ++told;
  }
  EXPECT_EQ(1, told);
}

// Full stop and comma swap in number cells only under a comma decimal separator.
TEST(NumberCellCharacterTest, SwapsOnlyUnderACommaDecimalSeparator) {
  struct Case {
    char16_t typed;
    char16_t decimal;
    char16_t expected;
  };
  const Case cases[] = {
      {u'.', u',', u','}, {u',', u',', u'.'}, {u'.', u'.', u'.'}, {u',', u'.', u','}, {u'7', u',', u'7'},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, qd::NumberCellCharacter(c.typed, c.decimal)) << int(c.typed);
}

// Typing into a block shorter than 1000 characters merges the next block into it. In the
// window's first view, one line high, that block's line table holds one line and stops where
// the text no longer fits; the merged block keeps that line, and its lines are the ones a
// fresh layout gives.
TEST_F(TypingTest, TypingMergesTheNextBlockIntoASmallBlockCutByTheWindow) {
  std::u16string text;
  for (int i = 0; i < 250; ++i) text += std::u16string(99, static_cast<char16_t>(u'a' + i % 26)) + u'\n';
  ASSERT_EQ(1, Send(QDM_SETVIEWMODE, 0x0400, 0));  // a view that scrolls, to shorten the first block
  SetText(text);
  const std::vector<int32_t> starts = BlockStarts();
  ASSERT_GE(starts.size(), 2u);
  Select(starts[1] - 900, 0);
  ASSERT_EQ(2, Type(u"\b"));
  text.erase(0, static_cast<size_t>(starts[1] - 900));
  RECT client{};
  GetClientRect(editor_, &client);
  SetWindowPos(editor_, nullptr, 0, 0, client.right, 25, SWP_NOMOVE | SWP_NOZORDER);  // one line high
  ASSERT_EQ(1, Send(QDM_SETVIEWMODE, 0x0800, 0));  // the first view: only what fits is laid out
  WithInstance(editor_, [&](qd::CEditorInstance* instance) {
    const qd::CTextBlock* first = instance->first_block;
    ASSERT_EQ(900, first->length);
    ASSERT_EQ(1, first->line_count);
    ASSERT_EQ(qd::kTrailingTextCut, first->Line(2).hidden_chars);
  });
  const int blocks = Blocks();
  for (int i = 0; i < 3; ++i) {
    PlaceCaret(10);
    ASSERT_EQ(2, Type(u"xy"));
    text.insert(10, u"xy");
  }
  EXPECT_EQ(blocks - 1, Blocks());
  EXPECT_EQ(text, Document());
  const auto line_starts = [&] {
    std::vector<int> starts_of_lines;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      const qd::CTextBlock* first = instance->first_block;
      for (int32_t line = 1; line <= first->line_count + 1; ++line) {
        starts_of_lines.push_back(first->Line(static_cast<uint32_t>(line)).first_char);
      }
    });
    return starts_of_lines;
  };
  const std::vector<int> edited = line_starts();
  EXPECT_EQ(0, edited.front()) << "the first line starts the block";
  ASSERT_EQ(1, Send(QDM_SETVIEWMODE, 0x0400, 0));
  ASSERT_EQ(1, Send(QDM_SETVIEWMODE, 0x0800, 0));
  EXPECT_EQ(line_starts(), edited) << "the lines a fresh layout gives";
  ExpectWholeDocument();
}

// A block that outgrows its preferred length is split at a paragraph mark; a paragraph with no
// mark inside keeps its text exactly, whether it is typed key by key or set whole, up to the
// hard limit, past which a blank becomes the mark and nothing is added.
TEST_F(TypingTest, AParagraphLongerThanABlockKeepsItsText) {
  const auto words = [](int length) {
    std::u16string text;
    while (static_cast<int>(text.size()) < length) text += u"word ";
    text.resize(static_cast<size_t>(length));
    return text;
  };
  struct Case {
    int length;  // of the one paragraph set
    int typed;   // characters typed into its middle
    bool blank_becomes_mark;
  };
  for (const Case c : {Case{19990, 30, false}, Case{25000, 0, false}, Case{45000, 0, true}}) {
    SCOPED_TRACE(c.length);
    const std::u16string text = words(c.length);
    SetText(text);
    std::u16string expected = Document();
    ASSERT_EQ(text.size(), expected.size());
    if (c.blank_becomes_mark) {
      const size_t mark = expected.find(u'\n');
      ASSERT_LT(mark, text.size());
      EXPECT_EQ(u' ', text[mark]);
      EXPECT_GE(Blocks(), 2);
      expected[mark] = u' ';
    }
    EXPECT_TRUE(text == expected) << "the text as set";
    PlaceCaret(c.length / 2);
    const int32_t middle = Caret();  // inside the paragraph, where the view lets the caret go
    ASSERT_GT(middle, 10);
    std::u16string typed;
    for (int i = 0; i < c.typed; ++i) {
      const char16_t ch = static_cast<char16_t>(i % 5 == 4 ? u' ' : u'a' + i % 26);
      (void)Send(WM_CHAR, ch, 0);
      typed += ch;
    }
    if (c.blank_becomes_mark) continue;
    expected.insert(static_cast<size_t>(middle), typed);
    EXPECT_TRUE(expected == Document()) << "the text as typed";
    EXPECT_EQ(middle + c.typed, Caret());
    ExpectWholeDocument();
  }
}

}  // namespace
