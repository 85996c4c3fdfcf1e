// Character runs through edits and format changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/char_runs.h"
#include "store/position_lookup.h"
#include "store_fixture.h"

namespace qd::testing_store {
namespace {

// Checks how the character runs of one block split, merge, grow and vanish as text and colours
// change. The tests type through the fixture, colour ranges with SetColour, then read the runs
// back and mostly finish with ExpectWhole on the block. Runs, paragraphs and characters are
// counted from 1, while an edit offset is the number of characters before it, so text inserted at
// offset 3 starts at position 4. A colour range of length 0 makes an empty run, which the
// RemoveEmptyRuns tests rely on.
class CharRunsTest : public StoreTest {
 protected:
  // A change that sets only the text colour.
  static CharAttributes ColourChange(uint32_t colour) {
    CharAttributes change;
    // The init call comes before the colour is set, so the colour is the one field that differs
    // from what the call leaves.
    InitCharAttributes(&change, nullptr);
    change.text_color = colour;
    return change;
  }
  void SetColour(int start, int length, uint32_t colour) {
    // TryAddRef gets a copy because it can overwrite the id, as it does with an unknown one, and
    // font_id_ has to stay as it is.
    int16_t font = font_id_;
    ASSERT_EQ(kOk, fonts().TryAddRef(&font));
    ASSERT_EQ(kOk, SetRunFormat(first(), font, start, length, ColourChange(colour)));
  }
};

// Colouring positions 4 to 6 of ten cuts the single run into 1-3, 4-6 and 7-10. Recolouring
// exactly that range reuses its run. Once the colour is automatic again all three are equal, and
// MergeEqualRuns joins them into one of length 10.
TEST_F(CharRunsTest, FormattingTheMiddleMakesThreeRunsAndMergesBack) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"abcdefghij"));
  SetColour(4, 3, 0x0000FF);
  ASSERT_EQ(3, first()->run_count());
  // Adding 0 makes a temporary, so the macro does not bind a reference to the entry's own field.
  EXPECT_EQ(4, first()->Run(2).start + 0);
  EXPECT_EQ(3, first()->Run(2).length + 0);
  EXPECT_EQ(0x0000FFu, first()->Run(2).text_color + 0);
  SetColour(4, 3, 0x00FF00);
  EXPECT_EQ(3, first()->run_count());
  EXPECT_EQ(0x00FF00u, first()->Run(2).text_color + 0);
  SetColour(4, 3, kAutomaticColor);
  MergeEqualRuns(first());
  EXPECT_EQ(1, first()->run_count());
  EXPECT_EQ(10, first()->Run(1).length + 0);
  ExpectWhole();
}

TEST_F(CharRunsTest, TypingAtAParagraphStartTakesItsFirstRun) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"ab\ncd"));
  SetColour(4, 2, 0x0000FF);  // "cd" red, "ab\n" automatic
  ASSERT_EQ(kOk, Insert(first(), 3, u"X"));
  EXPECT_EQ(u"ab\nXcd", TextOf(first()));
  // The X typed at offset 3 stands at position 4, right after the mark, and must have the colour
  // of "cd" behind it, not that of the mark before it.
  const uint16_t run = FindRunAtPos(first()->runs.data(), 4, first()->run_count(), 1);
  EXPECT_EQ(0x0000FFu, first()->Run(run).text_color + 0);
  ExpectWhole();
}

TEST_F(CharRunsTest, TypingAfterAPageNumberFieldAtTheEndLeavesTheField) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"ab"));
  // The whole run "ab" is turned into a field by hand. Text typed at its end must open a second
  // run with field id 0 instead of lengthening the field.
  first()->Run(1).field_id = 7;
  first()->Run(1).field_type = 3;
  ASSERT_EQ(kOk, Insert(first(), 2, u"cd"));
  ASSERT_EQ(2, first()->run_count());
  EXPECT_EQ(2, first()->Run(1).length + 0);
  EXPECT_EQ(7, first()->Run(1).field_id + 0);
  EXPECT_EQ(2, first()->Run(2).length + 0);
  EXPECT_EQ(0, first()->Run(2).field_id + 0);
  ExpectWhole();
}

TEST_F(CharRunsTest, DeletingAcrossRunsKeepsCoverage) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"abcdefghij"));
  SetColour(3, 2, 0x0000FF);
  SetColour(7, 2, 0x00FF00);
  // Two coloured pairs in ten characters give runs 1-2, 3-4, 5-6, 7-8 and 9-10. The delete of 4 to
  // 8 then cuts one run in half and swallows two whole ones.
  ASSERT_EQ(5, first()->run_count());
  ASSERT_EQ(kOk, Delete(first(), 8, 5));  // "defgh" goes
  EXPECT_EQ(u"abcij", TextOf(first()));
  ExpectWhole();
  ASSERT_EQ(kOk, Delete(first(), 5, 5));
  EXPECT_EQ(0, first()->length);
  ExpectWhole();
}

TEST_F(CharRunsTest, LanguageZeroReadsAsNeutral) {
  // No text is inserted first: an empty block already has a run 1 to read from.
  first()->Run(1).language = 0;
  EXPECT_EQ(0x0800, GetLanguageAtPos(first(), 0));
  first()->Run(1).language = 0x0407;
  EXPECT_EQ(0x0407, GetLanguageAtPos(first(), 0));
}

TEST_F(CharRunsTest, RemoveEmptyRunsKeepsTheCaretRunUnlessForced) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"abcd"));
  SetColour(3, 0, 0x0000FF);  // an empty run at position 3
  ASSERT_EQ(3, first()->run_count());
  instance()->caret.block = first();
  // Offset 2 is the place of position 3, where the empty run stands, so the unforced call must
  // keep it and return 0.
  instance()->caret.offset = 2;
  EXPECT_EQ(0, RemoveEmptyRuns(instance(), false));
  EXPECT_EQ(3, first()->run_count());
  (void)RemoveEmptyRuns(instance(), true);
  // Forced removal also joins the neighbours: without the empty run, "ab" and "cd" have equal
  // formats and become one run.
  EXPECT_EQ(1, first()->run_count());
  ExpectWhole();
}

// Empty runs before, between and inside runs with text all go, whatever runs hold text
// around them, and the text keeps its formats.
struct EmptyRunCase {
  const char* name;
  std::vector<int> empty_at;  // positions of empty runs, made in this order
};

class RemoveEmptyRunsTest : public CharRunsTest, public ::testing::WithParamInterface<EmptyRunCase> {};

// The text is "abcd" plain and "ef" coloured, so two runs must remain whatever empty ones were
// added. An empty run at 6 also splits "ef", and its halves have to join again.
TEST_P(RemoveEmptyRunsTest, TakesEveryEmptyRunWhereverItStands) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"abcdef"));
  SetColour(5, 2, 0x00FF00);  // a run with text of its own behind the empty ones
  for (int at : GetParam().empty_at) SetColour(at, 0, 0x0000FF);
  // Makes sure the setup really produced extra runs, since otherwise the removal would have
  // nothing to do.
  ASSERT_GT(first()->run_count(), 2);
  // With no caret block there is no caret run to spare, so the unforced call may take every empty
  // run.
  instance()->caret.block = nullptr;
  (void)RemoveEmptyRuns(instance(), false);
  for (uint16_t k = 1; k <= first()->run_count(); ++k) EXPECT_NE(0, first()->Run(k).length + 0) << k;
  ASSERT_EQ(2, first()->run_count());
  EXPECT_EQ(5, first()->Run(2).start + 0);
  EXPECT_EQ(0x00FF00u, first()->Run(2).text_color + 0);
  ExpectWhole();
}

INSTANTIATE_TEST_SUITE_P(Places, RemoveEmptyRunsTest,
                         ::testing::Values(EmptyRunCase{"one in the middle", {3}},
                                           EmptyRunCase{"at the first position", {1}},
                                           EmptyRunCase{"at a run border", {5}},
                                           EmptyRunCase{"several apart", {2, 4, 6}}),
                         [](const ::testing::TestParamInfo<EmptyRunCase>& info) {
                           // GoogleTest does not accept spaces in parameterised test names, so
                           // they become underscores.
                           std::string name = info.param.name;
                           for (char& ch : name) ch = ch == ' ' ? '_' : ch;
                           return name;
                         });

TEST_F(CharRunsTest, ScriptMetricsWithoutEffectsAreNeutral) {
  LOGFONTW font{};
  font.lfHeight = 240;
  font.lfWidth = 9;
  // The outputs start at 5, and the width at 9, so that a zero afterwards proves the call wrote
  // it.
  int16_t offset = 5;
  int16_t small_caps = 5;
  EXPECT_EQ(100, ComputeScriptMetrics(0, 1, 100, &font, &offset, &small_caps));
  EXPECT_EQ(0, offset);
  EXPECT_EQ(0, small_caps);
  EXPECT_EQ(0, font.lfWidth);
}

}  // namespace
}  // namespace qd::testing_store
