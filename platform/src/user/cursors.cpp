// System cursors and icons (shared tagged handles, one per IDC_/IDI_ id), the cursors of
// modules (one per module and resource id listed by the module's cursor table), the current
// cursor and its position, and the one monitor.
#include "user/cursors.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>

#include "common/handle_table.h"
#include "qdwin/kernel.h"
#include "qdwin/resources.h"
#include "qdwin/test_user.h"
#include "user/system_metrics.h"
#include "user/window.h"
#include "user/window_geometry.h"

namespace qdwin::user {
namespace {

// What a shared cursor or icon handle points to. LoadShared chooses between the system table and
// the module table, and the record is created on the first request for an id. Nothing here frees
// it, so the test queries below can read the id and module back from a handle at any later time.
struct SharedImage {
  WORD id;
  HandleKind kind;
  HINSTANCE module;  // null for a system image
};

// Id -> handle of the shared system cursors and icons, and (module, id) -> handle of the
// module cursors. Guarded by `mutex`; entries live for the whole process, as shared cursors
// do (a module loaded again gets its handles back).
struct ImageTable {
  std::mutex mutex;
  std::unordered_map<uint32_t, uint64_t> handles;
  std::map<std::pair<uintptr_t, WORD>, uint64_t> module_cursors;
};

// Allocated once and never deleted, so no destructor can take the table away from code that still
// asks for handles during process exit.
ImageTable& Images() {
  static auto* table = new ImageTable();
  return *table;
}

// 32647 lies inside the second range but is refused, so loading it as a system cursor ends in
// ERROR_RESOURCE_NAME_NOT_FOUND.
bool IsSystemCursorId(WORD id) {
  return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651 && id != 32647);
}
bool IsSystemIconId(WORD id) { return id >= 32512 && id <= 32518; }

// Does not check the id: a new id gets a new handle, so callers must have validated it.
uint64_t SharedHandle(HandleKind kind, WORD id) {
  ImageTable& table = Images();
  std::lock_guard<std::mutex> lock(table.mutex);
  // The kind fills the upper 16 bits and the id the lower 16, so cursor 32512 and icon 32512 get
  // separate entries.
  uint32_t key = (static_cast<uint32_t>(kind) << 16) | id;
  auto it = table.handles.find(key);
  if (it != table.handles.end()) return it->second;
  uint64_t handle = AddHandle(kind, new SharedImage{id, kind, nullptr});
  table.handles.emplace(key, handle);
  return handle;
}

// Asks the module itself through its exported table function. A module without that export, or one
// that returns a null table, lists no cursors.
bool ModuleListsCursor(HINSTANCE module, WORD id) {
  auto table_proc = reinterpret_cast<QD_CURSOR_TABLE_PROC>(GetProcAddress(module, QD_CURSOR_TABLE_EXPORT));
  if (!table_proc) return false;
  UINT count = 0;
  const QD_CURSOR_RESOURCE* entries = table_proc(&count);
  for (UINT i = 0; entries && i < count; ++i) {
    if (entries[i].id == id) return true;
  }
  return false;
}

uint64_t ModuleCursorHandle(HINSTANCE module, WORD id) {
  // Runs before the lock is taken because it calls into the module: a table function that loads a
  // cursor itself would otherwise block on the non-recursive mutex.
  if (!ModuleListsCursor(module, id)) return 0;
  ImageTable& table = Images();
  // Held across both the lookup and the insert, so two threads asking for the same cursor at once
  // get one handle.
  std::lock_guard<std::mutex> lock(table.mutex);
  const auto key = std::make_pair(reinterpret_cast<uintptr_t>(module), id);
  auto it = table.module_cursors.find(key);
  if (it != table.module_cursors.end()) return it->second;
  uint64_t handle = AddHandle(HandleKind::Cursor, new SharedImage{id, HandleKind::Cursor, module});
  table.module_cursors.emplace(key, handle);
  return handle;
}

// `known` is consulted only for system images; a module's ids are checked against its own table.
// String names are not resolved, and every failing path leaves the handle 0 and meets at the one
// SetLastError below.
uint64_t LoadShared(HINSTANCE instance, LPCWSTR name, HandleKind kind, bool (*known)(WORD)) {
  uint64_t handle = 0;
  if (!IS_INTRESOURCE(name)) {
    handle = 0;
  } else if (instance) {
    // Only cursors are image resources of modules.
    if (kind == HandleKind::Cursor) handle = ModuleCursorHandle(instance, LOWORD(reinterpret_cast<ULONG_PTR>(name)));
  } else if (known(LOWORD(reinterpret_cast<ULONG_PTR>(name)))) {
    handle = SharedHandle(kind, LOWORD(reinterpret_cast<ULONG_PTR>(name)));
  }
  if (handle == 0) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return handle;
}

std::atomic<HCURSOR> current_cursor{nullptr};
std::atomic<int> cursor_show_count{0};
std::atomic<LONG> cursor_x{0}, cursor_y{0};

// The monitor has no object behind its handle. This non-null payload is just a marker and must
// never be dereferenced.
constexpr ULONG_PTR kMonitorTag = 1;

HMONITOR TheMonitor() {
  // A function-local static is initialised once even when threads race, so every caller compares
  // against the same monitor handle.
  static uint64_t handle = AddHandle(HandleKind::Monitor, reinterpret_cast<void*>(kMonitorTag));
  return ToHandle<HMONITOR>(handle);
}

// The right and bottom edges are exclusive: x equal to kScreenWidth is already off the screen.
bool OnScreen(POINT p) { return p.x >= 0 && p.y >= 0 && p.x < kScreenWidth && p.y < kScreenHeight; }

}  // namespace

// Skips the IsSystemCursorId check, so pass only the standard IDC_ ids.
HCURSOR SystemCursor(LPCWSTR id) { return ToHandle<HCURSOR>(SharedHandle(HandleKind::Cursor, LOWORD(reinterpret_cast<ULONG_PTR>(id)))); }

}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  return qdwin::ToHandle<HCURSOR>(LoadShared(instance, name, qdwin::HandleKind::Cursor, IsSystemCursorId));
}

QDWIN_API HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  return qdwin::ToHandle<HICON>(LoadShared(instance, name, qdwin::HandleKind::Icon, IsSystemIconId));
}

// Only reports whether the handle is a cursor. Nothing is released, so the handle keeps working
// for everyone else who loaded the same id.
QDWIN_API BOOL DestroyCursor(HCURSOR cursor) {
  return qdwin::LookupHandle(qdwin::HandleKind::Cursor, qdwin::FromHandle(cursor)) != nullptr;  // shared: kept
}

QDWIN_API BOOL DestroyIcon(HICON icon) {
  return qdwin::LookupHandle(qdwin::HandleKind::Icon, qdwin::FromHandle(icon)) != nullptr;  // shared: kept
}

// The exchange is one atomic step, so with concurrent callers each gets back exactly the cursor it
// replaced.
QDWIN_API HCURSOR SetCursor(HCURSOR cursor) { return current_cursor.exchange(cursor); }
QDWIN_API HCURSOR GetCursor(void) { return current_cursor.load(); }
// fetch_add returns the count before the change, so the step is added again to return the new one:
// from 0, ShowCursor(FALSE) stores -1 and returns -1.
QDWIN_API int ShowCursor(BOOL show) { return cursor_show_count.fetch_add(show ? 1 : -1) + (show ? 1 : -1); }

QDWIN_API BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = POINT{cursor_x.load(), cursor_y.load()};
  return TRUE;
}

QDWIN_API BOOL SetCursorPos(int x, int y) {
  // Keeps the stored position on the screen: x = -5 becomes 0, and x = kScreenWidth becomes
  // kScreenWidth - 1.
  cursor_x.store(std::clamp(x, 0, kScreenWidth - 1));
  cursor_y.store(std::clamp(y, 0, kScreenHeight - 1));
  return TRUE;
}

QDWIN_API UINT QdTestCursorId(HCURSOR cursor) {
  auto* image = static_cast<SharedImage*>(qdwin::LookupHandle(qdwin::HandleKind::Cursor, qdwin::FromHandle(cursor)));
  return image ? image->id : 0;
}

// Null means either a system cursor or a handle that is no cursor; QdTestCursorId tells them
// apart, giving 0 for the latter.
QDWIN_API HINSTANCE QdTestCursorModule(HCURSOR cursor) {
  auto* image = static_cast<SharedImage*>(qdwin::LookupHandle(qdwin::HandleKind::Cursor, qdwin::FromHandle(cursor)));
  return image ? image->module : nullptr;
}

QDWIN_API HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
  // With a single monitor, the nearest and the primary one are the same, so only
  // MONITOR_DEFAULTTONULL can produce null.
  if (!OnScreen(point) && flags == MONITOR_DEFAULTTONULL) return nullptr;
  return TheMonitor();
}

QDWIN_API HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) {
  RECT screen{0, 0, kScreenWidth, kScreenHeight}, overlap;
  // A null rectangle counts as off the screen, and so does one that merely touches an edge, since
  // the overlap is then empty.
  if (flags == MONITOR_DEFAULTTONULL && (!rect || !IntersectRect(&overlap, rect, &screen))) return nullptr;
  return TheMonitor();
}

QDWIN_API HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  Window* window = LiveWindow(hwnd);
  if (!window) return flags == MONITOR_DEFAULTTONULL ? nullptr : TheMonitor();
  RECT rect = ScreenWindowRect(*window);
  return MonitorFromRect(&rect, flags);
}

QDWIN_API BOOL GetMonitorInfoW(HMONITOR monitor, LPMONITORINFO info) {
  if (monitor != TheMonitor() || !info) return FALSE;
  // The caller must set cbSize first; it tells which of the two structures was passed and so
  // whether there is room for the device name.
  if (info->cbSize != sizeof(MONITORINFO) && info->cbSize != sizeof(MONITORINFOEXW)) return FALSE;
  info->rcMonitor = RECT{0, 0, kScreenWidth, kScreenHeight};
  info->rcWork = WorkArea();
  info->dwFlags = MONITORINFOF_PRIMARY;
  if (info->cbSize == sizeof(MONITORINFOEXW)) {
    static const WCHAR kDevice[] = u"\\\\.\\DISPLAY1";
    auto* extended = reinterpret_cast<MONITORINFOEXW*>(info);
    // The array size includes the terminator, so the loop copies the closing zero too.
    for (size_t i = 0; i < sizeof kDevice / sizeof kDevice[0]; ++i) extended->szDevice[i] = kDevice[i];
  }
  return TRUE;
}

QDWIN_API UINT QdTestCountWindows(void) { return LiveWindowCount(); }
