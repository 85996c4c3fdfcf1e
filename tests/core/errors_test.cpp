// The error road and the message road to the user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/message_box.h"
#include "core/module_state.h"
#include "qd34.h"
#include "qdwin/test.h"
#include "qdwin/windows.h"

namespace {

// One notification as the host received it. For WM_COMMAND the code is the high word of wparam;
// for WM_NOTIFY it comes from the record, which is read at once because only its address is
// passed.
struct Seen {
  UINT message;
  UINT code;
  WPARAM wparam;
};

std::vector<Seen> g_seen;
// What the host returns for QDN_MESSAGEBOX: 0 lets the box appear, 1 suppresses it.
LRESULT g_messagebox_answer = 0;

// A parent window that records the notifications it receives.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NOTIFY) {
    auto* record = reinterpret_cast<NotificationRecord*>(lparam);
    g_seen.push_back({message, record->code, wparam});
    if (record->code == QDN_MESSAGEBOX) {
      // Set whatever the answer is, so in these tests the return value alone decides whether a box
      // follows.
      record->handled = 1;
      return g_messagebox_answer;
    }
    return 0;
  }
  if (message == WM_COMMAND) {
    g_seen.push_back({message, static_cast<UINT>(HIWORD(wparam)), wparam});
    return 0;
  }
  // Window creation depends on the default handling: answering 0 to WM_NCCREATE would make
  // CreateWindowExW fail.
  return DefWindowProcW(window, message, wparam, lparam);
}

// Gives each test a recording parent, a child with control id 7 as the window errors are reported
// for, and the loaded component as the source of strings. Pending error, module instance, country
// code and recorded notifications are process-wide, so they are reset here and not trusted from
// the test before.
class ErrorRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // A later report is dropped while an error is pending, so one left by another test would hide
    // the first report of this one.
    qd::TakePendingError();
    g_seen.clear();
    g_messagebox_answer = 0;
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = HostProc;
    window_class.lpszClassName = u"ErrorRoadHost";
    RegisterClassExW(&window_class);
    parent_ = CreateWindowExW(0, u"ErrorRoadHost", u"", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
    child_ = CreateWindowExW(0, u"ErrorRoadHost", u"", WS_CHILD, 0, 0, 50, 50, parent_,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(7)), nullptr, nullptr);
    ASSERT_NE(child_, nullptr);
    // Message texts come from the component's own string table.
    component_ = LoadLibraryW(u"qd34.dll");
    ASSERT_NE(component_, nullptr);
    qd::SetModuleInstanceForTesting(component_);
    qd::GetModuleState().country_code = 1;
    QdTestResetMessageBoxes();
  }
  void TearDown() override {
    // Takes the child with it. Both windows must be gone before the class is unregistered, which
    // fails while a window of the class exists.
    DestroyWindow(parent_);
    UnregisterClassW(u"ErrorRoadHost", nullptr);
    // Cleared before the library is released, so that the module state never holds a handle to an
    // unloaded component.
    qd::SetModuleInstanceForTesting(nullptr);
    FreeLibrary(component_);
    qd::TakePendingError();
  }
  int CountSeen(UINT message, UINT code) {
    int count = 0;
    for (const Seen& s : g_seen) count += s.message == message && s.code == code;
    return count;
  }

  HWND parent_ = nullptr;
  HWND child_ = nullptr;
  HMODULE component_ = nullptr;
};

// The second report is dropped, not queued: after one read the next gives 0. Both read functions
// clear the pending error, so it is reported again before the second one is tried.
TEST_F(ErrorRoad, FirstErrorStaysUntilRead) {
  qd::ReportError(child_, 45955);
  qd::ReportError(child_, 640);
  EXPECT_EQ(QDGetErrorCode(), 0x0B010E03u);
  EXPECT_EQ(QDGetErrorCode(), 0u);
  qd::ReportError(child_, 45955);
  // The older form lacks the top byte: 0x0B010E03 reads as 0x00010E03.
  EXPECT_EQ(GetErrorCode(), 0x00010E03u);
  EXPECT_EQ(GetErrorCode(), 0u);
}

TEST_F(ErrorRoad, ReportSendsErrorNotificationAtOnce) {
  qd::ReportError(child_, 45955);
  EXPECT_EQ(CountSeen(WM_NOTIFY, QDN_ERROR), 1);
  // Fatal, because back() on an empty list is undefined. The line after it also relies on
  // WM_COMMAND being sent after WM_NOTIFY.
  ASSERT_EQ(CountSeen(WM_COMMAND, QDN_ERROR), 1);
  EXPECT_EQ(LOWORD(g_seen.back().wparam), 7) << "WM_COMMAND carries the control id for value 0";
  qd::ReportError(child_, 640);
  EXPECT_EQ(CountSeen(WM_NOTIFY, QDN_ERROR), 1) << "a dropped report tells the host nothing";
}

// 63 is the last value ignored and 64 the first reported. The ignored ones must neither become
// pending nor notify the host.
TEST_F(ErrorRoad, StatusesBelow64AreIgnored) {
  for (qd::ErrorCode status : {0, 1, 2, 63}) qd::ReportError(child_, status);
  EXPECT_EQ(QDGetErrorCode(), 0u);
  EXPECT_TRUE(g_seen.empty());
  qd::ReportError(child_, 64);
  EXPECT_EQ(QDGetErrorCode(), 0x00010100u);
}

// The low byte takes the code's low six bits, the next byte the following six and the top byte the
// remaining four; the third byte is the extra value, with 0 packed as 1. 45955 is 11 * 4096 + 14 *
// 64 + 3, hence 0x0B, 0x0E and 0x03.
TEST_F(ErrorRoad, PackedForm) {
  struct Case {
    qd::ErrorCode code;
    uint8_t extra;
    uint32_t expected;
  };
  for (Case c : {Case{45955, 0, 0x0B010E03}, Case{45955, 7, 0x0B070E03}, Case{640, 0, 0x00010A00},
                 Case{0xFFFF, 0xFF, 0x0FFF3F3F}}) {
    EXPECT_EQ(qd::PackErrorCode(c.code, c.extra), c.expected) << c.code;
  }
}

// The error can be read at once although the host has received nothing by the time the call
// returns.
TEST_F(ErrorRoad, DeferredReportQueuesInsteadOfSending) {
  qd::ReportErrorDeferred(child_, 45955);
  EXPECT_TRUE(g_seen.empty());
  EXPECT_EQ(QDGetErrorCode(), 0x0B010E03u);
}

TEST(InsertNumberIntoText, ReplacesTheFirstPercentU) {
  struct Case {
    const char16_t* text;
    int capacity;
    uint32_t number;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"%u occurrences replaced.", 256, 3, u"3 occurrences replaced."},
      {u"at %u", 256, 4294967295u, u"at 4294967295"},
      {u"no marker", 256, 5, u"no marker"},
      {u"%d then %u", 256, 5, u"%d then %u"},  // only the first '%' counts
      {u"%u", 254, 5, u"%u"},                   // capacity below 255: unchanged
      {u"trailing %", 256, 5, u"trailing %"},
  };
  for (const Case& c : cases) {
    // Longer than any capacity used here and filled with nulls, so the copied text is terminated
    // without copying its own null.
    std::u16string buffer(300, u'\0');
    std::char_traits<char16_t>::copy(buffer.data(), c.text, std::char_traits<char16_t>::length(c.text));
    qd::InsertNumberIntoText(buffer.data(), c.capacity, c.number);
    EXPECT_EQ(std::u16string(buffer.c_str()), c.expected) << std::string(c.text, c.text + 2);
  }
}

// The input has 255 characters; replacing the two of the marker by five digits would make 258. The
// cut leaves the digits and 249 of the 253 fillers.
TEST(InsertNumberIntoText, CutsTheResultTo254Characters) {
  std::u16string buffer = u"%u" + std::u16string(253, u'x');
  buffer.resize(300, u'\0');
  qd::InsertNumberIntoText(buffer.data(), 256, 12345);
  std::u16string result(buffer.c_str());
  EXPECT_EQ(result.size(), 254u);
  EXPECT_EQ(result.substr(0, 6), u"12345x");
}

TEST_F(ErrorRoad, HostThatShowsTheMessageSuppressesTheBox) {
  g_messagebox_answer = 1;
  qd::ShowMessageById(child_, 104, nullptr, 0, 0, nullptr);
  EXPECT_EQ(CountSeen(WM_NOTIFY, QDN_MESSAGEBOX), 1);
  EXPECT_EQ(QdTestMessageBoxCount(), 0u);
}

// With no instance passed the language follows the module's country code: 49 gives German and 33
// falls back to English. Caption id 0 gives the product caption.
TEST_F(ErrorRoad, MessageBoxShowsTextAndCaption) {
  struct Case {
    uint16_t string_id;
    uint32_t number;
    uint16_t caption_id;
    uint16_t language;
    const char16_t* text;
    const char16_t* caption;
  };
  const Case cases[] = {
      {104, 0, 0, 1, u"The text end has been reached.", u"QD Wrenfold"},
      {105, 3, 68, 1, u"3 occurrences replaced.", u"Find and Replace"},
      {105, 3, 68, 49, u"3 Stellen ersetzt.", u"Suchen und Ersetzen"},
      {105, 3, 68, 33, u"3 occurrences replaced.", u"Find and Replace"},
  };
  for (const Case& c : cases) {
    // Resets the count for each case, so that exactly one box is expected every time.
    QdTestResetMessageBoxes();
    qd::GetModuleState().country_code = c.language;
    qd::ShowMessageById(child_, c.string_id, nullptr, c.number, c.caption_id, nullptr);
    ASSERT_EQ(QdTestMessageBoxCount(), 1u);
    EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()), c.text);
    EXPECT_EQ(std::u16string(QdTestLastMessageBoxCaption()), c.caption);
    EXPECT_EQ(QdTestLastMessageBoxStyle(), UINT(MB_ICONINFORMATION | MB_TASKMODAL | MB_TOPMOST));
  }
}

// Globals, because the owner callback gets no context argument. The strings are copied so that the
// test can compare them after the call has returned.
std::u16string g_owner_caption;
std::u16string g_owner_text;

LRESULT RecordOwnerMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == QDM_SHOWMESSAGE) {
    g_owner_caption = reinterpret_cast<const WCHAR*>(wparam);
    g_owner_text = reinterpret_cast<const WCHAR*>(lparam);
  }
  return 0;
}

// The instance is a zeroed local with only the fields this path needs. Options and callback stay
// the same for both calls; only the host mode changes, so it alone decides between owner and
// message box.
TEST_F(ErrorRoad, HostedDisplaySendsTheMessageToTheOwner) {
  qd::CEditorInstance instance = {};
  instance.host_mode = 1;
  instance.language_code = 1;
  instance.behaviour_options = qd::kBehaviourHostedDisplay;
  instance.owner_callback = RecordOwnerMessage;
  qd::ShowMessageById(child_, 103, &instance, 0, 68, nullptr);
  EXPECT_EQ(QdTestMessageBoxCount(), 0u);
  EXPECT_EQ(g_owner_text, u"The text start has been reached.");
  EXPECT_EQ(g_owner_caption, u"Find and Replace");
  EXPECT_EQ(CountSeen(WM_NOTIFY, QDN_MESSAGEBOX), 0) << "only a plain window asks the host first";

  // Mode 4 draws the owner's way: a message box after all.
  instance.host_mode = 4;
  qd::ShowMessageById(child_, 103, &instance, 0, 68, nullptr);
  // Exactly 1, since the first call went to the owner and added no box.
  EXPECT_EQ(QdTestMessageBoxCount(), 1u);
}

}  // namespace
