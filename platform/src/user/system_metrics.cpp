// GetSystemMetrics, GetSysColor, SystemParametersInfoW, GetDoubleClickTime: the Windows 10
// answers at 96 dpi for the headless 1920x1080 desktop.
#include "user/system_metrics.h"

#include <cstring>
#include <map>
#include <mutex>

#include "qdwin/kernel.h"

namespace qdwin::user {
namespace {

// Answers system queries from constant tables, so results do not depend on the host machine.
// GetSystemMetrics looks in the test overrides first and then searches its table, while
// GetSysColor uses the index directly as a position. SystemParametersInfoW picks a case by action
// and writes through Answer, or through NonClientMetrics for the one large structure. The
// overrides are the only state that changes here, and they are read and written under one mutex.
struct Metric {
  int index;
  int value;
};

// Searched from the front, so order is free but an index listed twice would answer with its first
// row. Derived rows follow the screen constants: SM_CYFULLSCREEN is 1080 - 40 - 23 = 1017 and
// SM_CYMAXIMIZED is 1080 - 40 + 16 = 1056.
constexpr Metric kMetrics[] = {
    {SM_CXSCREEN, kScreenWidth}, {SM_CYSCREEN, kScreenHeight}, {SM_CXVSCROLL, 17}, {SM_CYHSCROLL, 17},
    {SM_CYCAPTION, 23}, {SM_CXBORDER, 1}, {SM_CYBORDER, 1}, {SM_CXDLGFRAME, 3}, {SM_CYDLGFRAME, 3},
    {SM_CYVTHUMB, 17}, {SM_CXHTHUMB, 17}, {SM_CXICON, 32}, {SM_CYICON, 32}, {SM_CXCURSOR, 32},
    {SM_CYCURSOR, 32}, {SM_CYMENU, 20}, {SM_CXFULLSCREEN, kScreenWidth},
    {SM_CYFULLSCREEN, kScreenHeight - kTaskBarHeight - 23}, {SM_MOUSEPRESENT, 1}, {SM_CYVSCROLL, 17},
    {SM_CXHSCROLL, 17}, {SM_SWAPBUTTON, 0}, {SM_CXMIN, 136}, {SM_CYMIN, 39}, {SM_CXSIZE, 36},
    {SM_CYSIZE, 22}, {SM_CXFRAME, 4}, {SM_CYFRAME, 4}, {SM_CXMINTRACK, 136}, {SM_CYMINTRACK, 39},
    {SM_CXDOUBLECLK, 4}, {SM_CYDOUBLECLK, 4}, {SM_CXICONSPACING, 75}, {SM_CYICONSPACING, 75},
    {SM_CMOUSEBUTTONS, 3}, {SM_CXEDGE, 2}, {SM_CYEDGE, 2}, {SM_CXSMICON, 16}, {SM_CYSMICON, 16},
    {SM_CYSMCAPTION, 23}, {SM_CXMAXTRACK, kScreenWidth + 16}, {SM_CYMAXTRACK, kScreenHeight + 16},
    {SM_CXMAXIMIZED, kScreenWidth + 16}, {SM_CYMAXIMIZED, kScreenHeight - kTaskBarHeight + 16},
    {SM_CXDRAG, 4}, {SM_CYDRAG, 4}, {SM_CXMENUCHECK, 15}, {SM_CYMENUCHECK, 15},
    {SM_MOUSEWHEELPRESENT, 1}, {SM_XVIRTUALSCREEN, 0}, {SM_YVIRTUALSCREEN, 0},
    {SM_CXVIRTUALSCREEN, kScreenWidth}, {SM_CYVIRTUALSCREEN, kScreenHeight}, {SM_CMONITORS, 1},
    {SM_SAMEDISPLAYFORMAT, 1}, {SM_CXFOCUSBORDER, 1}, {SM_CYFOCUSBORDER, 1}, {SM_CXPADDEDBORDER, 4},
};

// The position is the colour index, so no row may be dropped or moved; the unused row 25 keeps
// COLOR_HOTLIGHT at 26. Values are COLORREF, with blue in the high byte and red in the low one:
// 0xD77800 is red 0x00, green 0x78, blue 0xD7.
constexpr COLORREF kColors[] = {
    0xC8C8C8,  // COLOR_SCROLLBAR
    0x000000,  // COLOR_BACKGROUND
    0xD1B499,  // COLOR_ACTIVECAPTION
    0xDBCDBF,  // COLOR_INACTIVECAPTION
    0xF0F0F0,  // COLOR_MENU
    0xFFFFFF,  // COLOR_WINDOW
    0x646464,  // COLOR_WINDOWFRAME
    0x000000,  // COLOR_MENUTEXT
    0x000000,  // COLOR_WINDOWTEXT
    0x000000,  // COLOR_CAPTIONTEXT
    0xB4B4B4,  // COLOR_ACTIVEBORDER
    0xFCF7F4,  // COLOR_INACTIVEBORDER
    0xABABAB,  // COLOR_APPWORKSPACE
    0xD77800,  // COLOR_HIGHLIGHT
    0xFFFFFF,  // COLOR_HIGHLIGHTTEXT
    0xF0F0F0,  // COLOR_BTNFACE
    0xA0A0A0,  // COLOR_BTNSHADOW
    0x6D6D6D,  // COLOR_GRAYTEXT
    0x000000,  // COLOR_BTNTEXT
    0x000000,  // COLOR_INACTIVECAPTIONTEXT
    0xFFFFFF,  // COLOR_BTNHIGHLIGHT
    0x696969,  // COLOR_3DDKSHADOW
    0xE3E3E3,  // COLOR_3DLIGHT
    0x000000,  // COLOR_INFOTEXT
    0xE1FFFF,  // COLOR_INFOBK
    0xB5B5B5,  // 25, unused
    0xCC6600,  // COLOR_HOTLIGHT
    0xEAD1B9,  // COLOR_GRADIENTACTIVECAPTION
    0xF2E4D7,  // COLOR_GRADIENTINACTIVECAPTION
    0xFF9933,  // COLOR_MENUHILIGHT
    0xF0F0F0,  // COLOR_MENUBAR
};

// NONCLIENTMETRICSW with the LOGFONTW of gdi_text.h, written field by field so this file does
// not need the GDI headers: 92-byte fonts with the height at 0, the weight at 16, the
// character set at 23 and the face at 28.
constexpr UINT kFontSize = 92;
// The offsets used below add up to this: six integers end at 24, a font at 116, two integers at
// 124, a font at 216, two integers at 224, three fonts at 500, and the padded border at 504.
constexpr UINT kNonClientMetricsSize = 504;

// Copying bytes needs no alignment of the caller's buffer.
void WriteInt(BYTE* base, size_t offset, int value) { std::memcpy(base + offset, &value, sizeof value); }

// Clearing the whole font first leaves the unnamed fields zero. A negative height means character
// height, so -12 is 9 points at 96 dpi (12 * 72 / 96). The face takes 18 bytes with its
// terminator, out of the 64 left after offset 28.
void WriteFont(BYTE* base, size_t offset, int height, int weight) {
  std::memset(base + offset, 0, kFontSize);
  WriteInt(base, offset, height);
  WriteInt(base, offset + 16, weight);
  base[offset + 23] = 1;  // DEFAULT_CHARSET
  static const char16_t kFace[] = u"Segoe UI";
  std::memcpy(base + offset + 28, kFace, sizeof kFace);
}

// Accepts 504 bytes, or 500 for the layout without the padded border. The size argument and the
// structure's own first field must agree: 504 with a declared 500 fails. Both checks come before
// the first write, so a refused call leaves the buffer untouched.
BOOL NonClientMetrics(UINT size, void* out) {
  if (!out || (size != kNonClientMetricsSize && size != kNonClientMetricsSize - 4)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* base = static_cast<BYTE*>(out);
  UINT declared;
  std::memcpy(&declared, base, sizeof declared);
  if (declared != size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WriteInt(base, 4, 1);    // iBorderWidth
  WriteInt(base, 8, 17);   // iScrollWidth
  WriteInt(base, 12, 17);  // iScrollHeight
  WriteInt(base, 16, 36);  // iCaptionWidth
  WriteInt(base, 20, 22);  // iCaptionHeight
  WriteFont(base, 24, -12, 400);
  WriteInt(base, 116, 22);  // iSmCaptionWidth
  WriteInt(base, 120, 22);  // iSmCaptionHeight
  WriteFont(base, 124, -12, 400);
  WriteInt(base, 216, 19);  // iMenuWidth
  WriteInt(base, 220, 19);  // iMenuHeight
  WriteFont(base, 224, -12, 400);  // menu
  WriteFont(base, 316, -12, 400);  // status
  WriteFont(base, 408, -12, 400);  // message
  // A 500-byte buffer ends here, and writing this field would run past it.
  if (size == kNonClientMetricsSize) WriteInt(base, 500, 4);  // iPaddedBorderWidth
  return TRUE;
}

// Callers name T explicitly because it fixes how many bytes are written; Answer<RECT> fills 16
// bytes where Answer<UINT> fills 4.
template <typename T>
BOOL Answer(void* out, T value) {
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *static_cast<T*>(out) = value;
  return TRUE;
}

// Test overrides of GetSystemMetrics, by metric; guarded by their mutex.
std::mutex& OverrideMutex() {
  // A function-local static is built on first use, so an early call from another static's
  // constructor still finds it ready.
  static std::mutex mutex;
  return mutex;
}
std::map<int, int>& Overrides() {
  static std::map<int, int> overrides;
  return overrides;
}
// Zero stands for no override. Using find keeps a mere query from adding an entry to the map.
int MetricOverride(int index) {
  std::lock_guard<std::mutex> guard(OverrideMutex());
  const auto found = Overrides().find(index);
  return found != Overrides().end() ? found->second : 0;
}

}  // namespace
}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API int GetSystemMetrics(int index) {
  if (const int set = MetricOverride(index); set != 0) return set;
  for (const Metric& m : kMetrics) {
    if (m.index == index) return m.value;
  }
  // An unknown index also gives 0, which a caller cannot tell from a metric whose value is 0, such
  // as SM_SWAPBUTTON.
  return 0;
}

// Setting SM_CXSCREEN to 800 makes GetSystemMetrics answer 800, and setting it to 0 brings back
// 1920. Only that index changes: SM_CXFULLSCREEN and the work area keep their own values.
QDWIN_API void QdTestSetSystemMetric(int index, int value) {
  std::lock_guard<std::mutex> guard(OverrideMutex());
  if (value == 0) Overrides().erase(index);
  else Overrides()[index] = value;
}

QDWIN_API DWORD GetSysColor(int index) {
  // Valid indexes run from 0 to 30. Others give 0, the same value as black.
  if (index < 0 || static_cast<size_t>(index) >= sizeof kColors / sizeof kColors[0]) return 0;
  return kColors[index];
}

QDWIN_API HBRUSH GetSysColorBrush(int /*index*/) { return nullptr; }

// Only the listed queries are answered; an action that sets something ends in the default case and
// fails. The second argument matters for SPI_GETNONCLIENTMETRICS alone, where it is the buffer
// size.
QDWIN_API BOOL SystemParametersInfoW(UINT action, UINT uparam, PVOID pvparam, UINT /*winini*/) {
  switch (action) {
    case SPI_GETWHEELSCROLLLINES: return Answer<UINT>(pvparam, 3);
    case SPI_GETWHEELSCROLLCHARS: return Answer<UINT>(pvparam, 3);
    case SPI_GETWORKAREA: return Answer<RECT>(pvparam, WorkArea());
    case SPI_GETNONCLIENTMETRICS: return NonClientMetrics(uparam, pvparam);
    case SPI_GETBORDER: return Answer<int>(pvparam, 1);
    case SPI_GETKEYBOARDSPEED: return Answer<DWORD>(pvparam, 31);
    case SPI_GETKEYBOARDDELAY: return Answer<int>(pvparam, 1);
    case SPI_GETDRAGFULLWINDOWS: return Answer<BOOL>(pvparam, TRUE);
    case SPI_GETKEYBOARDCUES: return Answer<BOOL>(pvparam, FALSE);
    case SPI_GETFONTSMOOTHING: return Answer<BOOL>(pvparam, TRUE);
    case SPI_GETCARETWIDTH: return Answer<DWORD>(pvparam, 1);
    case SPI_GETMOUSEHOVERWIDTH: return Answer<UINT>(pvparam, 4);
    case SPI_GETMOUSEHOVERHEIGHT: return Answer<UINT>(pvparam, 4);
    case SPI_GETMOUSEHOVERTIME: return Answer<UINT>(pvparam, 400);
    case SPI_GETSCREENREADER: return Answer<BOOL>(pvparam, FALSE);
    case SPI_GETCLIENTAREAANIMATION: return Answer<BOOL>(pvparam, TRUE);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
  }
}

QDWIN_API UINT GetDoubleClickTime(void) { return kDoubleClickTime; }
