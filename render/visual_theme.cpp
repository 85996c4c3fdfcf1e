// The visual-theme object: library loading, scheme recognition and the derived colours.
#include "render/visual_theme.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/editor_instance.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {
namespace {

constexpr int kNameCapacity = 260;
constexpr int kColorButtonFace = 15;
constexpr int kColorWindow = 5;

struct SchemeEntry {
  const char16_t* file;
  const char16_t* colour;
  int scheme;
};

// File and colour names must be in lower case here, because SchemeFromThemeName lowers only the
// names it is given. Both royale rows lead to scheme 4.
constexpr SchemeEntry kSchemes[] = {
    {u"luna.msstyles", u"normalcolor", 1}, {u"luna.msstyles", u"homestead", 2},
    {u"luna.msstyles", u"metallic", 3},    {u"royale.msstyles", u"normalcolor", 4},
    {u"royale.msstyles", u"royale", 4},
};

// Indexed by scheme number, with slot 0 as a filler for no scheme. COLORREF holds blue in the high
// byte: 0xE8BD9B is red 0x9B, green 0xBD, blue 0xE8.
constexpr COLORREF kSchemeDesk[5] = {0, 0xE8BD9B, 0xA7DCCE, 0xC7AAA7, 0xF6F4F5};
constexpr COLORREF kSchemeShade[5] = {0, 0xE0A47B, 0x8FC4B5, 0xB09193, 0xEDE9EB};

// Only A to Z: theme names are ASCII and the comparison must not depend on the locale.
std::u16string LowerAscii(const WCHAR* text) {
  std::u16string out;
  for (; text && *text; ++text) out += (*text >= u'A' && *text <= u'Z') ? char16_t(*text + 32) : char16_t(*text);
  return out;
}

// The colon counts as a separator too, so "C:luna.msstyles" gives "luna.msstyles". A null path
// comes back as null, which LowerAscii turns into an empty string.
const WCHAR* LastComponent(const WCHAR* path) {
  const WCHAR* last = path;
  for (const WCHAR* p = path; p && *p; ++p) {
    if (*p == u'\\' || *p == u'/' || *p == u':') last = p + 1;
  }
  return last;
}

template <typename Fn>
bool Resolve(HMODULE module, const char* name, Fn* out) {
  *out = reinterpret_cast<Fn>(GetProcAddress(module, name));
  return *out != nullptr;
}

// Hue is a fraction of the full circle. One correction by 1 is enough, since ScaleLightness passes
// a hue from 0 to 1 shifted by at most a third.
double HueChannel(double m1, double m2, double hue) {
  if (hue < 0) hue += 1;
  if (hue > 1) hue -= 1;
  if (hue * 6 < 1) return m1 + (m2 - m1) * hue * 6;
  if (hue * 2 < 1) return m2;
  if (hue * 3 < 2) return m1 + (m2 - m1) * (2.0 / 3 - hue) * 6;
  return m1;
}

// Truncates instead of rounding: 0.5 gives 127.
BYTE ToByte(double value) { return static_cast<BYTE>(std::clamp(value, 0.0, 1.0) * 255); }

void LoadLibraryEntries(CVisualTheme* theme) {
  theme->module = LoadLibraryW(u"uxtheme.dll");
  if (!theme->module) return;
  // All or nothing: one missing entry unloads the library again. A non-null module therefore means
  // that every function pointer is set, which RefreshVisualTheme relies on.
  const bool all = Resolve(theme->module, "CloseThemeData", &theme->close_theme_data) &&
                   Resolve(theme->module, "GetCurrentThemeName", &theme->get_current_theme_name) &&
                   Resolve(theme->module, "GetThemeSysColor", &theme->get_theme_sys_color) &&
                   Resolve(theme->module, "IsThemeActive", &theme->is_theme_active) &&
                   Resolve(theme->module, "OpenThemeData", &theme->open_theme_data);
  if (!all) theme->FreeVisualTheme();
}

int DetermineScheme(const CVisualTheme& theme) {
  WCHAR file[kNameCapacity] = {};
  WCHAR colour[kNameCapacity] = {};
  if (FAILED(theme.get_current_theme_name(file, kNameCapacity, colour, kNameCapacity, nullptr, 0))) return 0;
  return SchemeFromThemeName(file, colour);
}

}  // namespace

int SchemeFromThemeName(const WCHAR* theme_file, const WCHAR* colour_name) {
  const std::u16string file = LowerAscii(LastComponent(theme_file));
  const std::u16string colour = LowerAscii(colour_name);
  for (const SchemeEntry& entry : kSchemes) {
    if (file == entry.file && colour == entry.colour) return entry.scheme;
  }
  return 0;
}

// On false the outputs are left untouched, and UpdatePageViewColors goes on to derive them.
bool SchemeColours(int scheme, COLORREF* desk, COLORREF* shade) {
  if (scheme < 1 || scheme > 4) return false;
  *desk = kSchemeDesk[scheme];
  *shade = kSchemeShade[scheme];
  return true;
}

// Mixes 16.5 per cent window colour with 83.5 per cent button face per channel; the 500 rounds to
// nearest. Window 255 and face 240 give (42075 + 200400 + 500) / 1000 = 242.
COLORREF BlendThemeBase(COLORREF window_colour, COLORREF button_face) {
  auto blend = [](unsigned window, unsigned face) { return static_cast<BYTE>((165 * window + 835 * face + 500) / 1000); };
  return RGB(blend(GetRValue(window_colour), GetRValue(button_face)),
             blend(GetGValue(window_colour), GetGValue(button_face)),
             blend(GetBValue(window_colour), GetBValue(button_face)));
}

// Goes through hue, saturation and lightness so that only the lightness is multiplied. A grey of
// 242 scaled by 0.9 is 217.8 and becomes 217.
COLORREF ScaleLightness(COLORREF base, double factor) {
  const double r = GetRValue(base) / 255.0, g = GetGValue(base) / 255.0, b = GetBValue(base) / 255.0;
  const double high = std::max({r, g, b}), low = std::min({r, g, b});
  double lightness = (high + low) / 2;
  double saturation = 0, hue = 0;
  // Greys skip this block, because their span of 0 would be a divisor; they keep saturation 0 and
  // are returned early below.
  if (high != low) {
    const double span = high - low;
    saturation = lightness < 0.5 ? span / (high + low) : span / (2 - high - low);
    if (high == r) {
      hue = (g - b) / span;
    } else if (high == g) {
      hue = 2 + (b - r) / span;
    } else {
      hue = 4 + (r - g) / span;
    }
    hue /= 6;
    // Happens when red is the largest channel and blue exceeds green.
    if (hue < 0) hue += 1;
  }
  lightness = std::clamp(lightness * factor, 0.0, 1.0);
  if (saturation == 0) return RGB(ToByte(lightness), ToByte(lightness), ToByte(lightness));
  // m2 is the largest and m1 the smallest channel of the result; their mean is the new lightness.
  const double m2 = lightness <= 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
  const double m1 = 2 * lightness - m2;
  return RGB(ToByte(HueChannel(m1, m2, hue + 1.0 / 3)), ToByte(HueChannel(m1, m2, hue)),
             ToByte(HueChannel(m1, m2, hue - 1.0 / 3)));
}

CVisualTheme::~CVisualTheme() { FreeVisualTheme(); }

// The theme handle has to be closed before FreeLibrary, since the closing function lives in that
// library. Clearing the handle, module and pointers makes a second call, such as the destructor's,
// do nothing.
void CVisualTheme::FreeVisualTheme() {
  if (theme && close_theme_data) (void)close_theme_data(theme);
  theme = nullptr;
  if (module) FreeLibrary(module);
  module = nullptr;
  close_theme_data = nullptr;
  get_current_theme_name = nullptr;
  get_theme_sys_color = nullptr;
  is_theme_active = nullptr;
  open_theme_data = nullptr;
}

// Returns 1 when a theme is open now or was open before, so switching themes off is reported as
// well; 0 means there was none on either side. The old handle is closed before a new one is
// requested.
int CVisualTheme::RefreshVisualTheme() {
  if (!module) return 0;
  const bool was_open = theme != nullptr;
  if (theme) (void)close_theme_data(theme);
  theme = nullptr;
  scheme = 0;
  if (is_theme_active()) {
    scheme = DetermineScheme(*this);
    theme = open_theme_data(window, u"TOOLBAR");
  }
  return (theme != nullptr || was_open) ? 1 : 0;
}

// A recognised scheme has fixed colours. Otherwise both are derived from one blended base, at 90
// per cent lightness for the desk and 80 for the shade.
void CVisualTheme::UpdatePageViewColors() {
  if (SchemeColours(scheme, &desk_colour, &shade_colour)) return;
  const COLORREF face = theme ? get_theme_sys_color(theme, kColorButtonFace) : GetSysColor(kColorButtonFace);
  const COLORREF window_colour = theme ? get_theme_sys_color(theme, kColorWindow) : GetSysColor(kColorWindow);
  const COLORREF base = BlendThemeBase(window_colour, face);
  desk_colour = ScaleLightness(base, 0.9);
  shade_colour = ScaleLightness(base, 0.8);
}

// The caller owns the result. Null means only that the allocation failed; without the theme
// library an object is still returned.
CVisualTheme* LoadVisualTheme(HWND window) {
  auto* theme = new (std::nothrow) CVisualTheme();
  if (!theme) return nullptr;
  theme->window = window;
  LoadLibraryEntries(theme);
  (void)theme->RefreshVisualTheme();
  return theme;
}

// Brings the instance's theme object in line with its style bit, so repeated calls change nothing.
// The instance owns the object, and release frees it whatever the style says.
void SyncVisualTheme(HWND window, CEditorInstance* instance, bool release) {
  constexpr uint32_t kStyleThemeColours = 0x200000;
  const bool wanted = !release && (instance->style_options & kStyleThemeColours) != 0;
  if (wanted && instance->visual_theme == nullptr) instance->visual_theme = LoadVisualTheme(window);
  if (!wanted && instance->visual_theme != nullptr) {
    delete instance->visual_theme;
    instance->visual_theme = nullptr;
  }
}

bool RefreshThemeOnChange(CEditorInstance* instance) {
  constexpr uint16_t kViewPage = 0x100;
  if (instance->visual_theme == nullptr || !(instance->view_mode & kViewPage)) return false;
  return instance->visual_theme->RefreshVisualTheme() != 0;
}

void GetAutomaticViewColours(HWND window, const CEditorInstance* instance, COLORREF* desk, COLORREF* shade) {
  CVisualTheme* theme = instance->visual_theme;
  // An instance without a theme object gets a temporary one for this call; made stays null when
  // the instance's own is used, so the delete below never touches that one.
  CVisualTheme* made = theme ? nullptr : LoadVisualTheme(window);
  if (!theme) theme = made;
  if (!theme) {
    *desk = *shade = 0;
    return;
  }
  theme->UpdatePageViewColors();
  *desk = theme->desk_colour;
  *shade = theme->shade_colour;
  delete made;
}

void DrawGradientRect(HDC dc, const RECT& rect, COLORREF first, COLORREF second, int direction) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  // Colour channels are widened to the 16 bits TRIVERTEX expects: 0xFF becomes 0xFF00. The two
  // vertices are opposite corners, and direction 0 runs the blend from top to bottom, any other
  // value from left to right.
  TRIVERTEX vertices[2] = {
      {rect.left, rect.top, COLOR16(GetRValue(first) << 8), COLOR16(GetGValue(first) << 8),
       COLOR16(GetBValue(first) << 8), 0},
      {rect.right, rect.bottom, COLOR16(GetRValue(second) << 8), COLOR16(GetGValue(second) << 8),
       COLOR16(GetBValue(second) << 8), 0},
  };
  GRADIENT_RECT mesh = {0, 1};
  (void)GradientFill(dc, vertices, 2, &mesh, 1, direction == 0 ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

void DrawGradientTriangles(HDC dc, TRIVERTEX* vertices, ULONG vertex_count, GRADIENT_TRIANGLE* triangles,
                           ULONG triangle_count) {
  if (!vertex_count || !triangle_count) return;
  (void)GradientFill(dc, vertices, vertex_count, triangles, triangle_count, GRADIENT_FILL_TRIANGLE);
}

}  // namespace qd
