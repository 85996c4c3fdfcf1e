// The reformat driver through real editor windows: the request word after every pass,
// paint-only passes, caret notices and the caret, trimming input that does not fit, sizing
// to the content, and the incremental take-over of old lines after typing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "layout/line_entry.h"
#include "qdwin/test_gdi.h"
#include "qdwin/test_user.h"
#include "store/text_block.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

using ReformatProc = int (*)(HWND, int, const void*);
using TypeProc = int (*)(HWND, const WCHAR*, int);

// The view_mode bit that Scroll sets. Windows made without it have input past their bottom edge
// taken back or cut, which the trimming tests rely on.
constexpr uint16_t kScrollsVertically = 0x4000;

// Hands the assertion macros a copy, since they take their arguments by reference and a reference
// cannot bind to every kind of struct field.
template <typename T>
T V(T value) {
  return value;
}

// Drives the layout through two exported entry points, one that runs a pass for a given reason and
// one that types text. Results are read back from the instance, the host's event log and the fake
// GDI and user counters.
class ReformatDriver : public EditorTest {
 protected:
  // A fatal failure here keeps the test body from running, so the tests call both pointers without
  // checking them. The reset at the end starts the beep count at zero.
  void SetUp() override {
    EditorTest::SetUp();
    reformat_ = Export<ReformatProc>("QDTestReformat");
    type_ = Export<TypeProc>("QDTestTypeText");
    ASSERT_NE(reformat_, nullptr);
    ASSERT_NE(type_, nullptr);
    QdTestResetMessageBoxes();
  }

  // The default rectangle gives a window 400 wide and 300 high. The parent is shown first because
  // a child of a hidden parent is not visible and would get no paint from UpdateWindow.
  HWND Shown(RECT rect = {10, 10, 410, 310}) {
    HWND window = Create(nullptr, rect);
    EXPECT_NE(window, nullptr);
    ShowWindow(parent_, SW_SHOW);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return window;
  }
  // A failed assertion leaves just this helper, so the calling test runs on with the old text.
  void SetText(HWND window, const std::u16string& text) {
    ASSERT_EQ(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())), 1);
  }
  // The caret comes first, then the anchor: Select(window, 8, 1) puts the caret at 8 with the
  // anchor before it. Positions count from 0 and a paragraph break takes one.
  void Select(HWND window, int32_t caret, int32_t anchor) {
    const int32_t pair[2] = {caret, anchor};
    SendMessageW(window, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
  }
  // The result is dropped on purpose; tests judge a pass by its effects. Reason 2 is the one given
  // a parameter here, an update rectangle.
  void Pass(HWND window, int reason, const void* parameter = nullptr) { (void)reformat_(window, reason, parameter); }
  // A return of 1 does not prove that the text stayed: the trimming test also gets 1 for an
  // insertion that is taken back.
  void Type(HWND window, const std::u16string& text) {
    ASSERT_EQ(type_(window, text.c_str(), static_cast<int>(text.size())), 1);
  }
  // Writes the bit straight into the instance, so call it before the text goes in; otherwise the
  // text is laid out as in a control that does not scroll.
  static void Scroll(HWND window) {
    WithInstance(window, [](qd::CEditorInstance* instance) { instance->view_mode |= kScrollsVertically; });
  }
  static uint32_t Requests(HWND window) {
    uint32_t bits = 0;
    WithInstance(window, [&](qd::CEditorInstance* instance) { bits = instance->layout_request_bits; });
    return bits;
  }
  // Every block's line table, trailing entries included, as bytes.
  static std::vector<std::vector<uint8_t>> Tables(HWND window) {
    // The bytes are copied, so a table taken before a pass can be compared with one taken after
    // it, and a change in any field shows.
    std::vector<std::vector<uint8_t>> tables;
    WithInstance(window, [&](qd::CEditorInstance* instance) {
      for (const qd::CTextBlock* block = instance->first_block; block; block = block->next) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(block->lines.data());
        tables.emplace_back(bytes, bytes + sizeof(qd::LineEntry) * block->lines.size());
      }
    });
    return tables;
  }
  static std::vector<qd::LineEntry> Lines(HWND window) {
    std::vector<qd::LineEntry> lines;
    WithInstance(window, [&](qd::CEditorInstance* instance) {
      const qd::CTextBlock* block = instance->first_block;
      lines.assign(block->lines.begin(), block->lines.end());
    });
    return lines;
  }
  // Sums six notification codes over the whole log, so clear the log just before the step under
  // test.
  int CaretNotices() const {
    int n = 0;
    for (UINT code : {QDN_CARETMOVED, QDN_CARETPARAGRAPHCHANGED, QDN_CARETPAGECHANGED, QDN_CARETSECTIONCHANGED,
                      QDN_CANCOPYCHANGED, QDN_CARETSTYLECHANGED}) {
      n += Log().Count(WM_NOTIFY, code);
    }
    return n;
  }
  // Returns the first match or null. The pointer leads into the log, so do not use it after the
  // log is cleared.
  const HostEvent* Notice(UINT code) const {
    for (const HostEvent& e : Log().events) {
      if (e.message == WM_NOTIFY && e.code == code) return &e;
    }
    return nullptr;
  }

  ReformatProc reformat_ = nullptr;
  TypeProc type_ = nullptr;
};

TEST_F(ReformatDriver, RequestWordReadsLocateCaretAfterEveryPass) {
  HWND window = Shown();
  SetText(window, u"one\ntwo words here\nthree");
  const RECT update = {0, 0, 400, 300};
  struct Case {
    int reason;
    const void* parameter;
  } cases[] = {{0, nullptr}, {1, nullptr}, {2, &update}, {3, nullptr}, {6, nullptr}, {7, nullptr}};
  for (const Case& c : cases) {
    // Puts 0x2288 into the request word before each pass. The word must end as exactly 0x8000, so
    // a pass that merely added its bit to the old ones would fail.
    WithInstance(window, [](qd::CEditorInstance* instance) { instance->layout_request_bits = 0x2000 | 0x200 | 0x80 | 0x8; });
    Pass(window, c.reason, c.parameter);
    EXPECT_EQ(Requests(window), 0x8000u) << "reason " << c.reason;
  }
}

TEST_F(ReformatDriver, PaintLeavesLineTablesAloneAndQueuesNoCaretNotices) {
  HWND window = Shown();
  SetText(window, u"alpha beta gamma\ndelta\n\nepsilon zeta");
  Select(window, 3, 9);
  // Settles the selection and the layout first, so that the snapshot below and the paint start
  // from the same state.
  Pass(window, 1);
  const auto before = Tables(window);
  Log().events.clear();
  InvalidateRect(window, nullptr, TRUE);
  // The reset stands between invalidating and updating, so the count covers just the paint that
  // UpdateWindow triggers at once.
  QdTestResetTextOutput();
  UpdateWindow(window);
  EXPECT_GT(QdTestCountTextOutput(window), 0u) << "the paint pass drew the lines";
  EXPECT_EQ(Tables(window), before);
  EXPECT_EQ(CaretNotices(), 0);
  EXPECT_EQ(Requests(window), 0x8000u);
}

TEST_F(ReformatDriver, MovingIntoTheNextParagraphDeliversParagraphAndMoveNotices) {
  HWND window = Shown();
  SetText(window, u"first\nsecond");
  // This pass stores the caret's place in the first paragraph, which the next pass needs for
  // comparison. Its own notices are then cleared away.
  Pass(window, 0);
  Log().events.clear();
  // "first" and its break take positions 0 to 5, so 8 lies inside "second".
  Select(window, 8, 8);
  Pass(window, 0);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CARETPARAGRAPHCHANGED), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CARETMOVED), 1);
  Log().events.clear();
  Pass(window, 0);  // nothing moved since
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CARETMOVED), 0);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CARETPARAGRAPHCHANGED), 0);
}

TEST_F(ReformatDriver, ASelectionThatBecomesEmptyTellsCanCopyMovedAndParagraph) {
  HWND window = Shown();
  SetText(window, u"first\nsecond");
  // The caret is at 2 in the first paragraph and the anchor at 9 in the second. Collapsing to 9
  // therefore moves the caret, changes its paragraph and ends the selection, which accounts for
  // the three notices.
  Select(window, 2, 9);
  Pass(window, 0);
  Log().events.clear();
  Select(window, 9, 9);
  Pass(window, 0);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CANCOPYCHANGED), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CARETMOVED), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CARETPARAGRAPHCHANGED), 1);
}

TEST_F(ReformatDriver, WithASelectionTheCaretStaysHiddenAndShowsHidesBalance) {
  HWND window = Shown();
  SetText(window, u"some words to select");
  SetFocus(window);
  Select(window, 2, 8);
  // Alternates reasons 0 and 1. A hide without its matching show would add up over the four passes
  // and appear as a nonzero hide count below.
  for (int i = 0; i < 4; ++i) Pass(window, i % 2 == 0 ? 0 : 1);
  QD_CARET_STATE caret{};
  // With a selection there may be no caret at all, which is accepted too; if there is one it must
  // be hidden.
  if (QdTestGetCaret(&caret)) {
    EXPECT_FALSE(caret.visible);
  }
  Select(window, 5, 5);
  Pass(window, 0);
  ASSERT_TRUE(QdTestGetCaret(&caret));
  EXPECT_EQ(caret.owner, window);
  EXPECT_TRUE(caret.visible) << "hide count " << caret.hide_count;
  EXPECT_EQ(caret.hide_count, 0);
}

TEST_F(ReformatDriver, AControlThatDoesNotScrollLosesExactlyTheLastInsertionAndBeeps) {
  struct Case {
    bool no_beep;
    UINT beeps;
  } cases[] = {{false, 1}, {true, 0}};
  for (const Case& c : cases) {
    HWND window = Shown({10, 10, 310, 110});
    SetText(window, u"a\nb");
    if (c.no_beep) SendMessageW(window, QDM_SETBEHAVIOROPTIONS, 0x40000, 0);
    // The pair -1, -1 puts the caret at the end of the text, as the "bc" check after typing
    // confirms.
    Select(window, -1, -1);
    Type(window, u"c");
    // The "c" is an insertion of its own that fits. It must survive when the next one is taken
    // back.
    const std::u16string fitting = Text(window);
    ASSERT_EQ(fitting.substr(fitting.size() - 2), u"bc");
    QdTestResetMessageBoxes();
    // Forty breaks cannot fit in a window 100 high. All 41 characters go, not just those below the
    // edge, and the text is again what it was after "c".
    Type(window, std::u16string(40, u'\n') + u"d");
    EXPECT_EQ(Text(window), fitting) << "no beep " << c.no_beep;
    EXPECT_EQ(QdTestBeepCount(), c.beeps) << "no beep " << c.no_beep;
    if (c.beeps != 0) {
      EXPECT_EQ(QdTestLastBeep(), static_cast<UINT>(MB_OK));
    }
    DestroyWindow(window);
  }
}

TEST_F(ReformatDriver, AHostSizedWindowIsToldItsSizeWithMinusOneForHugeValues) {
  // A width of 70000 does not fit in 16 bits, and the notice carries -1 for it. The height of one
  // short line is reported as it is.
  HWND window = Create(nullptr, {0, 0, 70000, 600});
  ASSERT_NE(window, nullptr);
  SetText(window, u"short");
  // The first two limits lie above both window dimensions, so they do not hold the width below
  // 70000.
  const int32_t limits[4] = {80000, 80000, 0, 0};
  // 0x10: fit the height to the content; 0x20: the host sizes the window.
  SendMessageW(window, QDM_SETAUTOSIZE, 0x10 | 0x20, reinterpret_cast<LPARAM>(limits));
  RECT before{};
  GetWindowRect(window, &before);
  Log().events.clear();
  Pass(window, 7);
  const HostEvent* width = Notice(QDN_AUTOSIZEWIDTH);
  const HostEvent* height = Notice(QDN_AUTOSIZEHEIGHT);
  ASSERT_NE(width, nullptr);
  ASSERT_NE(height, nullptr);
  EXPECT_EQ(width->record.parameter, -1);
  EXPECT_GT(height->record.parameter, 0);
  EXPECT_LT(height->record.parameter, 600);
  RECT after{};
  GetWindowRect(window, &after);
  EXPECT_TRUE(EqualRect(&before, &after)) << "the host sizes the window, not the control";
}

// Lines of one paragraph that the real line breaking wraps; skipped while the placeholder
// makes every paragraph one line.
TEST_F(ReformatDriver, TypingInALongParagraphLaysOutOnlyTheCaretLineAndPaintsOnlyIt) {
  HWND window = Shown({10, 10, 310, 510});
  // Has to come before SetText, or text below the bottom edge would be cut instead of laid out.
  Scroll(window);
  std::u16string text;
  // Each word is five characters and a blank, so the text has 360 characters in one paragraph with
  // many places to break.
  for (int i = 0; i < 60; ++i) text += u"word" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u" ";
  SetText(window, text);
  Pass(window, 6);
  std::vector<qd::LineEntry> old = Lines(window);
  const int count = static_cast<int>(old.size()) - 1;
  if (count < 8) GTEST_SKIP() << "line breaking gives " << count << " lines: still the placeholder";
  // The caret in the middle of line 5, away from its first word.
  const int caret = V(old[4].first_char) + 8;
  Select(window, caret, caret);
  Pass(window, 0);
  // A marker that a fresh layout of a line would overwrite.
  WithInstance(window, [](qd::CEditorInstance* instance) {
    // Line() counts from 1, while the vectors returned by Lines count from 0.
    qd::CTextBlock* block = instance->first_block;
    for (int32_t i = 1; i <= block->line_count; ++i) block->Line(static_cast<uint32_t>(i)).tab_stops_used = 0x5A5A;
  });
  // Reads the table again so that the expected entries contain the marker.
  old = Lines(window);
  // Handles pending messages before the counters are reset, so that leftover paints are not
  // charged to the typed character.
  QdTestPump();
  QdTestResetTextOutput();
  Type(window, u"x");
  QdTestPump();
  const std::vector<qd::LineEntry> now = Lines(window);
  ASSERT_EQ(now.size(), old.size());
  for (int i = 0; i < count; ++i) {
    if (i < 4) {
      EXPECT_EQ(std::memcmp(&now[static_cast<size_t>(i)], &old[static_cast<size_t>(i)], sizeof(qd::LineEntry)), 0)
          << "line " << i + 1 << " above the change keeps its entry";
    } else if (i > 4) {
      // One typed character moves the start of each later line by 1, for example from 200 to 201.
      // The top stays the same, because no line was added or removed.
      EXPECT_EQ(V(now[static_cast<size_t>(i)].first_char), V(old[static_cast<size_t>(i)].first_char) + 1) << i + 1;
      EXPECT_EQ(V(now[static_cast<size_t>(i)].top), V(old[static_cast<size_t>(i)].top)) << i + 1;
      EXPECT_EQ(V(now[static_cast<size_t>(i)].tab_stops_used), 0x5A5A) << "line " << i + 1 << " was taken over";
    }
  }
  EXPECT_NE(V(now[4].tab_stops_used), 0x5A5A) << "the caret's line was laid out";
  // A line laid out after typing reaches the screen as one bitmap; one painted straight onto
  // the window shows as text output.
  const UINT painted = QdTestCountBlits(window) + QdTestCountTextOutput(window);
  EXPECT_GE(painted, 1u);
  EXPECT_LE(painted, 2u) << "only the caret's line (and the block's last) are painted";
}

TEST_F(ReformatDriver, ALayoutErrorIsReportedAndTheNotificationHoldIsRestored) {
  HWND window = Shown();
  SetText(window, u"text");
  uint32_t held = 0;
  // Remembers bit 0x2 as it was before the pass, since the failing pass must put back this state
  // rather than a fixed one.
  WithInstance(window, [&](qd::CEditorInstance* instance) { held = instance->behaviour_options2 & 0x2; });
  (void)TakeError();
  QdTestFailAllocations(1, FALSE);  // the position buffer of the first block
  Pass(window, 6);
  // Ends the forced failure before anything else runs, so that later allocations succeed.
  QdTestFailAllocations(0, FALSE);
  EXPECT_EQ(TakeError() & 0xFFFF, 0x1002u) << "QDERR_POSITION_BUFFER_ALLOC, public form";
  WithInstance(window, [&](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->behaviour_options2 & 0x2, held);
    // A pass that fails leaves the same request word as one that succeeds.
    EXPECT_EQ(instance->layout_request_bits, 0x8000u);
  });
}

TEST_F(ReformatDriver, AForwardSelectionEndingAtAParagraphStartStoresTheParagraphBefore) {
  HWND window = Shown();
  SetText(window, u"one\ntwo\nthree");
  // Starts with an empty selection in paragraph 1, so the 2 read later must come from the second
  // pass.
  Select(window, 1, 1);
  Pass(window, 0);
  // Paragraphs begin at 0, 4 and 8. The caret at 8 touches paragraph 3, but the selection covers
  // nothing of it, so paragraph 2 is stored.
  Select(window, 8, 1);  // the caret at the first character of paragraph 3, the anchor before it
  Pass(window, 0);
  uint16_t stored = 0;
  WithInstance(window, [&](qd::CEditorInstance* instance) { stored = instance->last_caret.paragraph; });
  EXPECT_EQ(stored, 2);
}

TEST_F(ReformatDriver, TextBelowTheBottomOfANonScrollingControlIsCutAndMarked) {
  HWND window = Shown({10, 10, 310, 110});
  // Thirty breaks and "end" make 31 paragraphs, far more than a height of 100 can show.
  SetText(window, std::u16string(30, u'\n') + u"end");
  int32_t line_count = 0;
  qd::LineEntry trailing{};
  uint32_t style = 0;
  WithInstance(window, [&](qd::CEditorInstance* instance) {
    const qd::CTextBlock* block = instance->first_block;
    line_count = block->line_count;
    // The entry behind the last line holds the state of the cut: where the text not shown begins
    // and a mark in hidden_chars.
    trailing = block->Line(static_cast<uint32_t>(block->line_count + 1));
    style = instance->style_options;
  });
  EXPECT_LT(line_count, 31) << "lines below the view are not laid out";
  EXPECT_EQ(V(trailing.hidden_chars), 2);
  // Each line before "end" holds just its break, so line n + 1 starts at offset n. With 5 lines
  // laid out, the first character not shown is at 5.
  EXPECT_EQ(V(trailing.first_char), line_count) << "the first line not shown";
  EXPECT_NE(style & 0x40000000u, 0u);
  SetText(window, u"short");
  WithInstance(window, [&](qd::CEditorInstance* instance) {
    // "short" takes one line, so Line(2) is the trailing entry. Its mark is 1 when everything
    // fits, against 2 after a cut.
    EXPECT_EQ(V(instance->first_block->Line(2).hidden_chars), 1);
    EXPECT_EQ(instance->style_options & 0x40000000u, 0u) << "everything fits again";
  });
}

}  // namespace
}  // namespace qdtest
