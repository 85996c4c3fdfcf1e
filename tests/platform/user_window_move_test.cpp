// A child window moved at its own size (SWP_NOSIZE | SWP_NOZORDER, the move of every object
// window in a scroll step) must do exactly what the same move asked for with the window's
// own size does: the same messages with the same parameters, whatever the window procedure
// changes in WM_WINDOWPOSCHANGING, the same places, z-order, visibility and update areas.
#include <string>

#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

// Runs a child window through SetWindowPos twice, once with SWP_NOSIZE and once with its current
// width and height, and compares what can be observed of the two moves. MoveRun builds a fresh
// parent with three children per run, installs recording handlers in the shared Recorder, makes
// the move and returns an Outcome, which ExpectSame then compares. The order matters: the log and
// update areas are cleared before the move, and the results are read before messages are pumped
// again. A second test pins absolute values for one move, which a comparison alone could not do.
class WindowMove : public UserTest {
 public:
  using UserTest::Child;
  using UserTest::TopLevel;
};

// What a window heard of one move: messages with their parameters spelled out.
std::vector<std::string> Heard(HWND window) {
  std::vector<std::string> out;
  for (const Received& r : Recorder::Get().log) {
    // The log is shared by the parent and the siblings, so their messages are dropped here.
    if (r.hwnd != window) continue;
    std::string line = std::to_string(r.message);
    switch (r.message) {
      case WM_WINDOWPOSCHANGING:
      case WM_WINDOWPOSCHANGED:
        break;  // the record is gone by now; the handlers wrote it down
      case WM_MOVE:
      case WM_SIZE:
        // Both parameters are packed numbers here, not pointers, so their text can be compared
        // between runs that use different windows.
        line += " " + std::to_string(r.wparam) + " " + std::to_string(r.lparam);
        break;
      case WM_NCCALCSIZE:
        // The lparam of this message is a pointer, which may differ between runs, so only wparam
        // is written down.
        line += " " + std::to_string(r.wparam);
        break;
      default:
        break;
    }
    out.push_back(line);
  }
  return out;
}

// Window handles differ from run to run, so the moved window is written as "self". The
// insert-after value is printed as a number, null as 0 and HWND_BOTTOM as 1.
std::string Describe(HWND window, const WINDOWPOS& pos, const char* what) {
  return std::string(what) + (pos.hwnd == window ? " self " : " other ") + std::to_string(pos.x) + "," +
         std::to_string(pos.y) + " " + std::to_string(pos.cx) + "x" + std::to_string(pos.cy) + " flags " +
         std::to_string(pos.flags) + " after " +
         std::to_string(static_cast<long long>(reinterpret_cast<intptr_t>(pos.hwndInsertAfter)));
}

struct Outcome {
  BOOL answer = FALSE;
  std::vector<std::string> records;  // the WINDOWPOS records, as the procedure saw them
  std::vector<std::string> messages;
  RECT window{}, client{};
  // Stays -1 if the walk over the parent's children does not meet the window.
  int z = -1;  // place among the siblings, top first
  bool visible = false;
  bool child_dirty = false, parent_dirty = false;
  RECT child_update{}, parent_update{};
};

bool operator==(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// Uses EXPECT checks, not ASSERT, so one failing case reports each field that differs.
void ExpectSame(const Outcome& a, const Outcome& b) {
  EXPECT_EQ(a.answer, b.answer);
  // The records include the flags, so equality demands that a request giving the window's own size
  // reaches the procedure with the same SWP_NOSIZE bit as the short request.
  EXPECT_EQ(a.records, b.records);
  EXPECT_EQ(a.messages, b.messages);
  EXPECT_TRUE(a.window == b.window);
  EXPECT_TRUE(a.client == b.client);
  EXPECT_EQ(a.z, b.z);
  EXPECT_EQ(a.visible, b.visible);
  EXPECT_EQ(a.child_dirty, b.child_dirty);
  EXPECT_EQ(a.parent_dirty, b.parent_dirty);
  EXPECT_TRUE(a.child_update == b.child_update);
  EXPECT_TRUE(a.parent_update == b.parent_update);
}

// What the procedure does to the record in WM_WINDOWPOSCHANGING.
enum class Edit { None, Stay, Elsewhere, Resize, SizeIgnored, ToBottom, Hide, Activate, Frame, Redraw };

struct Case {
  const char* name;
  // Positions in the parent's client coordinates, as SetWindowPos takes them for a child.
  POINT from, to;
  DWORD style;
  UINT extra;  // flags besides SWP_NOZORDER (and SWP_NOSIZE on the short road)
  Edit edit;
};

class MoveRun {
 public:
  explicit MoveRun(WindowMove* test) : test_(test) {}

  // Runs one move on a fresh parent and three children; `own_size`: asked with the window's
  // own size instead of SWP_NOSIZE.
  Outcome Run(const Case& c, bool own_size) {
    HWND parent = test_->TopLevel(0, 0, 800, 600, WS_POPUP | WS_VISIBLE);
    HWND above = test_->Child(parent, 1, 0, 0, 50, 50);
    // Created between its two siblings, the window has a neighbour on either side in z-order, so
    // being sent to the bottom changes its place.
    HWND window = test_->Child(parent, 2, c.from.x, c.from.y, 100, 40, c.style);
    HWND below = test_->Child(parent, 3, 300, 300, 50, 50);
    (void)above;
    (void)below;
    // Pending creation work is pumped out first and what is still invalid is then validated, so an
    // update area found later comes from the move.
    QdTestPump();
    RedrawWindow(parent, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
    Outcome out;
    Recorder::Get().log.clear();
    Recorder::Get().handlers[WM_WINDOWPOSCHANGING] = [&out, window, edit = c.edit](HWND hwnd, UINT, WPARAM,
                                                                                      LPARAM lp) -> LRESULT {
      if (hwnd != window) return 0;
      auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
      // Written down before the edit below, so the record shows what the system offered; the
      // effect of the edit shows in the "changed" record.
      out.records.push_back(Describe(window, *pos, "changing"));
      switch (edit) {
        case Edit::None: break;
        case Edit::Stay: pos->flags |= SWP_NOMOVE; break;
        // For a move to (10, 10) this gives (17, 7).
        case Edit::Elsewhere: pos->x += 7; pos->y -= 3; break;
        // The new width counts only without SWP_NOSIZE. The record's cx is the current 100, so the
        // window becomes 130 wide.
        case Edit::Resize: pos->flags &= ~static_cast<UINT>(SWP_NOSIZE); pos->cx += 30; break;
        case Edit::SizeIgnored: pos->cx = 999; pos->cy = 999; break;
        // The insert-after handle is ignored while SWP_NOZORDER is set, so the flag is cleared
        // too.
        case Edit::ToBottom: pos->flags &= ~static_cast<UINT>(SWP_NOZORDER); pos->hwndInsertAfter = HWND_BOTTOM; break;
        case Edit::Hide: pos->flags |= SWP_HIDEWINDOW; break;
        case Edit::Activate: pos->flags &= ~static_cast<UINT>(SWP_NOACTIVATE); break;
        // SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE even though the size stays the
        // same.
        case Edit::Frame: pos->flags |= SWP_FRAMECHANGED; break;
        case Edit::Redraw: pos->flags |= SWP_NOREDRAW; break;
      }
      return 0;
    };
    Recorder::Get().handlers[WM_WINDOWPOSCHANGED] = [&out, window](HWND hwnd, UINT message, WPARAM wparam,
                                                                   LPARAM lp) -> LRESULT {
      if (hwnd == window) out.records.push_back(Describe(window, *reinterpret_cast<WINDOWPOS*>(lp), "changed"));
      // The default procedure turns this message into WM_MOVE and WM_SIZE; without the call
      // neither would be in the log.
      return DefWindowProcW(hwnd, message, wparam, lp);
    };
    RECT now{};
    GetWindowRect(window, &now);
    const UINT flags = SWP_NOZORDER | c.extra | (own_size ? 0 : SWP_NOSIZE);
    // The short request passes 0 by 0, which SWP_NOSIZE makes meaningless; the other passes the
    // measured 100 by 40.
    out.answer = SetWindowPos(window, nullptr, c.to.x, c.to.y, own_size ? now.right - now.left : 0,
                              own_size ? now.bottom - now.top : 0, flags);
    // The handlers hold a reference to the local outcome and would also record the destruction
    // below, so they go before anything else is done.
    Recorder::Get().handlers.clear();
    out.messages = Heard(window);
    GetWindowRect(window, &out.window);
    GetClientRect(window, &out.client);
    int z = 0;
    // GW_CHILD gives the topmost child and GW_HWNDNEXT the next one below, so the count is the
    // place from the top.
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT), ++z) {
      if (w == window) out.z = z;
    }
    out.visible = IsWindowVisible(window) != FALSE;
    // Read before the pump below, since painting would validate the area. FALSE keeps the query
    // from erasing the background.
    out.child_dirty = GetUpdateRect(window, &out.child_update, FALSE) != FALSE;
    out.parent_dirty = GetUpdateRect(parent, &out.parent_update, FALSE) != FALSE;
    DestroyWindow(parent);
    QdTestPump();
    return out;
  }

 private:
  WindowMove* test_;
};

TEST_F(WindowMove, AMoveAtTheOwnSizeDoesWhatTheSameMoveWithTheSizeGivenDoes) {
  const DWORD shown = WS_CHILD | WS_VISIBLE;
  const DWORD hidden = WS_CHILD;
  const DWORD framed = WS_CHILD | WS_VISIBLE | WS_BORDER;
  // At (-500, -500) the 100 by 40 window ends at (-400, -460), wholly outside the parent. 32000
  // still fits the signed 16-bit halves of WM_MOVE's lparam.
  const POINT outside{-500, -500}, inside{10, 10}, far_below{20, 32000};
  const Case cases[] = {
      {"from outside into the client area", outside, inside, shown, 0, Edit::None},
      {"from the client area out", inside, outside, shown, 0, Edit::None},
      {"within the client area", inside, POINT{40, 70}, shown, 0, Edit::None},
      {"to where it stands", inside, inside, shown, 0, Edit::None},
      {"parked far below", far_below, POINT{20, 31990}, shown, 0, Edit::None},
      {"hidden", outside, inside, hidden, SWP_NOREDRAW, Edit::None},
      {"hidden, redraw asked", outside, inside, hidden, 0, Edit::None},
      {"with a border", outside, inside, framed, 0, Edit::None},
      {"as a scroll step asks", outside, inside, shown, SWP_NOACTIVATE | SWP_NOCOPYBITS, Edit::None},
      {"without redraw", inside, POINT{40, 70}, shown, SWP_NOREDRAW, Edit::None},
      {"without WM_WINDOWPOSCHANGING", outside, inside, shown, SWP_NOSENDCHANGING, Edit::None},
      {"the procedure keeps it still", outside, inside, shown, 0, Edit::Stay},
      {"the procedure moves it elsewhere", outside, inside, shown, 0, Edit::Elsewhere},
      {"the procedure sizes it", outside, inside, shown, 0, Edit::Resize},
      {"the procedure writes a size it does not ask for", outside, inside, shown, 0, Edit::SizeIgnored},
      {"the procedure sends it to the bottom", outside, inside, shown, 0, Edit::ToBottom},
      {"the procedure hides it", outside, inside, shown, 0, Edit::Hide},
      {"the procedure asks for activation", outside, inside, shown, 0, Edit::Activate},
      {"the procedure asks for a frame change", outside, inside, framed, 0, Edit::Frame},
      {"the procedure asks for no redraw", outside, inside, shown, 0, Edit::Redraw},
      {"the procedure moves a hidden window elsewhere", outside, inside, hidden, 0, Edit::Elsewhere},
  };
  MoveRun run(this);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome plain = run.Run(c, false);
    const Outcome sized = run.Run(c, true);
    ExpectSame(plain, sized);
  }
}

TEST_F(WindowMove, AMoveIntoTheClientAreaHearsItsMessagesAndInvalidatesNothing) {
  HWND parent = TopLevel(0, 0, 800, 600, WS_POPUP | WS_VISIBLE);
  HWND window = Child(parent, 1, -500, -500, 100, 40);
  QdTestPump();
  RedrawWindow(parent, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
  std::vector<WINDOWPOS> records;
  Rec().handlers[WM_WINDOWPOSCHANGING] = [&records](HWND, UINT, WPARAM, LPARAM lp) -> LRESULT {
    records.push_back(*reinterpret_cast<WINDOWPOS*>(lp));
    return 0;
  };
  Rec().handlers[WM_WINDOWPOSCHANGED] = [&records](HWND hwnd, UINT message, WPARAM wparam, LPARAM lp) -> LRESULT {
    records.push_back(*reinterpret_cast<WINDOWPOS*>(lp));
    return DefWindowProcW(hwnd, message, wparam, lp);
  };
  ClearLog();
  ASSERT_TRUE(SetWindowPos(window, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS));
  Rec().handlers.clear();
  // WM_MOVE comes last because the default procedure sends it while handling WM_WINDOWPOSCHANGED.
  // A WM_SIZE or WM_NCCALCSIZE here would mean the move was treated as a resize.
  EXPECT_EQ(Rec().MessagesOf(window), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE}));
  ASSERT_EQ(records.size(), 2u);
  const UINT asked = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS;
  EXPECT_EQ(records[0].flags, asked);
  EXPECT_EQ(records[0].x, 10);
  EXPECT_EQ(records[0].y, 20);
  // The call passed 0 by 0, so the system must fill in the real size even under SWP_NOSIZE.
  EXPECT_EQ(records[0].cx, 100);
  EXPECT_EQ(records[0].cy, 40);
  // The second record carries one flag more than was asked, telling that the client size did not
  // change.
  EXPECT_EQ(records[1].flags, asked | SWP_NOCLIENTSIZE);
  EXPECT_EQ(records[1].x, 10);
  EXPECT_EQ(records[1].cy, 40);
  EXPECT_EQ(Rec().Of(WM_MOVE)[0].lparam, MAKELPARAM(10, 20));
  RECT update{};
  EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
  EXPECT_FALSE(GetUpdateRect(parent, &update, FALSE));
  RECT r{};
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, 10);
  // Top 20 plus the unchanged height of 40.
  EXPECT_EQ(r.bottom, 60);
}

}  // namespace
}  // namespace qdtest
