// The bullets dialog's data on a document without a window: the ten level records and the
// 1880-byte list change record.
#include <gtest/gtest.h>

#include <cstring>

#include "core/module_state.h"
#include "format/list_change.h"
#include "format/list_dialog.h"
#include "format/list_labels.h"
#include "format/list_levels.h"
#include "format/list_numbering.h"
#include "paragraph_fixture.h"
#include "qdwin/kernel.h"

namespace qd::testing_format {
namespace {

// Fills paragraphs of a windowless document with list formats and checks what the bullets dialog
// would be given: one record per level, the change record around them, and the list numbers of
// single paragraphs. Number and Bullet write a format straight into a paragraph, and
// SelectParagraphs sets the range the readers start from. Level n is found at index n - 1 of the
// level records. A level field of 0 marks a record that was not taken from the selection, even
// when its other fields are filled.
class ListLevels : public ParagraphTest {
 protected:
  // Paragraph i (1-based) numbered at the level, decimal, with the suffix.
  void Number(uint16_t paragraph, int16_t level, const char16_t* suffix = u".", uint16_t type = 3) {
    ParagraphFormat f = Default();
    f.list_type = type;
    f.list_level = level;
    // With the first line pulled back by 360, level 3 has its text at 1080 and its number at 720.
    f.left_indent = static_cast<int16_t>(360 * level);
    f.first_line_indent = -360;
    f.list_format.list_flags = 0x4;
    f.list_format.start_number = 1;
    CopyToFixedField(f.list_format.number_suffix, kListAffixLength, suffix);
    SetFormat(paragraph, f);
    // A placeholder: every numbered paragraph starts as 1, and real numbers appear only after a
    // renumbering.
    first()->Paragraph(paragraph).list_number = 1;
  }
  void Bullet(uint16_t paragraph) {
    ParagraphFormat f = Default();
    f.list_type = 2;
    f.list_level = 1;
    f.left_indent = 360;
    f.first_line_indent = -360;
    f.list_format.bullet_char = 0x2022;
    CopyToFixedField(f.list_format.bullet_font, kListFontLength, u"Arial");
    SetFormat(paragraph, f);
  }
  // Selects paragraphs first .. last of the texts "p1", "p2", ... (two characters and a mark).
  void SelectParagraphs(int first_paragraph, int last_paragraph) {
    // Each paragraph takes three positions, so paragraphs 2 to 4 give 3 to 11, which ends just
    // before the last mark. Other text lengths would break this.
    Select(static_cast<uint16_t>((first_paragraph - 1) * 3), static_cast<uint16_t>(last_paragraph * 3 - 1));
  }
  static std::u16string Suffix(const ListAttributes& r) { return FixedFieldText(r.number_suffix, kListAffixLength); }
};

TEST_F(ListLevels, SelectedLevelsFirstThenTheNeighboursThenTheDefaults) {
  MakeParagraphs({u"p1", u"p2", u"p3", u"p4", u"p5"});
  Number(1, 1, u")");
  Number(2, 2, u"-");
  Number(3, 3, u":");
  Number(4, 2, u"!");  // a second level-2 item: the first one selected wins
  Number(5, 4, u"]");
  // The formats were written directly, so the numbers must be brought up to date before the levels
  // are read.
  ASSERT_EQ(kOk, RenumberLists(instance()));
  SelectParagraphs(2, 4);
  ListAttributes levels[kListLevelRecords];
  ASSERT_EQ(kOk, GetListLevelFormats(instance(), levels));
  EXPECT_EQ(V(levels[1].level), 2);
  EXPECT_EQ(Suffix(levels[1]), u"-");
  EXPECT_EQ(V(levels[2].level), 3);
  EXPECT_EQ(Suffix(levels[2]), u":");
  EXPECT_EQ(V(levels[0].level), 0) << "taken from before the selection, still marked empty";
  EXPECT_EQ(Suffix(levels[0]), u")");
  EXPECT_EQ(V(levels[3].level), 0) << "taken from after the selection";
  EXPECT_EQ(Suffix(levels[3]), u"]");
  // No paragraph uses levels 5 to 10, so these records come from the defaults, with the same text
  // position of 360 at any depth.
  for (int l = 4; l < kListLevelRecords; ++l) {
    EXPECT_EQ(V(levels[l].level), 0) << l;
    EXPECT_EQ(V(levels[l].text_position), 360) << "the default record, level " << l + 1;
    EXPECT_EQ(Suffix(levels[l]), u".");
  }
}

TEST_F(ListLevels, ADeeperLevelSelectedFirstKeepsTheHigherOneEmpty) {
  MakeParagraphs({u"p1", u"p2"});
  Number(1, 3, u":");
  Number(2, 1, u")");
  ASSERT_EQ(kOk, RenumberLists(instance()));
  SelectParagraphs(1, 2);
  ListAttributes levels[kListLevelRecords];
  ASSERT_EQ(kOk, GetListLevelFormats(instance(), levels));
  // The selection is walked in document order. Level 3 comes first, and the level-1 item after it
  // no longer counts as selected.
  EXPECT_EQ(V(levels[2].level), 3);
  EXPECT_EQ(V(levels[0].level), 0) << "a level 3 was filled before the level-1 item came";
}

TEST_F(ListLevels, WithoutAListTheDefaultLevelTakesTheDefaultNumbering) {
  MakeParagraphs({u"p1", u"p2"});
  SelectParagraphs(1, 1);
  ListAttributes levels[kListLevelRecords];
  ASSERT_EQ(kOk, GetListLevelFormats(instance(), levels));
  // With no list anywhere in the document, all the records, the first included, stay marked empty
  // and carry decimal numbering.
  for (const ListAttributes& r : levels) {
    EXPECT_EQ(V(r.level), 0);
    EXPECT_EQ(V(r.numbering_type), 3);
    EXPECT_EQ(V(r.list_flags), 6);
  }
}

TEST_F(ListLevels, TheChangeRecordCarriesHeaderAreaAndUnit) {
  MakeParagraphs({u"p1", u"p2"});
  // These values must be set before the allocation, because the record is filled during that call.
  instance()->language_code = 49;
  instance()->resolution_override = 120;
  instance()->host_mode = 4;
  // The owner is a made-up handle; the test only checks that it is copied into the header. The
  // caller owns the block and frees it.
  HGLOBAL block = AllocListChangeRecord(reinterpret_cast<HWND>(0x1234), instance());
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 1880u);
  const auto* record = static_cast<const ListChangeRecord*>(block);
  EXPECT_EQ(V(record->header.language), 49);
  EXPECT_EQ(V(record->header.owner), reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(V(record->header.hosted), 0);
  EXPECT_EQ(V(record->header.host_setting), 4);
  EXPECT_EQ(V(record->header.resolution), 120);
  RECT area{};
  ASSERT_EQ(kOk, GetTextAreaRect(instance(), &area, true));
  EXPECT_EQ(V(record->text_area.right), area.right);
  EXPECT_EQ(V(record->text_area.bottom), area.bottom);
  EXPECT_EQ(V(record->unit), GetModuleState().measurement_system) << "no unit of the window's own";
  GlobalFree(block);
}

TEST_F(ListLevels, ABulletSelectionTakesTheNumberingOfTheDefaults) {
  MakeParagraphs({u"p1", u"p2"});
  Bullet(1);
  SelectParagraphs(1, 1);
  ListChangeRecord record;
  // Cleared before each fill, so that a value left by the first selection cannot satisfy a check
  // on the second.
  std::memset(static_cast<void*>(&record), 0, sizeof(record));
  ASSERT_EQ(kOk, FillListChangeRecord(instance(), &record));
  EXPECT_EQ(V(record.kind), 2);
  // Only the bullet fields come from the paragraph, which has no numbering of its own to offer.
  EXPECT_EQ(V(record.record.bullet_char), 0x2022);
  EXPECT_EQ(FixedFieldText(record.record.bullet_font, kListFontLength), u"Arial");
  EXPECT_EQ(V(record.record.numbering_type), 3) << "numbering fields from the defaults";
  EXPECT_EQ(Suffix(record.record), u".");
  EXPECT_EQ(V(record.levels[0].level), 1) << "the selected bullet is level 1's record";

  SelectParagraphs(2, 2);
  std::memset(static_cast<void*>(&record), 0, sizeof(record));
  ASSERT_EQ(kOk, FillListChangeRecord(instance(), &record));
  // Kind 1 stands for no list and kind 2 for a bullet. The main record then has level 1, unlike
  // the level records, where a default is marked with 0.
  EXPECT_EQ(V(record.kind), 1);
  EXPECT_EQ(V(record.record.level), 1) << "no list: the default record";
  EXPECT_EQ(V(record.record.bullet_char), 0xB7);
  EXPECT_EQ(V(record.record.text_position), 360);
}

TEST_F(ListLevels, NumbersReadBlockByBlockAgreeWithTheWalk) {
  MakeParagraphs({u"p1", u"p2", u"p3"});
  for (uint16_t p = 1; p <= 3; ++p) Number(p, 1);
  // Marks a renumbering as pending instead of running it. The paragraphs all still hold number 1,
  // so reading 2 and 3 shows that the getter ran it first.
  instance()->layout_request_bits |= 0x40000;
  const int expected[] = {1, 2, 3, 0, 0};
  for (int p = 1; p <= 5; ++p) EXPECT_EQ(GetParagraphListNumber(instance(), static_cast<uint32_t>(p)), expected[p - 1]) << p;
  EXPECT_EQ(instance()->layout_request_bits & 0x40000, 0u) << "the pending renumbering ran";
  // Paragraph numbers start at 1, so 0 gets the same answer as a paragraph past the end.
  EXPECT_EQ(GetParagraphListNumber(instance(), 0), 0);
}

}  // namespace
}  // namespace qd::testing_format
