// The process table of window classes.
//
// A class is named by its atom (from the global atom table, so names compare without case)
// and belongs to the module that registered it; CS_GLOBALCLASS classes are found from any
// module. Lookup order, as on Windows: the caller's module's own classes, then global
// classes, then the system classes (the desktop's now, the standard controls later). A class
// is refused unregistration while windows of it exist. One mutex guards the table; class
// records are never moved while registered.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "qdwin/user.h"

namespace qdwin::user {

struct WindowClass {
  ATOM atom = 0;
  std::u16string name;
  UINT style = 0;
  WNDPROC procedure = nullptr;
  int class_extra = 0;
  int window_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON small_icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  LPCWSTR menu_name = nullptr;  // an integer resource, or points into menu_name_text
  std::u16string menu_name_text;
  bool system = false;
  std::atomic<int> windows{0};
};

// The class a window of `instance` gets for this name or atom, else null.
WindowClass* FindWindowClass(LPCWSTR name, HINSTANCE instance);
// The class that draws the desktop.
WindowClass* DesktopClass();
// A null instance means the executable, as on Windows.
HINSTANCE ResolveInstance(HINSTANCE instance);

}  // namespace qdwin::user
