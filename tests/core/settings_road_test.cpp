// The settings family, the frame family, hosted mode and the document reset, driven through
// messages to real editor windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hosted_mode.h"
#include "core/owner_road.h"
#include "core/window_frame.h"
#include "store/text_block.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

// Adds a notice counter to the editor fixture. The tests act through window messages and check the
// answers. Where a stored value matters, they reach into the instance with WithInstance and test
// or set its bits directly.
class SettingsRoad : public EditorTest {
 protected:
  // Totals over the whole log, which is not cleared here, so a test compares with a running total
  // or with a count it took earlier.
  int OptionsChanged() const { return Log().Count(WM_NOTIFY, QDN_OPTIONSCHANGED); }
};

TEST_F(SettingsRoad, StyleOptionTwiceAnswersZeroWithoutNotice) {
  HWND window = Create();
  EXPECT_NE(SendMessageW(window, QDM_SETSTYLEOPTIONS, 0x8, 0), 0);
  EXPECT_EQ(OptionsChanged(), 1);
  EXPECT_EQ(SendMessageW(window, QDM_SETSTYLEOPTIONS, 0x8, 0), 0);
  EXPECT_EQ(OptionsChanged(), 1);
}

// Both requests aim at the same stored bit: 0x10 sets it and 0x800 clears it. Sending them
// together twice shows which one is looked at first, because the result flips from set to clear.
TEST_F(SettingsRoad, SetRequestIsExaminedBeforeClearRequest) {
  HWND window = Create();
  // Bit clear: the set request toggles it and the clear request is skipped.
  SendMessageW(window, QDM_SETSTYLEOPTIONS, 0x10 | 0x800, 0);
  WithInstance(window, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->style_options & 0x10, 0x10u); });
  // Bit set: the set request changes nothing, so the clear request clears it.
  SendMessageW(window, QDM_SETSTYLEOPTIONS, 0x10 | 0x800, 0);
  WithInstance(window, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->style_options & 0x10, 0u); });
}

// The answer grades the work a change caused: 0 for none, 1 for stored, 2 for a redraw, 3 for a
// new layout. The rows share one window and depend on their order: 0x80000000 undoes what 0x10000
// set, and the last 0x2 answers 0 only because the first row already set it.
TEST_F(SettingsRoad, StyleResultsFollowTheEffects) {
  HWND window = Create();
  const struct {
    WPARAM request;
    LRESULT expected;
  } cases[] = {
      {0x2, 1},        // stored only
      {0x10, 2},       // redraw
      {0x10000, 3},    // layout
      {0x80000000, 3}, // clearing it lays out again too
      {0x2, 0},        // already set
  };
  for (const auto& c : cases) {
    // std::hex prints a failing request in the notation of the table.
    EXPECT_EQ(SendMessageW(window, QDM_SETSTYLEOPTIONS, c.request, 0), c.expected) << std::hex << c.request;
  }
  // Display off and on changes only bit 0x80: no options notice.
  const int before = OptionsChanged();
  EXPECT_EQ(SendMessageW(window, QDM_SETSTYLEOPTIONS, 0x80, 0), 1);
  EXPECT_EQ(SendMessageW(window, QDM_SETSTYLEOPTIONS, 0x100, 0), 1);
  EXPECT_EQ(OptionsChanged(), before);
}

// Requests for the first word travel in wparam and those for the second in lparam. Each step
// builds on the state left by the one before, so the steps cannot be reordered freely.
TEST_F(SettingsRoad, BehaviourOptionsAndTheirSpecialRules) {
  HWND window = Create();
  EXPECT_EQ(SendMessageW(window, QDM_SETBEHAVIOROPTIONS, 0x2, 0), 1);
  EXPECT_EQ(SendMessageW(window, QDM_SETBEHAVIOROPTIONS, 0x2, 0), 0);
  // 0x10000 needs a transparent window.
  EXPECT_EQ(SendMessageW(window, QDM_SETBEHAVIOROPTIONS, 0x10000, 0), 0);
  // Style request 0x1 makes the window transparent, after which the request refused with 0 just
  // above is accepted with 1.
  SendMessageW(window, QDM_SETSTYLEOPTIONS, 0x1, 0);
  EXPECT_EQ(SendMessageW(window, QDM_SETBEHAVIOROPTIONS, 0x10000, 0), 1);
  // Clearing transparency clears it again.
  SendMessageW(window, QDM_SETSTYLEOPTIONS, 0x8000, 0);
  WithInstance(window, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->behaviour_options & 0x10000, 0u); });
  // The second word's two-bit value is copied; 0x1000 clears it.
  EXPECT_EQ(SendMessageW(window, QDM_SETBEHAVIOROPTIONS, 0, 0x10), 1);
  // The mask 0x18 covers bits 3 and 4, so 0x10 is the value 2 in that field. Comparing under the
  // mask leaves the other bits of the word out of the check.
  WithInstance(window, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->behaviour_options2 & 0x18, 0x10u); });
  EXPECT_EQ(SendMessageW(window, QDM_SETBEHAVIOROPTIONS, 0, 0x1000), 1);
  WithInstance(window, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->behaviour_options2 & 0x18, 0u); });
  // Track changes switches overwrite mode off.
  SendMessageW(window, QDM_SETSTYLEOPTIONS, 0x4, 0);
  // 0x40 in the second word turns track changes on. The style bit 0x4 set just before has to be
  // gone afterwards, although this message was not a style request.
  EXPECT_EQ(SendMessageW(window, QDM_SETBEHAVIOROPTIONS, 0, 0x40), 1);
  WithInstance(window, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->style_options & 0x4, 0u); });
}

// Lengths are held to the range 1 to 65535 before they go into 16 bits. Plain truncation would
// turn 70000 into 4464, and 0 would stay 0.
TEST_F(SettingsRoad, WordBreakLengthLimits) {
  HWND window = Create();
  const struct {
    WPARAM length;
    uint16_t stored;
  } cases[] = {{0, 1}, {70000, 65535}, {12, 12}};
  for (const auto& c : cases) {
    SendMessageW(window, QDM_SETWORDBREAKLENGTH, c.length, 0);
    WithInstance(window, [&](qd::CEditorInstance* instance) { EXPECT_EQ(instance->word_break_length, c.stored); });
  }
  // Repeating the stored length is no change and answers 0.
  EXPECT_EQ(SendMessageW(window, QDM_SETWORDBREAKLENGTH, 12, 0), 0);
}

// Three settings that share the graded answers: hyphenation and escapement answer 2, and
// suppressing notifications answers 1 because it is only stored.
TEST_F(SettingsRoad, HyphenationEscapementAndNotifications) {
  HWND window = Create();
  EXPECT_EQ(SendMessageW(window, QDM_SETHYPHENATION, 1, 0), 2);
  WithInstance(window, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->style_options & 0x200, 0x200u); });
  EXPECT_EQ(SendMessageW(window, QDM_SETESCAPEMENT, 0, 900), 2);
  EXPECT_EQ(SendMessageW(window, QDM_GETESCAPEMENT, 0, 0), 900);
  // The host passes the angle as an unsigned 16-bit value, here 65086 for -450. The getter has to
  // give -450 back, so the sign must survive the trip through 16 bits.
  EXPECT_EQ(SendMessageW(window, QDM_SETESCAPEMENT, 0, static_cast<LPARAM>(static_cast<uint16_t>(-450))), 2);
  EXPECT_EQ(SendMessageW(window, QDM_GETESCAPEMENT, 0, 0), -450);
  EXPECT_EQ(SendMessageW(window, QDM_SUPPRESSNOTIFICATIONS, 1, 0), 1);
  WithInstance(window, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->style_options & 0x80000000, 0x80000000u); });
}

// A minimised window reports a size of 0 by 0, as in the zero lparam here. Taking that as a real
// size would lay the document out for no width, so the width, the window rectangle and the pending
// layout requests must all stay as they were.
TEST_F(SettingsRoad, SizeMinimisedChangesNothing) {
  HWND window = Create();
  qd::CEditorInstance before = {};
  // Assigning the whole instance takes a snapshot. Keeping the pointer would compare the live
  // instance with itself.
  WithInstance(window, [&](qd::CEditorInstance* instance) { before = *instance; });
  SendMessageW(window, WM_SIZE, SIZE_MINIMIZED, 0);
  WithInstance(window, [&](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->document_width, before.document_width);
    EXPECT_EQ(instance->window_rect.right, before.window_rect.right);
    EXPECT_EQ(instance->layout_request_bits, before.layout_request_bits);
  });
}

// Runs one case change over a whole text: replaces the document, selects it all, converts it and
// reads it back. The inner check for 2 means the text must not be empty, since an empty selection
// answers 1.
std::u16string ChangeCase(HWND window, const char16_t* text, WPARAM mode) {
  SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  // The length is asked for after the text is set, so the selection runs from the end of the new
  // text back to 0.
  const int32_t all[2] = {static_cast<int32_t>(SendMessageW(window, QDM_GETDOCUMENTLENGTH, 0, 0)), 0};
  SendMessageW(window, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(all));
  EXPECT_EQ(SendMessageW(window, QDM_CHANGECASE, mode, 0), 2);
  // Room for 63 characters and the terminator; a longer text would come back cut. WM_GETTEXT
  // answers the number of characters copied without the terminator, and the resize drops the
  // unused tail.
  std::u16string result(64, u'\0');
  result.resize(static_cast<size_t>(SendMessageW(window, WM_GETTEXT, result.size(), reinterpret_cast<LPARAM>(result.data()))));
  return result;
}

// The rows show the modes: 1 makes capitals, 2 small letters, 3 a capital at the start of each
// word, 4 a capital at the start of each sentence, and 5 swaps the case of every letter. Accented
// Latin and Greek letters are there because a conversion limited to ASCII would pass on plain
// English text.
TEST_F(SettingsRoad, ChangeCaseOnMixedScriptText) {
  HWND window = Create();
  const struct {
    const char16_t* text;
    WPARAM mode;
    const char16_t* expected;
  } cases[] = {
      {u"abc \u00e9t\u00e9 \u03b1\u03b2\u03b3", 1, u"ABC \u00c9T\u00c9 \u0391\u0392\u0393"},
      {u"ABC \u00c9T\u00c9 \u0391\u0392\u0393", 2, u"abc \u00e9t\u00e9 \u03b1\u03b2\u03b3"},
      {u"one \u00e9t\u00e9 \u03b1\u03b2", 3, u"One \u00c9t\u00e9 \u0391\u03b2"},
      {u"first one. second \u00e9t\u00e9! \u03b1 x", 4, u"First one. Second \u00e9t\u00e9! \u0391 x"},
      {u"aB \u00c9t \u03b1\u0392", 5, u"Ab \u00e9T \u0391\u03b2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChangeCase(window, c.text, c.mode), std::u16string(c.expected)) << c.mode;
  }
  SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"abc"));
  // Setting the text leaves nothing selected, so there is nothing to convert and the answer is 1
  // instead of 2.
  EXPECT_EQ(SendMessageW(window, QDM_CHANGECASE, 1, 0), 1);  // empty selection
}

// The caret at 2 is saved by the first temporary selection. The second temporary request must not
// save again, or restoring would bring back 6 to 11 instead of the caret. Restoring uses up the
// saved selection, so a second restore answers 0.
TEST_F(SettingsRoad, TemporarySelectionIsRememberedOnceAndRestored) {
  HWND window = Create();
  SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"hello world"));
  const int32_t caret[2] = {2, 2};
  SendMessageW(window, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(caret));
  const int32_t range[2] = {6, 11};
  SendMessageW(window, QDM_SELECTTEMPORARY, 0, reinterpret_cast<LPARAM>(range));
  int32_t selection[2] = {};
  SendMessageW(window, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(selection));
  // The range went in as 6, 11 and reads back as 11, 6: the end of the temporary selection comes
  // first.
  EXPECT_EQ(selection[0], 11);
  EXPECT_EQ(selection[1], 6);
  SendMessageW(window, QDM_SELECTTEMPORARY, 0x1, 0);  // the word at a non-collapsed caret: kept
  EXPECT_NE(SendMessageW(window, QDM_RESTORESELECTION, 0, 0), 0);
  SendMessageW(window, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(selection));
  EXPECT_EQ(selection[0], 2);
  EXPECT_EQ(selection[1], 2);
  EXPECT_EQ(SendMessageW(window, QDM_RESTORESELECTION, 0, 0), 0);
}

// The record is filled in around a field that belongs to the host. A recognisable value is put
// there beforehand to show that the call leaves it alone. The window was never given the focus, so
// it reports neither focus nor a visible caret.
TEST_F(SettingsRoad, CaretStateRecordKeepsTheHostField) {
  HWND window = Create();
  CaretStateRecord state = {};
  state.host_field = 0xBEEF;
  EXPECT_EQ(SendMessageW(window, QDM_GETCARETSTATE, 0, reinterpret_cast<LPARAM>(&state)), 1);
  // EXPECT_EQ binds its arguments by reference. The locals keep those references off the record's
  // own fields, which need not be aligned if the record is packed.
  const WORD host_field = state.host_field;
  const INT focused = state.focused;
  const INT visible = state.caret_visible;
  EXPECT_EQ(host_field, 0xBEEF);
  EXPECT_EQ(focused, 0);
  EXPECT_EQ(visible, 0);
}

// Focus messages are sent straight to the window, so the test does not depend on which window the
// system has active.
TEST_F(SettingsRoad, FocusNoticesUnlessTheFocusIsRedirected) {
  HWND window = Create();
  SendMessageW(window, WM_SETFOCUS, 0, 0);
  SendMessageW(window, WM_KILLFOCUS, 0, 0);
  // Queued messages are handled before counting, so a notice that was posted is counted too.
  QdTestPump();
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_SETFOCUS), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_KILLFOCUS), 1);
  // With this bit set, the same two messages must raise no notice, so both totals stay at 1 from
  // the first round.
  WithInstance(window, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x100; });
  SendMessageW(window, WM_SETFOCUS, 0, 0);
  SendMessageW(window, WM_KILLFOCUS, 0, 0);
  QdTestPump();
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_SETFOCUS), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_KILLFOCUS), 1);
}

// The width is in the low word and the height in the high word. Even without text both must exceed
// 1, since one line still has a size.
TEST_F(SettingsRoad, TextExtentOfAnEmptyDocumentIsOneLine) {
  HWND window = Create();
  const auto extent = static_cast<uint32_t>(SendMessageW(window, QDM_GETTEXTEXTENT, 0, 0));
  EXPECT_GT(extent & 0xFFFF, 1u);
  EXPECT_GT(extent >> 16, 1u);
  // In this view mode the question is not answered with a size, and the result is 0 as a whole.
  WithInstance(window, [](qd::CEditorInstance* instance) { instance->view_mode = 0x4001; });
  EXPECT_EQ(SendMessageW(window, QDM_GETTEXTEXTENT, 0, 0), 0);
}

TEST_F(SettingsRoad, RelayedInputReachesTheWindowItself) {
  HWND window = Create();
  // The point is packed as in mouse messages, x in the low word and y in the high word, so this is
  // (5, 5).
  EXPECT_EQ(SendMessageW(window, QDM_HITTEST, 1, (5 << 16) | 5), 1) << "editable text under the point";
  EXPECT_EQ(SendMessageW(window, QDM_HOSTMOUSEMOVE, 0, (5 << 16) | 5), 0);
  EXPECT_EQ(SendMessageW(window, QDM_HOSTFOCUS, 9, 0), 0);
}

// The point is the same as in the test above, where it answers 1. Only the read-only bit 0x1
// differs, and it turns the answer into 5.
TEST_F(SettingsRoad, HitTestOfAReadOnlyDocumentFindsNothingToEdit) {
  HWND window = Create();
  WithInstance(window, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x1; });
  EXPECT_EQ(SendMessageW(window, QDM_HITTEST, 1, (5 << 16) | 5), 5);
}

// ---- frame ----

TEST_F(SettingsRoad, FrameAllKeepAnswersOneAndMarginsShrinkTheClient) {
  HWND window = Create();
  // A side of -1 means keep the present margin. With all four kept nothing changes, hence the
  // answer 1 rather than 2.
  const int32_t keep[4] = {-1, -1, -1, -1};
  EXPECT_EQ(SendMessageW(window, QDM_SETFRAME, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(keep)), 1);
  RECT before = {};
  GetClientRect(window, &before);
  const int32_t margins[4] = {150, 0, 150, 0};  // 10 pixels each side at 96 dpi
  EXPECT_EQ(SendMessageW(window, QDM_SETFRAME, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(margins)), 2);
  RECT after = {};
  GetClientRect(window, &after);
  // 150 units at 1440 to the inch are 150 * 96 / 1440 = 10 pixels. Left and right together take 20
  // from the width, and the zero margins above and below leave the height alone.
  EXPECT_EQ((before.right - before.left) - (after.right - after.left), 20);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  RECT read = {};
  EXPECT_EQ(SendMessageW(window, QDM_GETFRAME, 0, reinterpret_cast<LPARAM>(&read)), 0);
  // The frame is read back in the units it was set in, not in pixels.
  EXPECT_EQ(read.left, 150);
  EXPECT_EQ(read.top, 0);
}

// Works on a bare instance without a window, filling in the fields that matter to the border. A
// width of 10 with the thick flag must measure the same as a width of 30 without it.
TEST_F(SettingsRoad, ThickBorderCountsThreeTimes) {
  qd::CEditorInstance instance = {};
  instance.zoom = 100;
  instance.style_options = qd::kStyleBorder;
  instance.border_width = 10;
  instance.behaviour_options2 = qd::kBehaviour2ThickBorder;
  HDC dc = CreateCompatibleDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  const qd::SizePair thick = qd::GetBorderSize(&instance, dc);
  instance.behaviour_options2 = 0;
  instance.border_width = 30;
  const qd::SizePair thirty = qd::GetBorderSize(&instance, dc);
  DeleteDC(dc);
  EXPECT_EQ(thick.cx, thirty.cx);
  // Adding 720, half of 1440, rounds to the nearest pixel. At 96 dpi this gives (2880 + 720) /
  // 1440 = 2.
  EXPECT_EQ(thick.cx, (30 * dpi + 720) / 1440);
  instance.style_options = 0;
  // Without the border style the size is zero whatever the stored width of 30 says, and no device
  // context is supplied.
  const qd::SizePair none = qd::GetBorderSize(&instance, nullptr);
  EXPECT_EQ(none.cx, 0);
  EXPECT_EQ(none.cy, 0);
}

// Reading answers 1 while the colour is automatic and 2 once one is set. Setting answers 2 for a
// change and 1 when the same colour is sent again.
TEST_F(SettingsRoad, BorderColourAutomaticAndSet) {
  HWND window = Create();
  COLORREF color = 0;
  EXPECT_EQ(SendMessageW(window, QDM_GETBORDERCOLOR, 0, reinterpret_cast<LPARAM>(&color)), 1);
  EXPECT_EQ(SendMessageW(window, QDM_SETBORDERCOLOR, 0, 0x102030), 2);
  EXPECT_EQ(SendMessageW(window, QDM_SETBORDERCOLOR, 0, 0x102030), 1);
  EXPECT_EQ(SendMessageW(window, QDM_GETBORDERCOLOR, 0, reinterpret_cast<LPARAM>(&color)), 2);
  EXPECT_EQ(color, 0x102030u);
}

// ---- hosted mode ----

struct Recorded {
  UINT message;
  WPARAM wparam;
};
// A window procedure receives no pointer to the fixture, so the record is a static that it can
// reach. It outlives each test and is therefore emptied in SetUp.
std::vector<Recorded>& Recorder() {
  static std::vector<Recorded> messages;
  return messages;
}
// Keeps messages from WM_USER upwards and answers them with 7, a number the tests can recognise.
// Lower ones go to DefWindowProcW, without which the window could not even be created.
LRESULT CALLBACK RecorderProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message >= WM_USER) {
    Recorder().push_back({message, wparam});
    return 7;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}
std::vector<UINT>& OwnerCalls() {
  static std::vector<UINT> calls;
  return calls;
}
// Answers 1 where RecorderProc answers 7, so the result alone tells which of the two took a
// message.
LRESULT OwnerProc(UINT message, WPARAM, LPARAM) {
  OwnerCalls().push_back(message);
  return 1;
}

// Adds a recorder window that tests put in place of the top control window, to see what an editor
// sends to its owner.
class HostedRoad : public SettingsRoad {
 protected:
  void SetUp() override {
    SettingsRoad::SetUp();
    WNDCLASSEXW recorder = {};
    recorder.cbSize = sizeof(recorder);
    recorder.lpfnWndProc = RecorderProc;
    recorder.lpszClassName = u"QdTestRecorder";
    RegisterClassExW(&recorder);
    recorder_ = CreateWindowExW(0, u"QdTestRecorder", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Recorder().clear();
    OwnerCalls().clear();
  }
  // The window goes before its class, because a class cannot be unregistered while a window of it
  // exists.
  void TearDown() override {
    DestroyWindow(recorder_);
    UnregisterClassW(u"QdTestRecorder", nullptr);
    SettingsRoad::TearDown();
  }
  HWND recorder_ = nullptr;
};

// HOSTFOCUS with 1 gives a control the emulated focus, and with 4 it asks the top window who holds
// it. Moving it to the nested editor must raise both notices while the system focus stays where it
// was.
TEST_F(HostedRoad, EmulatedFocusMovesWithoutTheSystemFocus) {
  HWND top = Create();
  EXPECT_EQ(SendMessageW(top, QDM_SETHOSTMODE, 2, 0), 1);
  HWND nested = Create(top);
  ASSERT_NE(nested, nullptr);
  HWND system_focus = GetFocus();
  EXPECT_EQ(SendMessageW(top, QDM_HOSTFOCUS, 1, 0), 0);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(top, QDM_HOSTFOCUS, 4, 0)), top);
  // Pumping before the clear lets notices of the first focus arrive and be thrown away. Otherwise
  // they could be mistaken for those of the move below.
  QdTestPump();
  Log().events.clear();
  SendMessageW(nested, QDM_HOSTFOCUS, 1, 0);
  QdTestPump();
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(top, QDM_HOSTFOCUS, 4, 0)), nested);
  EXPECT_EQ(GetFocus(), system_focus);
  bool killed_top = false;
  bool focused_nested = false;
  for (const HostEvent& e : Log().events) {
    if (e.message != WM_NOTIFY) continue;
    // The sender is compared as well as the code, since both editors report to the same log. The
    // order of the two notices is not checked.
    killed_top |= e.code == QDN_KILLFOCUS && e.record.hwndFrom == top;
    focused_nested |= e.code == QDN_SETFOCUS && e.record.hwndFrom == nested;
  }
  EXPECT_TRUE(killed_top);
  EXPECT_TRUE(focused_nested);
}

TEST_F(HostedRoad, CaptureInModeFourGoesThroughTheOwner) {
  HWND window = Create();
  SendMessageW(window, QDM_SETHOSTMODE, 4, 0);
  WithInstance(window, [&](qd::CEditorInstance* instance) {
    // Capture requests now go to the recorder, whose 7 has to come back through SetControlCapture.
    instance->top_control_window = recorder_;
    EXPECT_EQ(qd::SetControlCapture(window, instance), 7);
    EXPECT_TRUE(qd::HasMouseCapture(instance));
    EXPECT_EQ(qd::GetControlCaptureWindow(), window);
    qd::ReleaseControlCapture(window, instance);
    EXPECT_FALSE(qd::HasMouseCapture(instance));
    // TearDown destroys the recorder before the base fixture cleans up, so the editor must not be
    // left pointing at it.
    instance->top_control_window = window;
  });
  // A fatal check, because the lines below index both entries.
  ASSERT_EQ(Recorder().size(), 2u);
  EXPECT_EQ(Recorder()[0].message, static_cast<UINT>(QDM_HOSTSETCAPTURE));
  EXPECT_EQ(Recorder()[1].message, static_cast<UINT>(QDM_HOSTRELEASECAPTURE));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(HostedRoad, CaptureAnswersOfModesTwoAndThree) {
  HWND window = Create();
  for (WPARAM mode : {2, 3}) {
    SendMessageW(window, QDM_SETHOSTMODE, mode, 0);
    WithInstance(window, [&](qd::CEditorInstance* instance) {
      // Mode 2 answers 0 and mode 3 answers 1, yet both count as holding the capture. The answer
      // alone therefore does not tell whether it was taken.
      EXPECT_EQ(qd::SetControlCapture(window, instance), mode == 2 ? 0 : 1);
      EXPECT_TRUE(qd::HasMouseCapture(instance));
      qd::ReleaseControlCapture(window, instance);
    });
  }
  EXPECT_EQ(GetCapture(), nullptr);
}

// A null callback is refused with 0. Once a real one is set, it takes the messages ahead of the
// top control window, which is the recorder here precisely to show that nothing reaches it.
TEST_F(HostedRoad, OwnerCallbackTakesEveryOwnerMessage) {
  HWND window = Create();
  SendMessageW(window, QDM_SETHOSTMODE, 4, 0);
  EXPECT_EQ(SendMessageW(window, QDM_SETOWNERCALLBACK, 0, 0), 0);
  EXPECT_EQ(SendMessageW(window, QDM_SETOWNERCALLBACK, 0, reinterpret_cast<LPARAM>(&OwnerProc)), 1);
  WithInstance(window, [&](qd::CEditorInstance* instance) {
    instance->top_control_window = recorder_;
    EXPECT_EQ(qd::NotifyOwner(instance, QDM_SHOWMESSAGE, 0, 0), 1);
    EXPECT_EQ(qd::SetControlCapture(window, instance), 1);
    qd::ReleaseControlCapture(window, instance);
    instance->top_control_window = window;
  });
  EXPECT_TRUE(Recorder().empty());
  EXPECT_EQ(OwnerCalls(), (std::vector<UINT>{QDM_SHOWMESSAGE, QDM_HOSTSETCAPTURE, QDM_HOSTRELEASECAPTURE}));
}

// ---- reset ----

TEST_F(SettingsRoad, ResetLeavesOneEmptyBlockWithTheOldFirstFont) {
  HWND window = Create();
  std::u16string text;
  for (int i = 0; i < 30; ++i) text += u"paragraph\n";
  SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  int16_t font = 0;
  WithInstance(window, [&](qd::CEditorInstance* instance) {
    font = instance->first_block->Run(1).font_id;
    instance->active_header_footer = nullptr;
    instance->behaviour_options |= 0x8;  // protected, not read-only
    // A value unlike the full set, so that the 0x081F expected after the reset proves it was
    // written anew.
    instance->allowed_operations = 0x1;
  });
  EXPECT_EQ(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"")), 1);
  EXPECT_EQ(SendMessageW(window, QDM_GETDOCUMENTLENGTH, 0, 0), 0);
  EXPECT_EQ(SendMessageW(window, QDM_GETLINECOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageW(window, QDM_GETPARAGRAPHCOUNT, 0, 0), 1);
  WithInstance(window, [&](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->block_count, 1);
    ASSERT_NE(instance->first_block, nullptr);
    // The first and last pointers must meet in the single block, in step with the block count of
    // 1.
    EXPECT_EQ(instance->first_block, instance->last_block);
    EXPECT_EQ(instance->first_block->Run(1).font_id, font);
    EXPECT_EQ(instance->first_block->sections.count, 1);
    EXPECT_EQ(instance->first_block->line_count, 1);
    EXPECT_EQ(instance->active_header_footer, nullptr);
    EXPECT_EQ(instance->behaviour_options & 0x8, 0u);
    EXPECT_EQ(instance->allowed_operations, 0x081F);
    const char* why = nullptr;
    // CheckDocument looks over the structure as a whole and names what it found; the null test
    // keeps a missing reason from being streamed.
    EXPECT_TRUE(qd::CheckDocument(instance, &why)) << (why ? why : "");
  });
}

// The counterpart of the test above: with the read-only bit 0x1 set, the reset leaves the allowed
// operations at 0x1 instead of raising them to 0x081F.
TEST_F(SettingsRoad, ResetOfAReadOnlyDocumentKeepsItsPermissions) {
  HWND window = Create();
  WithInstance(window, [](qd::CEditorInstance* instance) {
    instance->behaviour_options |= 0x1;
    instance->allowed_operations = 0x1;
  });
  SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
  WithInstance(window, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->allowed_operations, 0x1); });
}

TEST_F(SettingsRoad, ResetOfADocumentWithoutBlocksBuildsOne) {
  HWND window = Create();
  // A document left without blocks by an earlier failure still ends as one empty block.
  WithInstance(window, [](qd::CEditorInstance* instance) {
    while (instance->first_block) (void)qd::DeleteTextBlock(instance, instance->first_block, false);
    // The length is zeroed by hand to agree with a document that has no blocks.
    instance->document_length = 0;
  });
  EXPECT_EQ(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"x")), 1);
  // Exactly 1, so the block is rebuilt and the new text goes into it once.
  EXPECT_EQ(SendMessageW(window, QDM_GETDOCUMENTLENGTH, 0, 0), 1);
  WithInstance(window, [](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->block_count, 1);
    const char* why = nullptr;
    EXPECT_TRUE(qd::CheckDocument(instance, &why)) << (why ? why : "");
  });
}

}  // namespace
}  // namespace qdtest
