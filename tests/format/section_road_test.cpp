// Section and page messages through the road a host takes: messages to a real editor window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/section_format.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

// Nothing is masked, so lo must stay below 0x10000 or it spills into the high half; Words(2, 0) is
// simply 2.
WPARAM Words(WPARAM lo, WPARAM hi) { return lo | (hi << 16); }

// Fixture for tests that read every result back through messages, so what they check is what a
// host would see. Only the view bit is set behind the messages, in PageView.
class SectionRoad : public OneEditorTest {
 protected:
  using OneEditorTest::Send;
  // The using-declaration keeps the base overloads visible beside this pointer version, which
  // would otherwise hide them. A literal 0 converts equally well to a pointer and to an integer,
  // so scalar calls have to spell out LPARAM{0}.
  LRESULT Send(UINT message, WPARAM wparam, const void* lparam) {
    return SendMessageW(editor_, message, wparam, reinterpret_cast<LPARAM>(lparam));
  }

  // Accepts any nonzero answer because the message returns 1 or 2 depending on the view, and
  // callers here care only about the rectangle.
  RECT Margins() {
    RECT r{};
    EXPECT_NE(Send(QDM_GETPAGEMARGINS, 0, &r), 0);
    return r;
  }
  void ExpectPage(INT width, INT height) {
    INT size[2] = {0, 0};
    EXPECT_EQ(Send(QDM_GETPAGESIZE, 0, size), 1);
    EXPECT_EQ(size[0], width);
    EXPECT_EQ(size[1], height);
  }
  void ExpectMargins(LONG left, LONG top, LONG right, LONG bottom) {
    const RECT r = Margins();
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
  }
  // Flips bit 0x100 of view_mode directly in the instance and leaves its other bits alone. The
  // cast is needed because | and & promote the 16-bit field to int.
  void PageView(bool on) {
    WithInstance(editor_, [on](qd::CEditorInstance* instance) {
      instance->view_mode = static_cast<uint16_t>(on ? instance->view_mode | 0x100 : instance->view_mode & ~0x100);
    });
  }
};

TEST_F(SectionRoad, DefaultSectionReadsBack) {
  ExpectPage(11906, 16838);
  // Together with the page width this leaves a text width of 11906 - 1134 - 1134 = 9638, the
  // figure the column tests below depend on.
  ExpectMargins(1134, 1134, 1134, 1134);
  RECT r{};
  // The return value carries the view: 1 outside page view, 2 inside it.
  EXPECT_EQ(Send(QDM_GETPAGEMARGINS, 0, &r), 1);
  PageView(true);
  EXPECT_EQ(Send(QDM_GETPAGEMARGINS, 0, &r), 2) << "page view";
  EXPECT_EQ(static_cast<uint32_t>(Send(QDM_GETSECTIONFLAGS, 0)), 0x80000A20u);
  EXPECT_EQ(Send(QDM_GETSECTIONCOUNT, 0), 1);
  EXPECT_EQ(Send(QDM_GETCURRENTSECTION, 0), 1);
  EXPECT_EQ(Send(QDM_GETSECTIONCOLUMNS, 0, LPARAM{0}), 1);
  // Starting from 7 proves that the message writes both zeros itself.
  INT line[2] = {7, 7};
  EXPECT_EQ(Send(QDM_GETCOLUMNLINE, 0, line), 1);
  EXPECT_EQ(line[0], 0);
  EXPECT_EQ(line[1], 0);
}

TEST_F(SectionRoad, OrientationTurnsThePageAndRotatesTheMargins) {
  // Four different values, so that each margin can be followed to its new side when the page
  // turns.
  RECT margins{100, 200, 300, 400};
  Log().events.clear();
  // The setter answers 2 when something changed and 1 when the section already had these values.
  EXPECT_EQ(Send(QDM_SETPAGEMARGINS, Words(0, 0), &margins), 2);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_HEADERFOOTERPOSCHANGED), 1);
  EXPECT_EQ(Send(QDM_SETPAGEMARGINS, Words(0, 0), &margins), 1) << "nothing left to change";
  ExpectPage(11906, 16838);

  // Turning to landscape swaps width and height and moves each margin one side round: the old
  // bottom 400 becomes left, left 100 becomes top, top 200 becomes right and right 300 becomes
  // bottom.
  EXPECT_EQ(Send(QDM_SETSECTIONFLAGS, 0, LPARAM{0x40000000}), 2);
  ExpectPage(16838, 11906);
  ExpectMargins(400, 100, 200, 300);
  // The mask covers both orientation bits, so this also checks that 0x80000000 was dropped and not
  // merely joined by the new one.
  EXPECT_EQ(static_cast<uint32_t>(Send(QDM_GETSECTIONFLAGS, 0)) & 0xC0000000u, 0x40000000u);
  EXPECT_EQ(Send(QDM_SETSECTIONFLAGS, 0, LPARAM{0x40000000}), 1);

  // The opposite turn must rotate the margins the other way; a second turn in the same direction
  // would leave them upside down instead of back at 100, 200, 300, 400.
  EXPECT_EQ(Send(QDM_SETSECTIONFLAGS, 0, LPARAM{static_cast<LPARAM>(0x80000000u)}), 2);
  ExpectPage(11906, 16838);
  ExpectMargins(100, 200, 300, 400);
}

// Each refused change answers 0, reports its code and leaves the section as it was.
TEST_F(SectionRoad, RefusedChangesReportAndChangeNothing) {
  // A case with values passes a pointer to them as lparam; a case without passes scalar itself.
  struct Case {
    const char* what;
    UINT message;
    WPARAM wparam;
    std::vector<INT> values;
    LPARAM scalar;
    uint16_t code;
  };
  // The margins take 2268, more than a page of 2000. Twenty equal columns need 19 gaps of 600,
  // 11400 against a text width of 9638, and 5000 + 5000 + 283 = 10283 is too wide as well. The
  // negative and zero cases all add up to less than 9638, so a check of the sum alone would let
  // them through.
  const std::vector<Case> cases = {
      {"page narrower than its margins", QDM_SETPAGESIZE, 0, {2000, -1}, 0, QDERR_SECTION_TEXT_TOO_NARROW},
      {"equal columns too narrow", QDM_SETEQUALCOLUMNS, Words(20, 0), {}, 600, QDERR_COLUMNS_TOO_NARROW},
      {"explicit widths wider than the text", QDM_SETSECTIONCOLUMNS, Words(2, 0), {5000, 5000, 283}, 0,
       QDERR_COLUMNS_TOO_WIDE},
      {"a negative column width", QDM_SETSECTIONCOLUMNS, Words(2, 0), {-200, 4000, 283}, 0, QDERR_COLUMNS_TOO_NARROW},
      {"a zero column width", QDM_SETSECTIONCOLUMNS, Words(2, 0), {0, 4000, 283}, 0, QDERR_COLUMNS_TOO_NARROW},
      {"a negative gap", QDM_SETSECTIONCOLUMNS, Words(2, 0), {4000, 4000, -5}, 0, QDERR_COLUMNS_TOO_NARROW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Events and the stored error are cleared for each case, so the counts and the code below
    // belong to this message alone.
    Log().events.clear();
    (void)TakeError();
    const LPARAM lparam = c.values.empty() ? c.scalar : reinterpret_cast<LPARAM>(c.values.data());
    EXPECT_EQ(Send(c.message, c.wparam, lparam), 0);
    EXPECT_EQ(TakeError(), QDERR_PUBLIC(c.code));
    EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_ERROR), 1);
    EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 0);
    ExpectPage(11906, 16838);
    EXPECT_EQ(Send(QDM_GETSECTIONCOLUMNS, 0, LPARAM{0}), 1);
  }
}

TEST_F(SectionRoad, WholeRecordIsCheckedBeforeAnythingChanges) {
  // A header distance above half the page height is refused even though the margins and the
  // header kinds of the same record would have been fine.
  std::vector<uint8_t> bytes(104, 0);
  auto* record = reinterpret_cast<qd::SectionFormat*>(bytes.data());
  // All ones reads as -1 in the signed distance and margin fields, which means keep the present
  // value. The fields set below either carry a change or need a neutral value other than all ones.
  std::memset(bytes.data(), 0xFF, bytes.size());
  record->flags = 0x1 | 0x1000000;  // add a header, remove it: no windows exist, nothing to do
  record->margins[0] = 500;
  // Half the page height is 16838 / 2 = 8419, so 9000 is over the limit.
  record->header_distance = 9000;
  record->columns = 0;
  record->separator_color = 0x80000000;
  for (uint32_t& color : record->border_colors) color = 0x80000000;
  record->border_flags = 0;
  (void)TakeError();
  EXPECT_EQ(Send(QDM_SETSECTIONFORMAT, 0, bytes.data()), 0);
  EXPECT_EQ(TakeError(), QDERR_PUBLIC(QDERR_HEADER_DISTANCE_TOO_LARGE));
  // The left margin of 500 was acceptable by itself but must not have been applied, since the
  // record is refused as a whole.
  ExpectMargins(1134, 1134, 1134, 1134);

  // Only the offending field is replaced, so the success that follows shows it was the sole reason
  // for the refusal.
  record->header_distance = -1;
  EXPECT_EQ(Send(QDM_SETSECTIONFORMAT, 0, bytes.data()), 2);
  ExpectMargins(500, 1134, 1134, 1134);
  EXPECT_EQ(Send(QDM_SETSECTIONFORMAT, 0, bytes.data()), 2) << "a record that changes nothing still answers 2";
}

TEST_F(SectionRoad, EqualColumnsReadBackAsWidthsAndGaps) {
  // Each width is the text width less the gap, halved and rounded down: (9638 - 283) / 2 = 4677.
  EXPECT_EQ(Send(QDM_SETEQUALCOLUMNS, Words(2, 0), LPARAM{283}), 2);
  INT columns[3] = {};
  EXPECT_EQ(Send(QDM_GETSECTIONCOLUMNS, Words(2, 0), columns), 2);
  // The widths first, then the gaps.
  EXPECT_EQ(columns[0], 4677);
  EXPECT_EQ(columns[1], 4677);
  EXPECT_EQ(columns[2], 283);
  // With a null buffer the message only reports the number of columns.
  EXPECT_EQ(Send(QDM_GETSECTIONCOLUMNS, 0, LPARAM{0}), 2);
  (void)TakeError();
  // Three columns would take three widths and two gaps, hence five values. The section has two,
  // and a count that doesn't match is refused.
  INT three[5] = {};
  EXPECT_EQ(Send(QDM_GETSECTIONCOLUMNS, Words(3, 0), three), 0);
  EXPECT_EQ(TakeError(), QDERR_PUBLIC(QDERR_COLUMN_COUNT_MISMATCH));

  // 3000 + 6000 + 600 = 9600 just fits the text width of 9638.
  const INT explicit_widths[3] = {3000, 6000, 600};
  EXPECT_EQ(Send(QDM_SETSECTIONCOLUMNS, Words(2, 0), explicit_widths), 2);
  EXPECT_EQ(Send(QDM_GETSECTIONCOLUMNS, Words(2, 0), columns), 2);
  EXPECT_EQ(columns[0], 3000);
  EXPECT_EQ(columns[1], 6000);
  EXPECT_EQ(columns[2], 600);
  // The default flags 0x80000A20 contain 0x20 of this pair; after explicit widths only 0x40 may be
  // set.
  EXPECT_EQ(static_cast<uint32_t>(Send(QDM_GETSECTIONFLAGS, 0)) & 0x60u, 0x40u);
}

TEST_F(SectionRoad, ColumnLineAndPageBorders) {
  const INT line[2] = {30, 0x0000FF};
  EXPECT_EQ(Send(QDM_SETCOLUMNLINE, 0, line), 1);
  // 0xFFFF for the width and 0x80000000 for the colour mean keep, so the read below still finds 30
  // and 0xFF. The cast is needed because the colour doesn't fit a signed INT in a braced list.
  const INT keep[2] = {0xFFFF, static_cast<INT>(0x80000000u)};
  EXPECT_EQ(Send(QDM_SETCOLUMNLINE, 0, keep), 1);
  INT read[2] = {};
  EXPECT_EQ(Send(QDM_GETCOLUMNLINE, 0, read), 1);
  EXPECT_EQ(read[0], 30);
  EXPECT_EQ(read[1], 0xFF);

  QDPAGEBORDERS borders{};
  borders.size = 44;
  // Every side starts with its keep values, so the message changes nothing but the width at index
  // 1.
  for (int k = 0; k < 4; ++k) {
    borders.widths[k] = -1;
    borders.distances[k] = -1;
    borders.colors[k] = 0x80000000u;
  }
  borders.widths[1] = 20;
  borders.flags = 0x1 | (0x8u << 16);
  EXPECT_EQ(Send(QDM_SETPAGEBORDERS, 0, &borders), 2);
  EXPECT_EQ(Send(QDM_SETPAGEBORDERS, 0, &borders), 1);
  QDPAGEBORDERS out{};
  out.size = 44;
  EXPECT_EQ(Send(QDM_GETPAGEBORDERS, 0, &out), 1);
  // Fields are copied to locals first because EXPECT_EQ takes its operands by reference. The
  // distance 454 and the colour 0x40000000 were not sent: they are what the section held where the
  // keep values went in.
  const SHORT width = out.widths[1], distance = out.distances[0];
  const DWORD color = out.colors[2], flags = out.flags;
  EXPECT_EQ(width, 20);
  EXPECT_EQ(distance, 454);
  EXPECT_EQ(color, 0x40000000u);
  EXPECT_EQ(flags, 0x1u | (0x1Eu << 16));
  // A size other than the expected 44 is refused before anything is written; the 77 would reveal a
  // partial write.
  QDPAGEBORDERS wrong{};
  wrong.size = 40;
  wrong.widths[0] = 77;
  EXPECT_EQ(Send(QDM_GETPAGEBORDERS, 0, &wrong), 0);
  const SHORT untouched = wrong.widths[0];
  EXPECT_EQ(untouched, 77);
}

TEST_F(SectionRoad, BreakAtTheCaretStartsASecondSection) {
  SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"first line"));
  // Position 5 lies between "first" and the space, in the middle of a paragraph, so the break has
  // to insert a mark of its own.
  INT caret[2] = {5, 5};
  SendMessageW(editor_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(caret));
  // An lparam of -1 places the break at the caret, and 0x200 becomes the start flag of the new
  // section, read back at the end of the test.
  EXPECT_EQ(Send(QDM_INSERTSECTIONBREAK, 0x200, LPARAM{-1}), 1);
  EXPECT_EQ(Send(QDM_GETSECTIONCOUNT, 0), 2);
  EXPECT_EQ(Send(QDM_GETCURRENTSECTION, 0), 2);
  INT one[2] = {}, two[2] = {};
  EXPECT_EQ(Send(QDM_GETSECTIONRANGE, 1, one), 1);
  EXPECT_EQ(Send(QDM_GETSECTIONRANGE, 2, two), 1);
  EXPECT_EQ(one[0], 1);
  // Starts are one-based, so two[0] - 1 is a zero-based position, and the 1 added to one[1] steps
  // over the inserted mark.
  EXPECT_EQ(one[1] + 1, two[0] - 1) << "the second begins right after the first";
  EXPECT_EQ(two[1], 11) << "the document length: ten characters and the new mark";
  EXPECT_EQ(Send(QDM_GETSECTIONRANGE, 3, one), 0);

  // Each section keeps its own format; the selector names one of them.
  const INT size[2] = {12000, -1};
  EXPECT_EQ(Send(QDM_SETPAGESIZE, 2, size), 2);
  INT read[2] = {};
  EXPECT_EQ(Send(QDM_GETPAGESIZE, 1, read), 1);
  EXPECT_EQ(read[0], 11906);
  EXPECT_EQ(Send(QDM_GETPAGESIZE, 2, read), 1);
  EXPECT_EQ(read[0], 12000);
  // Selector 0 spans the sections instead of picking the one with the caret, which would have
  // answered 12000.
  EXPECT_EQ(Send(QDM_GETPAGESIZE, 0, read), 1);
  EXPECT_EQ(read[0], -1) << "the sections differ";
  EXPECT_EQ(static_cast<uint32_t>(Send(QDM_GETSECTIONFLAGS, 2)) & 0x300u, 0x200u);
}

TEST_F(SectionRoad, BreakAtAPositionKeepsItsStartFlags) {
  SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"one\ntwo"));
  // Position 4 is the "t" of "two", already the start of a paragraph. The text therefore stays at
  // 7 characters, and the one-based start of the new section is 5.
  EXPECT_EQ(Send(QDM_INSERTSECTIONBREAK, 0x100, LPARAM{4}), 1) << "at a paragraph start: no new mark";
  EXPECT_EQ(Send(QDM_GETSECTIONCOUNT, 0), 2);
  INT two[2] = {};
  EXPECT_EQ(Send(QDM_GETSECTIONRANGE, 2, two), 1);
  EXPECT_EQ(two[0], 5);
  EXPECT_EQ(two[1], 7);
  EXPECT_EQ(static_cast<uint32_t>(Send(QDM_GETSECTIONFLAGS, 2)) & 0x300u, 0x100u);
  // The first section keeps the 0x200 of the default flags; the 0x100 given to the break belongs
  // to the section it starts.
  EXPECT_EQ(static_cast<uint32_t>(Send(QDM_GETSECTIONFLAGS, 1)) & 0x300u, 0x200u);
  EXPECT_EQ(Send(QDM_INSERTSECTIONBREAK, 0, LPARAM{1000}), 1) << "clamped to the document end";
  EXPECT_EQ(Send(QDM_GETSECTIONCOUNT, 0), 3);
}

TEST_F(SectionRoad, PaperListOfTheDisplay) {
  EXPECT_EQ(SendMessageW(editor_, QDM_SETFORMATTINGDEVICE, 1, 0), 2);
  auto list = reinterpret_cast<HGLOBAL>(Send(QDM_GETPAPERSIZES, 0));
  ASSERT_NE(list, nullptr);
  // Mirrors the layout of one list entry: two 4-byte numbers and 64 two-byte characters, 4 + 4 +
  // 128 = 136 bytes. Any padding or different name length would shift every later entry.
  struct Entry {
    INT width, height;
    WCHAR name[64];
  };
  static_assert(sizeof(Entry) == 136);
  // The handle is used as a pointer without GlobalLock, which works for a fixed block, where the
  // two are the same value.
  const auto* entries = static_cast<const Entry*>(list);
  // The list carries no count; it ends at an entry whose width, height and name are all zero.
  int n = 0;
  while (entries[n].width != 0 || entries[n].height != 0 || entries[n].name[0] != 0) ++n;
  EXPECT_EQ(n, 105);
  EXPECT_EQ(std::u16string(entries[7].name), u"A4");
  EXPECT_EQ(entries[7].width, 11906);
  EXPECT_EQ(entries[7].height, 16838);
  // GlobalFree returns null on success.
  EXPECT_EQ(GlobalFree(list), nullptr) << "the caller owns the list";
}

}  // namespace
}  // namespace qdtest
