/*
 * Wraps Win32 calls for coordinates, DPI-dependent metrics and right-to-left styles. The DPI
 * functions look up their entry points in user32.dll at run time, so the program does not depend
 * on Windows having them. The three that take a dpi fall back to the plain call when the entry
 * point is missing or fails, or when dpi is 0. GetWindowDpi answers 0 without its entry point, so
 * its result can be passed straight to them.
 */
#include "core/window_helpers.h"

#include <cassert>

#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr const WCHAR* kUserLibrary = u"user32.dll";

using GetDpiForWindowProc = UINT (*)(HWND);
using GetSystemMetricsForDpiProc = int (*)(int, UINT);
using AdjustWindowRectExForDpiProc = BOOL (*)(RECT*, DWORD, BOOL, DWORD, UINT);
using SystemParametersInfoForDpiProc = BOOL (*)(UINT, UINT, void*, UINT, UINT);

// The library stays loaded for the scope only: the entry point found in it is called inside.
class UserLibrary {
 public:
  UserLibrary() : module_(LoadLibraryW(kUserLibrary)) {}
  ~UserLibrary() {
    if (module_) FreeLibrary(module_);
  }
  UserLibrary(const UserLibrary&) = delete;
  UserLibrary& operator=(const UserLibrary&) = delete;

  // Through void (*)(): the one function type that converts to any other without a warning.
  template <typename Proc>
  Proc Find(const char* name) const {
    if (!module_) return nullptr;
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_;
};

DWORD GetExStyle(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)); }
void SetExStyle(HWND window, DWORD ex_style) { SetWindowLongW(window, GWL_EXSTYLE, static_cast<LONG>(ex_style)); }

}  // namespace

BOOL MapPointsBetweenWindows(HWND from, HWND to, POINT* points, int count) {
  assert(count <= 0 || points);
  BOOL result = 0;
  for (int i = 0; i < count; ++i) {
    // Each point is converted in place by way of the screen: with client origins at (100,50) and
    // (30,20), (5,5) becomes (105,55) and then (75,35).
    ClientToScreen(from, &points[i]);
    result = ScreenToClient(to, &points[i]);
  }
  // Tells about the last point only, and is 0 when count is 0 or less.
  return result;
}

UINT GetWindowDpi(HWND window) {
  UserLibrary library;
  auto get_dpi = library.Find<GetDpiForWindowProc>("GetDpiForWindow");
  return get_dpi ? get_dpi(window) : 0;
}

int GetSystemMetricDpiAware(int index, UINT dpi) {
  if (dpi != 0) {
    UserLibrary library;
    auto for_dpi = library.Find<GetSystemMetricsForDpiProc>("GetSystemMetricsForDpi");
    int value = for_dpi ? for_dpi(index, dpi) : 0;
    // GetSystemMetricsForDpi reports failure as 0; a metric that really is 0 is simply asked for
    // again below.
    if (value != 0) return value;
  }
  return GetSystemMetrics(index);
}

BOOL AdjustWindowRectDpiAware(RECT* rect, DWORD style, BOOL has_menu, DWORD ex_style, UINT dpi) {
  if (dpi != 0) {
    UserLibrary library;
    auto for_dpi = library.Find<AdjustWindowRectExForDpiProc>("AdjustWindowRectExForDpi");
    if (for_dpi && for_dpi(rect, style, has_menu, ex_style, dpi)) return TRUE;
  }
  return AdjustWindowRectEx(rect, style, has_menu, ex_style);
}

BOOL SystemParametersInfoDpiAware(UINT action, UINT parameter, void* data, UINT flags, UINT dpi) {
  if (dpi != 0) {
    UserLibrary library;
    auto for_dpi = library.Find<SystemParametersInfoForDpiProc>("SystemParametersInfoForDpi");
    // The per-DPI call supports only a few actions; the others end in the plain call, where dpi
    // has no effect.
    if (for_dpi && for_dpi(action, parameter, data, flags, dpi)) return TRUE;
  }
  return SystemParametersInfoW(action, parameter, data, flags);
}

DWORD GetRtlExStyleBits(HWND window) { return GetExStyle(window) & kRtlExStyleBits; }

void MirrorWindowLikeOwner(HWND dialog, HWND owner) {
  if ((GetExStyle(owner) & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING)) == 0) return;
  // Either right-to-left bit on the owner leads to a mirrored dialog. WS_EX_LAYOUTRTL is added
  // after the clearing, so it ends up set whatever kRtlExStyleBits holds.
  SetExStyle(dialog, (GetExStyle(dialog) & ~kRtlExStyleBits) | WS_EX_LAYOUTRTL);
}

void ConvertRtlLayoutToRtlReading(HWND window) {
  DWORD ex_style = GetExStyle(window);
  if ((ex_style & WS_EX_LAYOUTRTL) == 0) return;
  SetExStyle(window, (ex_style & ~static_cast<DWORD>(WS_EX_LAYOUTRTL)) | kRtlExStyleBits);
}

}  // namespace qd
