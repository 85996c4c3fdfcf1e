// Popup menus: creation, items, states and the queries a menu owner makes.
#include "user/menu_objects.h"

#include <algorithm>

#include "common/handle_table.h"
#include "qdwin/kernel.h"
#include "qdwin/test_user.h"

namespace qdwin::user {

// Menus are kept as trees: a handle leads to a Menu, whose items may hold the handle of a submenu.
// The calls that read or change an existing menu take this one process-wide mutex, turn the handle
// into a pointer with FindMenu and usually locate an entry with FindMenuItem, which also tells
// which menu of the tree holds it. Destroying a menu destroys its submenus too, so attaching one
// hands it over to its parent. The mutex is allocated once and never freed, so it stays usable
// while other static objects are being destroyed at exit.
std::recursive_mutex& MenuMutex() {
  static auto* mutex = new std::recursive_mutex();
  return *mutex;
}

// Null for a handle that is not a live menu. The pointer is good only while MenuMutex is held,
// because DestroyMenu frees the object.
Menu* FindMenu(HMENU handle) { return static_cast<Menu*>(LookupHandle(HandleKind::Menu, FromHandle(handle))); }

// Returns the index within *holder, or -1, in which case *holder is left as it was. By position
// only the given menu is looked at; by id the submenus are searched as well, so callers must go on
// with *holder and not with the menu they were given.
int FindMenuItem(HMENU handle, UINT item, bool by_position, Menu** holder) {
  Menu* menu = FindMenu(handle);
  if (menu == nullptr) return -1;
  if (by_position) {
    if (item >= menu->items.size()) return -1;
    *holder = menu;
    return static_cast<int>(item);
  }
  // The menu's own items are tried before any submenu, so an id used on both levels finds the
  // outer one. Entries that open a submenu and separators cannot be found by id.
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& entry = menu->items[i];
    if (entry.submenu == nullptr && !entry.IsSeparator() && entry.id == item) {
      *holder = menu;
      return static_cast<int>(i);
    }
  }
  // Goes through the submenus in item order, each to its full depth; a submenu handle that is no
  // longer live yields -1 and the search moves on.
  for (const MenuItem& entry : menu->items) {
    if (entry.submenu == nullptr) continue;
    const int found = FindMenuItem(entry.submenu, item, false, holder);
    if (found >= 0) return found;
  }
  return -1;
}

namespace {

HMENU NewMenu(bool popup) {
  auto* menu = new Menu();
  menu->popup = popup;
  const uint64_t handle = AddHandle(HandleKind::Menu, menu);
  // No handle was given out, so nothing else refers to the object and it is freed here.
  if (handle == 0) {
    delete menu;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return ToHandle<HMENU>(handle);
}

void DestroyTree(HMENU handle) {
  Menu* menu = FindMenu(handle);
  if (menu == nullptr) return;
  // Removed before the submenus are visited: if the tree leads back to this menu, FindMenu gives
  // null and the recursion stops, so no Menu is deleted twice.
  RemoveHandle(HandleKind::Menu, FromHandle(handle));
  for (const MenuItem& item : menu->items) {
    if (item.submenu != nullptr) DestroyTree(item.submenu);
  }
  delete menu;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// MF_ flags of AppendMenuW as item type and state.
MenuItem ItemFromFlags(UINT flags, UINT_PTR item, LPCWSTR text) {
  MenuItem entry;
  // A separator ignores the id, the text and the other flags.
  if (flags & MF_SEPARATOR) {
    entry.type = MFT_SEPARATOR;
    return entry;
  }
  // Disabled and grayed become the same state, so EnableMenuItem later reports MF_GRAYED for both.
  entry.state = (flags & (MF_GRAYED | MF_DISABLED)) ? MFS_GRAYED : MFS_ENABLED;
  if (flags & MF_CHECKED) entry.state |= MFS_CHECKED;
  // The same argument is a menu handle with MF_POPUP and a command id without it, so a submenu
  // entry gets no id.
  if (flags & MF_POPUP) entry.submenu = reinterpret_cast<HMENU>(item);
  else entry.id = static_cast<UINT>(item);
  if (text != nullptr) entry.text = text;
  return entry;
}

}  // namespace

}  // namespace qdwin::user

using namespace qdwin::user;
using qdwin::FromHandle;

QDWIN_API HMENU CreatePopupMenu(void) { return NewMenu(true); }
QDWIN_API HMENU CreateMenu(void) { return NewMenu(false); }

// Takes the whole tree with it: handles of attached submenus are invalid afterwards and must not
// be destroyed again.
QDWIN_API BOOL DestroyMenu(HMENU menu) {
  std::lock_guard<std::recursive_mutex> guard(MenuMutex());
  if (FindMenu(menu) == nullptr) return Fail(ERROR_INVALID_MENU_HANDLE);
  DestroyTree(menu);
  return TRUE;
}

QDWIN_API BOOL IsMenu(HMENU menu) {
  std::lock_guard<std::recursive_mutex> guard(MenuMutex());
  return FindMenu(menu) != nullptr;
}

QDWIN_API BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text) {
  std::lock_guard<std::recursive_mutex> guard(MenuMutex());
  Menu* target = FindMenu(menu);
  if (target == nullptr) return Fail(ERROR_INVALID_MENU_HANDLE);
  // Checked before the item is added, so a bad submenu handle leaves the menu unchanged.
  if ((flags & MF_POPUP) && FindMenu(reinterpret_cast<HMENU>(item)) == nullptr) return Fail(ERROR_INVALID_MENU_HANDLE);
  target->items.push_back(ItemFromFlags(flags, item, text));
  return TRUE;
}

QDWIN_API BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL by_position, LPCMENUITEMINFOW info) {
  std::lock_guard<std::recursive_mutex> guard(MenuMutex());
  Menu* target = FindMenu(menu);
  if (target == nullptr) return Fail(ERROR_INVALID_MENU_HANDLE);
  if (info == nullptr || info->cbSize < sizeof(MENUITEMINFOW)) return Fail(ERROR_INVALID_PARAMETER);
  size_t at = target->items.size();
  if (by_position) {
    // A position past the end appends, so ~0u can be passed to add at the end.
    at = std::min<size_t>(item, target->items.size());
  } else {
    Menu* holder = nullptr;
    const int found = FindMenuItem(menu, item, false, &holder);
    // The new entry goes before the item with this id, but only if that item is in this very menu;
    // otherwise it goes to the end.
    if (found >= 0 && holder == target) at = static_cast<size_t>(found);
  }
  MenuItem entry;
  // Only these type bits are kept, and the state is filtered the same way below. Fields whose mask
  // bit is not set keep the defaults of MenuItem.
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE)) entry.type = info->fType & (MFT_SEPARATOR | MFT_RADIOCHECK | MFT_RIGHTORDER);
  if (info->fMask & MIIM_STATE) entry.state = info->fState & (MFS_GRAYED | MFS_CHECKED | MFS_DEFAULT);
  if (info->fMask & MIIM_ID) entry.id = info->wID;
  if (info->fMask & MIIM_SUBMENU) {
    // The entry is still a local value here, so failing leaves the menu as it was.
    if (info->hSubMenu != nullptr && FindMenu(info->hSubMenu) == nullptr) return Fail(ERROR_INVALID_MENU_HANDLE);
    entry.submenu = info->hSubMenu;
  }
  if (info->fMask & MIIM_CHECKMARKS) {
    entry.checked = info->hbmpChecked;
    entry.unchecked = info->hbmpUnchecked;
  }
  if (info->fMask & MIIM_DATA) entry.data = info->dwItemData;
  // Text comes with MIIM_STRING, or with the older MIIM_TYPE unless that describes a separator,
  // for which dwTypeData is not read as a string.
  const bool has_text = (info->fMask & MIIM_STRING) || ((info->fMask & MIIM_TYPE) && !(info->fType & MFT_SEPARATOR));
  if (has_text && info->dwTypeData != nullptr) entry.text = info->dwTypeData;
  target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(at), entry);
  return TRUE;
}

QDWIN_API BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL by_position, LPMENUITEMINFOW info) {
  std::lock_guard<std::recursive_mutex> guard(MenuMutex());
  if (info == nullptr || info->cbSize < sizeof(MENUITEMINFOW)) return Fail(ERROR_INVALID_PARAMETER);
  Menu* holder = nullptr;
  const int index = FindMenuItem(menu, item, by_position != FALSE, &holder);
  // Tells an invalid menu from a missing item, since FindMenuItem returns -1 for both.
  if (index < 0) return Fail(FindMenu(menu) == nullptr ? ERROR_INVALID_MENU_HANDLE : ERROR_MENU_ITEM_NOT_FOUND);
  const MenuItem& entry = holder->items[static_cast<size_t>(index)];
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE)) info->fType = entry.type;
  if (info->fMask & MIIM_STATE) info->fState = entry.state;
  if (info->fMask & MIIM_ID) info->wID = entry.id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = entry.submenu;
  if (info->fMask & MIIM_CHECKMARKS) {
    info->hbmpChecked = entry.checked;
    info->hbmpUnchecked = entry.unchecked;
  }
  if (info->fMask & MIIM_DATA) info->dwItemData = entry.data;
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
    // As Windows: the length without a buffer, else the text cut to fit and terminated.
    const size_t n = entry.text.size();
    // A cch of 0 counts as no buffer, which also keeps cch - 1 from wrapping around. For a text of
    // 8 units, a cch of 5 copies 4 and a terminator and sets cch to 4; without a buffer cch
    // becomes 8, and the caller adds one for the terminator.
    if (info->dwTypeData != nullptr && info->cch > 0) {
      const size_t copied = std::min<size_t>(n, info->cch - 1);
      std::copy_n(entry.text.data(), copied, info->dwTypeData);
      info->dwTypeData[copied] = 0;
      info->cch = static_cast<UINT>(copied);
    } else {
      info->cch = static_cast<UINT>(n);
    }
  }
  return TRUE;
}

QDWIN_API BOOL SetMenuItemBitmaps(HMENU menu, UINT item, UINT flags, HBITMAP unchecked, HBITMAP checked) {
  std::lock_guard<std::recursive_mutex> guard(MenuMutex());
  Menu* holder = nullptr;
  const int index = FindMenuItem(menu, item, (flags & MF_BYPOSITION) != 0, &holder);
  if (index < 0) return Fail(FindMenu(menu) == nullptr ? ERROR_INVALID_MENU_HANDLE : ERROR_MENU_ITEM_NOT_FOUND);
  MenuItem& entry = holder->items[static_cast<size_t>(index)];
  entry.unchecked = unchecked;
  entry.checked = checked;
  return TRUE;
}

// An empty menu gives 0, an invalid handle -1.
QDWIN_API int GetMenuItemCount(HMENU menu) {
  std::lock_guard<std::recursive_mutex> guard(MenuMutex());
  const Menu* target = FindMenu(menu);
  if (target == nullptr) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(target->items.size());
}

QDWIN_API UINT GetMenuItemID(HMENU menu, int position) {
  std::lock_guard<std::recursive_mutex> guard(MenuMutex());
  const Menu* target = FindMenu(menu);
  // The sign is tested before the cast, which would turn a negative position into a huge one.
  if (target == nullptr || position < 0 || static_cast<size_t>(position) >= target->items.size()) return ~0u;
  const MenuItem& entry = target->items[static_cast<size_t>(position)];
  // An entry that opens a submenu has no command id to report, so it gives the same ~0u as a bad
  // position.
  return entry.submenu != nullptr ? ~0u : entry.id;
}

// Null also for a plain item. The submenu still belongs to its parent and is destroyed with it.
QDWIN_API HMENU GetSubMenu(HMENU menu, int position) {
  std::lock_guard<std::recursive_mutex> guard(MenuMutex());
  const Menu* target = FindMenu(menu);
  if (target == nullptr || position < 0 || static_cast<size_t>(position) >= target->items.size()) return nullptr;
  return target->items[static_cast<size_t>(position)].submenu;
}

// Returns the state before the change, or ~0u when there is no such item, which a caller sees as
// -1 after a cast to int.
QDWIN_API UINT EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  std::lock_guard<std::recursive_mutex> guard(MenuMutex());
  Menu* holder = nullptr;
  const int index = FindMenuItem(menu, item, (flags & MF_BYPOSITION) != 0, &holder);
  if (index < 0) return ~0u;
  MenuItem& entry = holder->items[static_cast<size_t>(index)];
  const UINT before = (entry.state & MFS_GRAYED) ? MF_GRAYED : MF_ENABLED;
  // Only the grayed bit is replaced, so a check mark survives. Flags with neither MF_GRAYED nor
  // MF_DISABLED enable the item, as MF_ENABLED is 0.
  entry.state = (entry.state & ~MFS_GRAYED) | ((flags & (MF_GRAYED | MF_DISABLED)) ? MFS_GRAYED : 0u);
  return before;
}

QDWIN_API DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  std::lock_guard<std::recursive_mutex> guard(MenuMutex());
  Menu* holder = nullptr;
  const int index = FindMenuItem(menu, item, (flags & MF_BYPOSITION) != 0, &holder);
  if (index < 0) return ~0u;
  MenuItem& entry = holder->items[static_cast<size_t>(index)];
  // In Win32 MFS_CHECKED and MF_CHECKED have the same value, so callers can compare the result
  // with either.
  const DWORD before = entry.state & MFS_CHECKED;
  entry.state = (entry.state & ~MFS_CHECKED) | ((flags & MF_CHECKED) ? MFS_CHECKED : 0u);
  return before;
}

QDWIN_API BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  std::lock_guard<std::recursive_mutex> guard(MenuMutex());
  const bool by_position = (flags & MF_BYPOSITION) != 0;
  Menu* holder = nullptr;
  const int from = FindMenuItem(menu, first, by_position, &holder);
  Menu* other = nullptr;
  const int to = FindMenuItem(menu, last, by_position, &other);
  // Both ends must be in the same menu and in order, because the loop walks the indexes of one
  // item list.
  if (from < 0 || to < 0 || other != holder || from > to) return Fail(ERROR_MENU_ITEM_NOT_FOUND);
  bool found = false;
  for (int i = from; i <= to; ++i) {
    MenuItem& entry = holder->items[static_cast<size_t>(i)];
    const bool chosen = by_position ? static_cast<UINT>(i) == check : entry.id == check;
    // Every entry in the range loses its mark and only the chosen one gets it back. By position
    // with 2 to 4 and check 3, items 2 and 4 end up unmarked and item 3 marked.
    entry.state &= ~MFS_CHECKED;
    if (chosen) {
      entry.state |= MFS_CHECKED;
      entry.type |= MFT_RADIOCHECK;
      found = true;
    }
  }
  // A check value outside the range leaves the group with no mark and the call fails.
  return found ? TRUE : Fail(ERROR_MENU_ITEM_NOT_FOUND);
}

// Submenus count as menus of their own, and the number falls as DestroyTree removes handles, so
// tests can compare it before and after.
QDWIN_API UINT QdTestCountMenus(void) { return qdwin::CountHandles(qdwin::HandleKind::Menu); }
