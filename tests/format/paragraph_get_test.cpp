// Reading the merged paragraph format of the selection.
#include "format/tab_stops.h"
#include "paragraph_fixture.h"
#include "store/font_table.h"

namespace qd::testing_format {
namespace {

// Checks what the paragraph get messages answer when the selected paragraphs agree and when they
// differ. A test builds paragraphs, gives them formats through SetFormat and reads them with Get,
// which calls the handler without a window. MakeParagraphs leaves the whole text selected, so
// reading a single paragraph needs a Select first. Values that differ come back as a marker that
// depends on the message, such as 5 for alignment or -1 for the structure level. LineSpacingAnswer
// and MergeTabStops are also called on their own.
class ParagraphGetTest : public ParagraphTest {
 protected:
  // Gives every run a real font whose line (height plus external leading) measures `height`.
  int16_t UseMeasuredFont(int32_t height) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = 400;
    std::memcpy(font.lfFaceName, u"Arial", sizeof(u"Arial"));
    int16_t id = 0;
    EXPECT_EQ(kOk, fonts().TryInternFont(font, 100, 100, &id));
    // A run owns one reference to its font, so the old font is released and the new one counted
    // before the id is replaced. The reference from TryInternFont keeps the new font alive during
    // the loop.
    for (CharRun& run : first()->runs) {
      EXPECT_EQ(kOk, fonts().TryRelease(run.font_id, false));
      EXPECT_EQ(kOk, fonts().TryAddRef(&id));
      run.font_id = id;
    }
    // Gives back the reference from TryInternFont; from here on only the runs hold the font.
    EXPECT_EQ(kOk, fonts().TryRelease(id, false));
    return id;
  }
};

TEST_F(ParagraphGetTest, LeftAndCentredReadMixed) {
  MakeParagraphs({u"left", u"centred"});
  ParagraphFormat centred = Default();
  // The stored field counts from zero and the message from one, so 2 in the flags reads as 3.
  centred.flags = 2 << kAlignmentShift;
  SetFormat(2, centred);
  EXPECT_EQ(5, Get(QDM_GETPARAALIGNMENT));
  Select(0, 2);
  EXPECT_EQ(1, Get(QDM_GETPARAALIGNMENT));
  // The first paragraph and its mark take positions 0 to 4, so 6 lies inside the second.
  Select(6, 6);
  EXPECT_EQ(3, Get(QDM_GETPARAALIGNMENT));
}

TEST_F(ParagraphGetTest, LineSpacingAnswersTwipsAndPercent) {
  MakeParagraphs({u"one", u"two"});
  UseMeasuredFont(240);
  ASSERT_EQ(240, GetCommonLineHeight(instance(), first(), 1, first()->length + 1));
  // The answer holds twips in the high word and percent in the low word. Bit 0x8000 marks an exact
  // spacing in twips, otherwise the value is a percentage. With a line height of 240, exact 300
  // gives 300 * 100 / 240 = 125 percent, and 150 percent gives 360 twips.
  struct Case {
    int16_t spacing;
    LRESULT answer;
  } cases[] = {
      {static_cast<int16_t>(0x8000 | 300), 300 << 16 | 125},
      {150, 360 << 16 | 150},
      {100, 240 << 16 | 100},
  };
  for (const Case& c : cases) {
    ParagraphFormat format = Default();
    format.line_spacing = c.spacing;
    SetFormat(1, format);
    SetFormat(2, format);
    EXPECT_EQ(c.answer, Get(QDM_GETLINESPACING)) << c.spacing;
  }
  ParagraphFormat other = Default();
  other.line_spacing = 150;
  // Paragraph 1 still has the 100 percent of the last case, so the two now differ.
  SetFormat(2, other);
  EXPECT_EQ(0, Get(QDM_GETLINESPACING)) << "differing spacings";
}

TEST_F(ParagraphGetTest, LineSpacingWithoutCommonHeightLeavesThatSideZero) {
  MakeParagraphs({u"plain"});  // the fixture's font has no handle: no height to measure
  ParagraphFormat format = Default();
  format.line_spacing = static_cast<int16_t>(0x8000 | 300);
  SetFormat(1, format);
  // Exact twips need no font and stay in the high word; the percentage depends on the line height
  // and stays 0.
  EXPECT_EQ(300 << 16, Get(QDM_GETLINESPACING));
}

TEST(LineSpacingAnswer, EachHalfIsCappedAtSixteenBits) {
  EXPECT_EQ(32000u << 16 | 0xFFFF, LineSpacingAnswer(static_cast<int16_t>(0x8000 | 32000), 20));
  EXPECT_EQ(0xFFFFu << 16 | 10000, LineSpacingAnswer(10000, 32000));
}

TEST_F(ParagraphGetTest, FlagBitsDifferingStandInNeitherHalf) {
  MakeParagraphs({u"kept", u"loose"});
  ParagraphFormat kept = Default();
  kept.flags = kParagraphKeepTogether | 0x8;
  ParagraphFormat loose = Default();
  loose.flags = 0x8;
  SetFormat(1, kept);
  SetFormat(2, loose);
  // The low word holds the flags set in both paragraphs, the high word those clear in both. A flag
  // set in only one of them is missing from both words, which tells mixed apart from off.
  const LRESULT flags = Get(QDM_GETPARAFLAGS);
  EXPECT_EQ(0, flags & 0x1);
  EXPECT_EQ(0, flags & 0x10000);
  EXPECT_EQ(0x8, flags & 0x8) << "set in both";
  EXPECT_EQ(0x100 << 16, flags & (0x100 << 16)) << "clear in both";
}

TEST_F(ParagraphGetTest, TabAnswerKeepsCommonStopsWithMixedLeaders) {
  MakeParagraphs({u"A", u"B"});
  ParagraphFormat a = Default();
  ParagraphFormat b = Default();
  // An unused stop is type 1 at kEmptyTabPosition, not a zeroed record, so the slots are filled
  // before the real stops go in.
  for (int i = 0; i < kTabStopCount; ++i) a.tabs[i] = b.tabs[i] = TabStop{1, kEmptyTabPosition, 0};
  a.tabs[0] = TabStop{1, 1134, 0};
  a.tabs[1] = TabStop{2, 2268, 0};
  b.tabs[0] = TabStop{1, 1134, 1};
  b.tabs[1] = TabStop{1, 2268, 0};
  SetFormat(1, a);
  SetFormat(2, b);
  TabStop answer[kTabStopCount];
  // A pattern other than zero shows up any slot the handler fails to write.
  std::memset(answer, 0xCC, sizeof(answer));
  EXPECT_EQ(1, Get(QDM_GETTABSTOPS, 1, answer));
  EXPECT_EQ(1, answer[0].type);
  EXPECT_EQ(1134, V(answer[0].position));
  // The stop at 1134 agrees in type and position but not in leader, and 15 stands for the mixed
  // leader.
  EXPECT_EQ(15, V(answer[0].leader));
  // The stops at 2268 have types 2 and 1, so they are not common and drop out; the remaining slots
  // must read as zero.
  for (int i = 1; i < kTabStopCount; ++i) {
    EXPECT_EQ(0, answer[i].type + V(answer[i].position) + V(answer[i].leader)) << i;
  }
}

TEST_F(ParagraphGetTest, TabRepliesInPixelsAndOtherForms) {
  MakeParagraphs({u"one"});
  ParagraphFormat format = Default();
  format.tabs[0] = TabStop{1, 1440, 0};
  format.tabs[1] = TabStop{5, 0, 0};
  for (int i = 2; i < kTabStopCount; ++i) format.tabs[i] = TabStop{1, kEmptyTabPosition, 0};
  SetFormat(1, format);
  TabEntry entries[kTabStopCount];
  EXPECT_EQ(1, Get(QDM_GETTABS, 0, entries));
  // 1440 twips are one inch, which is 96 pixels at 96 dpi and zoom 100. With wparam 1 the same
  // message answers in twips, and zoom 200 doubles the pixels to 192.
  EXPECT_EQ(96, V(entries[0].position));
  EXPECT_EQ(5, entries[1].type);
  EXPECT_EQ(0, V(entries[1].position));
  EXPECT_EQ(0, entries[2].type + V(entries[2].position)) << "empty stops read as zero";
  EXPECT_EQ(1, Get(QDM_GETTABS, 1, entries));
  EXPECT_EQ(1440, V(entries[0].position));
  instance()->zoom = 200;
  int32_t positions[kTabStopCount];
  EXPECT_EQ(1, Get(QDM_GETTABPOSITIONS, 0, positions));
  EXPECT_EQ(192, positions[0]);
  int32_t types[kTabStopCount];
  EXPECT_EQ(1, Get(QDM_GETTABTYPES, 0, types));
  EXPECT_EQ(1, types[0]);
  EXPECT_EQ(5, types[1]);
}

TEST_F(ParagraphGetTest, IndentsFrameColoursAndLevel) {
  MakeParagraphs({u"one", u"two"});
  ParagraphFormat a = Default();
  a.left_indent = 100;
  a.space_after = 50;
  a.frame_line_width = 20;
  a.frame_distance = 40;
  a.list_format.background_color = 0xFF;
  a.structure_level = 2;
  // Copying a keeps the other fields equal, so only left indent, frame distance and level can read
  // as mixed.
  ParagraphFormat b = a;
  b.left_indent = 200;
  b.frame_distance = 80;
  b.structure_level = 3;
  SetFormat(1, a);
  SetFormat(2, b);
  int32_t indents[5];
  // The return value carries the document width in its low word and the height in its high word,
  // apart from the buffer.
  EXPECT_EQ(9000 | 14000 << 16, Get(QDM_GETINDENTS, 0, indents));
  // 0x8000 marks the left indents 100 and 200 as differing, while the common space after still
  // comes through in the last slot.
  EXPECT_EQ(0x8000, indents[0]);
  EXPECT_EQ(50, indents[4]);
  uint32_t frame = 0;
  Get(QDM_GETPARAFRAME, 0, &frame);
  // The low word is the common line width; 0xFFFF in the high word says that the distances 40 and
  // 80 differ.
  EXPECT_EQ(20u | 0xFFFFu << 16, frame);
  uint32_t colors[2];
  EXPECT_EQ(1, Get(QDM_GETPARACOLORS, 0, colors));
  EXPECT_EQ(0xFFu, colors[0]);
  EXPECT_EQ(0x40000000u, colors[1]);
  EXPECT_EQ(-1, Get(QDM_GETSTRUCTURELEVEL));
  Select(0, 0);
  EXPECT_EQ(2, Get(QDM_GETSTRUCTURELEVEL));
}

TEST_F(ParagraphGetTest, MissingFormatAnswersZeroAndReportsTheError) {
  MakeParagraphs({u"one"});
  ParagraphEntry& entry = first()->Paragraph(1);
  // The entry still owns a reference to its real format, so that id must go back once the failed
  // read has been checked.
  const int16_t kept = entry.format_id;
  entry.format_id = 999;
  EXPECT_EQ(0, Get(QDM_GETPARAALIGNMENT));
  EXPECT_EQ(QDERR_PUBLIC(kErrorReadParagraphFormat), TakePendingError());
  entry.format_id = kept;
}

TEST(MergeTabStops, RightMostStopsMatchAtTheEnd) {
  TabStop answer[kTabStopCount] = {{1, 500, 0}, {5, 0, 0}};
  TabStop other[kTabStopCount] = {{1, 500, 0}, {1, 800, 0}, {5, 0, 2}};
  // The initialisers leave the later slots zeroed, which is not how an unused stop is stored, so
  // both loops fill them.
  for (int i = 2; i < kTabStopCount; ++i) answer[i] = TabStop{1, kEmptyTabPosition, 0};
  for (int i = 3; i < kTabStopCount; ++i) other[i] = TabStop{1, kEmptyTabPosition, 0};
  // The merge writes into its second argument. The type 5 stops match although they stand in slots
  // 1 and 2, the stop at 800 drops out, and the leaders 0 and 2 become 15.
  MergeTabStops(other, answer);
  EXPECT_EQ(500, V(answer[0].position));
  EXPECT_EQ(5, answer[1].type);
  EXPECT_EQ(0, V(answer[1].position));
  EXPECT_EQ(15, V(answer[1].leader));
  EXPECT_EQ(0, answer[2].type);
}

}  // namespace
}  // namespace qd::testing_format
