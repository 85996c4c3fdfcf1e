// The query family: the document queries (core/document_queries.h), focus, move and
// resolution messages, the option read-back and the host settings (callbacks, colours,
// permissions, resolution, dialog unit, update rectangle, point conversion).
//
// After each message the error it produced is reported; an error of 64 or more makes the
// answer 0. The view and page renderers (SVG and metafile) are not built yet: those queries
// answer 0 (null).
#include "render/page_export.h"
#include "render/control_background.h"
#include "render/visual_theme.h"
#include "core/document_queries.h"
#include "core/focus_change.h"
#include "core/geometry_queries.h"
#include "core/message_families.h"
#include "core/message_text.h"
#include "core/notifications.h"
#include "core/option_words.h"
#include "core/resource_language.h"
#include "core/selection_format_queries.h"
#include "core/user_names.h"
#include "core/window_helpers.h"
#include "fields/edit_permissions.h"
#include "fields/typing_field_services.h"
#include "format/char_format_ops.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/update_area.h"
#include "objects/object_window_resolution.h"
#include "qd34.h"
#include "core/window_dc.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

// Lies above the 24 colour bits of a COLORREF, so it cannot be mistaken for a real colour. It is
// stored as it is and replaced by the default when the colour is read.
constexpr uint32_t kAutomaticColor = 0x40000000;
// Only an input marker for SetViewColors: the entry it stands in is skipped.
constexpr uint32_t kKeepColor = 0x80000000;
constexpr int kViewColorCount = 7;
// Written as 0x00BBGGRR, so 0x0000FF is pure red and 0xFF0000 pure blue. The first two entries
// only keep the indexes aligned, since Of answers those from desk and shade.
constexpr uint32_t kDefaultViewColors[kViewColorCount] = {0, 0, 0x383838, 0xE8BD9B, 0xF5E5C3, 0x0000FF, 0xFF0000};
constexpr uint32_t kBehaviourReadOnly = 0x1;
constexpr uint32_t kBehaviourProtected = 0x8;
constexpr uint32_t kStyleBeingCreated = 0x4000000;
// Tested in the second behaviour word; it stops the window from being resized with the DPI.
constexpr uint32_t kSecondKeepSizeOnDpi = 0x20000;
constexpr uint8_t kInFieldCaretDefault = 2;


// Colours 0 and 1 (desk and top-left page shadow) default to the visual theme's, read from a
// theme made for the call when the window has none.
struct ViewColorDefaults {
  COLORREF desk = 0;
  COLORREF shade = 0;
  uint32_t Of(int index) const {
    if (index == 0) return desk;
    if (index == 1) return shade;
    return kDefaultViewColors[index];
  }
};

// The caller's array has wparam entries: the first half receives the colours in use, the second
// half the defaults. With wparam 14, out[0] to out[6] are current and out[7] to out[13] are
// defaults.
LRESULT GetViewColors(HWND window, WPARAM wparam, LPARAM lparam, const CEditorInstance* instance) {
  auto* out = reinterpret_cast<int32_t*>(lparam);
  if (wparam < 2 || !out) return 0;
  ViewColorDefaults defaults;
  GetAutomaticViewColours(window, instance, &defaults.desk, &defaults.shade);
  const auto half = static_cast<int>(wparam / 2);
  // Two limits apply: a short array gets only the first colours, and in a long one the entries
  // past the seventh of each half are left untouched. An odd wparam of 7 gives a half of 3, so six
  // entries are written.
  for (int i = 0; i < half && i < kViewColorCount; ++i) {
    const uint32_t color = instance->view_colors[i];
    out[i] = static_cast<int32_t>(color == kAutomaticColor ? defaults.Of(i) : color);
    out[half + i] = static_cast<int32_t>(defaults.Of(i));
  }
  return 1;
}

LRESULT SetViewColors(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  const auto* colors = reinterpret_cast<const uint32_t*>(lparam);
  if (wparam < 3 || !colors) return 0;
  // Here wparam counts single colours, not pairs as in GetViewColors; entries past the seventh are
  // ignored.
  for (WPARAM i = 0; i < wparam && i < kViewColorCount; ++i) {
    if (colors[i] != kKeepColor) instance->view_colors[i] = colors[i];
  }
  (void)RedrawControl(window, nullptr, instance);
  return 1;
}

LRESULT GetStyleOptions(LPARAM lparam, const CEditorInstance* instance) {
  // The size limits are optional output, packed with element 1 in the high word: limits of 100 and
  // 200 give 0x00C80064.
  if (auto* limits = reinterpret_cast<uint32_t*>(lparam)) {
    *limits = (static_cast<uint32_t>(instance->auto_size_limits[1] & 0xFFFF) << 16) |
              static_cast<uint32_t>(instance->auto_size_limits[0] & 0xFFFF);
  }
  return static_cast<LRESULT>(ReadBackOptions(StyleOptionRules(), instance->style_options));
}

LRESULT GetBehaviourOptions(LPARAM lparam, const CEditorInstance* instance) {
  // The second word leaves through the pointer because the answer itself carries the first; a null
  // lparam skips it.
  if (auto* second = reinterpret_cast<uint32_t*>(lparam)) {
    *second = ReadBackSecondBehaviourOptions(instance->behaviour_options2);
  }
  return static_cast<LRESULT>(ReadBackBehaviourOptions(instance->behaviour_options));
}

LRESULT GetBackColor(LPARAM lparam, const CEditorInstance* instance) {
  const bool automatic = instance->background_color == kAutomaticColor;
  if (auto* color = reinterpret_cast<COLORREF*>(lparam)) *color = ControlBackgroundColour(instance);
  // The answer tells how the colour came about, 1 for automatic and 2 for one set explicitly; the
  // colour itself goes to lparam when that is not null.
  return automatic ? 1 : 2;
}

LRESULT SetCaretWidth(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  // Only the low byte counts, so 0x105 gives a width of 5.
  const auto width = static_cast<uint8_t>(lparam & 0xFF);
  if (wparam == 0) {
    instance->caret_width = width;
  } else if (wparam == 1) {
    // Inside fields a width of 0 selects the default of 2, while the ordinary caret width stores 0
    // unchanged.
    instance->caret_width_in_fields = width == 0 ? kInFieldCaretDefault : width;
  } else {
    return 1;
  }
  if (GetFocus() == window) {
    HideCaret(window);
    ShowCaret(window);
  }
  return 1;
}

LRESULT GetMessageTextMessage(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance) {
  // The text number is cut to its low byte, so 0x101 asks for text 1. The answer is 0 with or
  // without a buffer.
  if (auto* buffer = reinterpret_cast<WCHAR*>(lparam)) GetMessageText(instance, static_cast<UINT>(wparam & 0xFF), buffer);
  return 0;
}

LRESULT SetNotifyCallback(LPARAM lparam, CEditorInstance* instance) {
  if (lparam == 0) return 0;  // a null callback keeps the one set before
  instance->notify_callback = reinterpret_cast<NotifyCallback>(lparam);
  return 1;
}

LRESULT SetOwnerCallback(LPARAM lparam, CEditorInstance* instance) {
  // As with the notify callback, null is refused, so this message can replace an installed
  // callback but not remove it.
  if (lparam == 0) return 0;
  instance->owner_callback = reinterpret_cast<OwnerCallback>(lparam);
  return 1;
}

// The document's fonts are checked against the new word by the font list code once it
// offers that check; until then the word and the callback are stored.
LRESULT SetFontOptions(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  constexpr uint16_t kFilterBits = 0x1 | 0x2 | 0x4;
  // Stored before the comparison with the old word, so a host can change the callback alone by
  // sending the same options again; the answer is then 0.
  instance->font_substitution_callback = reinterpret_cast<void*>(lparam);
  const auto word = static_cast<uint16_t>(wparam);
  const uint16_t previous = instance->font_options;
  if (word == previous) return 0;
  instance->font_options = word;
  // A stricter filter may reject fonts the document already uses.
  if ((word & kFilterBits & ~previous) == 0) return 1;
  const LRESULT result = ValidateDocumentFonts(window, instance, 0);
  // The flag value 1 does not contain kDeliveryPost, so a flush sends this notification instead of
  // posting it.
  if (result == 2) QueueNotification(instance, QDN_CHARFORMATCHANGED, 0, 1);
  return result;
}

LRESULT SetAllowedOperations(WPARAM wparam, CEditorInstance* instance) {
  // While the document is read-only or protected the permissions cannot be changed, and the host
  // sees this as answer 0.
  if (instance->behaviour_options & (kBehaviourReadOnly | kBehaviourProtected)) return 0;
  instance->allowed_operations = static_cast<uint16_t>(wparam);
  return 1;
}

LRESULT GetUpdateRect(WPARAM wparam, LPARAM lparam, CEditorInstance* instance, bool extended) {
  // A copy, because the answer below still needs the rectangle after a reset has emptied the
  // stored one.
  const RECT rect = instance->update_rect;
  if (lparam != 0) {
    *reinterpret_cast<RECT*>(lparam) = rect;
    if (extended) {
      // The extended form expects two more 32-bit values directly behind the RECT, so the caller's
      // buffer must hold 24 bytes.
      auto* values = reinterpret_cast<uint32_t*>(lparam + sizeof(RECT));
      values[0] = instance->update_first_position;
      values[1] = instance->update_last_position;
    }
  }
  // The reset does not depend on lparam, so a caller may discard the area without reading it. Once
  // it is empty, FlushNotifications no longer sends QDN_UPDATEAREA for it.
  if (wparam != 0) {
    instance->update_rect = RECT{};
    instance->update_first_position = 0;
    instance->update_last_position = 0;
  }
  return rect.right > rect.left && rect.bottom > rect.top ? 1 : 0;
}

LRESULT GetResolution(HWND window, LPARAM lparam, const CEditorInstance* instance) {
  // Two different values are returned: lparam receives the resolution in effect, or the stored
  // screen resolution when there is no device context, and the answer is the override alone.
  if (auto* out = reinterpret_cast<int32_t*>(lparam)) {
    WindowDc dc(window);
    *out = dc.get() ? GetEffectiveDpi(dc.get(), instance, LOGPIXELSX) : instance->screen_resolution;
  }
  return instance->resolution_override;
}

// The low word of wparam is the point count and the high word the mode: 1 converts device to
// logical units, 2 logical to device, and 4 makes the device side relative to the top control
// window. 0x00050003 thus turns three points from that window's pixels into logical units.
LRESULT ConvertPoints(HWND window, WPARAM wparam, LPARAM lparam, const CEditorInstance* instance) {
  WindowDc dc(window);
  if (!dc.get()) return 0;
  auto* points = reinterpret_cast<POINT*>(lparam);
  const int count = static_cast<int>(wparam & 0xFFFF);
  const uint32_t mode = static_cast<uint32_t>(wparam >> 16) & 0xFFFF;
  if (!points || count <= 0) return 1;
  // A zoom of 0 counts as 100. The mapping is given only the horizontal scroll offset; the
  // vertical one is added or subtracted by hand in the loops below.
  SetTwipsMapping(dc.get(), instance->scroll_x, instance->zoom ? instance->zoom : 100, 2, instance);
  HWND top = instance->top_control_window;
  // Without a top control window, or when it is this window itself, mode bit 4 has no effect.
  const bool relative = (mode & 4) && top && top != window;
  // Mode 1 wins when both directions are requested. With scroll_y 300, a point that maps to a
  // logical y of 100 ends as 400.
  if (mode & 1) {
    if (relative) MapWindowPoints(top, window, points, static_cast<UINT>(count));
    DPtoLP(dc.get(), points, count);
    for (int i = 0; i < count; ++i) points[i].y += instance->scroll_y;
  } else if (mode & 2) {
    // The exact reverse of the branch above: scrolling comes off while the points are still
    // logical, and the window change comes last, on pixels.
    for (int i = 0; i < count; ++i) points[i].y -= instance->scroll_y;
    LPtoDP(dc.get(), points, count);
    if (relative) MapWindowPoints(window, top, points, static_cast<UINT>(count));
  }
  return 1;
}

LRESULT OnMove(HWND window, CEditorInstance* instance) {
  if (instance->style_options & kStyleBeingCreated) return 0;
  RECT rect = {};
  GetWindowRect(window, &rect);
  // Takes the rectangle as two points, from the screen to the parent's client area; for a window
  // without a parent it stays in screen coordinates.
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  (void)ScaleRectByRatio(&rect, 100, instance->zoom ? instance->zoom : 100);
  RECT stored = instance->window_rect;
  if (rect.left != stored.left) QueueNotification(instance, QDN_MOVED, 0, 0);
  // A move changes only the position, so width and height come from the stored rectangle. A stored
  // 10,10,110,60 with a new corner at 30,40 becomes 30,40,130,90.
  const int32_t width = stored.right - stored.left;
  const int32_t height = stored.bottom - stored.top;
  instance->window_rect = RECT{rect.left, rect.top, rect.left + width, rect.top + height};
  return 0;
}

LRESULT OnDpiChangedBeforeParent(HWND window, CEditorInstance* instance) {
  const UINT dpi = GetWindowDpi(window);
  // With no DPI to work from, the stored resolution and the window size stay as they are.
  if (dpi == 0) return 0;
  int old_dpi = 0;
  {
    WindowDc dc(window);
    // Has to be read before screen_resolution is overwritten below, otherwise the old value is
    // gone and the resize would have no ratio to work with.
    old_dpi = dc.get() ? GetEffectiveDpi(dc.get(), instance, LOGPIXELSX) : instance->screen_resolution;
  }
  // The field has 16 bits; larger values are held at 0xFFFF instead of wrapping.
  instance->screen_resolution = dpi >= 0xFFFF ? 0xFFFF : static_cast<uint16_t>(dpi);
  WindowDc dc(window);
  // Handles and frames of the object windows at the new resolution.
  ErrorCode error = instance->resolution_override == 0 ? UpdateObjectWatcherDpi(window, dc.get(), instance) : kOk;
  // Scales the outer window size by new over old DPI: a width of 400 going from 96 to 144 becomes
  // 600. The test for a positive old_dpi keeps the divisor valid.
  if (!(instance->behaviour_options2 & kSecondKeepSizeOnDpi) && old_dpi > 0) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    const int width = MulDiv(rect.right - rect.left, static_cast<int>(dpi), old_dpi);
    const int height = MulDiv(rect.bottom - rect.top, static_cast<int>(dpi), old_dpi);
    SetWindowPos(window, nullptr, 0, 0, width, height,
                 SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
  }
  // Runs even when the watcher update failed, and after the window has its new size. The first
  // error is the one reported.
  const ErrorCode resized = ResizeHostObjectWindows(window, instance, dc.get());
  if (error == kOk) error = resized;
  if (error != kOk) ReportError(window, error);
  return 0;
}

LRESULT GetEditPermissions(WPARAM wparam, const CEditorInstance* instance) {
  // Selector 0 answers the word last stored by the host, without looking at the selection;
  // selectors 1 and 2 depend on the selection, and unknown selectors answer 0.
  if (wparam == 0) return instance->allowed_operations;
  if (wparam == 1) return GetSelectionPermissions(instance);
  // 2: and whether the caret's text field refuses being typed over.
  if (wparam == 2) return GetSelectionPermissions(instance) | (IsFieldEditableAt(instance) ? 0 : 0x0010);
  return 0;
}

// Returns true when the message belongs to this family, with the answer in *result. On false
// *result is untouched, which leaves the 0 the caller started with.
bool HandleViewQuery(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                     LRESULT* result, ErrorCode* /*error*/) {
  switch (message) {
    case WM_MOVE: *result = OnMove(window, instance); return true;
    // The window message and its QDM twin share one path, so wparam of the QDM form must also be
    // the other window's handle, as it is for WM_SETFOCUS.
    case WM_SETFOCUS:
    case QDM_SETFOCUS:
      *result = HandleFocusChange(window, instance, true, reinterpret_cast<HWND>(wparam));
      return true;
    case WM_KILLFOCUS:
    case QDM_KILLFOCUS:
      *result = HandleFocusChange(window, instance, false, reinterpret_cast<HWND>(wparam));
      return true;
    case WM_DPICHANGED_BEFOREPARENT: *result = OnDpiChangedBeforeParent(window, instance); return true;
    case QDM_GETSTYLEOPTIONS: *result = GetStyleOptions(lparam, instance); return true;
    case QDM_GETBEHAVIOROPTIONS: *result = GetBehaviourOptions(lparam, instance); return true;
    case QDM_GETBOUNDS:
      // Answers from the stored rectangle, the one OnMove keeps up to date, and not from the live
      // window position.
      if (lparam) *reinterpret_cast<RECT*>(lparam) = instance->window_rect;
      *result = 1;
      return true;
    // Two values in one answer: word_break_length 9 and max_length 80 give 0x00080050.
    case QDM_GETMAXLENGTH:
      *result = static_cast<LRESULT>((static_cast<uint32_t>(instance->word_break_length - 1) << 16) | instance->max_length);
      return true;
    case QDM_SETMAXLENGTH: instance->max_length = static_cast<uint16_t>(wparam); *result = 1; return true;
    case QDM_GETESCAPEMENT: *result = instance->escapement; return true;
    case QDM_GETBACKCOLOR: *result = GetBackColor(lparam, instance); return true;
    case QDM_SETCARETWIDTH: *result = SetCaretWidth(window, wparam, lparam, instance); return true;
    case QDM_GETFONTOPTIONS: *result = instance->font_options; return true;
    case QDM_SETFONTOPTIONS: *result = SetFontOptions(window, wparam, lparam, instance); return true;
    case QDM_SETEXTRAOPTIONS: instance->extra_options = static_cast<uint16_t>(wparam); *result = 0; return true;
    case QDM_SETCONTROLCHARS:
      instance->control_char_bits = static_cast<uint16_t>(wparam);
      (void)RedrawControl(window, nullptr, instance);
      *result = 1;
      return true;
    case QDM_GETRESOURCELANGUAGE: *result = instance->language_code; return true;
    case QDM_SETRESOURCELANGUAGE: *result = SetResourceLanguage(window, instance, wparam, lparam); return true;
    case QDM_SETUSERNAMES:
      *result = SetUserNames(window, instance, wparam, reinterpret_cast<const WCHAR*>(lparam));
      return true;
    case QDM_GETMESSAGETEXT: *result = GetMessageTextMessage(wparam, lparam, instance); return true;
    case QDM_SETNOTIFYCALLBACK: *result = SetNotifyCallback(lparam, instance); return true;
    case QDM_SETOWNERCALLBACK: *result = SetOwnerCallback(lparam, instance); return true;
    case QDM_GETVIEWCOLORS: *result = GetViewColors(window, wparam, lparam, instance); return true;
    case QDM_SETVIEWCOLORS: *result = SetViewColors(window, wparam, lparam, instance); return true;
    case QDM_GETEDITPERMISSIONS: *result = GetEditPermissions(wparam, instance); return true;
    case QDM_SETALLOWEDOPERATIONS: *result = SetAllowedOperations(wparam, instance); return true;
    case QDM_CONVERTPOINTS: *result = ConvertPoints(window, wparam, lparam, instance); return true;
    case QDM_GETUPDATERECT: *result = GetUpdateRect(wparam, lparam, instance, false); return true;
    case QDM_GETUPDATERECTEX: *result = GetUpdateRect(wparam, lparam, instance, true); return true;
    case QDM_GETRESOLUTION: *result = GetResolution(window, lparam, instance); return true;
    // An override of 0 means none; OnDpiChangedBeforeParent updates the object windows' DPI only
    // in that case.
    case QDM_SETRESOLUTION: instance->resolution_override = static_cast<uint16_t>(wparam); *result = 1; return true;
    case QDM_GETDIALOGUNIT: *result = instance->dialog_unit; return true;
    case QDM_SETDIALOGUNIT:
      // Tested on the full wparam before the cast, since 256 cut to a byte would pass as 0.
      if (wparam > 3) {
        *result = 0;
      } else {
        instance->dialog_unit = static_cast<uint8_t>(wparam);
        *result = 1;
      }
      return true;
    case QDM_GETVIEWMETAFILE: *result = GetViewMetafileMessage(window, instance, wparam, lparam); return true;
    // Both SVG messages run the same handler, which is not told which of the two arrived.
    case QDM_GETVIEWSVG:
    case QDM_GETVIEWSVGEX: *result = GetViewSvgMessage(window, instance, wparam, lparam); return true;
    case QDM_GETPAGESVG: *result = GetPageSvgMessage(window, instance, wparam, lparam); return true;
    default:
      return false;
  }
}

}  // namespace

// Offers the message to four handlers in turn, and the first to return true ends the search. When
// none knows the message, the answer stays 0.
LRESULT HandleQueryMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  LRESULT result = 0;
  ErrorCode error = kOk;
  if (!HandleDocumentQuery(window, message, wparam, lparam, instance, &result, &error) &&
      !HandleGeometryQuery(window, message, wparam, lparam, instance, &result, &error) &&
      !HandleSelectionFormatQuery(message, wparam, lparam, instance, &result)) {
    (void)HandleViewQuery(window, message, wparam, lparam, instance, &result, &error);
  }
  // Reported before the answer is chosen, so an error below 64 reaches the report while the caller
  // still gets its result: 63 keeps it, 64 turns it into 0.
  ReportError(window, error);
  return error >= 64 ? 0 : result;
}

}  // namespace qd
