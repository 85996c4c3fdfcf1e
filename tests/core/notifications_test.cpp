// Host notifications through real editor windows of the loaded module: de-duplication, the
// roads (WM_NOTIFY then WM_COMMAND, the callback, QDM_SELFNOTIFY), delivery once after the
// outermost message, drops during a flush, and QDN_UPDATEAREA at the end of a flush.
#include <gtest/gtest.h>

#include <vector>

#include "core/notifications.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

// Chosen because the window announces QDN_DIALOGOPENING to the host while this message is still
// running, which lets a test nest messages inside it.
constexpr UINT kFontDialog = 1178;

// Queue puts entries straight into the instance without sending a message, so nothing goes out
// until RunRoad gives the window an outermost message to finish. What the parent then receives is
// read from the log.
class Notifications : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // 42 is the control id, which comes back as WM_NOTIFY's wparam, as idFrom and in the low word
    // of WM_COMMAND.
    window_ = Create(nullptr, {10, 10, 410, 310}, 42);
    ASSERT_NE(window_, nullptr);
    // Several tests index the log or expect it to be empty, so whatever creation logged has to go.
    Log().events.clear();
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    EditorTest::TearDown();
  }
  void Queue(uint16_t code, uint16_t value = 0, int32_t parameter = 0, uint32_t flags = 1) {
    WithInstance(window_, [&](qd::CEditorInstance* instance) {
      qd::QueueNotificationEx(instance, code, value, parameter, flags);
    });
  }
  // Any message on the road ends with the deferred work.
  void RunRoad() { SendMessageW(window_, WM_NULL, 0, 0); }
  HWND window_ = nullptr;
};

TEST_F(Notifications, RecordThenCommandToTheParent) {
  Queue(QDN_CARETMOVED, 0, -5);
  Queue(QDN_FIELDCLICKED, 9, 0);
  RunRoad();
  // Two entries make four events, a WM_NOTIFY and a WM_COMMAND for each, in the order of queueing.
  // The ASSERT guards the indexing below.
  ASSERT_EQ(Log().events.size(), 4u);
  const HostEvent& notify = Log().events[0];
  EXPECT_EQ(notify.message, static_cast<UINT>(WM_NOTIFY));
  EXPECT_EQ(notify.wparam, 42u);
  EXPECT_EQ(notify.record.hwndFrom, window_);
  EXPECT_EQ(notify.record.idFrom, 42u);
  EXPECT_EQ(notify.record.code, static_cast<UINT>(QDN_CARETMOVED));
  EXPECT_EQ(notify.record.parameter, -5);
  EXPECT_EQ(notify.record.handled, 0u);
  const HostEvent& command = Log().events[1];
  EXPECT_EQ(command.message, static_cast<UINT>(WM_COMMAND));
  // The high word carries the code. The low word carries the entry's value, or the control id when
  // that value is 0: 42 here, and 9 for the second entry.
  EXPECT_EQ(command.wparam, (static_cast<WPARAM>(QDN_CARETMOVED) << 16) | 42) << "no value: the control id";
  EXPECT_EQ(command.lparam, reinterpret_cast<LPARAM>(window_));
  EXPECT_EQ(Log().events[3].wparam, (static_cast<WPARAM>(QDN_FIELDCLICKED) << 16) | 9) << "the value when set";
  WithInstance(window_, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->notifications.count, 0); });
}

TEST_F(Notifications, TheSameNotificationQueuedThriceGoesOutOnce) {
  Queue(QDN_CONTENTCHANGED);
  Queue(QDN_CONTENTCHANGED);
  Queue(QDN_CONTENTCHANGED);
  RunRoad();
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 1);
  EXPECT_EQ(Log().Count(WM_COMMAND, QDN_CONTENTCHANGED), 1);
}

// The flags count when entries are compared, so the same code with 1 and with 2 is not a
// duplicate. Both records are sent at once; flag 2 only changes how the command travels.
TEST_F(Notifications, DeliveryFlagsOneAndTwoGoOutTwiceTheSecondCommandPosted) {
  Queue(QDN_CONTENTCHANGED, 0, 0, 1);
  Queue(QDN_CONTENTCHANGED, 0, 0, 2);
  RunRoad();
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 2);
  EXPECT_EQ(Log().Count(WM_COMMAND, QDN_CONTENTCHANGED), 1) << "the posted command waits for the pump";
  QdTestPump();
  EXPECT_EQ(Log().Count(WM_COMMAND, QDN_CONTENTCHANGED), 2);
}

TEST_F(Notifications, GoOutOnceAfterTheOutermostMessageOfANestedChain) {
  // The host reacts to the announcement of the font dialog by changing the window: its
  // messages nest inside the outer one and their notifications wait for it.
  int delivered_inside = -1;
  // Runs while the font message is still open. Three rounds queue the same entry and finish a
  // nested message, and none of those endings may flush. The early return keeps the later
  // QDN_CONTENTCHANGED from queueing again and overwriting the count.
  Log().on_notify = [&](const NotificationRecord& record) -> LRESULT {
    if (record.code != QDN_DIALOGOPENING) return 0;
    for (int i = 0; i < 3; ++i) {
      Queue(QDN_CONTENTCHANGED);
      SendMessageW(window_, WM_NULL, 0, 0);
    }
    delivered_inside = Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED);
    return 0;
  };
  SendMessageW(window_, kFontDialog, 0, 0);
  // The start value -1 would show that the handler never ran; 0 means that it ran and nothing had
  // been delivered by then.
  EXPECT_EQ(delivered_inside, 0);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_DIALOGOPENING), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 1);
}

// The callback is a plain function pointer without a context argument, so its results go into
// globals. The record is copied, so that the test does not depend on the pointer after the call.
INT g_callback_calls = 0;
NotificationRecord g_callback_record = {};
INT CALLBACK Callback(NotificationRecord* record) {
  ++g_callback_calls;
  g_callback_record = *record;
  return 5;
}

TEST_F(Notifications, ACallbackTakesEverythingFromTheParent) {
  // The counter outlives a test, so it starts from 0 here.
  g_callback_calls = 0;
  WithInstance(window_, [](qd::CEditorInstance* instance) { instance->notify_callback = Callback; });
  Queue(QDN_CARETMOVED, 3, 4);
  RunRoad();
  EXPECT_EQ(g_callback_calls, 1);
  EXPECT_EQ(g_callback_record.code, static_cast<UINT>(QDN_CARETMOVED));
  EXPECT_EQ(g_callback_record.value, 3u);
  EXPECT_EQ(g_callback_record.parameter, 4);
  SendMessageW(window_, 1143, 0, 0);  // QDN_ERROR is sent at once, also to the callback
  (void)TakeError();
  EXPECT_EQ(g_callback_calls, 2);
  // With a callback set, neither WM_NOTIFY nor WM_COMMAND may reach the parent, not even for the
  // error.
  EXPECT_TRUE(Log().events.empty());
  // Taken out before TearDown destroys the window, so that nothing sent at that point reaches the
  // callback.
  WithInstance(window_, [](qd::CEditorInstance* instance) { instance->notify_callback = nullptr; });
}

std::vector<NotificationRecord> g_self_notified;
WNDPROC g_editor_proc = nullptr;
// Keeps only QDM_SELFNOTIFY for itself. The rest must go on to the editor's procedure, or the
// WM_NULL of RunRoad would never start the flush.
LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == QDM_SELFNOTIFY) {
    g_self_notified.push_back(*reinterpret_cast<const NotificationRecord*>(lparam));
    return 0;
  }
  return CallWindowProcW(g_editor_proc, window, message, wparam, lparam);
}

TEST_F(Notifications, SelfNotifyGoesToTheSubclassedWindow) {
  g_self_notified.clear();
  // SetWindowLongPtrW returns the procedure it replaces, which Subclass needs for forwarding and
  // the end of the test for putting it back.
  g_editor_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
  WithInstance(window_, [](qd::CEditorInstance* instance) { instance->style_options |= qd::kStyleSelfNotify; });
  Queue(QDN_ZOOMCHANGED);
  RunRoad();
  ASSERT_EQ(g_self_notified.size(), 1u);
  EXPECT_EQ(g_self_notified[0].code, static_cast<UINT>(QDN_ZOOMCHANGED));
  EXPECT_TRUE(Log().events.empty());
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_editor_proc));
}

// The handler queues a second notification while the first is being delivered. The second RunRoad
// shows that the new entry is gone and not just late.
TEST_F(Notifications, EntriesQueuedDuringAFlushAreDropped) {
  Log().on_notify = [&](const NotificationRecord& record) -> LRESULT {
    if (record.code == QDN_CARETMOVED) Queue(QDN_ZOOMCHANGED);
    return 0;
  };
  Queue(QDN_CARETMOVED);
  RunRoad();
  RunRoad();
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CARETMOVED), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_ZOOMCHANGED), 0);
}

TEST_F(Notifications, UpdateAreaEndsTheFlushWhenARectangleIsPending) {
  WithInstance(window_, [](qd::CEditorInstance* instance) {
    // The flag and the rectangle are set by hand, as a pending update would leave them.
    instance->state_bits |= qd::kStateUpdatePending;
    instance->update_rect = RECT{0, 0, 10, 10};
  });
  Queue(QDN_CARETMOVED);
  RunRoad();
  ASSERT_EQ(Log().Count(WM_NOTIFY, QDN_UPDATEAREA), 1);
  EXPECT_EQ(Log().events.back().code, static_cast<UINT>(QDN_UPDATEAREA));
  EXPECT_EQ(Log().events.front().code, static_cast<UINT>(QDN_CARETMOVED));
  WithInstance(window_, [](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->state_bits & qd::kStateUpdatePending, 0);
  });
  RunRoad();
  // The flush cleared the flag, so another pass sends nothing more and the count stays at 1.
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_UPDATEAREA), 1);
}

// Follows one entry through two obstacles: a hold, then the style bit that turns notifications
// off. Both stop the flush but keep what is queued; only entries added while the bit is set are
// lost.
TEST_F(Notifications, HeldOrSuppressedQueuesKeepTheirEntries) {
  Queue(QDN_CARETMOVED);
  WithInstance(window_, [](qd::CEditorInstance* instance) { EXPECT_EQ(qd::HoldNotifications(instance, 1, 0), 0u); });
  RunRoad();
  EXPECT_TRUE(Log().events.empty());
  WithInstance(window_, [](qd::CEditorInstance* instance) {
    // HoldNotifications answers the previous hold state: 0 when the hold began, 1 now that it
    // ends.
    EXPECT_EQ(qd::HoldNotifications(instance, 0, 0), 1u);
    instance->style_options |= qd::kStyleNotificationsOff;
  });
  Queue(QDN_ZOOMCHANGED);  // dropped: notifications are off
  RunRoad();
  EXPECT_TRUE(Log().events.empty());
  WithInstance(window_, [](qd::CEditorInstance* instance) {
    // Only QDN_CARETMOVED is left, as the zoom entry was refused when it was queued.
    EXPECT_EQ(instance->notifications.count, 1);
    instance->style_options &= ~qd::kStyleNotificationsOff;
  });
  RunRoad();
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CARETMOVED), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_ZOOMCHANGED), 0);
}

TEST_F(Notifications, HandledRecordMakesTheNotifyAnswerCount) {
  Log().on_notify = [](const NotificationRecord& record) -> LRESULT {
    // The log hands out a const record, but the host's answer travels in this field, so the cast
    // is needed. With handled set, the 33 from WM_NOTIFY becomes the result.
    const_cast<NotificationRecord&>(record).handled = 1;
    return 33;
  };
  EXPECT_EQ(qd::SendNotification(window_, QDN_QUERYTABLEID, 0, 0), 33);
  Log().on_notify = nullptr;
  EXPECT_EQ(qd::SendNotification(window_, QDN_QUERYTABLEID, 0, 0), 0) << "the WM_COMMAND answer";
}

TEST_F(Notifications, AnErrorDiscardsTheQueuedNotifications) {
  Queue(QDN_CARETMOVED);
  // The unsupported message raises an error, which is sent at once and empties the queue, so the
  // caret entry must not follow when the message ends.
  SendMessageW(window_, 1143, 0, 0);
  EXPECT_EQ(TakeError(), 0x0B010E03u);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_ERROR), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CARETMOVED), 0);
}

}  // namespace
}  // namespace qdtest
