// The language rules of a character-format change, on a document without a window: a run
// takes a language only with a fitting font, the host's language callback fills text that
// carries none, and date fields under a change are marked for their text to be redone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "fields/date_field_changes.h"
#include "fields/field_data_table.h"
#include "fields/host_languages.h"
#include "format/char_format_languages.h"
#include "format/font_list.h"
#include "format/language_dialog_marks.h"
#include "format/paper_sizes.h"
#include "qdwin/kernel.h"
#include "store/char_runs.h"
#include "store/font_table.h"
#include "store/position_lookup.h"
#include "store/store_fixture.h"

namespace qd::testing_format {
namespace {

// Windows language identifiers. German and French are written with the ANSI character set while
// Hebrew has one of its own, and the font cases below turn on that difference.
constexpr uint16_t kGerman = 0x0407;
constexpr uint16_t kFrench = 0x040C;
constexpr uint16_t kHebrew = 0x040D;

// One item of the callback's answer. Positions are 1-based and inclusive, counted within the text
// handed over: {7, 11} names "world" in "hello world". The six spare bytes bring the item to 16.
struct LanguageItemRecord {
  uint32_t first;
  uint32_t last;
  uint16_t language;
  uint8_t unused[6];
};
// The items are copied into the answer as raw bytes, so any other size would shift every item
// after the first.
static_assert(sizeof(LanguageItemRecord) == 16);

// What the host callback saw and what it answers next.
struct CallbackScript {
  std::vector<std::u16string> texts;
  std::vector<LanguageItemRecord> answer;
  uint32_t claimed_count = 0xFFFFFFFF;  // the count written into the block; all items by default
};
// The callback is a plain function with no context argument, so its script has to live in static
// storage, where both it and the tests reach it.
CallbackScript& Script() {
  static CallbackScript script;
  return script;
}

// Answers in the layout the editor reads: a 32-bit count, then the items directly after it. The
// block is not freed here; it passes to the caller. GMEM_FIXED makes the handle the address
// itself, so it can be written without a lock.
HGLOBAL LanguagesOfHost(const WCHAR* text, HWND /*window*/) {
  Script().texts.emplace_back(text);
  const auto& items = Script().answer;
  // A claimed count replaces the true one without changing the size of the block, which lets a
  // test promise more items than are there.
  const uint32_t count = Script().claimed_count != 0xFFFFFFFF ? Script().claimed_count : static_cast<uint32_t>(items.size());
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof(uint32_t) + items.size() * sizeof(LanguageItemRecord));
  auto* bytes = static_cast<uint8_t*>(block);
  std::memcpy(bytes, &count, sizeof(count));
  // data() of an empty vector may be null, which memcpy must not be given even for zero bytes.
  if (!items.empty()) std::memcpy(bytes + sizeof(count), items.data(), items.size() * sizeof(LanguageItemRecord));
  return block;
}

class LanguageRules : public testing_store::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The static script outlives a test, so texts and answers of the one before would otherwise
    // show up in the next.
    Script() = CallbackScript{};
    (void)TakePendingError();
  }
  void TearDown() override {
    // The table of field data is allocated by the test itself, so it is released here and the
    // handle cleared before the fixture takes the instance down.
    if (instance()->field_data != nullptr) GlobalFree(instance()->field_data);
    instance()->field_data = nullptr;
    (void)TakePendingError();
    StoreTest::TearDown();
  }
  // "abc" raised by 10 twips and "def" plain: two runs that cannot merge.
  void TwoRuns() {
    ASSERT_EQ(kOk, InsertWithoutLanguage(u"abcdef"));
    // The NotSet values leave a property as it is, so the call changes the baseline alone. That
    // one difference keeps the two runs apart.
    const uint32_t colors[2] = {kNotSetColor, kNotSetColor};
    ASSERT_EQ(kOk, SetRangeCharAttributes(1, 3, first(), nullptr, 0, nullptr, 0, 10, colors, nullptr, kNotSetSmall, 0,
                                          kNotSet16, kNotSetSmall, true));
    ASSERT_EQ(2, first()->run_count());
  }
  static LOGFONTW Font(uint8_t charset) {
    LOGFONTW f = {};
    // A negative height asks for the height of the characters and not of the whole cell.
    f.lfHeight = -240;
    f.lfWeight = 400;
    f.lfCharSet = charset;
    std::memcpy(f.lfFaceName, u"Arial", sizeof(u"Arial"));
    return f;
  }
  static CharChange LanguageChange(uint16_t language) {
    CharChange change;
    change.language = language;
    return change;
  }
  // Typed text takes the window's language; these tests start from text without one.
  ErrorCode InsertWithoutLanguage(const std::u16string& text) {
    const ErrorCode rc = Insert(first(), 0, text);
    for (CharRun& run : first()->runs) run.language = 0;
    // Runs that differed just in the language are equal once it is 0; merging them gives the tests
    // a single run to start from.
    MergeEqualRuns(first());
    return rc;
  }
  // Lists the language of each run in text order. Runs of length 0 hold no text and are passed
  // over here and in LengthsOfRuns, so the two lists match index by index.
  std::vector<uint16_t> Languages() {
    std::vector<uint16_t> out;
    for (const CharRun& run : first()->runs) {
      if (run.length != 0) out.push_back(uint16_t{run.language});
    }
    return out;
  }
  std::vector<uint16_t> LengthsOfRuns() {
    std::vector<uint16_t> out;
    for (const CharRun& run : first()->runs) {
      if (run.length != 0) out.push_back(uint16_t{run.length});
    }
    return out;
  }
};

TEST(RunLanguage, AFontTakesALanguageOnlyInItsCharacterSet) {
  // Without a font any language is taken, and language 0 fits any font. Otherwise the character
  // set decides: a Hebrew font refuses German, and an ANSI font refuses Hebrew.
  const struct {
    bool with_font;
    uint8_t charset;
    uint16_t language;
    bool takes;
  } cases[] = {{false, 0, kHebrew, true},         {true, ANSI_CHARSET, kGerman, true},
               {true, HEBREW_CHARSET, kGerman, false}, {true, HEBREW_CHARSET, kHebrew, true},
               {true, ANSI_CHARSET, kHebrew, false},   {true, HEBREW_CHARSET, 0, true}};
  for (const auto& c : cases) {
    LOGFONTW font = {};
    font.lfCharSet = c.charset;
    EXPECT_EQ(RunTakesLanguage(c.with_font ? &font : nullptr, c.language), c.takes)
        << "charset " << int(c.charset) << " language " << c.language;
  }
}

TEST_F(LanguageRules, EachRunOfTheRangeIsJudgedByItsOwnNewFont) {
  TwoRuns();
  const LOGFONTW fonts[2] = {Font(ANSI_CHARSET), Font(HEBREW_CHARSET)};
  // One entry per run, counted from 1: "abc" gets the ANSI font and "def" the Hebrew one. German
  // therefore reaches the first run, and the second stays at 0.
  uint16_t indexes[2] = {1, 2};
  ASSERT_EQ(kOk, ApplyRangeWithLanguage(nullptr, instance(), first(), 0, 6, indexes, 2, fonts, LanguageChange(kGerman)));
  EXPECT_EQ(Languages(), (std::vector<uint16_t>{kGerman, 0}));
  LOGFONTW second{};
  ASSERT_NE(0, GetFontDescription(first()->Run(2).font_id, &second, nullptr, nullptr));
  EXPECT_EQ(second.lfCharSet, HEBREW_CHARSET) << "the font itself is applied either way";
  ExpectWhole();
}

TEST_F(LanguageRules, RunsWithoutANewFontAllTakeTheLanguageAndMerge) {
  TwoRuns();
  CharChange change = LanguageChange(kFrench);
  // Resets the raised "abc", the last difference between the runs. With French on both they become
  // equal and merge into one.
  change.baseline = 0;
  ASSERT_EQ(kOk, ApplyRangeWithLanguage(nullptr, instance(), first(), 0, 6, nullptr, 0, nullptr, change));
  EXPECT_EQ(Languages(), (std::vector<uint16_t>{kFrench}));
  ExpectWhole();
}

TEST_F(LanguageRules, LanguageNoneAsksTheHostForTheStretchesWithoutALanguage) {
  ASSERT_EQ(kOk, InsertWithoutLanguage(u"hello world and more"));
  instance()->language_callback = reinterpret_cast<void*>(&LanguagesOfHost);
  // Character 6, the blank, is named by neither item and so keeps language 0.
  Script().answer = {{1, 5, kGerman, {}}, {7, 11, kFrench, {}}};
  // This range counts from 0 with the end excluded, so 0 to 11 is "hello world". Language 0 stands
  // for none, which is what sends the text to the callback.
  ASSERT_EQ(kOk, ApplyRangeWithLanguage(nullptr, instance(), first(), 0, 11, nullptr, 0, nullptr, LanguageChange(0)));
  ASSERT_EQ(Script().texts.size(), 1u);
  EXPECT_EQ(Script().texts[0], u"hello world") << "only the changed range, not the text after it";
  EXPECT_EQ(Languages(), (std::vector<uint16_t>{kGerman, 0, kFrench, 0}));
  // Five German characters, the blank, five French ones, and the nine of " and more" that lay
  // outside the range.
  EXPECT_EQ(LengthsOfRuns(), (std::vector<uint16_t>{5, 1, 5, 9}));
  EXPECT_EQ(TakePendingError() & 0xFFFF, 0u);
  ExpectWhole();
}

TEST_F(LanguageRules, AnotherLanguageDoesNotAskTheHost) {
  ASSERT_EQ(kOk, InsertWithoutLanguage(u"hello"));
  instance()->language_callback = reinterpret_cast<void*>(&LanguagesOfHost);
  ASSERT_EQ(kOk, ApplyRangeWithLanguage(nullptr, instance(), first(), 0, 5, nullptr, 0, nullptr, LanguageChange(kGerman)));
  EXPECT_TRUE(Script().texts.empty());
  EXPECT_EQ(Languages(), (std::vector<uint16_t>{kGerman}));
}

TEST_F(LanguageRules, AHostAnswerOutsideItsTextIsRefusedAndReported) {
  // Each case breaks one rule for a text of five characters: positions start at 1, the last is not
  // before the first, the last is at most 5, and the count fits the block.
  const struct {
    std::vector<LanguageItemRecord> items;
    uint32_t claimed;
  } cases[] = {{{{0, 2, kGerman, {}}}, 0xFFFFFFFF},
               {{{2, 1, kGerman, {}}}, 0xFFFFFFFF},
               {{{1, 6, kGerman, {}}}, 0xFFFFFFFF},
               {{{1, 2, kGerman, {}}}, 50}};  // more items claimed than the block holds
  for (const auto& c : cases) {
    Script() = CallbackScript{};
    Script().answer = c.items;
    Script().claimed_count = c.claimed;
    ErrorCode error = kOk;
    ASSERT_EQ(kOk, InsertWithoutLanguage(u"hello"));
    EXPECT_FALSE(ApplyHostLanguages(first(), 1, 5, reinterpret_cast<void*>(&LanguagesOfHost), nullptr, &error));
    EXPECT_EQ(error, kLanguageAnswerOutsideText);
    // Nothing of a refused answer is applied, not even for {1, 2} in the last case, which is valid
    // by itself.
    EXPECT_EQ(Languages(), (std::vector<uint16_t>{0}));
    // Takes the five characters out again, so each case starts from the same text.
    ASSERT_EQ(kOk, Delete(first(), 5, 5));
  }
}

TEST_F(LanguageRules, TextThatHasALanguageIsNotHandedToTheHost) {
  ASSERT_EQ(kOk, InsertWithoutLanguage(u"aaa bbb ccc"));
  const uint32_t colors[2] = {kNotSetColor, kNotSetColor};
  ASSERT_EQ(kOk, SetRangeCharAttributes(5, 7, first(), nullptr, 0, nullptr, 0, kNotSet16, colors, nullptr,
                                        static_cast<int16_t>(kFrench), 0, kNotSet16, kNotSetSmall, true));
  // The same answer serves both calls and counts from the start of each stretch. Position 1 is the
  // first "a" in "aaa " but the blank, character 8 of the block, in " ccc".
  Script().answer = {{1, 1, kGerman, {}}};
  ErrorCode error = kOk;
  EXPECT_TRUE(ApplyHostLanguages(first(), 1, 11, reinterpret_cast<void*>(&LanguagesOfHost), nullptr, &error));
  EXPECT_EQ(error, kOk);
  EXPECT_EQ(Script().texts, (std::vector<std::u16string>{u"aaa ", u" ccc"}));
  EXPECT_EQ(Languages(), (std::vector<uint16_t>{kGerman, 0, kFrench, kGerman, 0}));
}

TEST_F(LanguageRules, DateFieldsUnderTheChangeAreMarkedChanged) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"on 1.2.2024 at"));
  const uint32_t colors[2] = {kNotSetColor, kNotSetColor};
  // Raising characters 4 to 11, the date, gives them a run of their own, so the field can be set
  // on exactly that text.
  ASSERT_EQ(kOk, SetRangeCharAttributes(4, 11, first(), nullptr, 0, nullptr, 0, 10, colors, nullptr, kNotSetSmall, 0,
                                        kNotSet16, kNotSetSmall, true));
  const uint16_t date_run = FindRunAtPos(first()->runs.data(), 4, first()->run_count(), 1);
  first()->Run(date_run).field_id = 5;
  first()->Run(date_run).field_type = kFieldTypeDate;
  instance()->field_data = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 2 * sizeof(FieldDataEntry));
  auto* entries = static_cast<FieldDataEntry*>(GlobalLock(instance()->field_data));
  entries[0] = FieldDataEntry{4, 0};
  entries[1] = FieldDataEntry{5, 0};
  GlobalUnlock(instance()->field_data);
  instance()->field_data_count = 2;

  // The ranges have an open end: 0 to 3 covers characters 1 to 3, and 11 to 14 covers 12 to 14.
  // Both touch the field's edge without reaching into it.
  EXPECT_FALSE(MarkDateFieldsChanged(instance(), first(), 0, 3)) << "the range ends before the field";
  EXPECT_FALSE(MarkDateFieldsChanged(instance(), first(), 11, 14)) << "the range starts after it";
  EXPECT_EQ(instance()->behaviour_options & kBehaviourFormFieldsPending, 0u);

  ASSERT_EQ(kOk, ApplyRangeWithLanguage(nullptr, instance(), first(), 0, 14, nullptr, 0, nullptr, LanguageChange(kGerman)));
  // The block is movable and was unlocked during the change, so the earlier pointer may be stale
  // and the address is taken anew.
  entries = static_cast<FieldDataEntry*>(GlobalLock(instance()->field_data));
  EXPECT_EQ(entries[0].state, 0) << "another field";
  EXPECT_EQ(entries[1].state, kFieldChanged);
  GlobalUnlock(instance()->field_data);
  EXPECT_NE(instance()->behaviour_options & kBehaviourFormFieldsPending, 0u);
  EXPECT_NE(instance()->behaviour_options & kBehaviourFormFieldFlushDue, 0u);

  // While the changes are being flushed nothing is marked again.
  instance()->behaviour_options = kBehaviourFormFieldFlushRunning;
  EXPECT_FALSE(MarkDateFieldsChanged(instance(), first(), 0, 14));
}

TEST(LanguageDialogMarks, TheMarksFollowTheCheckMarkSize) {
  const struct {
    int height, first;
  } cases[] = {{13, 301}, {23, 301}, {24, 1301}, {31, 1301}, {32, 2301}, {48, 2301}};
  // The heights sit at the edges of the steps: up to 23 gives the ids from 301, 24 to 31 those
  // from 1301, and 32 or more those from 2301.
  for (const auto& c : cases) {
    int ids[2] = {0, 0};
    LanguageListBitmapIds(c.height, ids);
    EXPECT_EQ(ids[0], c.first) << c.height;
    EXPECT_EQ(ids[1], c.first + 1) << c.height;
  }
}

TEST(FontListPapers, OperationThirtyThreeListsTheBuiltInPapers) {
  CEditorInstance instance{};
  auto list = reinterpret_cast<HGLOBAL>(FontListService(&instance, kFontListPapers, reinterpret_cast<int64_t>(u""), nullptr));
  ASSERT_NE(list, nullptr);
  // One entry more than there are papers, because an entry with zero sizes and an empty name ends
  // the list.
  ASSERT_EQ(GlobalSize(list), sizeof(PaperEntry) * (kBuiltInPaperCount + 1));
  const auto* papers = static_cast<const PaperEntry*>(GlobalLock(list));
  EXPECT_EQ(std::u16string(papers[7].name), u"A4");
  // In twips: 210 mm is 210 / 25.4 * 1440, about 11906, and 297 mm is about 16838.
  EXPECT_EQ(papers[7].width, 11906);
  EXPECT_EQ(papers[7].height, 16838);
  const PaperEntry& end = papers[kBuiltInPaperCount];
  EXPECT_EQ(end.width, 0);
  EXPECT_EQ(end.height, 0);
  EXPECT_EQ(end.name[0], 0);
  GlobalUnlock(list);
  // The service hands the list over to its caller, who has to free it.
  GlobalFree(list);
}

}  // namespace
}  // namespace qd::testing_format
