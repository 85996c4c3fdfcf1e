// Changing the paragraph formats of the selection.
#include "format/tab_stops.h"
#include "paragraph_fixture.h"

namespace qd::testing_format {
namespace {

using ParagraphSetTest = ParagraphTest;

// Checks how the set messages limit, refuse and store paragraph formats over the selection. A test
// builds paragraphs, sends a value through Set or SetWith without a window, and reads the result
// with FormatOf or Get. An answer of 2 means something changed, 1 that nothing did, and 0 that the
// message failed. Formats sit in a shared pool with reference counts, so some tests compare format
// ids and counts as well as values.
TEST_F(ParagraphSetTest, LineSpacingIsClampedToItsKind) {
  MakeParagraphs({u"text"});
  // A non-zero lparam means exact twips, kept within 20 to 32000 and stored with bit 0x8000. Zero
  // means percent, kept within 1 to 10000. So exact 5 becomes 20, and 20000 percent becomes 10000.
  struct Case {
    WPARAM value;
    LPARAM exact;
    uint16_t stored;
  } cases[] = {
      {5, 1, 0x8000 | 20}, {0, 0, 1}, {40000, 1, 0x8000 | 32000}, {20000, 0, 10000}, {300, 1, 0x8000 | 300}, {150, 0, 150},
  };
  for (const Case& c : cases) {
    ParagraphFormat format = Default();
    format.line_spacing = 222;  // so that every case changes something
    SetFormat(1, format);
    EXPECT_EQ(2, Set(QDM_SETLINESPACING, c.value, c.exact)) << c.value;
    // Bit 0x8000 makes the stored 16-bit value negative: exact 300 reads as -32468 unless it is
    // cast to unsigned, which gives the expected 33068.
    EXPECT_EQ(c.stored, static_cast<uint16_t>(FormatOf(1).line_spacing)) << c.value;
  }
}

TEST_F(ParagraphSetTest, ProportionalSpacingClearsExactFlagAndExactKeepsIt) {
  MakeParagraphs({u"text"});
  ParagraphFormat format = Default();
  // The flag is put in by hand, so the test shows which message leaves it alone and which one
  // clears it.
  format.flags = kParagraphExactSpacing;
  SetFormat(1, format);
  EXPECT_EQ(2, Set(QDM_SETLINESPACING, 300, 1));
  EXPECT_EQ(kParagraphExactSpacing, FormatOf(1).flags & kParagraphExactSpacing);
  EXPECT_EQ(2, Set(QDM_SETLINESPACING, 120, 0));
  EXPECT_EQ(0, FormatOf(1).flags & kParagraphExactSpacing);
}

struct IndentCase {
  const char* name;
  // In order: left, right, first line, space before, space after.
  int32_t values[5];
  LRESULT result;
};

TEST_F(ParagraphSetTest, IndentsAreCheckedAgainstTheTextArea) {
  // The fixture's text area is 9000 by 14000, and reaching a limit is already too much: 4500 +
  // 4500 = 9000 is refused. The hanging case fails because 200 - 500 lies left of the edge. A
  // negative first line is valid, so that slot uses 0x8000 to keep its value where the others use
  // -1.
  const IndentCase cases[] = {
      {"hanging past the edge", {200, 0, -500, 0, 0}, 1},
      {"beyond the text width", {9500, 0, 0, 0, 0}, 1},
      {"left plus right at the width", {4500, 4500, 0, 0, 0}, 1},
      {"space before the height", {0, 0, 0, 14000, 0}, 1},
      {"valid", {720, 360, -360, 120, 240}, 2},
      {"negative keeps", {-1, -1, 0x8000, -1, -1}, 1},
  };
  MakeParagraphs({u"text"});
  for (const IndentCase& c : cases) {
    // Starts each case from the default format, so the one accepted case cannot affect the case
    // after it.
    SetFormat(1, Default());
    ClearNotifications();
    instance()->layout_request_bits = 0;
    EXPECT_EQ(c.result, SetWith(QDM_SETINDENTS, 0, c.values)) << c.name;
    const ParagraphFormat format = FormatOf(1);
    if (c.result == 1) {
      // Comparing the whole record shows that a refused set of indents stores none of its values,
      // not even the valid ones. The temporary lives until the end of the full expression, so
      // taking its address here is allowed.
      EXPECT_EQ(0, std::memcmp(&format, &static_cast<const ParagraphFormat&>(Default()), sizeof(format))) << c.name;
      EXPECT_FALSE(Queued(QDN_CONTENTCHANGED)) << c.name;
    } else {
      EXPECT_EQ(720, format.left_indent);
      EXPECT_EQ(360, format.right_indent);
      EXPECT_EQ(-360, format.first_line_indent);
      EXPECT_EQ(120, format.space_before);
      EXPECT_EQ(240, format.space_after);
      EXPECT_TRUE(Queued(QDN_CONTENTCHANGED));
      // The layout pass that ends the change turns its request into QDN_PARAFORMATCHANGED.
      EXPECT_TRUE(Queued(QDN_PARAFORMATCHANGED)) << c.name;
    }
  }
}

TEST_F(ParagraphSetTest, PageBoundsApplyWhenTheViewFollowsThePage) {
  MakeParagraphs({u"text"});
  // Makes the document larger than both test values, so that only the section's page can refuse
  // them.
  instance()->document_width = 30000;
  instance()->document_height = 30000;
  // The default page of 11906 by 16838 with margins of 1134 leaves 11906 - 2268 = 9638 in width
  // and 16838 - 2268 = 14570 in height.
  const int32_t wide[5] = {9700, 0, 0, 0, 0};  // beyond the section's 9638
  const int32_t tall[5] = {0, 0, 0, 15000, 0};  // beyond the section's 14570
  // This bit takes the width limit from the page and leaves the height to the document; 0x4000
  // below does the reverse.
  instance()->view_mode = 0x8000;
  EXPECT_EQ(1, SetWith(QDM_SETINDENTS, 0, wide));
  EXPECT_EQ(2, SetWith(QDM_SETINDENTS, 0, tall));
  SetFormat(1, Default());
  instance()->view_mode = 0x4000;
  EXPECT_EQ(1, SetWith(QDM_SETINDENTS, 0, tall));
  EXPECT_EQ(2, SetWith(QDM_SETINDENTS, 0, wide));
}

TEST_F(ParagraphSetTest, TabSetsAreNormalised) {
  MakeParagraphs({u"text"});
  // A stop at position 0 ends the set, so the one at 3000 behind it is dropped and the rest of the
  // slots become empty stops.
  TabStop stops[kTabStopCount] = {{1, 1000, 0}, {1, 0, 0}, {2, 3000, 0}};
  EXPECT_EQ(2, SetWith(QDM_SETTABSTOPS, 1, stops));
  ParagraphFormat format = FormatOf(1);
  EXPECT_EQ(1000, V(format.tabs[0].position));
  for (int i = 1; i < kTabStopCount; ++i) {
    EXPECT_EQ(1, format.tabs[i].type) << i;
    EXPECT_EQ(kEmptyTabPosition, V(format.tabs[i].position)) << i;
    EXPECT_EQ(0, V(format.tabs[i].leader)) << i;
  }
  // A type 5 stop has no position of its own: the 4000 is stored as 0, and the stop after it is
  // dropped.
  TabStop right_most[kTabStopCount] = {{1, 1000, 0}, {5, 4000, 3}, {2, 3000, 0}};
  EXPECT_EQ(2, SetWith(QDM_SETTABSTOPS, 1, right_most));
  format = FormatOf(1);
  EXPECT_EQ(5, format.tabs[1].type);
  EXPECT_EQ(0, V(format.tabs[1].position));
  EXPECT_EQ(kEmptyTabPosition, V(format.tabs[2].position));
}

TEST_F(ParagraphSetTest, TabEntriesInPixelsBecomeTwips) {
  MakeParagraphs({u"text"});
  // A pixel is 1440 / 96 = 15 twips here, so 96 becomes 1440. 5000 would be 75000, which a 16-bit
  // position cannot hold; that stop loses its position but keeps its type.
  TabEntry entries[kTabStopCount] = {{1, 96}, {2, 5000}};
  EXPECT_EQ(2, SetWith(QDM_SETTABS, 0, entries));
  const ParagraphFormat format = FormatOf(1);
  EXPECT_EQ(1440, V(format.tabs[0].position));
  EXPECT_EQ(kEmptyTabPosition, V(format.tabs[1].position)) << "beyond 32767 twips";
  EXPECT_EQ(2, format.tabs[1].type);
  EXPECT_EQ(kEmptyTabPosition, V(format.tabs[2].position));
}

TEST_F(ParagraphSetTest, TabPositionsAndTypesReplaceAsGiven) {
  MakeParagraphs({u"text"});
  int32_t positions[kTabStopCount];
  // Falling positions show that this message does not sort: slot 13 must still hold 3000 - 1300 =
  // 1700. The types sent afterwards must leave the positions as they are.
  for (int i = 0; i < kTabStopCount; ++i) positions[i] = 3000 - 100 * i;  // not sorted
  EXPECT_EQ(2, SetWith(QDM_SETTABPOSITIONS, 0, positions));
  int32_t types[kTabStopCount];
  for (int i = 0; i < kTabStopCount; ++i) types[i] = 3;
  EXPECT_EQ(2, SetWith(QDM_SETTABTYPES, 0, types));
  const ParagraphFormat format = FormatOf(1);
  EXPECT_EQ(3000, V(format.tabs[0].position));
  EXPECT_EQ(1700, V(format.tabs[13].position));
  EXPECT_EQ(3, format.tabs[13].type);
}

TEST_F(ParagraphSetTest, DirectionMirrorsAlignmentAndTabsOnce) {
  MakeParagraphs({u"text"});
  ParagraphFormat format = Default();
  for (TabStop& stop : format.tabs) stop.type = 2;
  SetFormat(1, format);
  // Switching to right-to-left swaps 1 and 2, in the alignment as the message reads it and in the
  // tab types. Sending the same direction again changes nothing, otherwise a repeated message
  // would swap them back.
  EXPECT_EQ(2, Set(QDM_SETPARADIRECTION, 0x100));
  EXPECT_EQ(2, Get(QDM_GETPARAALIGNMENT));
  EXPECT_EQ(1, FormatOf(1).tabs[0].type);
  EXPECT_EQ(kParagraphRightToLeft, FormatOf(1).flags & kParagraphRightToLeft);
  EXPECT_EQ(1, Set(QDM_SETPARADIRECTION, 0x100));
  // Another flag sent along with an unchanged direction does not flip the alignment.
  EXPECT_EQ(2, Set(QDM_SETPARADIRECTION, 0x100 | kParagraphKeepTogether));
  EXPECT_EQ(2, Get(QDM_GETPARAALIGNMENT));
  // Flags in the high word are cleared, so this returns to left-to-right and undoes both swaps.
  EXPECT_EQ(2, Set(QDM_SETPARADIRECTION, 0x100u << 16));
  EXPECT_EQ(1, Get(QDM_GETPARAALIGNMENT));
  EXPECT_EQ(2, FormatOf(1).tabs[0].type);
}

TEST_F(ParagraphSetTest, OutOfRangeValuesChangeNothing) {
  MakeParagraphs({u"text"});
  const int16_t before = first()->Paragraph(1).format_id;
  struct Case {
    UINT message;
    WPARAM wparam;
  } cases[] = {
      {QDM_SETPARAALIGNMENT, 0}, {QDM_SETPARAALIGNMENT, 9}, {QDM_SETPARAFLAGS, 0xC000},
      {QDM_SETPARADIRECTION, 0x8000}, {QDM_SETSTRUCTURELEVEL, 11}, {QDM_SETSTRUCTURELEVEL, static_cast<WPARAM>(-1)},
      {QDM_SETLEFTINDENT, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(1, Set(c.message, c.wparam)) << c.message << " " << c.wparam;
    // The same id shows that no new format was put in the paragraph's place.
    EXPECT_EQ(before, first()->Paragraph(1).format_id) << c.message;
  }
  EXPECT_FALSE(Queued(QDN_CONTENTCHANGED));
}

TEST_F(ParagraphSetTest, AlignmentFlagsLevelAndColours) {
  MakeParagraphs({u"one", u"two"});
  EXPECT_EQ(2, Set(QDM_SETPARAALIGNMENT, 4));
  EXPECT_EQ(4, Get(QDM_GETPARAALIGNMENT));
  EXPECT_EQ(1, Set(QDM_SETPARAALIGNMENT, 4));
  EXPECT_EQ(2, Set(QDM_SETPARAFLAGS, 0x10 | 0x800));
  // The mask leaves out the alignment bits, which are still set from the alignment of 4 above.
  EXPECT_EQ(0x810, FormatOf(2).flags & 0x3FFF);
  // The high word names the flags to clear, so 0x800 goes and 0x10 stays.
  EXPECT_EQ(2, Set(QDM_SETPARAFLAGS, 0x800u << 16));
  EXPECT_EQ(0x10, FormatOf(1).flags & 0x3FFF);
  EXPECT_EQ(2, Set(QDM_SETSTRUCTURELEVEL, 3));
  EXPECT_EQ(3, Get(QDM_GETSTRUCTURELEVEL));
  const uint32_t colors[2] = {0x00FF00, 0x80000000};
  EXPECT_EQ(2, SetWith(QDM_SETPARACOLORS, 0, colors));
  EXPECT_EQ(0x00FF00u, V(FormatOf(2).list_format.background_color));
  // The value 0x80000000 sent for the second colour is stored as 0x40000000, the same value the
  // get test reads for a colour nobody set.
  EXPECT_EQ(0x40000000u, V(FormatOf(2).list_format.frame_line_color));
}

TEST_F(ParagraphSetTest, FrameKeepsWidthAndDistanceOnTheirMarkers) {
  MakeParagraphs({u"text"});
  ParagraphFormat format = Default();
  format.frame_line_width = 30;
  format.frame_distance = 60;
  SetFormat(1, format);
  // The low word of lparam is the width and the high word the distance. Here 0 keeps the width of
  // 30 and 0xFFFF keeps the distance of 60, while the flags are added.
  EXPECT_EQ(2, Set(QDM_SETPARAFRAME, 0x0F | 0x40, 0xFFFF0000));
  format = FormatOf(1);
  EXPECT_EQ(30, format.frame_line_width);
  EXPECT_EQ(60, format.frame_distance);
  EXPECT_EQ(0x4F, format.frame_flags);
  // The high word of wparam clears flags: 0x4F without 0x0F leaves 0x40. Width and distance are
  // real values this time and replace the old ones.
  EXPECT_EQ(2, Set(QDM_SETPARAFRAME, 0x0Fu << 16, 45 | 90 << 16));
  format = FormatOf(1);
  EXPECT_EQ(0x40, format.frame_flags) << "the line style stays";
  EXPECT_EQ(45, format.frame_line_width);
  EXPECT_EQ(90, format.frame_distance);
}

TEST_F(ParagraphSetTest, LeftIndentStepsToTheNeighboursTextStart) {
  MakeParagraphs({u"before", u"this", u"after"});
  ParagraphFormat previous = Default();
  previous.left_indent = 567;
  SetFormat(1, previous);
  // The first paragraph and its mark take positions 0 to 6, so the caret stands in the second one.
  Select(8, 8);
  EXPECT_EQ(2, Set(QDM_SETLEFTINDENT, 0));
  EXPECT_EQ(567, FormatOf(2).left_indent);
  EXPECT_EQ(2, Set(QDM_SETLEFTINDENT, 0));
  EXPECT_EQ(1134, FormatOf(2).left_indent) << "then the next tab stop";
  // With wparam 1 the indent steps back through the same places, 1134 to 567 to 0.
  EXPECT_EQ(2, Set(QDM_SETLEFTINDENT, 1));
  EXPECT_EQ(567, FormatOf(2).left_indent) << "back to the neighbour";
  EXPECT_EQ(2, Set(QDM_SETLEFTINDENT, 1));
  EXPECT_EQ(0, FormatOf(2).left_indent);
  // At 0 there is nowhere further back to go, so the answer is 1.
  EXPECT_EQ(1, Set(QDM_SETLEFTINDENT, 1));
}

TEST_F(ParagraphSetTest, WholeRecordSetsEveryFieldThatIsSet) {
  MakeParagraphs({u"text"});
  ParagraphAttributes record;
  (void)GetParagraphAttributes(nullptr, &record);
  // The record counts alignment from zero like the stored field, not from one like
  // QDM_SETPARAALIGNMENT.
  record.alignment = 2;
  record.paragraph_flags = 0x8;
  record.line_spacing = static_cast<int16_t>(0x8000 | 5);
  record.left_indent = 300;
  record.structure_level = 4;
  EXPECT_EQ(2, SetWith(QDM_SETPARAFORMAT, 0, &record));
  ParagraphFormat format = FormatOf(1);
  EXPECT_EQ(2, (format.flags & kAlignmentMask) >> kAlignmentShift);
  EXPECT_EQ(0x8, format.flags & 0x3FFF);
  EXPECT_EQ(0x8000 | 20, static_cast<uint16_t>(format.line_spacing)) << "clamped like the message";
  EXPECT_EQ(0, format.left_indent) << "no text area in the record: indents stay";
  EXPECT_EQ(4, format.structure_level);
  // The text area supplies the limits for the indents; with it filled in, the same 300 is now
  // stored.
  record.text_area = RECT{0, 0, 9000, 14000};
  EXPECT_EQ(2, SetWith(QDM_SETPARAFORMAT, 0, &record));
  EXPECT_EQ(300, FormatOf(1).left_indent);
}

TEST_F(ParagraphSetTest, FailurePartWayPutsEveryParagraphBack) {
  MakeParagraphs({u"one", u"two", u"three"});
  const int16_t first_id = first()->Paragraph(1).format_id;
  // Counted before anything changes, to compare with the count after the failure.
  const int32_t references = ParagraphFormatReferences(static_cast<uint16_t>(first_id));
  ParagraphEntry& broken = first()->Paragraph(3);
  const int16_t kept = broken.format_id;
  // No format has this id, so the change fails at the third paragraph, after the first two were
  // already handled.
  broken.format_id = 999;
  EXPECT_EQ(0, Set(QDM_SETPARAALIGNMENT, 3));
  EXPECT_EQ(QDERR_PUBLIC(kErrorChangeParagraphFormat), TakePendingError());
  // The real id goes back before the checks below, so that the alignment can be read and
  // ExpectWhole finds the entry intact.
  broken.format_id = kept;
  EXPECT_EQ(first_id, first()->Paragraph(1).format_id);
  EXPECT_EQ(first_id, first()->Paragraph(2).format_id);
  // Matching ids alone would not show a lost or doubled reference, so the count has to match as
  // well.
  EXPECT_EQ(references, ParagraphFormatReferences(static_cast<uint16_t>(first_id)));
  // A change that was undone must not leave a layout request behind.
  EXPECT_EQ(0u, instance()->layout_request_bits & kLayoutParagraphFormats);
  EXPECT_EQ(1, Get(QDM_GETPARAALIGNMENT));
  ExpectWhole();
}

TEST_F(ParagraphSetTest, ChangedParagraphsShareInternedFormats) {
  MakeParagraphs({u"one", u"two"});
  EXPECT_EQ(2, Set(QDM_SETPARAALIGNMENT, 2));
  const int16_t id = first()->Paragraph(1).format_id;
  EXPECT_EQ(id, first()->Paragraph(2).format_id);
  // Equal formats share one pool entry, and it is counted once for each paragraph that uses it.
  EXPECT_EQ(2, ParagraphFormatReferences(static_cast<uint16_t>(id)));
}

TEST_F(ParagraphSetTest, DialogsThatCannotOpenAnswerFailed) {
  MakeParagraphs({u"text"});
  const int16_t before = first()->Paragraph(1).format_id;
  EXPECT_EQ(1, Set(QDM_PARAGRAPHDIALOG, 0)) << "opened and cancelled";
  EXPECT_EQ(1, Set(QDM_TABSDIALOG, 0)) << "opened and cancelled";
  EXPECT_EQ(0u, instance()->behaviour_options & 0x100);
  EXPECT_EQ(before, first()->Paragraph(1).format_id);
}

TEST_F(ParagraphSetTest, NullBuffersAreNotRead) {
  MakeParagraphs({u"text"});
  // Without a buffer the set messages answer 0, while the tab query below still answers 1.
  EXPECT_EQ(0, Set(QDM_SETINDENTS, 0, 0));
  EXPECT_EQ(0, Set(QDM_SETTABSTOPS, 1, 0));
  EXPECT_EQ(1, Get(QDM_GETTABSTOPS, 1, nullptr));
}

}  // namespace
}  // namespace qd::testing_format
