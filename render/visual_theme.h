// CVisualTheme: the page-view desk and shadow colours taken from the desktop's visual style.
//
// One object per editor window while the theme-colours style option is on. It holds the
// visual-styles library and its five entry points, all or none: a missing entry point frees
// the library, and the object then derives its colours from the plain system colours.
// Theme data is open only while the library reports an active theme.
#pragma once

#include <cstdint>

#include "qdwin/gdi.h"

namespace qd {

struct CEditorInstance;

struct CVisualTheme {
  using CloseThemeDataFn = HRESULT (*)(HTHEME);
  using GetCurrentThemeNameFn = HRESULT (*)(WCHAR*, int, WCHAR*, int, WCHAR*, int);
  using GetThemeSysColorFn = COLORREF (*)(HTHEME, int);
  using IsThemeActiveFn = BOOL (*)();
  using OpenThemeDataFn = HTHEME (*)(HWND, const WCHAR*);

  HWND window = nullptr;
  HMODULE module = nullptr;
  CloseThemeDataFn close_theme_data = nullptr;
  GetCurrentThemeNameFn get_current_theme_name = nullptr;
  GetThemeSysColorFn get_theme_sys_color = nullptr;
  IsThemeActiveFn is_theme_active = nullptr;
  OpenThemeDataFn open_theme_data = nullptr;
  HTHEME theme = nullptr;
  int scheme = 0;
  COLORREF desk_colour = 0;
  COLORREF shade_colour = 0;

  CVisualTheme() = default;
  CVisualTheme(const CVisualTheme&) = delete;
  CVisualTheme& operator=(const CVisualTheme&) = delete;
  ~CVisualTheme();

  void FreeVisualTheme();
  // 1 when theme data is open afterwards or was open before.
  int RefreshVisualTheme();
  void UpdatePageViewColors();
};

// The object for the window with the library loaded and refreshed; null when it cannot be made.
CVisualTheme* LoadVisualTheme(HWND window);
// Makes or deletes the window's object as its theme-colours style option says; with `release`
// (the window goes away) it is deleted whatever the option.
void SyncVisualTheme(HWND window, CEditorInstance* instance, bool release);

// WM_THEMECHANGED: in page view the window's object opens its theme data again; true when
// the control is to be redrawn (theme data open now or before).
bool RefreshThemeOnChange(CEditorInstance* instance);
// The automatic view colours 0 (desk) and 1 (top and left shade): from the window's object,
// or from one made for the call and deleted again.
void GetAutomaticViewColours(HWND window, const CEditorInstance* instance, COLORREF* desk, COLORREF* shade);

// The recognised scheme (1 to 4, 0 for none) of a theme file path and colour name.
int SchemeFromThemeName(const WCHAR* theme_file, const WCHAR* colour_name);
// Scheme colours: false for scheme 0.
bool SchemeColours(int scheme, COLORREF* desk, COLORREF* shade);
// The blend of the window and button-face colours the derived colours start from.
COLORREF BlendThemeBase(COLORREF window_colour, COLORREF button_face);
// The base colour with its HSL lightness multiplied by factor (kept within 0 and 1).
COLORREF ScaleLightness(COLORREF base, double factor);

// One GradientFill rectangle, first colour at the left (direction 1) or top (0) edge.
void DrawGradientRect(HDC dc, const RECT& rect, COLORREF first, COLORREF second, int direction);
void DrawGradientTriangles(HDC dc, TRIVERTEX* vertices, ULONG vertex_count, GRADIENT_TRIANGLE* triangles,
                           ULONG triangle_count);

}  // namespace qd
