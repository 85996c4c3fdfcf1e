// Setting a field's text (QDM_SETFIELDTEXT) goes through the editing layer: the new text takes
// the field's format, tracked changes see a deletion and an insertion, and refusals change
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fields/form_field_fixture.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "store/text_block.h"
#include "support/tracked_change_walk.h"

namespace qdtest {
namespace {

// Sets a field's text through window messages and compares the document text, the field's
// position, its runs and the tracked changes with expected values. The tests insert a field, send
// the new text, then look at the outcome both through further messages and directly in the
// instance's chain of text blocks. Tracked changes are collected into small records and sorted
// before they are compared, so the order in which the walk delivers them does not matter. Tracking
// has to be switched on after the field is inserted, or the insertion itself could show up among
// the changes.
struct Change {
  int32_t start, end;
  uint16_t kind;  // flags & 0xF000: 0x1000 inserted, 0x2000 deleted
  bool operator==(const Change&) const = default;
  bool operator<(const Change& o) const { return start != o.start ? start < o.start : kind < o.kind; }
};

// googletest uses this operator to print the records when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Change& c) {
  return out << "[" << c.start << "," << c.end << ") " << std::hex << c.kind;
}

class FieldTextTest : public FormFieldTest {
 protected:
  // "ab" [link "one"] "cd".
  void Link(uint32_t flags = 0) {
    // The caret between "b" and "c" makes the document "abonecd" with the field over characters 2
    // to 5, end excluded. The result 1 is the id the tests address afterwards.
    SetText(u"abcd");
    PlaceCaret(2);
    ASSERT_EQ(1, Send(QDM_INSERTFIELD, flags, reinterpret_cast<LPARAM>(u"one")));
  }
  LRESULT SetFieldText(uint16_t id, const char16_t* text) {
    return Send(QDM_SETFIELDTEXT, id, reinterpret_cast<LPARAM>(text));
  }
  DWORD LastError() {
    const DWORD e = TakeError();
    // Packs three pieces of the error into 16 bits: bits 0-5 stay, bits 8-13 move to 6-11 and bits
    // 24-27 to 12-15. For example 0x0A001E01 gives 0x01, 0x780 and 0xA000, together 0xA781.
    return (e & 0x3F) | ((e >> 8) & 0x3F) << 6 | ((e >> 24) & 0xF) << 12;
  }
  std::vector<Change> SortedChanges() {
    std::vector<Change> changes;
    qdtest::ForEachTrackedChange(editor_, [&](const RangeFieldInfo& info) {
      const int32_t start = info.start;
      const int32_t length = info.length;
      changes.push_back({start, start + length, static_cast<uint16_t>(info.flags & 0xF000)});
    });
    std::sort(changes.begin(), changes.end());
    return changes;
  }
  // The characters of the field's runs, every run checked against the first one's format.
  std::u16string FieldCharsWithFormatOfFirst(uint16_t id, const qd::CharRun& first) {
    std::u16string chars;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      for (const qd::CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
        for (const qd::CharRun& run : b->runs) {
          // Empty runs are passed over, so they neither add characters nor have their format
          // compared.
          if (run.field_id != id || run.length == 0) continue;
          EXPECT_EQ(first.font_id, run.font_id);
          EXPECT_EQ(first.field_flags, run.field_flags);
          EXPECT_EQ(first.field_extra, run.field_extra);
          EXPECT_EQ(first.field_byte, run.field_byte);
          // run.start counts from 1 within its block, hence the 1 taken off to get an offset into
          // the block's characters.
          chars.append(b->chars() + run.start - 1, run.length);
        }
      }
    });
    return chars;
  }
  // Returns a copy, so the format read before a text change can still be compared after it.
  // Without a matching non-empty run the result stays zero-initialised.
  qd::CharRun FirstRun(uint16_t id) {
    qd::CharRun found{};
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      for (const qd::CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
        for (const qd::CharRun& run : b->runs) {
          if (run.field_id == id && run.length != 0) {
            found = run;
            return;
          }
        }
      }
    });
    return found;
  }
};

TEST_F(FieldTextTest, WithTrackingOnTheOldTextIsATrackedDeletionAndTheNewOneATrackedInsertion) {
  Link();
  (void)Send(QDM_SETUSERNAMES, 1, reinterpret_cast<LPARAM>(u"Ann\0"));
  (void)Send(QDM_SETBEHAVIOROPTIONS, 0, 0x40);
  ASSERT_TRUE(SortedChanges().empty());
  ASSERT_EQ(2, SetFieldText(1, u"XY"));
  // The first old character stays until the new text is in, so the new text follows it.
  EXPECT_EQ(u"aboXYnecd", Document().substr(0, 9));
  const std::vector<Change> changes = SortedChanges();
  // Of the old "one", the "o" at 2 is marked deleted, "XY" stands at 3 to 5 as inserted, and "ne"
  // at 5 to 7 is the rest of the deletion.
  EXPECT_EQ((std::vector<Change>{{2, 3, 0x2000}, {3, 5, 0x1000}, {5, 7, 0x2000}}), changes);
  EXPECT_EQ(0x00070003, Send(QDM_GETFIELDPOSITION, 1, 0)) << "the marked text stays in the field";

  ASSERT_EQ(1, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(u"abonecd", Document().substr(0, 7)) << "one undo step";
  EXPECT_TRUE(SortedChanges().empty());
}

TEST_F(FieldTextTest, WithTrackingOffNoChangeIsRecorded) {
  Link();
  (void)Send(QDM_SETUSERNAMES, 1, reinterpret_cast<LPARAM>(u"Ann\0"));
  ASSERT_EQ(2, SetFieldText(1, u"XY"));
  EXPECT_EQ(u"abXYcd", Document().substr(0, 6));
  EXPECT_TRUE(SortedChanges().empty());
}

TEST_F(FieldTextTest, TheNewTextCarriesTheFieldsFormat) {
  Link(0x08 | 0x010000);  // highlighted, extra flag 0x01
  FieldProperties properties{};
  properties.color = 0x80000000;
  properties.percent = 33;
  ASSERT_EQ(1, Send(QDM_SETFIELDPROPERTIES, 1, reinterpret_cast<LPARAM>(&properties)));
  const qd::CharRun first = FirstRun(1);
  // A run that was not found would have 0 here, so this also proves that the reference format
  // comes from the field.
  ASSERT_EQ(33, first.field_byte);
  struct Case {
    const char16_t* text;
    int32_t position;  // (end << 16) | 1-based start
  };
  // The field starts at character 2, so the end is 2 plus the length: 7, 3 and 12. Each case
  // replaces the text of the one before, which covers growing, shrinking and growing again.
  const Case cases[] = {{u"three", 0x00070003}, {u"t", 0x00030003}, {u"longer one", 0x000C0003}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    ASSERT_EQ(2, SetFieldText(1, c.text));
    EXPECT_EQ(std::u16string(c.text), FieldCharsWithFormatOfFirst(1, first));
    EXPECT_EQ(c.position, Send(QDM_GETFIELDPOSITION, 1, 0));
    EXPECT_EQ(u"ab" + std::u16string(c.text) + u"cd", Document().substr(0, 4 + std::char_traits<char16_t>::length(c.text)));
  }
  EXPECT_EQ(0, SetFieldText(1, u"longer one")) << "a field that already shows the text";
}

TEST_F(FieldTextTest, RefusalsChangeNothing) {
  // An empty text while an empty run of another field stands at the field's start.
  Link();
  PlaceCaret(2);
  ASSERT_EQ(2, Send(QDM_INSERTFIELD, 0x40000000, 0));  // its empty run at 2, the caret in it
  (void)TakeError();
  EXPECT_EQ(0, SetFieldText(1, u""));
  EXPECT_EQ(0xA781u, LastError());
  EXPECT_EQ(u"abonecd", Document().substr(0, 7));
  // End 5 and 1-based start 3: the field still covers "one".
  EXPECT_EQ(0x00050003, Send(QDM_GETFIELDPOSITION, 1, 0));

  // A check box shows exactly one character.
  SetText(u"xy");
  PlaceCaret(1);
  const uint32_t symbols = 0x2612 | 0x2610u << 16;
  ASSERT_EQ(1, InsertTyped(QDFT_CHECKBOX, symbols, nullptr, 0, u"\x2610"));
  // Lengths 0 and 2 lie on either side of the one allowed length.
  for (const char16_t* text : {u"", u"\x2612\x2612"}) {
    (void)TakeError();
    EXPECT_EQ(0, SetFieldText(1, text));
    EXPECT_EQ(0xA78Eu, LastError());
    EXPECT_EQ(u"x\x2610y", Document().substr(0, 3));
  }
  // The same field still takes a valid text after the two refusals.
  ASSERT_EQ(2, SetFieldText(1, u"\x2612"));
  EXPECT_EQ(u"x\x2612y", Document().substr(0, 3));
}

}  // namespace
}  // namespace qdtest
