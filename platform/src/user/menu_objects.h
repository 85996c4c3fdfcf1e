// Menu objects behind HMENU handles: ordered items with their text, states, check-mark
// bitmaps and submenus. A menu owns its submenus (DestroyMenu takes them along).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "qdwin/user.h"

namespace qdwin::user {

struct MenuItem {
  UINT type = MFT_STRING;
  UINT state = MFS_ENABLED;
  UINT id = 0;
  HMENU submenu = nullptr;
  HBITMAP checked = nullptr;
  HBITMAP unchecked = nullptr;
  ULONG_PTR data = 0;
  std::u16string text;

  bool IsSeparator() const { return (type & MFT_SEPARATOR) != 0; }
  bool IsGrayed() const { return (state & MFS_GRAYED) != 0; }
};

struct Menu {
  bool popup = true;
  std::vector<MenuItem> items;
};

// Guards every menu object; menus are used on one thread, but handles are process-wide.
std::recursive_mutex& MenuMutex();
// The menu behind a live handle, else null. Hold MenuMutex() while using it.
Menu* FindMenu(HMENU handle);
// Index of an item by position or command id (searching submenus, as Windows does, and
// then naming the menu that holds it); -1 when there is none.
int FindMenuItem(HMENU handle, UINT item, bool by_position, Menu** holder);

}  // namespace qdwin::user
