// Handles looked up without the table's lock, and windows reached without a look-up while a
// message is delivered to them: every answer must be the one the table gives, right after a
// window dies, inside a procedure that destroyed its own window, and while another thread
// adds and frees handles.
#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "qdwin/gdi.h"
#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

using HandleLookup = UserTest;

// Each question a caller may ask of a handle, answered as for a live or a dead window.
struct Question {
  const char* name;
  bool (*live)(HWND);
};
const Question kQuestions[] = {
    {"IsWindow", [](HWND w) { return IsWindow(w) != FALSE; }},
    {"GetWindowRect", [](HWND w) {
       RECT r{};
       return GetWindowRect(w, &r) != FALSE;
     }},
    {"GetParent", [](HWND w) { return GetParent(w) != nullptr; }},
    {"GetDlgCtrlID", [](HWND w) { return GetDlgCtrlID(w) == 7; }},
    {"SetWindowPos", [](HWND w) { return SetWindowPos(w, nullptr, 3, 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER) != FALSE; }},
};

TEST_F(HandleLookup, ADestroyedWindowIsDeadAtOnceForEveryQuestion) {
  for (const Question& q : kQuestions) {
    HWND parent = TopLevel();
    HWND child = Child(parent, 7, 0, 0, 20, 20);
    HWND other = Child(parent, 8, 0, 0, 20, 20);
    // Asked twice, so that the last answer is remembered, then gone.
    EXPECT_TRUE(q.live(child)) << q.name;
    EXPECT_TRUE(q.live(child)) << q.name;
    ASSERT_TRUE(DestroyWindow(child));
    EXPECT_FALSE(q.live(child)) << q.name << " after the window died";
    // Another window's death in between changes nothing for the live one.
    HWND kept = Child(parent, 7, 0, 0, 20, 20);
    EXPECT_TRUE(q.live(kept)) << q.name;
    ASSERT_TRUE(DestroyWindow(other));
    EXPECT_TRUE(q.live(kept)) << q.name << " after another window died";
    EXPECT_FALSE(q.live(other)) << q.name;
    ASSERT_TRUE(DestroyWindow(kept));
    EXPECT_FALSE(q.live(kept)) << q.name;
  }
}

// Another thread remembers its own last answer: a window that died since must not be named
// by it, though that thread looked nothing else up in between.
TEST_F(HandleLookup, AnotherThreadSeesTheDeathOfTheWindowItAskedAbout) {
  HWND parent = TopLevel();
  HWND child = Child(parent, 7, 0, 0, 20, 20);
  std::promise<void> asked, destroyed;
  bool alive_before = false, alive_after = true, parent_after = true;
  std::thread other([&] {
    alive_before = IsWindow(child) != FALSE && GetParent(child) == parent;
    asked.set_value();
    destroyed.get_future().wait();
    alive_after = IsWindow(child) != FALSE;
    parent_after = GetParent(child) != nullptr;
  });
  asked.get_future().wait();
  ASSERT_TRUE(DestroyWindow(child));
  destroyed.set_value();
  other.join();
  EXPECT_TRUE(alive_before);
  EXPECT_FALSE(alive_after);
  EXPECT_FALSE(parent_after);
}

// The previous procedure of a subclassed test window, for the subclass below.
WNDPROC g_previous = nullptr;
HWND g_destroy_inside = nullptr;
LRESULT g_default_after_death = -1;
int g_previous_calls_after_death = 0;

LRESULT CALLBACK DestroyingSubclass(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_USER + 5 && hwnd == g_destroy_inside) {
    DestroyWindow(hwnd);
    // The window is dead: DefWindowProcW answers as for any dead handle, and passing the
    // message on still reaches the previous procedure.
    g_default_after_death = DefWindowProcW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    const size_t before = Recorder::Get().log.size();
    (void)CallWindowProcW(g_previous, hwnd, WM_USER + 6, 0, 0);
    g_previous_calls_after_death = static_cast<int>(Recorder::Get().log.size() - before);
    return 77;
  }
  return CallWindowProcW(g_previous, hwnd, message, wparam, lparam);
}

TEST_F(HandleLookup, AProcedureThatDestroysItsWindowPassesOnAsBefore) {
  HWND parent = TopLevel();
  HWND child = Child(parent, 7, 0, 0, 20, 20);
  SetWindowTextW(child, u"seven");
  g_previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DestroyingSubclass)));
  // Alive: the subclass passes messages on and DefWindowProcW answers for the window.
  EXPECT_EQ(SendMessageW(child, WM_GETTEXTLENGTH, 0, 0), 5);
  EXPECT_EQ(DefWindowProcW(child, WM_GETTEXTLENGTH, 0, 0), 5);
  g_destroy_inside = child;
  EXPECT_EQ(SendMessageW(child, WM_USER + 5, 0, 0), 77);
  EXPECT_EQ(g_default_after_death, 0);
  EXPECT_EQ(g_previous_calls_after_death, 1);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(SendMessageW(child, WM_GETTEXTLENGTH, 0, 0), 0);
  g_destroy_inside = nullptr;
}

TEST_F(HandleLookup, AProcedureAsksOfAnotherWindowThanTheOneItServes) {
  HWND parent = TopLevel();
  HWND a = Child(parent, 7, 0, 0, 20, 20);
  HWND b = Child(parent, 8, 0, 0, 20, 20);
  SetWindowTextW(a, u"a");
  SetWindowTextW(b, u"bbb");
  LRESULT seen_a = -1, seen_b = -1;
  Rec().handlers[WM_USER + 1] = [&](HWND hwnd, UINT, WPARAM, LPARAM) -> LRESULT {
    if (hwnd != b) return SendMessageW(b, WM_USER + 1, 0, 0);
    // Delivered to b inside a's delivery: both are answered for themselves.
    seen_a = DefWindowProcW(a, WM_GETTEXTLENGTH, 0, 0);
    seen_b = DefWindowProcW(b, WM_GETTEXTLENGTH, 0, 0);
    return 1;
  };
  EXPECT_EQ(SendMessageW(a, WM_USER + 1, 0, 0), 1);
  EXPECT_EQ(seen_a, 1);
  EXPECT_EQ(seen_b, 3);
}

TEST(HandleTable, LookupsStayExactWhileAnotherThreadAddsAndFrees) {
  std::vector<HBRUSH> live;
  std::vector<HBRUSH> freed;
  for (int i = 0; i < 64; ++i) live.push_back(CreateSolidBrush(RGB(i, 0, 0)));
  for (int i = 0; i < 64; ++i) {
    HBRUSH b = CreateSolidBrush(RGB(0, i, 0));
    DeleteObject(b);
    freed.push_back(b);
  }
  std::atomic<bool> done{false};
  std::thread churn([&] {
    // Enough handles to add chunks of slots while the other thread reads.
    for (int round = 0; round < 10; ++round) {
      std::vector<HPEN> pens;
      for (int i = 0; i < 5000; ++i) pens.push_back(CreatePen(PS_SOLID, 1, RGB(0, 0, i & 0xFF)));
      for (HPEN p : pens) DeleteObject(p);
    }
    done = true;
  });
  int wrong = 0;
  int rounds = 0;
  while (!done.load() || rounds == 0) {
    for (HBRUSH b : live) wrong += GetObjectType(b) != OBJ_BRUSH;
    for (HBRUSH b : freed) wrong += GetObjectType(b) != 0;
    ++rounds;
  }
  churn.join();
  EXPECT_EQ(wrong, 0);
  for (HBRUSH b : live) EXPECT_TRUE(DeleteObject(b));
  for (HBRUSH b : live) EXPECT_EQ(GetObjectType(b), 0u);
}

}  // namespace
}  // namespace qdtest
