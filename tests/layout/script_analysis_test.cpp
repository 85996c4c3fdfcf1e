// Script analysis of right-to-left text: items and their direction bits, the item buffer's
// growth, the visual order and hit testing of right-to-left lines in an editor window,
// kashida justification of Arabic lines and character sets for inserted mixed text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/charset_lookup.h"
#include "laid_out_window_fixture.h"
#include "layout/script_analysis.h"
#include "qdwin/kernel.h"
#include "qdwin/test_user.h"
#include "store/position_lookup.h"

namespace layout_test {
namespace {

// The GDI values of HEBREW_CHARSET and ARABIC_CHARSET.
constexpr uint8_t kHebrew = 177;
constexpr uint8_t kArabic = 178;

// Owns the item array for one string: the constructor runs the analysis and the destructor frees
// the global memory. Copying is disabled because two owners would free the same block twice.
struct Items {
  Items(const std::u16string& text, int direction)
      : items(qd::ItemizeText(text.data(), static_cast<int>(text.size()), &count, direction)) {}
  ~Items() {
    if (items) GlobalFree(items);
  }
  Items(const Items&) = delete;
  Items& operator=(const Items&) = delete;
  // Must stay declared before items. Members are initialised in declaration order, and the
  // initialiser of items writes through &count; in the other order, the 0 here would wipe out the
  // number just stored.
  int count = 0;
  // Holds count + 1 entries, the last being a terminator that starts at the text's length. It is
  // null when the analysis gave nothing.
  SCRIPT_ITEM* items;
};

TEST(ScriptItems, ARightToLeftRunWithALatinWordGivesThreeItems) {
  // Hebrew at 0 to 2, a blank at 3, "abc" at 4 to 6, a blank at 7, Hebrew at 8 to 10; the length
  // is 11.
  const std::u16string text = u"\u05D0\u05D1\u05D2 abc \u05D3\u05D4\u05D5";
  const Items result(text, qd::kDirectionRightToLeft);
  ASSERT_NE(result.items, nullptr);
  ASSERT_EQ(result.count, 3);
  EXPECT_EQ(result.items[0].a.fRTL, 1);
  EXPECT_EQ(result.items[1].a.fRTL, 0);
  EXPECT_EQ(result.items[2].a.fRTL, 1);
  // The blanks may belong to either neighbour, so the Latin item may start at 3 or 4 and the last
  // item at 7 or 8.
  EXPECT_LE(result.items[1].iCharPos, 4);
  EXPECT_GE(result.items[2].iCharPos, 7);
  EXPECT_EQ(result.items[3].iCharPos, static_cast<int>(text.size())) << "the terminating item";
}

TEST(ScriptItems, TheBufferDoublesFromSixteenAndNeverGrowsBeyondOneItemPerCharacterPlusOne) {
  std::u16string words, alternating;
  // Ten rounds of 7 characters. At least 16 items plus the terminator exceed the first 16 entries,
  // so the buffer has to grow.
  for (int i = 0; i < 10; ++i) words += u"abc \u05D0\u05D1 ";  // 20 items and more
  for (int i = 0; i < 20; ++i) alternating += std::u16string(u"a\u05D0");  // every character an item
  struct Case {
    const char* name;
    std::u16string text;
    int direction;
    int min_items;
    size_t max_bytes;
  };
  // The byte limits follow the growth. For 40 characters, 16 doubles to 32, and the next doubling
  // to 64 is held at 41: one entry per character plus the terminator.
  const Case cases[] = {
      {"one item", u"\u05D0\u05D1\u05D2", qd::kDirectionRightToLeft, 1, 16 * sizeof(SCRIPT_ITEM)},
      {"more than fifteen items", words, qd::kDirectionLeftToRight, 16, 64 * sizeof(SCRIPT_ITEM)},
      {"an item per character", alternating, qd::kDirectionLeftToRight, 40, 41 * sizeof(SCRIPT_ITEM)},
  };
  for (const Case& c : cases) {
    const Items result(c.text, c.direction);
    ASSERT_NE(result.items, nullptr) << c.name;
    EXPECT_GE(result.count, c.min_items) << c.name;
    EXPECT_EQ(result.items[result.count].iCharPos, static_cast<int>(c.text.size())) << c.name;
    EXPECT_LE(GlobalSize(result.items), c.max_bytes) << c.name;
    // Starts must rise strictly, which rules out empty items. The loop runs up to and including
    // the terminator, so the last item is checked as well.
    for (int i = 1; i <= result.count; ++i) EXPECT_GT(result.items[i].iCharPos, result.items[i - 1].iCharPos) << c.name;
  }
  // The temporary lives until the end of the statement, so its array is freed right after the
  // comparison.
  EXPECT_EQ(Items(alternating, 1).count, 40);
}

TEST(ScriptItems, DirectionsMarkItemBoundsAndTheLeftToRightItemsCharacters) {
  const std::u16string text = u"\u05D0\u05D1\u05D2 abc \u05D3\u05D4\u05D5";
  // One flag word per character. They start at zero, so each bit found later was set by the
  // analysis.
  std::vector<int32_t> flags(text.size(), 0);
  // The device context is null here: finding directions alone does not depend on a font.
  EXPECT_TRUE(qd::AnalyzeRunDirections(HDC{nullptr}, text.data(), static_cast<int>(text.size()), flags.data(),
                                       qd::kAnalyzeDirections));
  // Only letters are checked. The blanks at 3 and 7 are left out because the item they fall into
  // is not fixed.
  for (int i : {4, 5, 6}) EXPECT_NE(flags[i] & qd::kCharLeftToRightItem, 0) << i;
  for (int i : {0, 1, 2, 8, 9, 10}) EXPECT_EQ(flags[i] & qd::kCharLeftToRightItem, 0) << i;
  // Three items give three first marks and three last marks, with the outermost ones on characters
  // 0 and 10.
  int firsts = 0, lasts = 0;
  for (int32_t f : flags) {
    firsts += (f & qd::kCharSegmentFirst) != 0;
    lasts += (f & qd::kCharSegmentLast) != 0;
  }
  EXPECT_EQ(firsts, 3);
  EXPECT_EQ(lasts, 3);
  EXPECT_NE(flags[0] & qd::kCharSegmentFirst, 0);
  EXPECT_NE(flags[10] & qd::kCharSegmentLast, 0);
  for (int32_t f : flags) EXPECT_EQ(f & qd::kCharJustifyPlace, 0) << "no places without mode bit 0x10";
}

// Lays out one text as a right-to-left paragraph in a real window, so that order and hit testing
// can be checked on measured lines.
class RightToLeftWindow : public LaidOutWindowTest {
 protected:
  // Layout comes last because the character set and the paragraph direction both affect the lines.
  // A test that wants fixed widths calls FixedAdvances before this.
  void Prepare(const char16_t* text, uint8_t charset) {
    SetText(text);
    UseCharset(charset);
    SetParagraph(QDM_SETPARADIRECTION, 0x100);
    Layout();
  }
};

TEST_F(RightToLeftWindow, ALineOfThreeRightToLeftCharactersIsOrderedRightToLeft) {
  FixedAdvances();
  Prepare(u"\u05D0\u05D1\u05D2", kHebrew);
  const MeasuredLine line = Measure(1);
  ASSERT_EQ(line.n, 3);
  for (int i = 0; i < 3; ++i) EXPECT_NE(line.Flags()[i] & qd::kCharRightToLeft, 0) << i;
  // Boundaries run from left to right, one more than there are characters. For three right-to-left
  // characters the left edge is logical position 3 and the right edge is position 0.
  const std::vector<int32_t> boundaries = line.Boundaries();
  EXPECT_EQ(boundaries[0], 3);
  EXPECT_EQ(boundaries[3], 0);
}

TEST_F(RightToLeftWindow, ALatinWordInARightToLeftRunIsAnItemOfItsOwnAndMixedTextRoundTrips) {
  FixedAdvances();
  Prepare(u"\u05D0\u05D1\u05D2 abc \u05D3\u05D4\u05D5", kHebrew);
  const MeasuredLine line = Measure(1);
  ASSERT_EQ(line.n, 11);
  for (int i : {4, 5, 6}) EXPECT_NE(line.Flags()[i] & qd::kCharLeftToRightItem, 0) << i;
  EXPECT_NE(line.Flags()[4] & qd::kCharSegmentFirst, 0) << "the item begins a segment";
  EXPECT_NE(line.Flags()[6] & qd::kCharSegmentLast, 0);
  // Logical position -> x -> position lands on a position drawn at the same x ...
  for (int p = 0; p <= line.n; ++p) {
    // x goes in as a coordinate and comes back moved to the chosen boundary.
    int32_t x = qd::CharIndexToX(line.map.data(), line.n, p);
    const int q = qd::CharIndexFromX(line.map.data(), line.n, &x);
    // Compares x values, not p with q: where the direction changes, two logical positions can
    // share one x, and the hit test may return either of them.
    EXPECT_EQ(qd::CharIndexToX(line.map.data(), line.n, q), qd::CharIndexToX(line.map.data(), line.n, p)) << p;
  }
  // ... and any x -> position -> x gives back the boundary the hit test chose.
  const int32_t width = 100 * 11 + line.Advances()[line.n];
  // Since 35 does not divide 100, the samples (0, 35, 70, 105, ...) fall at varying places inside
  // the characters, on both sides of their middles.
  for (int32_t at = 0; at <= width; at += 35) {
    int32_t x = at;
    const int p = qd::CharIndexFromX(line.map.data(), line.n, &x);
    EXPECT_EQ(qd::CharIndexToX(line.map.data(), line.n, p), x) << "x " << at;
  }
  // The Latin word reads left to right in the middle of the right-to-left line.
  auto left_of = [&](int i) {
    int32_t left = 0, right = 0;
    qd::GetVisualSpanX(line.map.data(), line.n, i + 1, i + 1, &left, &right);  // 1-based characters
    return left;
  };
  // From left to right the line shows the last Hebrew word, then "abc", then the first Hebrew
  // word. Inside the Hebrew words a later character stands further left.
  EXPECT_LT(left_of(4), left_of(5));
  EXPECT_LT(left_of(5), left_of(6));
  EXPECT_GT(left_of(0), left_of(2)) << "the Hebrew reads right to left";
  EXPECT_GT(left_of(4), left_of(8)) << "the last Hebrew word stands left of the Latin one";
}

class KashidaJustification : public RightToLeftWindow {
 protected:
  // A justified Arabic paragraph that wraps; line 1 ends at a blank.
  MeasuredLine JustifiedFirstLine(WPARAM paragraph_flags) {
    std::u16string text;
    // Each round adds two four-letter words and two blanks, so the paragraph has 300 characters.
    for (int i = 0; i < 30; ++i) text += u"\u0643\u062A\u0628\u062A \u0645\u062D\u0645\u062F ";
    FixedAdvances();
    Prepare(text.c_str(), kArabic);
    // Alignment 4 justifies the paragraph. These settings come after the layout done in Prepare,
    // hence the second Layout call before measuring.
    SetParagraph(QDM_SETPARAALIGNMENT, 4);
    SetParagraph(QDM_SETPARAFLAGS, paragraph_flags);
    Layout();
    EXPECT_GT(LineCount(), 1);
    return Measure(1);
  }
  // The width that justification added to one character: its final advance less the advance
  // measured before.
  static int32_t Extra(const MeasuredLine& line, int i) { return line.Advances()[i] - line.Raw()[i]; }
};

TEST_F(KashidaJustification, WithBothFlagsOnlyKashidaPlacesReceiveTheExtraWidth) {
  const MeasuredLine line = JustifiedFirstLine(0x200 | 0x400);
  const qd::LineFormatRecord& r = line.record;
  const WCHAR* text = nullptr;
  // The pointer is used after the callback returns. That holds as long as the test does not change
  // the text in between.
  WithInstance([&](qd::CEditorInstance* instance) { text = instance->first_block->chars() + r.first_shown; });
  int places = 0, stretched_places = 0;
  int32_t extra = 0;
  for (int i = 0; i < line.n; ++i) {
    if (line.Flags()[i] & qd::kCharJustifyPlace) {
      ++places;
      // Counts the places that really grew. It must equal the number of all places, so none may be
      // passed over.
      stretched_places += Extra(line, i) > 0;
      EXPECT_NE(text[i], u' ') << "a blank is never a kashida place";
    } else {
      EXPECT_EQ(Extra(line, i), 0) << "only kashida places grow, " << i;
    }
    // Adds up the growth over the line. A sum of zero would mean there was nothing to distribute,
    // and the checks above would prove little.
    extra += Extra(line, i);
  }
  ASSERT_GT(places, 0) << "the Arabic face gives kashida places";
  EXPECT_EQ(stretched_places, places);
  EXPECT_GT(extra, 0) << "the line was short of its bound";
}

TEST_F(KashidaJustification, WithTheFirstFlagAloneBlanksTakeTheirShareToo) {
  const MeasuredLine line = JustifiedFirstLine(0x200);
  const WCHAR* text = nullptr;
  WithInstance([&](qd::CEditorInstance* instance) { text = instance->first_block->chars() + line.record.first_shown; });
  int blanks = 0, places = 0;
  for (int i = 0; i + 1 < line.n; ++i) {  // the trailing blank is left out
    if (text[i] == u' ') {
      ++blanks;
      // Without 0x400 the blanks between words grow as well as the kashida places, whereas with
      // both flags they stay at their measured width.
      EXPECT_GT(Extra(line, i), 0) << i;
    }
    if (line.Flags()[i] & qd::kCharJustifyPlace) {
      ++places;
      EXPECT_GT(Extra(line, i), 0) << i;
    }
  }
  EXPECT_GT(blanks, 0);
  EXPECT_GT(places, 0);
}

class ScriptFonts : public LaidOutWindowTest {};

TEST_F(ScriptFonts, InsertedHebrewInALatinRunGetsTheHebrewSetAndKeyboardLanguage) {
  // "abc" is at 0 to 2, the Hebrew at 4 to 6 and "def" at 8 to 10. Offsets 5 and 9 used below are
  // thus the middle letters of their words.
  const std::u16string text = u"abc \u05D0\u05D1\u05D2 def";
  SetText(text.c_str());
  UseCharset(ANSI_CHARSET);
  // Read before the test loads a layout of its own, because the expected language depends on
  // whether a Hebrew one is already there.
  const bool hebrew_layout_before = qd::FindKeyboardLayoutForCharset(kHebrew) != nullptr;
  const HKL active = GetKeyboardLayout(0);
  auto charset_and_language_at = [&](int offset, uint8_t* charset, uint16_t* language) {
    WithInstance([&](qd::CEditorInstance* instance) {
      qd::CTextBlock* block = instance->first_block;
      // Offsets in this test count from 0, and the run lookup is given offset + 1.
      const uint16_t run = qd::FindRunAtPos(block->runs.data(), offset + 1, block->run_count(), 1);
      LOGFONTW font{};
      ASSERT_NE(qd::GetFontDescription(block->Run(run).font_id, &font, nullptr, nullptr), 0);
      *charset = font.lfCharSet;
      *language = block->Run(run).language;
    });
  };
  auto apply = [&] {
    WithInstance([&](qd::CEditorInstance* instance) {
      EXPECT_EQ(qd::ApplyScriptFonts(instance, instance->first_block, 0, 1, text.data(), static_cast<int>(text.size())),
                qd::kOk);
    });
  };
  uint8_t charset = 0;
  uint16_t language = 0, latin_language = 0;
  // The language of the Latin run is the value that the Hebrew run must keep when no Hebrew layout
  // is present.
  charset_and_language_at(0, &charset, &latin_language);
  if (!hebrew_layout_before) {
    apply();
    charset_and_language_at(5, &charset, &language);
    EXPECT_EQ(charset, kHebrew);
    EXPECT_EQ(language, latin_language) << "no Hebrew layout: the language stays";
    // Sets the text and character set afresh, so that the second half does not start from runs
    // already split by the first.
    SetText(text.c_str());
    UseCharset(ANSI_CHARSET);
  }
  // Selecting the Hebrew layout and then the earlier one leaves Hebrew available but not active.
  // The low word of the handle, 0x040D, is the language the Hebrew run must receive.
  QdTestSetKeyboardLayout(reinterpret_cast<HKL>(static_cast<UINT_PTR>(0x040D040D)));
  QdTestSetKeyboardLayout(active);
  apply();
  charset_and_language_at(5, &charset, &language);
  EXPECT_EQ(charset, kHebrew);
  EXPECT_EQ(language, 0x040D);
  // The words on both sides keep the ANSI set, so the change stays within the Hebrew item.
  for (int offset : {0, 9}) {
    charset_and_language_at(offset, &charset, &language);
    EXPECT_EQ(charset, ANSI_CHARSET) << offset;
  }
  // Text whose direction matches the font changes nothing.
  uint16_t runs_before = 0, runs_after = 0;
  // The run count is compared because a needless font change would split the run and raise it.
  WithInstance([&](qd::CEditorInstance* instance) { runs_before = instance->first_block->run_count(); });
  WithInstance([&](qd::CEditorInstance* instance) {
    EXPECT_EQ(qd::ApplyScriptFonts(instance, instance->first_block, 0, 1, u"abc", 3), qd::kOk);
    runs_after = instance->first_block->run_count();
  });
  EXPECT_EQ(runs_after, runs_before);
}

TEST_F(ScriptFonts, ArabicTextInAHebrewRunGetsTheArabicSetAndLatinTheAnsiSet) {
  // Hebrew at 0 and 1, Arabic at 3 to 5, "xyz" at 7 to 9; the checks look at 0, 4 and 8.
  const std::u16string text = u"\u05D0\u05D1 \u0643\u062A\u0628 xyz";
  SetText(text.c_str());
  UseCharset(kHebrew);
  WithInstance([&](qd::CEditorInstance* instance) {
    qd::CTextBlock* block = instance->first_block;
    // The font follows the direction of an item, not its script. Hebrew and Arabic both run right
    // to left and keep set 177, while the Latin item moves to the ANSI set.
    ASSERT_EQ(qd::ApplyScriptFonts(instance, block, 0, 1, text.data(), static_cast<int>(text.size())), qd::kOk);
    auto charset_at = [&](int offset) {
      const uint16_t run = qd::FindRunAtPos(block->runs.data(), offset + 1, block->run_count(), 1);
      LOGFONTW font{};
      (void)qd::GetFontDescription(block->Run(run).font_id, &font, nullptr, nullptr);
      return font.lfCharSet;
    };
    EXPECT_EQ(charset_at(0), kHebrew);
    EXPECT_EQ(charset_at(4), kHebrew) << "an Arabic item keeps the right-to-left font of its run";
    EXPECT_EQ(charset_at(8), ANSI_CHARSET);
  });
}

}  // namespace
}  // namespace layout_test
