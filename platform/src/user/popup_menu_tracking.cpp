// TrackPopupMenu: the open chain of a popup menu and its submenus, laid out on the screen,
// driven by keys and clicks in a modal loop, and the test driver's hold on it (queued
// choices, a script, the record of what was shown).
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "common/handle_table.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/test_user.h"
#include "user/menu_objects.h"
#include "user/system_metrics.h"

namespace qdwin::user {
namespace {

// Runs one popup menu per TrackPopupMenu call. The owner is told first, then the menu tree is
// recorded for the test driver, and the result comes either from the oldest queued choice,
// resolved straight against the menu objects, or from RunLoop. RunLoop turns queued messages into
// OnKey, OnButton and OnMove calls that open, close or select levels in a Tracking on the stack,
// until Pick or Dismiss sets done or the queue runs dry. The thread's current pointer lets EndMenu
// and GetMenuItemRect reach that Tracking, while the test state is one static object shared by all
// threads.
constexpr int kSeparatorHeight = 9;
constexpr int kBorder = 2;
// LayOut reserves this twice, left and right of the text, so ten characters need 2 * 28 + 7 * 10 =
// 126 pixels, while six need 98 and get kMinWidth.
constexpr int kTextInset = 28;  // room for the check mark or bitmap left of the text
constexpr int kCharWidth = 7;
constexpr int kMinWidth = 100;

// One open menu of the chain. The handle is looked up again through FindMenu at each use, so a
// menu that has gone yields no items rather than a stale pointer.
struct Level {
  HMENU menu = nullptr;
  // Screen rectangles in item order, separators included, so an index here is also the item's
  // position in the menu as it was when laid out.
  std::vector<RECT> items;
  // -1 while no item is selected.
  int selected = -1;
};

struct Tracking {
  // The root menu is at 0 and each submenu follows its parent; keys go to the last level.
  std::vector<Level> levels;
  UINT flags = 0;
  HWND owner = nullptr;
  // Ends RunLoop. If it is still false afterwards, the queue ran empty and nothing counts as
  // picked.
  bool done = false;
  UINT picked = 0;
};

struct Choice {
  enum class Kind { Command, Path, Dismiss } kind;
  UINT id = 0;
  std::u16string path;
};

struct MenuTestState {
  // Taken from the front, one for each TrackPopupMenu call that gets past its checks; while one is
  // waiting, neither the script nor the message loop runs.
  std::deque<Choice> choices;
  QD_MENU_SCRIPT script = nullptr;
  void* context = nullptr;
  UINT tracks = 0;
  // The items of the latest tracked menu, each submenu's items directly after the item that opens
  // it.
  std::vector<QD_MENU_ITEM_SHOWN> shown;
  UINT flags = 0;
  POINT point{};
  HWND owner = nullptr;
};

// Allocated once and never destroyed, so it can still be used while other static objects are being
// torn down.
MenuTestState& TestState() {
  static auto* state = new MenuTestState();
  return *state;
}

// Set only while the script and RunLoop run. It points at a local of TrackPopupMenu, so it must be
// cleared before that function returns.
thread_local Tracking* current = nullptr;

int ItemHeight(const MenuItem& item) { return item.IsSeparator() ? kSeparatorHeight : GetSystemMetrics(SM_CYMENU); }

bool Selectable(const MenuItem& item) { return !item.IsSeparator() && !item.IsGrayed(); }

// Lays out one level with its corner at (x, y): to the right and down, or, with right
// alignment (or a right-to-left layout), to the left; kept on the screen.
Level LayOut(HMENU handle, int x, int y, bool leftward, UINT flags) {
  Level level;
  level.menu = handle;
  const Menu* menu = FindMenu(handle);
  if (menu == nullptr) return level;
  int width = kMinWidth;
  int height = 2 * kBorder;
  for (const MenuItem& item : menu->items) {
    width = std::max(width, kTextInset * 2 + kCharWidth * static_cast<int>(item.text.size()));
    height += ItemHeight(item);
  }
  // For a leftward menu x is the right edge. TPM_CENTERALIGN, tested below, overrides either
  // direction.
  int left = leftward ? x - width : x;
  int top = (flags & TPM_BOTTOMALIGN) ? y - height : (flags & TPM_VCENTERALIGN) ? y - height / 2 : y;
  if (flags & TPM_CENTERALIGN) left = x - width / 2;
  const RECT screen = WorkArea();
  // The left edge is checked last, so a menu wider than the work area keeps its left part visible.
  if (left + width > screen.right) left = screen.right - width;
  if (left < screen.left) left = screen.left;
  // A menu that would run off the bottom flips to end at y, but starts no higher than the top of
  // the screen. With a bottom of 1000, y = 950 and a height of 120, the top becomes 830.
  if (top + height > screen.bottom) top = std::max<int>(screen.top, y - height);
  if (top < screen.top) top = screen.top;
  int at = top + kBorder;
  for (const MenuItem& item : menu->items) {
    const int h = ItemHeight(item);
    level.items.push_back(RECT{left + kBorder, at, left + width - kBorder, at + h});
    at += h;
  }
  return level;
}

const MenuItem* ItemAt(const Level& level, int index) {
  const Menu* menu = FindMenu(level.menu);
  if (menu == nullptr || index < 0 || static_cast<size_t>(index) >= menu->items.size()) return nullptr;
  return &menu->items[static_cast<size_t>(index)];
}

int ItemCount(const Level& level) {
  const Menu* menu = FindMenu(level.menu);
  return menu == nullptr ? 0 : static_cast<int>(menu->items.size());
}

// Submenus open to the same side as the root, since both are laid out with this answer.
bool Leftward(const Tracking& t) { return (t.flags & (TPM_RIGHTALIGN | TPM_LAYOUTRTL)) != 0; }

// Closes whatever is open below `depth`, selects the item there and, if it has an enabled submenu,
// tells the owner and pushes the new level. The root's WM_INITMENUPOPUP comes from TrackPopupMenu
// instead.
void OpenSubmenu(Tracking& t, size_t depth, int index, bool select_first) {
  // Drops deeper levels before a reference to the parent is taken, since resizing the vector can
  // move its elements.
  t.levels.resize(depth + 1);
  Level& parent = t.levels[depth];
  parent.selected = index;
  const MenuItem* item = ItemAt(parent, index);
  if (item == nullptr || item->submenu == nullptr || item->IsGrayed()) return;
  const RECT& r = parent.items[static_cast<size_t>(index)];
  if (!(t.flags & TPM_NONOTIFY) && t.owner != nullptr) {
    SendMessageW(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(item->submenu), MAKELPARAM(index, FALSE));
  }
  // The owner may have changed the menu while it was told.
  item = ItemAt(t.levels[depth], index);
  if (item == nullptr || item->submenu == nullptr) return;
  // The corner is shifted by the border, so the submenu's first item lines up with the item that
  // opened it. The alignment flags are not passed on, so a submenu runs downward from there.
  Level sub = LayOut(item->submenu, Leftward(t) ? r.left - kBorder : r.right + kBorder, r.top - kBorder, Leftward(t),
                     0);
  t.levels.push_back(std::move(sub));
  if (select_first) {
    Level& opened = t.levels.back();
    for (int i = 0; i < ItemCount(opened); ++i) {
      if (Selectable(*ItemAt(opened, i))) {
        opened.selected = i;
        break;
      }
    }
  }
}

void Pick(Tracking& t, const MenuItem& item) {
  t.done = true;
  t.picked = item.id;
}

void Dismiss(Tracking& t) {
  t.done = true;
  t.picked = 0;
}

// Steps to the next selectable item and wraps round: with three items, down from 2 gives (2 + 1 +
// 3) % 3 = 0 and up from 0 gives 2. With nothing selected, down starts at the first item and up at
// the last. At most n steps are tried, so a menu without a selectable item keeps its selection.
void MoveSelection(Level& level, int step) {
  const int n = ItemCount(level);
  if (n == 0) return;
  int at = level.selected;
  for (int k = 0; k < n; ++k) {
    at = at < 0 ? (step > 0 ? 0 : n - 1) : (at + step + n) % n;
    if (Selectable(*ItemAt(level, at))) {
      level.selected = at;
      return;
    }
  }
}

void OnKey(Tracking& t, WPARAM key) {
  Level& level = t.levels.back();
  const size_t depth = t.levels.size() - 1;
  const MenuItem* item = ItemAt(level, level.selected);
  switch (key) {
    case VK_DOWN: MoveSelection(level, 1); break;
    case VK_UP: MoveSelection(level, -1); break;
    case VK_RIGHT:
      // The selection is passed by value, because OpenSubmenu can reallocate the levels and leave
      // `level` dangling.
      if (item != nullptr && item->submenu != nullptr && !item->IsGrayed()) OpenSubmenu(t, depth, level.selected, true);
      break;
    case VK_LEFT:
      // The parent still has the submenu's item selected, so the keys carry on from there. At the
      // root the key does nothing.
      if (depth > 0) t.levels.pop_back();
      break;
    case VK_RETURN:
      // Return on nothing, or on a grayed item, leaves the menu open.
      if (item == nullptr || item->IsGrayed() || item->IsSeparator()) break;
      if (item->submenu != nullptr) OpenSubmenu(t, depth, level.selected, true);
      else Pick(t, *item);
      break;
    case VK_ESCAPE:
      if (depth > 0) t.levels.pop_back();
      else Dismiss(t);
      break;
    case VK_MENU:
    case VK_F10: Dismiss(t); break;
    default: break;
  }
}

// The deepest open level and item under a screen point; false outside every open menu.
bool HitTest(const Tracking& t, POINT p, size_t* depth, int* index) {
  // Goes from the deepest level up, because a submenu pushed back onto the screen can cover part
  // of its parent.
  for (size_t d = t.levels.size(); d-- > 0;) {
    const Level& level = t.levels[d];
    for (size_t i = 0; i < level.items.size(); ++i) {
      if (PtInRect(&level.items[i], p)) {
        *depth = d;
        *index = static_cast<int>(i);
        return true;
      }
    }
  }
  return false;
}

// Submenus open on the press and commands are picked on the release, so one drag can open a
// submenu and choose from it. A press outside dismisses; a release outside is ignored, so letting
// go of the button that brought up the menu doesn't close it.
void OnButton(Tracking& t, POINT p, bool down) {
  size_t depth = 0;
  int index = -1;
  if (!HitTest(t, p, &depth, &index)) {
    if (down) Dismiss(t);
    return;
  }
  const MenuItem* item = ItemAt(t.levels[depth], index);
  if (item == nullptr || item->IsSeparator() || item->IsGrayed()) return;
  if (item->submenu != nullptr) {
    if (down) OpenSubmenu(t, depth, index, false);
    return;
  }
  if (!down) Pick(t, *item);
}

void OnMove(Tracking& t, POINT p) {
  size_t depth = 0;
  int index = -1;
  if (!HitTest(t, p, &depth, &index)) return;
  // Moving to another item of a shallower level closes the submenus below it. Moving back over the
  // item that opened them leaves them open, as it is still that level's selection.
  if (t.levels.size() > depth + 1 && t.levels[depth].selected != index) t.levels.resize(depth + 1);
  const MenuItem* item = ItemAt(t.levels[depth], index);
  if (item != nullptr && Selectable(*item)) t.levels[depth].selected = index;
}

bool IsButtonMessage(UINT message, bool* down) {
  switch (message) {
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_NCMBUTTONDOWN:
      *down = true;
      return true;
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP:
    case WM_NCLBUTTONUP: case WM_NCRBUTTONUP: case WM_NCMBUTTONUP:
      *down = false;
      return true;
    default: return false;
  }
}

void RunLoop(Tracking& t) {
  MSG msg;
  // PeekMessageW does not wait, so an empty queue ends tracking. The input must already be posted,
  // by the script for instance, or be posted while other messages are dispatched.
  while (!t.done && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    bool down = false;
    if (msg.message == WM_QUIT) {
      // PeekMessageW has removed the quit message, so it is posted again for the caller's own loop
      // to find.
      PostQuitMessage(static_cast<int>(msg.wParam));
      Dismiss(t);
    } else if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      OnKey(t, msg.wParam);
    } else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP || msg.message == WM_CHAR ||
               msg.message == WM_SYSCHAR || msg.message == WM_DEADCHAR) {
      // The menu has the keyboard while it is open.
    } else if (IsButtonMessage(msg.message, &down)) {
      OnButton(t, msg.pt, down);
    } else if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
      OnMove(t, msg.pt);
    } else {
      // Everything else still reaches its window, and a window procedure called from here may end
      // the menu with EndMenu.
      DispatchMessageW(&msg);
    }
  }
}

void Record(HMENU handle, UINT depth, std::vector<QD_MENU_ITEM_SHOWN>* out) {
  const Menu* menu = FindMenu(handle);
  if (menu == nullptr) return;
  for (const MenuItem& item : menu->items) {
    QD_MENU_ITEM_SHOWN shown{};
    shown.depth = depth;
    // An item with a submenu is recorded with id 0, as it can't be picked as a command.
    shown.id = item.submenu != nullptr ? 0 : item.id;
    shown.type = item.type;
    shown.state = item.state;
    shown.submenu = item.submenu != nullptr;
    shown.unchecked_bitmap = item.unchecked;
    BITMAP bm{};
    // A handle that GetObjectW can't describe as a bitmap leaves the recorded size at 0 by 0.
    if (item.unchecked != nullptr && GetObjectW(item.unchecked, sizeof bm, &bm) == static_cast<int>(sizeof bm)) {
      shown.bitmap_width = bm.bmWidth;
      shown.bitmap_height = bm.bmHeight;
    }
    // Longer text is cut to 79 characters; the record starts zeroed, so what follows the copied
    // text stays zero.
    const size_t n = std::min<size_t>(item.text.size(), 79);
    std::copy_n(item.text.data(), n, shown.text);
    out->push_back(shown);
    if (item.submenu != nullptr) Record(item.submenu, depth + 1, out);
  }
}

// The id a queued command picks: an enabled item reached through enabled submenu items.
bool FindEnabled(HMENU handle, UINT id, int depth) {
  const Menu* menu = FindMenu(handle);
  // Levels 0 to 32 are searched and anything nested deeper is not found.
  if (menu == nullptr || depth > 32) return false;
  for (const MenuItem& item : menu->items) {
    if (!Selectable(item)) continue;
    if (item.submenu != nullptr) {
      if (FindEnabled(item.submenu, id, depth + 1)) return true;
    } else if (item.id == id) {
      return true;
    }
  }
  return false;
}

// Walks the item texts between bars: for "File|Open" the bar is at 4, so "File" is matched first,
// then "Open" from 5 in its submenu. Texts must match exactly and the first match decides, even if
// a later duplicate is enabled. A grayed or missing step, or a path ending on a submenu item,
// gives 0.
UINT FollowPath(HMENU handle, const std::u16string& path) {
  size_t from = 0;
  for (;;) {
    const size_t bar = path.find(u'|', from);
    const std::u16string part = path.substr(from, bar == std::u16string::npos ? std::u16string::npos : bar - from);
    const Menu* menu = FindMenu(handle);
    if (menu == nullptr) return 0;
    const MenuItem* match = nullptr;
    for (const MenuItem& item : menu->items) {
      if (!item.IsSeparator() && item.text == part) {
        match = &item;
        break;
      }
    }
    if (match == nullptr || match->IsGrayed()) return 0;
    if (bar == std::u16string::npos) return match->submenu != nullptr ? 0 : match->id;
    if (match->submenu == nullptr) return 0;
    handle = match->submenu;
    from = bar + 1;
  }
}

// Turns a queued choice into the id it picks, where 0 means nothing was picked, just as after
// Dismiss.
UINT Resolve(HMENU menu, const Choice& choice) {
  switch (choice.kind) {
    case Choice::Kind::Command: return FindEnabled(menu, choice.id, 0) ? choice.id : 0;
    case Choice::Kind::Path: return FollowPath(menu, choice.path);
    case Choice::Kind::Dismiss: return 0;
  }
  return 0;
}

}  // namespace
}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int /*reserved*/, HWND owner,
                              const RECT* /*ignored*/) {
  if (!IsMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (current != nullptr) {
    // One menu at a time per thread.
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool notify = (flags & TPM_NONOTIFY) == 0 && owner != nullptr;
  if (notify) {
    // Sent before the menu is recorded or laid out, so changes the owner makes in response are
    // part of both.
    SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  }
  MenuTestState& test = TestState();
  ++test.tracks;
  test.flags = flags;
  test.point = POINT{x, y};
  test.owner = owner;
  test.shown.clear();
  Tracking t;
  t.flags = flags;
  t.owner = owner;
  {
    std::lock_guard<std::recursive_mutex> guard(MenuMutex());
    Record(menu, 0, &test.shown);
  }
  if (!test.choices.empty()) {
    // Copied out before the pop, which destroys the queue's element.
    const Choice choice = test.choices.front();
    test.choices.pop_front();
    std::lock_guard<std::recursive_mutex> guard(MenuMutex());
    t.picked = Resolve(menu, choice);
  } else {
    t.levels.push_back(LayOut(menu, x, y, Leftward(t), flags));
    // Set after the root is laid out and before the script runs, so the script can call
    // GetMenuItemRect and EndMenu and post the input that RunLoop then reads.
    current = &t;
    if (test.script != nullptr) test.script(menu, test.context);
    RunLoop(t);
    current = nullptr;
    if (!t.done) t.picked = 0;
  }
  if (notify) SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
  // With TPM_RETURNCMD the result is the id itself, 0 for none, and no WM_COMMAND is posted.
  // Otherwise the result is TRUE even when the menu was dismissed.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(t.picked);
  // Posted rather than sent, so the owner handles the command after this call has returned and
  // after WM_EXITMENULOOP.
  if (t.picked != 0 && notify) PostMessageW(owner, WM_COMMAND, t.picked, 0);
  return TRUE;
}

// Answers only for menus open in this thread's tracking, in screen coordinates; a submenu has no
// rectangles until it is opened.
QDWIN_API BOOL GetMenuItemRect(HWND /*window*/, HMENU menu, UINT position, LPRECT rect) {
  if (current == nullptr || rect == nullptr) return FALSE;
  for (const Level& level : current->levels) {
    if (level.menu == menu && position < level.items.size()) {
      *rect = level.items[position];
      return TRUE;
    }
  }
  return FALSE;
}

// Only marks the tracking as done and drops any pick; RunLoop stops once the message in hand has
// been handled.
QDWIN_API BOOL EndMenu(void) {
  if (current == nullptr) return FALSE;
  current->done = true;
  current->picked = 0;
  return TRUE;
}

QDWIN_API void QdTestQueueMenuCommand(UINT id) {
  TestState().choices.push_back(Choice{Choice::Kind::Command, id, {}});
}

QDWIN_API void QdTestQueueMenuPath(LPCWSTR path) {
  TestState().choices.push_back(Choice{Choice::Kind::Path, 0, path != nullptr ? std::u16string(path) : std::u16string()});
}

QDWIN_API void QdTestQueueMenuDismiss(void) { TestState().choices.push_back(Choice{Choice::Kind::Dismiss, 0, {}}); }

// The script stays set for later menus until it is replaced or reset.
QDWIN_API void QdTestSetMenuScript(QD_MENU_SCRIPT script, void* context) {
  TestState().script = script;
  TestState().context = context;
}

// Counts calls that passed the handle and nesting checks, dismissed menus included.
QDWIN_API UINT QdTestMenuTrackCount(void) { return TestState().tracks; }
QDWIN_API UINT QdTestShownMenuItemCount(void) { return static_cast<UINT>(TestState().shown.size()); }

QDWIN_API BOOL QdTestShownMenuItem(UINT index, QD_MENU_ITEM_SHOWN* item) {
  const auto& shown = TestState().shown;
  if (item == nullptr || index >= shown.size()) return FALSE;
  *item = shown[index];
  return TRUE;
}

QDWIN_API UINT QdTestLastMenuFlags(void) { return TestState().flags; }
QDWIN_API POINT QdTestLastMenuPoint(void) { return TestState().point; }
QDWIN_API HWND QdTestLastMenuOwner(void) { return TestState().owner; }

// Clears the test state only; a menu being tracked stays open.
QDWIN_API void QdTestResetMenus(void) {
  MenuTestState& test = TestState();
  test.choices.clear();
  test.script = nullptr;
  test.context = nullptr;
  test.tracks = 0;
  test.shown.clear();
  test.flags = 0;
  test.point = POINT{};
  test.owner = nullptr;
}
