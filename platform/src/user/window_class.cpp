// Window classes: registration, lookup and the class queries.
#include "user/window_class.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "qdwin/kernel.h"
#include "user/system_classes.h"
#include "user/window.h"

namespace qdwin::user {
namespace {

// Registers window classes, finds them and answers queries about them. Both register calls end in
// Register, which turns the name into an atom and stores a heap record in the shared table under
// its mutex. Look-ups go through FindWindowClass, which compares atoms rather than strings, so a
// name without an atom cannot match. The desktop's class lives outside the table and is tried
// last. Queries that start from a window skip the table and read the record the window points to.
constexpr UINT kClassRecordSize = sizeof(WNDCLASSEXW);

// The table of registered classes. Guarded by `mutex`; records stay at their address until
// unregistered, and windows keep their class registered, so a window's class pointer holds.
struct ClassTable {
  std::mutex mutex;
  std::vector<std::unique_ptr<WindowClass>> classes;
};

ClassTable& Classes() {
  static auto* table = new ClassTable();  // never destroyed: windows may outlive static teardown
  return *table;
}

bool IsGlobal(const WindowClass& c) { return (c.style & CS_GLOBALCLASS) != 0; }

// The atom of an existing name (without adding a reference), or of an integer atom.
ATOM FindAtomOf(LPCWSTR name) {
  if (!name) return 0;
  // An integer atom travels in the pointer itself and needs no look-up: MAKEINTRESOURCE(32769)
  // gives atom 32769. A string unknown to the global atom table gives 0 below.
  if (IS_INTRESOURCE(name)) return static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
  return GlobalFindAtomW(name);
}

// The caller holds the table's mutex. Two passes are needed because the table is in registration
// order: in a single pass an earlier global class would hide the module's own class of the same
// name. The desktop's record is not in the table, so it is compared separately.
WindowClass* FindLocked(ClassTable& table, ATOM atom, HINSTANCE instance) {
  for (auto& c : table.classes) {
    if (c->atom == atom && !IsGlobal(*c) && c->instance == instance) return c.get();
  }
  for (auto& c : table.classes) {
    if (c->atom == atom && IsGlobal(*c)) return c.get();
  }
  WindowClass* desktop = DesktopClass();
  if (desktop->atom == atom) return desktop;
  return nullptr;
}

std::u16string NameOfAtom(ATOM atom, LPCWSTR given) {
  if (given && !IS_INTRESOURCE(given)) return std::u16string(given);
  WCHAR buffer[256];
  UINT length = GlobalGetAtomNameW(atom, buffer, 256);
  return std::u16string(buffer, length);
}

ATOM Register(const WNDCLASSEXW& wc) {
  if (!wc.lpszClassName || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 ||
      (!IS_INTRESOURCE(wc.lpszClassName) && wc.lpszClassName[0] == 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  HINSTANCE instance = ResolveInstance(wc.hInstance);
  bool global = (wc.style & CS_GLOBALCLASS) != 0;
  ClassTable& table = Classes();
  std::lock_guard<std::mutex> lock(table.mutex);
  // Looking up without adding means a refused duplicate leaves no extra atom reference behind. The
  // lock taken above covers this check and the insertion, so two threads cannot both register the
  // same class.
  ATOM existing = FindAtomOf(wc.lpszClassName);
  for (auto& c : table.classes) {
    // One module cannot reuse a name even when only one of the two classes is global; different
    // modules clash only when both are global. A local class in module A and a global one in
    // module B can therefore share a name.
    if (existing && c->atom == existing && (c->instance == instance || (global && IsGlobal(*c)))) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  // A string takes a reference on its atom, given back by UnregisterClassW; an integer atom is
  // used as it came.
  ATOM atom = IS_INTRESOURCE(wc.lpszClassName) ? existing : GlobalAddAtomW(wc.lpszClassName);
  if (!atom) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto c = std::make_unique<WindowClass>();
  c->atom = atom;
  c->name = NameOfAtom(atom, wc.lpszClassName);
  c->style = wc.style;
  c->procedure = wc.lpfnWndProc;
  c->class_extra = wc.cbClsExtra;
  c->window_extra = wc.cbWndExtra;
  c->instance = instance;
  c->icon = wc.hIcon;
  c->small_icon = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
    // The text is copied because the caller's buffer may go away after the call. menu_name then
    // points into the record's own string, one reason the record must keep its address: a short
    // string may be stored inside the object itself.
    c->menu_name_text = wc.lpszMenuName;
    c->menu_name = c->menu_name_text.c_str();
  } else {
    c->menu_name = wc.lpszMenuName;
  }
  table.classes.push_back(std::move(c));
  return atom;
}

void FillClassInfo(const WindowClass& c, LPCWSTR name, WNDCLASSEXW* out) {
  out->cbSize = kClassRecordSize;
  out->style = c.style;
  out->lpfnWndProc = c.procedure;
  out->cbClsExtra = c.class_extra;
  out->cbWndExtra = c.window_extra;
  out->hInstance = c.instance;
  out->hIcon = c.icon;
  out->hCursor = c.cursor;
  out->hbrBackground = c.background;
  out->lpszMenuName = c.menu_name;
  // Echoes the caller's own name pointer, so it lasts only as long as that string; a textual
  // menu_name belongs to the record and ends with it.
  out->lpszClassName = name;
  out->hIconSm = c.small_icon;
}

}  // namespace

HINSTANCE ResolveInstance(HINSTANCE instance) {
  return instance ? instance : static_cast<HINSTANCE>(GetModuleHandleW(nullptr));
}

// Built on first use and absent from the table, so UnregisterClassW cannot reach it.
WindowClass* DesktopClass() {
  static WindowClass* desktop = [] {
    auto* c = new WindowClass();
    c->atom = 32769;  // the desktop's integer atom, "#32769"
    c->name = u"#32769";
    c->procedure = DefWindowProcW;
    c->system = true;
    c->style = CS_GLOBALCLASS | CS_DBLCLKS;
    return c;
  }();
  return desktop;
}

WindowClass* FindWindowClass(LPCWSTR name, HINSTANCE instance) {
  EnsureSystemClasses();
  ATOM atom = FindAtomOf(name);
  if (!atom) return nullptr;
  ClassTable& table = Classes();
  std::lock_guard<std::mutex> lock(table.mutex);
  return FindLocked(table, atom, ResolveInstance(instance));
}

}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API ATOM RegisterClassExW(const WNDCLASSEXW* window_class) {
  if (!window_class || window_class->cbSize != kClassRecordSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(*window_class);
}

QDWIN_API ATOM RegisterClassW(const WNDCLASSW* window_class) {
  if (!window_class) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW wc{kClassRecordSize, window_class->style, window_class->lpfnWndProc,
                 window_class->cbClsExtra, window_class->cbWndExtra, window_class->hInstance,
                 window_class->hIcon, window_class->hCursor, window_class->hbrBackground,
                 window_class->lpszMenuName, window_class->lpszClassName, nullptr};
  return Register(wc);
}

QDWIN_API BOOL UnregisterClassW(LPCWSTR class_name, HINSTANCE instance) {
  ATOM atom = FindAtomOf(class_name);
  HINSTANCE owner = ResolveInstance(instance);
  ClassTable& table = Classes();
  std::lock_guard<std::mutex> lock(table.mutex);
  for (auto it = table.classes.begin(); atom && it != table.classes.end(); ++it) {
    WindowClass& c = **it;
    // The instance must match even for a global class, although look-ups find such a class from
    // other modules.
    if (c.atom != atom || c.instance != owner) continue;
    if (c.windows.load() > 0) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
    // String atoms start at 0xC000 and are reference-counted; integer atoms below that are not.
    // This must precede the erase, which destroys the record c refers to.
    if (c.atom >= 0xC000) GlobalDeleteAtom(c.atom);
    table.classes.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

QDWIN_API BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR class_name, LPWNDCLASSEXW window_class) {
  WindowClass* c = FindWindowClass(class_name, instance);
  if (!c || !window_class) {
    SetLastError(c ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  FillClassInfo(*c, class_name, window_class);
  return c->atom;  // Windows answers the atom through the BOOL
}

QDWIN_API BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR class_name, LPWNDCLASSW window_class) {
  WNDCLASSEXW wc{};
  BOOL atom = GetClassInfoExW(instance, class_name, &wc);
  // With a null output the atom is still returned, so a caller can merely test that the class
  // exists.
  if (!atom || !window_class) return atom;
  *window_class = WNDCLASSW{wc.style, wc.lpfnWndProc, wc.cbClsExtra, wc.cbWndExtra, wc.hInstance,
                            wc.hIcon, wc.hCursor, wc.hbrBackground, wc.lpszMenuName, wc.lpszClassName};
  return atom;
}

QDWIN_API int GetClassNameW(HWND hwnd, LPWSTR buffer, int capacity) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window || !buffer || capacity <= 0) return 0;
  const std::u16string& name = window->window_class->name;
  // Room is kept for the terminator: "#32769" with capacity 4 is cut to "#32" and 3 is returned.
  int length = static_cast<int>(std::min<size_t>(name.size(), static_cast<size_t>(capacity - 1)));
  name.copy(buffer, static_cast<size_t>(length));
  buffer[length] = 0;
  return length;
}

QDWIN_API ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
  Window* window = LiveWindowOrError(hwnd);
  if (!window) return 0;
  const WindowClass& c = *window->window_class;
  switch (index) {
    case GCW_ATOM: return c.atom;
    case GCL_STYLE: return c.style;
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.procedure);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.window_extra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.class_extra);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.small_icon);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCLP_MENUNAME: return reinterpret_cast<ULONG_PTR>(c.menu_name);
    default: break;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}
