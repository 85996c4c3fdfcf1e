// InsertDeleteText: its effects on every array, its refusals and its error order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fields/range_field_list.h"
#include "format/paragraph_format.h"
#include "store/paragraph_format_pool.h"
#include "store/store_errors.h"
#include "store/store_memory.h"
#include "store_fixture.h"

namespace qd::testing_store {
namespace {

using InsertDeleteTest = StoreTest;

// The offset is the end of the deleted range: 3 characters ending at 5 are "cde". The paragraph
// and section ends are 6, one more than the 5 characters left, because they also count the
// position after the text.
TEST_F(InsertDeleteTest, DeletesTheCharactersEndingAtTheOffset) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"abcdefgh"));
  ASSERT_EQ(kOk, Delete(first(), 5, 3));
  EXPECT_EQ(u"abfgh", TextOf(first()));
  EXPECT_EQ(5, first()->Run(1).length + 0);
  EXPECT_EQ(6, first()->Paragraph(1).end + 0);
  EXPECT_EQ(6, first()->sections[0].end + 0);
  EXPECT_EQ(5, instance()->document_length);
  EXPECT_NE(0u, instance()->behaviour_options & 0x2000);
  ExpectWhole();
}

TEST_F(InsertDeleteTest, AParagraphMarkSplitsTheParagraph) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"abcdef"));
  const uint16_t id = static_cast<uint16_t>(first()->Paragraph(1).format_id);
  // The reference count is read before the split, as the new paragraph shares the first one's
  // format and must add exactly one reference.
  const int32_t before = ParagraphFormatReferences(id);
  ASSERT_EQ(kOk, Insert(first(), 3, u"x\n"));
  EXPECT_EQ(u"abcx\ndef", TextOf(first()));
  ASSERT_EQ(2, first()->paragraph_count());
  EXPECT_EQ(id, first()->Paragraph(2).format_id + 0);
  EXPECT_EQ(before + 1, ParagraphFormatReferences(id));
  // The mark belongs to the paragraph it closes, so "abcx" and its mark are positions 1 to 5 and
  // "def" starts at 6.
  EXPECT_EQ(5, first()->Paragraph(1).end + 0);
  EXPECT_EQ(6, first()->Paragraph(2).start + 0);
  EXPECT_EQ(2, first()->line_count);
  ExpectWhole();
}

// Marks are looked for by stretches of the inserted text: a lone mark at a stretch's last or
// first unit, marks side by side, in stretches that follow each other and in the tail each
// open their own paragraph.
TEST_F(InsertDeleteTest, MarksAcrossStretchBordersEachOpenAParagraph) {
  // The indexes sit on both sides of multiples of 32, such as 31 and 32 or 255 and 256, and 300
  // and 301 are the last two units of the text.
  const std::vector<int> marks = {31, 32, 63, 64, 70, 71, 127, 128, 149, 255, 256, 300, 301};
  std::u16string text(302, u'a');
  for (const int at : marks) text[static_cast<size_t>(at)] = u'\n';
  EXPECT_EQ(static_cast<int>(marks.size()), CountParagraphMarks(text.data(), static_cast<int>(text.size())));
  for (const int offset : {0, 5}) {
    SCOPED_TRACE(offset);
    // The second round starts from an empty block, so what the first round inserted is removed
    // here.
    if (first()->length > 0) {
      ASSERT_EQ(kOk, Delete(first(), first()->length, first()->length));
    }
    ASSERT_EQ(kOk, Insert(first(), 0, u"bcdefgh"));
    ASSERT_EQ(kOk, Insert(first(), offset, text));
    ASSERT_EQ(marks.size() + 1, first()->paragraph_count());
    int start = 1;
    for (size_t k = 0; k < marks.size(); ++k) {
      // A mark at index 31 inserted at offset 5 stands at position 5 + 31 + 1 = 37 and ends its
      // paragraph there. The mark at 32 then makes a paragraph of one character, starting and
      // ending at 38.
      const int end = offset + marks[k] + 1;
      EXPECT_EQ(start, first()->Paragraph(static_cast<uint32_t>(k + 1)).start + 0) << k;
      EXPECT_EQ(end, first()->Paragraph(static_cast<uint32_t>(k + 1)).end + 0) << k;
      start = end + 1;
    }
    EXPECT_EQ(start, first()->Paragraph(first()->paragraph_count()).start + 0);
    ExpectWhole();
  }
}

TEST_F(InsertDeleteTest, AJoinTakesTheSecondFormatOrTheFirstWithFlag) {
  for (const uint32_t flags : {0u, 0x1u}) {
    ASSERT_EQ(kOk, Insert(first(), first()->length, u"one\ntwo"));
    const uint16_t first_id = static_cast<uint16_t>(first()->Paragraph(first()->paragraph_count() - 1).format_id);
    ParagraphFormat other;
    InitDefaultParagraphFormat(&other, false);
    other.space_before = 120;
    const uint16_t second_id = static_cast<uint16_t>(InternParagraphFormat(&other, 0));
    ParagraphEntry& last = first()->Paragraph(first()->paragraph_count());
    // The entry's reference to its old format is given up before the id is overwritten. The
    // reference that interning returned then belongs to the entry.
    ASSERT_EQ(kOk, ReleaseParagraphFormat(static_cast<uint16_t>(last.format_id)));
    last.format_id = static_cast<int16_t>(second_id);
    // Counted once the entry holds the new format, so that dropping the paragraph's format in the
    // join shows as exactly one less.
    const int32_t second_refs = ParagraphFormatReferences(second_id);
    // In "one\ntwo" this is 7 - 3 = 4, the offset just after the mark, so deleting one character
    // there removes the mark and joins the paragraphs.
    const int mark = static_cast<int>(first()->length) - 3;
    ASSERT_EQ(kOk, Delete(first(), mark, 1, flags));
    const uint16_t kept = static_cast<uint16_t>(first()->Paragraph(first()->paragraph_count()).format_id);
    EXPECT_EQ(flags == 0 ? second_id : first_id, kept) << flags;
    if (flags != 0) {
      EXPECT_EQ(second_refs - 1, ParagraphFormatReferences(second_id));
    }
    ExpectWhole();
    ASSERT_EQ(kOk, Delete(first(), first()->length, first()->length));
  }
}

TEST_F(InsertDeleteTest, AnOverwriteKeepsEveryArray) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"abc\ndef"));
  const uint16_t runs = first()->run_count();
  const uint16_t paragraphs = first()->paragraph_count();
  const int32_t lines = first()->line_count;
  const std::u16string replacement = u"XY";
  // With reallocate false the two characters after offset 5, "ef", are replaced in place. Length,
  // runs, paragraphs and lines stay as they were, yet a layout request bit must still be set.
  ASSERT_EQ(kOk, InsertDeleteText(instance(), first(), 5, 2, replacement.data(), false, 0));
  EXPECT_EQ(u"abc\ndXY", TextOf(first()));
  EXPECT_EQ(runs, first()->run_count());
  EXPECT_EQ(paragraphs, first()->paragraph_count());
  EXPECT_EQ(lines, first()->line_count);
  EXPECT_EQ(7, instance()->document_length);
  EXPECT_NE(0u, instance()->layout_request_bits & 0x20);
  ExpectWhole();
}

// Every edit whose range does not fit the block is refused and changes nothing.
TEST_F(InsertDeleteTest, RefusesRangesThatDoNotFit) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"abc\ndefgh"));  // 9 characters
  const std::u16string big(65535, u'z');
  struct Case {
    const char* what;
    int position;
    int count;
    const char16_t* characters;
    bool reallocate;
  };
  // A negative count deletes the characters ending at the position, so 2 with -5 would start at
  // -3. The long insert brings 65527 characters to the 9 present, 65536 in all, one over the
  // limit. An overwrite must neither bring a mark nor replace one, since it leaves the paragraphs
  // alone; position 3 is where the mark stands.
  const Case cases[] = {
      {"delete more than the block holds", 9, -10, nullptr, true},
      {"delete starting before the block", 2, -5, nullptr, true},
      {"delete from past the end", 10, -1, nullptr, true},
      {"insert past the end", 10, 1, u"x", true},
      {"insert at a negative offset", -1, 1, u"x", true},
      {"length beyond 65535", 0, 65535 - 8, big.data(), true},
      {"overwrite past the end", 8, 2, u"xy", false},
      {"overwrite bringing a mark", 1, 1, u"\n", false},
      {"overwrite removing a mark", 3, 1, u"x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store_errors::kTextRange,
              InsertDeleteText(instance(), first(), c.position, c.count, c.characters, c.reallocate, 0))
        << c.what;
    EXPECT_EQ(u"abc\ndefgh", TextOf(first())) << c.what;
    EXPECT_EQ(9, instance()->document_length) << c.what;
    ExpectWhole();
  }
  // A count of 0 is accepted even with null characters.
  EXPECT_EQ(kOk, InsertDeleteText(instance(), first(), 4, 0, nullptr, true, 0));
}

TEST_F(InsertDeleteTest, ALaterStepKeepsTheFirstFailure) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"abc"));
  // A tracked-change list that claims entries but has none: its first step fails with
  // 0x3057 and its shift with 0x1087; a later list succeeds.
  RangeFieldList broken{0x00020006, nullptr, 1, 0};
  RangeFieldEntry entry{0, 1, 0, -1};
  RangeFieldList fine{0x00030018, &entry, 1, 1};
  instance()->range_fields[2] = &broken;
  instance()->range_fields[3] = &fine;
  // The error is reported, but the edit is not undone: the x is in the text.
  EXPECT_EQ(0x3057, Insert(first(), 1, u"x"));
  EXPECT_EQ(u"axbc", TextOf(first()));
  // Both lists are locals, so the instance must let go of them before they leave scope.
  instance()->range_fields[2] = nullptr;
  instance()->range_fields[3] = nullptr;
  ExpectWhole();
}

TEST_F(InsertDeleteTest, AFailedParagraphSplitLeavesNoLineEntries) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"abcdef"));
  const int32_t lines = first()->line_count;
  const uint16_t id = static_cast<uint16_t>(first()->Paragraph(1).format_id);
  const int32_t refs = ParagraphFormatReferences(id);
  const std::u16string piece = std::u16string(u"\n\n\n\n\n") + std::u16string(64, u'q');
  int split_refusals = 0;
  // Each round makes a later allocation fail. A refused insert must leave text, lines, paragraphs
  // and format references as before; one that succeeds is deleted again, so every round ends in
  // the same state.
  for (unsigned nth = 1; nth <= 6; ++nth) {
    store_testing::FailAllocations(nth, false);
    const ErrorCode rc = Insert(first(), 3, piece);
    // Disarmed straight after the insert, so that the clean-up delete and the checks cannot run
    // into the failure.
    store_testing::FailAllocations(0, false);
    if (rc == kOk) {
      ASSERT_EQ(kOk, Delete(first(), 3 + static_cast<int>(piece.size()), static_cast<int>(piece.size())));
    } else {
      split_refusals += rc == store_errors::kParagraphMarks ? 1 : 0;
      EXPECT_TRUE(rc == store_errors::kParagraphMarks || rc == store_errors::kTextGrow) << rc;
    }
    EXPECT_EQ(u"abcdef", TextOf(first())) << nth;
    EXPECT_EQ(lines, first()->line_count) << nth;
    EXPECT_EQ(1, first()->paragraph_count()) << nth;
    EXPECT_EQ(refs, ParagraphFormatReferences(id)) << nth;
    ExpectWhole();
  }
  // At least one round has to fail in the paragraph split, or the test would not have reached the
  // case it is about.
  EXPECT_GE(split_refusals, 1);
}

TEST_F(InsertDeleteTest, ElementsExtendAtTheirEnd) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"abcdef"));
  // The element covers positions 2 to 4. Text inserted at offset 4, directly behind it, is taken
  // in and moves the end to 5; text at offset 1, before it, shifts both ends to 3 and 6.
  ASSERT_TRUE(first()->elements.Insert(0, XmlElementEntry{2, 4, nullptr}));
  ASSERT_EQ(kOk, Insert(first(), 4, u"x"));
  EXPECT_EQ(2, first()->elements[0].start + 0);
  EXPECT_EQ(5, first()->elements[0].end + 0);
  ASSERT_EQ(kOk, Insert(first(), 1, u"y"));
  EXPECT_EQ(3, first()->elements[0].start + 0);
  EXPECT_EQ(6, first()->elements[0].end + 0);
}

TEST_F(InsertDeleteTest, AnchorsAndCellsFollowTheText) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"abcdefgh"));
  // The anchors are stored out of text order, at positions 6 and 3, so each must be moved by its
  // own position. Two characters inserted at offset 2 take them to 8 and 5, and the delete brings
  // the survivor from 8 back to 5.
  ASSERT_TRUE(first()->anchors.Insert(0, ObjectAnchor{1, 6, kAnchorAsCharacter}));
  ASSERT_TRUE(first()->anchors.Insert(1, ObjectAnchor{2, 3, kAnchorAsCharacter}));
  ASSERT_EQ(kOk, Insert(first(), 2, u"xx"));
  EXPECT_EQ(8, first()->anchors[0].position + 0);
  EXPECT_EQ(5, first()->anchors[1].position + 0);
  ASSERT_EQ(kOk, Delete(first(), 6, 3));  // removes positions 4..6, anchor 2 at 5 goes
  ASSERT_EQ(1u, first()->anchors.size());
  EXPECT_EQ(5, first()->anchors[0].position + 0);
  EXPECT_NE(0u, instance()->behaviour_options & 0x400);
  ExpectWhole();
}

}  // namespace
}  // namespace qd::testing_store
