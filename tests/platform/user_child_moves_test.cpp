// A run of child moves (QdMoveChildWindows, what a scroll step does to the object windows)
// must do what the loop it stands for does: GetWindowRect against the parent's origin, then
// GetParent for a window not at its place, IsWindowVisible, and SetWindowPos with the
// scroll step's flags. The same messages reach the same windows in the same order, with the
// same places, update areas and answers, whatever the procedures do meanwhile.
#include <string>

#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

// What a procedure does while the run goes on.
enum class Meddle { None, DestroyLater, MoveLater, MoveParent, ReparentLater };

struct World {
  HWND parent = nullptr, other = nullptr;
  std::vector<HWND> windows;  // in the order of the moves
  std::vector<POINT> to;
};

struct Outcome {
  std::vector<std::string> heard;  // every message of the test windows, in order
  std::vector<std::string> places;
  std::vector<UINT> results;
  std::vector<std::string> moving;  // the window `moving` named while its messages went out
};

std::string Spell(const Received& r, const World& w) {
  int which = -1;
  for (size_t i = 0; i < w.windows.size(); ++i) {
    if (w.windows[i] == r.hwnd) which = static_cast<int>(i);
  }
  std::string line = std::to_string(which) + ":" + std::to_string(r.message);
  if (r.message == WM_MOVE || r.message == WM_SIZE) line += " " + std::to_string(r.lparam);
  return line;
}

class ChildMoves : public UserTest {
 public:
  // The parent with its children: at place, to move, hidden, a pop-up it owns (GetParent
  // names it), a child of another window, one destroyed before the run, and a few to move.
  World Build() {
    World w;
    w.parent = Top(0, 0, 800, 600);
    w.other = Top(300, 300, 200, 200);
    const DWORD shown = WS_CHILD | WS_VISIBLE;
    w.windows.push_back(Kid(w.parent, 10, 10, shown));
    w.to.push_back({10, 10});  // already there
    w.windows.push_back(Kid(w.parent, -500, -500, shown));
    w.to.push_back({40, 70});
    w.windows.push_back(Kid(w.parent, 300, 40, WS_CHILD));
    w.to.push_back({300, 20});  // hidden
    HWND popup = CreateWindowExW(0, kTestClass, u"popup", WS_POPUP | WS_VISIBLE, 5, 5, 30, 30, w.parent, nullptr,
                                 nullptr, nullptr);
    created_.push_back(popup);
    w.windows.push_back(popup);
    w.to.push_back({60, 60});
    w.windows.push_back(Kid(w.other, 0, 0, shown));
    w.to.push_back({90, 90});  // not the parent's
    HWND gone = Kid(w.parent, 0, 0, shown);
    DestroyWindow(gone);
    w.windows.push_back(gone);
    w.to.push_back({1, 1});
    for (int i = 0; i < 4; ++i) {
      w.windows.push_back(Kid(w.parent, 0, 100 * i, shown));
      w.to.push_back({0, 100 * i - 20});
    }
    QdTestPump();
    RedrawWindow(w.parent, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
    return w;
  }

  Outcome Go(Meddle meddle, bool batch) {
    World w = Build();
    Outcome out;
    HWND moving = nullptr;
    bool meddled = false;
    Recorder::Get().log.clear();
    Recorder::Get().handlers[WM_WINDOWPOSCHANGING] = [&](HWND hwnd, UINT, WPARAM, LPARAM) -> LRESULT {
      if (batch) out.moving.push_back(moving == hwnd ? "self" : moving == nullptr ? "none" : "other");
      if (meddled || hwnd != w.windows[1]) return 0;
      meddled = true;
      switch (meddle) {
        case Meddle::None: break;
        case Meddle::DestroyLater: DestroyWindow(w.windows[7]); break;
        case Meddle::MoveLater: SetWindowPos(w.windows[8], nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER); break;
        case Meddle::MoveParent: SetWindowPos(w.parent, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER); break;
        case Meddle::ReparentLater: SetParent(w.windows[9], w.other); break;
      }
      return 0;
    };
    if (batch) {
      std::vector<QDCHILDMOVE> moves;
      for (size_t i = 0; i < w.windows.size(); ++i) moves.push_back({w.windows[i], w.to[i], 77});
      QdMoveChildWindows(w.parent, moves.data(), static_cast<UINT>(moves.size()), &moving);
      for (const QDCHILDMOVE& m : moves) out.results.push_back(m.result);
      EXPECT_EQ(moving, nullptr);
    } else {
      POINT origin{0, 0};
      ClientToScreen(w.parent, &origin);
      for (size_t i = 0; i < w.windows.size(); ++i) {
        const HWND window = w.windows[i];
        RECT now{};
        const bool there = GetWindowRect(window, &now) != FALSE;
        const bool at = there && now.left - origin.x == w.to[i].x && now.top - origin.y == w.to[i].y;
        if (!there || (!at && GetParent(window) != w.parent)) {
          out.results.push_back(QDCM_LEFT);
          continue;
        }
        out.results.push_back(at ? QDCM_IN_PLACE : QDCM_MOVED);
        if (at) continue;
        UINT how = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS;
        if (!IsWindowVisible(window)) how |= SWP_NOREDRAW;
        SetWindowPos(window, nullptr, w.to[i].x, w.to[i].y, 0, 0, how);
      }
    }
    Recorder::Get().handlers.clear();
    for (const Received& r : Recorder::Get().log) out.heard.push_back(Spell(r, w));
    for (HWND window : w.windows) {
      RECT r{}, update{};
      if (!GetWindowRect(window, &r)) {
        out.places.push_back("gone");
        continue;
      }
      const bool dirty = GetUpdateRect(window, &update, FALSE) != FALSE;
      out.places.push_back(std::to_string(r.left) + "," + std::to_string(r.top) + (dirty ? " dirty" : ""));
    }
    RECT parent_update{};
    out.places.push_back(GetUpdateRect(w.parent, &parent_update, FALSE) ? "parent dirty" : "parent clean");
    DestroyWindow(w.parent);
    DestroyWindow(w.other);
    QdTestPump();
    return out;
  }

 private:
  HWND Top(int x, int y, int cx, int cy) { return TopLevel(x, y, cx, cy, WS_POPUP | WS_VISIBLE); }
  HWND Kid(HWND parent, int x, int y, DWORD style) { return Child(parent, ++next_id_, x, y, 100, 40, style); }
  int next_id_ = 0;
};

TEST_F(ChildMoves, ARunDoesWhatTheLoopOfSingleMovesDoes) {
  const struct {
    const char* name;
    Meddle meddle;
  } cases[] = {
      {"nobody meddles", Meddle::None},
      {"a procedure destroys a window later in the run", Meddle::DestroyLater},
      {"a procedure moves a window later in the run", Meddle::MoveLater},
      {"a procedure moves the parent", Meddle::MoveParent},
      {"a procedure gives a later window another parent", Meddle::ReparentLater},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome loop = Go(c.meddle, false);
    const Outcome run = Go(c.meddle, true);
    EXPECT_EQ(run.heard, loop.heard);
    EXPECT_EQ(run.places, loop.places);
    EXPECT_EQ(run.results, loop.results);
    // Each window named itself while it heard of its own move; a move by a procedure inside
    // another's is not the run's.
    ASSERT_FALSE(run.moving.empty());
    EXPECT_EQ(run.moving.front(), "self");
    if (c.meddle == Meddle::MoveLater) {
      EXPECT_EQ(run.moving[1], "other");
    }
  }
  const Outcome plain = Go(Meddle::None, true);
  EXPECT_EQ(plain.results, (std::vector<UINT>{QDCM_IN_PLACE, QDCM_MOVED, QDCM_MOVED, QDCM_MOVED, QDCM_LEFT, QDCM_LEFT,
                                               QDCM_MOVED, QDCM_MOVED, QDCM_MOVED, QDCM_MOVED}));
}

}  // namespace
}  // namespace qdtest
