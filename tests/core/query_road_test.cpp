// The query family driven through messages: text and lengths, characters, lines,
// paragraphs, words, option read-back, view colours and host settings.
#include <gtest/gtest.h>

#include <string>

#include "support/editor_fixture.h"

namespace qdtest {
namespace {

class QueryRoad : public EditorTest {
 protected:
  // Uses EXPECT because the ASSERT macros return without a value and do not compile in a function
  // that returns one.
  HWND WithText(const char16_t* text) {
    HWND window = Create();
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)), 1);
    return window;
  }
};

// The two length messages count the paragraph mark as CR LF and answer 5; the document length
// counts it as one position and answers 4.
TEST_F(QueryRoad, AnswersLengthsAndTextOfTwoParagraphs) {
  HWND window = WithText(u"ab\nc");
  EXPECT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), 5);
  EXPECT_EQ(SendMessageW(window, QDM_GETTEXTLENGTHA, 0, 0), 5);
  EXPECT_EQ(SendMessageW(window, QDM_GETDOCUMENTLENGTH, 0, 0), 4);
  char16_t small[3] = {u'x', u'x', u'x'};
  EXPECT_EQ(SendMessageW(window, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(small)), 2);
  EXPECT_EQ(std::u16string(small), u"ab");
  EXPECT_EQ(SendMessageW(window, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(small)), 0);
  EXPECT_EQ(Text(window), u"ab\r\nc");
  char ansi[16] = {};
  // The ANSI message answers 1 for success and not the number of characters.
  EXPECT_EQ(SendMessageW(window, QDM_GETTEXTA, sizeof(ansi), reinterpret_cast<LPARAM>(ansi)), 1);
  EXPECT_STREQ(ansi, "ab\r\nc");
  char cut[3] = {};
  // A buffer that is too small still answers 1: "ab" and the terminator fill the 3 bytes, and the
  // rest is cut off.
  EXPECT_EQ(SendMessageW(window, QDM_GETTEXTA, sizeof(cut), reinterpret_cast<LPARAM>(cut)), 1);
  EXPECT_STREQ(cut, "ab");
}

TEST_F(QueryRoad, RawTextKeepsTheParagraphMarkAndNeedsASize) {
  HWND window = WithText(u"ab\nc");
  char16_t raw[8] = {};
  // The raw text keeps the mark as a single line feed, so 4 units are copied where WM_GETTEXT
  // would give 5.
  EXPECT_EQ(SendMessageW(window, QDM_GETRAWTEXT, 8, reinterpret_cast<LPARAM>(raw)), 4);
  EXPECT_EQ(std::u16string(raw), u"ab\nc");
  char16_t two[3] = {};
  // One of the 3 units is the terminator, which leaves room for "ab".
  EXPECT_EQ(SendMessageW(window, QDM_GETRAWTEXT, 3, reinterpret_cast<LPARAM>(two)), 2);
  EXPECT_EQ(std::u16string(two), u"ab");
  // No size: nothing is written, the answer is the size a whole copy needs.
  char16_t untouched[2] = {u'z', 0};
  EXPECT_EQ(SendMessageW(window, QDM_GETRAWTEXT, 0, reinterpret_cast<LPARAM>(untouched)), 5);
  // The required size of 5 is the 4 stored units and a terminator.
  EXPECT_EQ(untouched[0], u'z');
}

TEST_F(QueryRoad, CharactersAtPositions) {
  HWND window = WithText(u"ab\nc");
  const struct {
    LPARAM position;
    // Position 2 is the paragraph mark, a line feed (10). Position 4 is the end of the text and
    // answers 0, as do a negative position and one far outside.
    LRESULT expected;
  } cases[] = {{0, u'a'}, {1, u'b'}, {2, 10}, {3, u'c'}, {4, 0}, {-1, 0}, {100, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(SendMessageW(window, QDM_GETCHARAT, 0, c.position), c.expected) << c.position;
  }
}

TEST_F(QueryRoad, LinesAndParagraphsFromTheStore) {
  HWND window = WithText(u"ab\nc");
  // Lines and paragraphs are numbered from 1, character positions from 0.
  EXPECT_EQ(SendMessageW(window, QDM_LINEFROMCHAR, 0, 0), 1);
  EXPECT_EQ(SendMessageW(window, QDM_GETLINESTART, 0, 0), 0);
  EXPECT_EQ(SendMessageW(window, QDM_GETPARAGRAPHCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageW(window, QDM_PARAGRAPHFROMCHAR, 0, 0), 1);
  // Position 3 is the 'c' behind the mark at position 2, so it belongs to the second paragraph.
  EXPECT_EQ(SendMessageW(window, QDM_PARAGRAPHFROMCHAR, 0, 3), 2);
  // Paragraph 1 is not in a list and paragraph 9 does not exist; both answer 0, so the answer does
  // not tell the two apart.
  EXPECT_EQ(SendMessageW(window, QDM_GETLISTNUMBER, 1, 0), 0);
  EXPECT_EQ(SendMessageW(window, QDM_GETLISTNUMBER, 9, 0), 0);
  int32_t range[4] = {};
  EXPECT_EQ(SendMessageW(window, QDM_GETPARAGRAPHRANGE, 9, reinterpret_cast<LPARAM>(range)), 0);
  // A line that does not exist has no start.
  EXPECT_EQ(SendMessageW(window, QDM_GETLINESTART, 50, 0), 0);
}

TEST_F(QueryRoad, WordBoundsAroundAPosition) {
  HWND window = WithText(u"one two");
  // The first element is the position asked about, the other two receive the answer. Position 5
  // lies in "two", which starts at 4 and ends before 7.
  int32_t bounds[3] = {5, 0, 0};
  EXPECT_EQ(SendMessageW(window, QDM_GETWORDBOUNDS, 0, reinterpret_cast<LPARAM>(bounds)), 1);
  EXPECT_EQ(bounds[1], 4);
  EXPECT_EQ(bounds[2], 7);
}

TEST_F(QueryRoad, SelectionPackingAndCaretLocationErrors) {
  HWND window = WithText(u"abc");
  // Caret first, then anchor. The packed answer puts the anchor in the high word and the caret in
  // the low one: 65536 + 2.
  int32_t pair[2] = {2, 1};
  SendMessageW(window, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
  EXPECT_EQ(SendMessageW(window, QDM_GETSEL, 0, 0), (1 << 16) | 2);
  (void)TakeError();
  const int32_t past_end[3] = {1, 1, 50};
  EXPECT_EQ(SendMessageW(window, QDM_SETCARETLOCATION, 0, reinterpret_cast<LPARAM>(past_end)), 0);
  EXPECT_EQ(TakeError(), QDERR_PUBLIC(QDERR_CARET_COLUMN_OUTSIDE));
  const int32_t no_line[3] = {1, 40, 0};
  EXPECT_EQ(SendMessageW(window, QDM_SETCARETLOCATION, 0, reinterpret_cast<LPARAM>(no_line)), 0);
  EXPECT_EQ(TakeError(), QDERR_PUBLIC(QDERR_CARET_LINE_MISSING));
  // Neither refused request may have moved the caret or the anchor set above.
  EXPECT_EQ(SendMessageW(window, QDM_GETSEL, 0, 0), (1 << 16) | 2);
}

TEST_F(QueryRoad, ReadsBackOptionsWithPartnerBits) {
  HWND window = Create();
  // An option that is off reads back through its partner bit, so a window with nothing set answers
  // with the partner bits alone.
  EXPECT_EQ(static_cast<uint32_t>(SendMessageW(window, QDM_GETSTYLEOPTIONS, 0, 0)), 0xFF00FF00u);
  SendMessageW(window, QDM_SETSTYLEOPTIONS, 0x8, 0);
  // Option 0x8 has the partner 0x1000. Switching it on adds the one and removes the other:
  // 0xFF00FF00 becomes 0xFF00EF08.
  EXPECT_EQ(static_cast<uint32_t>(SendMessageW(window, QDM_GETSTYLEOPTIONS, 0, 0)), 0xFF00EF08u);
  WithInstance(window, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x1 | 0x8; });
  const auto behaviour = static_cast<uint32_t>(SendMessageW(window, QDM_GETBEHAVIOROPTIONS, 0, 0));
  EXPECT_EQ(behaviour & 0x1, 0x1u);
  // With 0x1 on as well, 0x8 is hidden in the read-back although its bit is set, and its partner
  // 0x8000 does not appear either.
  EXPECT_EQ(behaviour & (0x8 | 0x8000), 0u);
  uint32_t second = 0;
  // A pointer in lparam receives the second option word.
  SendMessageW(window, QDM_GETBEHAVIOROPTIONS, 0, reinterpret_cast<LPARAM>(&second));
  EXPECT_EQ(second & 0x1000, 0x1000u);  // the two-bit value 0x18 is 0
}

TEST_F(QueryRoad, ViewColoursAndTheirDefaults) {
  HWND window = Create();
  // Holds two groups of seven: the colours in use at 0 to 6 and the defaults at 7 to 13. In a new
  // window the two agree.
  int32_t colors[14] = {};
  // Room for one entry is refused; the call with 14 entries succeeds.
  EXPECT_EQ(SendMessageW(window, QDM_GETVIEWCOLORS, 1, reinterpret_cast<LPARAM>(colors)), 0);
  EXPECT_EQ(SendMessageW(window, QDM_GETVIEWCOLORS, 14, reinterpret_cast<LPARAM>(colors)), 1);
  const int32_t defaults[5] = {0x383838, 0xE8BD9B, 0xF5E5C3, 0x0000FF, 0xFF0000};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(colors[2 + i], defaults[i]) << i;
    EXPECT_EQ(colors[7 + 2 + i], defaults[i]) << i;
  }
  EXPECT_EQ(colors[0], colors[7]);
  // The desk and shade defaults are the visual theme's, derived from the window and button
  // face colours when no theme library is there.
  EXPECT_EQ(colors[7], 0xD9D9D9);
  EXPECT_EQ(colors[8], 0xC1C1C1);
  const uint32_t two[2] = {1, 2};
  EXPECT_EQ(SendMessageW(window, QDM_SETVIEWCOLORS, 2, reinterpret_cast<LPARAM>(two)), 0);
  // 0x80000000 stands in place of a colour, so only the middle entry gets a new one; the entry
  // after it still reads as its default.
  const uint32_t three[3] = {0x80000000, 0x123456, 0x80000000};
  EXPECT_EQ(SendMessageW(window, QDM_SETVIEWCOLORS, 3, reinterpret_cast<LPARAM>(three)), 1);
  EXPECT_EQ(SendMessageW(window, QDM_GETVIEWCOLORS, 14, reinterpret_cast<LPARAM>(colors)), 1);
  EXPECT_EQ(colors[1], 0x123456);
  EXPECT_EQ(colors[2], 0x383838);
}

// Only its address matters to the test.
INT FirstCallback(NotificationRecord*) { return 0; }

TEST_F(QueryRoad, HostSettingsAreStoredAndAnswered) {
  HWND window = Create();
  // A null callback answers 0 and keeps the one set before.
  EXPECT_EQ(SendMessageW(window, QDM_SETNOTIFYCALLBACK, 0, reinterpret_cast<LPARAM>(&FirstCallback)), 1);
  EXPECT_EQ(SendMessageW(window, QDM_SETNOTIFYCALLBACK, 0, 0), 0);
  WithInstance(window, [](qd::CEditorInstance* instance) {
    EXPECT_EQ(reinterpret_cast<void*>(instance->notify_callback), reinterpret_cast<void*>(&FirstCallback));
    // Cleared so that nothing the window sends later calls the function.
    instance->notify_callback = nullptr;
  });
  EXPECT_EQ(SendMessageW(window, QDM_SETCARETWIDTH, 1, 0), 1);
  EXPECT_EQ(SendMessageW(window, QDM_GETCARETWIDTH, 1, 0), 2);
  // 4 is refused and 3 accepted; the read-back afterwards shows the accepted one.
  EXPECT_EQ(SendMessageW(window, QDM_SETDIALOGUNIT, 4, 0), 0);
  EXPECT_EQ(SendMessageW(window, QDM_SETDIALOGUNIT, 3, 0), 1);
  EXPECT_EQ(SendMessageW(window, QDM_GETDIALOGUNIT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(window, QDM_SETMAXLENGTH, 77, 0), 1);
  // Sent between setting and reading the maximum length, which must still be 77 afterwards.
  EXPECT_EQ(SendMessageW(window, QDM_SETWORDBREAKLENGTH, 0, 0), 1);
  EXPECT_EQ(SendMessageW(window, QDM_GETMAXLENGTH, 0, 0), 77);
  EXPECT_EQ(SendMessageW(window, QDM_SETRESOLUTION, 120, 0), 1);
  EXPECT_EQ(SendMessageW(window, QDM_GETRESOLUTION, 0, 0), 120);
  COLORREF back = 0;
  // The answer tells where the colour comes from: 1 before one was set, 2 once the host has set
  // its own.
  EXPECT_EQ(SendMessageW(window, QDM_GETBACKCOLOR, 0, reinterpret_cast<LPARAM>(&back)), 1);
  EXPECT_EQ(SendMessageW(window, QDM_SETBACKCOLOR, 0, 0x00AABB), 1);
  // Setting the same colour again changes nothing and answers 0.
  EXPECT_EQ(SendMessageW(window, QDM_SETBACKCOLOR, 0, 0x00AABB), 0);
  EXPECT_EQ(SendMessageW(window, QDM_GETBACKCOLOR, 0, reinterpret_cast<LPARAM>(&back)), 2);
  EXPECT_EQ(back, 0x00AABBu);
  EXPECT_EQ(SendMessageW(window, QDM_SETALLOWEDOPERATIONS, 0x3, 0), 1);
  // The word stored by the message before is what the permission query answers.
  EXPECT_EQ(SendMessageW(window, QDM_GETEDITPERMISSIONS, 0, 0), 0x3);
}

// With wparam 0 the rectangle is copied and kept, so the second call still finds it. That call
// passes 1, which copies it and then empties it, so the third has nothing to report and answers 0.
TEST_F(QueryRoad, UpdateRectangleIsClearedOnlyWhenAsked) {
  HWND window = Create();
  WithInstance(window, [](qd::CEditorInstance* instance) { instance->update_rect = RECT{1, 2, 30, 40}; });
  RECT rect = {};
  EXPECT_EQ(SendMessageW(window, QDM_GETUPDATERECT, 0, reinterpret_cast<LPARAM>(&rect)), 1);
  EXPECT_EQ(rect.right, 30);
  EXPECT_EQ(SendMessageW(window, QDM_GETUPDATERECT, 1, reinterpret_cast<LPARAM>(&rect)), 1);
  EXPECT_EQ(SendMessageW(window, QDM_GETUPDATERECT, 1, reinterpret_cast<LPARAM>(&rect)), 0);
}

TEST_F(QueryRoad, ViewMetafileWithExcludedFlagsFails) {
  HWND window = Create();
  (void)TakeError();
  // The pending error was taken just before, so the code checked next can only come from this
  // refused flag.
  EXPECT_EQ(SendMessageW(window, QDM_GETVIEWMETAFILE, 0x20, 0), 0);
  EXPECT_EQ(TakeError(), QDERR_PUBLIC(QDERR_METAFILE_FLAGS));
}

}  // namespace
}  // namespace qdtest
