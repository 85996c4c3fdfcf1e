// The settings messages: window size, whole-text replacement, the style and behaviour option
// words, auto-size, background colour, hyphenation, word-break length, escapement, temporary
// selection, change case and the caret state.
//
// The geometry answers (caret point and box, text extent, character boxes, lines and
// paragraphs under a point) live in core/geometry_queries.cpp.
#include "core/area_cursors.h"
#include "core/change_case.h"
#include "core/color_dialog_message.h"
#include "core/document_protection.h"
#include "core/document_reset.h"
#include "core/geometry_queries.h"
#include "core/hosted_mode.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "core/option_words.h"
#include "core/window_dc.h"
#include "core/window_frame.h"
#include "edit/cursor_area.h"
#include "edit/plain_text_insert.h"
#include "edit/selection_positions.h"
#include "exchange/drag_session.h"
#include "fields/field_services.h"
#include "layout/document_extent.h"
#include "layout/reformat_driver.h"
#include "layout/scrolling.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/update_area.h"
#include "objects/object_window_switching.h"
#include "qd34.h"
#include "render/visual_theme.h"
#include "qdwin/windows.h"
#include "store/text_block.h"
#include "store/word_scanner.h"
#include "tables/formula_links.h"

namespace qd {
namespace {

// Background colour stored when wParam of QDM_SETBACKCOLOR is non-zero. Bit 30 lies outside the
// 0x00BBGGRR layout of a COLORREF, so no plain RGB colour can be mistaken for it.
constexpr uint32_t kAutomaticColor = 0x40000000;
// Reasons passed to ReformatAndDisplay: the first after a change of case, the second when an
// option changes the layout, the third when text, window size, word-break length or escapement
// changes.
constexpr int32_t kReasonChanged = 1;
constexpr int32_t kReasonAll = 6;
constexpr int32_t kReasonFormatAll = 7;

constexpr uint32_t kStyleTransparent = 0x1;
constexpr uint32_t kStyleOverwrite = 0x4;
constexpr uint32_t kStyleShowSelectionUnfocused = 0x20;
constexpr uint32_t kStyleAutoSize = 0x40;
constexpr uint32_t kStyleDisplayOff = 0x80;
constexpr uint32_t kStyleHyphenation = 0x200;
constexpr uint32_t kStyleKeepLayoutOnSize = 0x800;
constexpr uint32_t kStyleRelayout = 0x10000;
constexpr uint32_t kStyleRedrawOptions = 0x10 | 0x40000 | 0x100000 | 0x200000;
constexpr uint32_t kStyleBeingCreated = 0x4000000;
constexpr uint32_t kStyleNotificationsOff = 0x80000000;
// Requests are numbered apart from the stored style word: 0x200 in wParam clears auto-size, while
// 0x200 in style_options is hyphenation. Never test a request with a kStyle constant unless both
// words share that bit.
constexpr uint32_t kRequestClearAutoSize = 0x200;
constexpr uint32_t kRequestClearOverwrite = 0x2000;

constexpr uint32_t kBehaviourTransparentRedraw = 0x10000;
constexpr uint32_t kBehaviourLayoutOptions = 0x4 | 0x80;
constexpr uint32_t kBehaviourRedrawOptions = 0x20 | 0x10000 | 0x800000;
constexpr uint32_t kSecondRedraw = 0x1;
constexpr uint32_t kSecondTrackChanges = 0x40;
// A two-bit field, not two switches: a request replaces both bits together, and kSecondValueClear
// sets them to zero.
constexpr uint32_t kSecondValueMask = 0x18;
constexpr uint32_t kSecondValueClear = 0x1000;
constexpr uint32_t kSecondRepaintHidden = 0x4000;
constexpr uint32_t kSecondObjectsBehindTakeMouse = 0x4;
constexpr uint16_t kNotifyTopOption = 1898;

// Six bits, 8 to 13, that hold the low six bits of the QDM_SETAUTOSIZE wParam shifted left by 8.
// The style request writes 0x600, the same as an auto-size wParam of 0x06.
constexpr uint16_t kStateAutoSizeBits = 0x3F00;
constexpr uint16_t kStateAutoSizeFromStyle = 0x600;
constexpr int32_t kAutoSizeTwips = 32000;
// A view_mode up to 0x3FFF has neither bit of kBothScrolling set, so comparing with this value
// tests for both being clear.
constexpr uint16_t kFixedPageView = 0x3FFF;
constexpr uint16_t kBothScrolling = 0xC000;

// A 16-bit half cannot hold -1, so 0xFFFF stands for it. Positions from 65535 up therefore need
// the pointer form of the message.
int32_t UnpackPosition(uint32_t value) { return value == 0xFFFF ? -1 : static_cast<int32_t>(value); }

// Falls back to 96 when no device context is available or the resolution comes back as zero or
// less, so callers can divide by the result.
int32_t WindowDpi(HWND window, const CEditorInstance* instance) {
  HDC dc = GetDC(window);
  const int dpi = dc ? GetEffectiveDpi(dc, instance, LOGPIXELSX) : 0;
  if (dc) ReleaseDC(window, dc);
  return dpi > 0 ? dpi : 96;
}

bool IsVisibleWithDisplay(HWND window, const CEditorInstance* instance) {
  return IsWindowVisible(window) && !(instance->style_options & kStyleDisplayOff);
}

// A null lParam just empties the document. The insertion is skipped if the reset fails, but
// selection, scroll position and layout are renewed in either case.
LRESULT SetText(HWND window, LPARAM lparam, CEditorInstance* instance) {
  ErrorCode rc = ResetDocument(window, instance);
  if (rc == kOk && lparam != 0) rc = InsertPlainText(window, instance, reinterpret_cast<const WCHAR*>(lparam), -1);
  // Caret and anchor to the start, the view to the top-left, whatever the insertion did.
  (void)SetSelectionRange(window, instance, 0, 0);
  instance->scroll_x = 0;
  instance->scroll_y = 0;
  ReformatAndDisplay(window, nullptr, nullptr, instance, kReasonFormatAll);
  // Reported last, so that the window already shows what the document now holds when the error
  // goes out.
  if (rc != kOk) {
    ReportError(window, rc);
    return 0;
  }
  return 1;
}

// With wParam non-zero, lParam points to two 32-bit positions; otherwise it packs them in its low
// and high words. An lParam of 0xFFFF0005 gives 5 and -1.
LRESULT SetSelection(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (wparam != 0) {
    const auto* pair = reinterpret_cast<const int32_t*>(lparam);
    if (!pair) return 0;
    return SetSelectionRange(window, instance, pair[0], pair[1]);
  }
  const auto packed = static_cast<uint32_t>(lparam);
  return SetSelectionRange(window, instance, UnpackPosition(packed & 0xFFFF), UnpackPosition(packed >> 16));
}

// ---- auto-size ----

int32_t CapWidth(HWND window, const CEditorInstance* instance, int32_t width) {
  // Zero stays zero and is not raised to the window's width.
  if (width == 0) return 0;
  const int32_t cap = TwipsToPixels(kAutoSizeTwips, WindowDpi(window, instance), 100);
  RECT rect = {};
  GetWindowRect(window, &rect);
  const int32_t current = rect.right - rect.left;
  // The cap comes before the floor, so the present window width wins even over the cap. At 96 dpi
  // the cap is about 2133 pixels: in a window 400 wide, 3000 becomes about 2133 and 300 becomes
  // 400.
  if (width > cap) width = cap;
  return width < current ? current : width;
}

int32_t CapHeight(HWND window, int32_t height) {
  if (height == 0) return 0;
  RECT rect = {};
  GetWindowRect(window, &rect);
  const int32_t current = rect.bottom - rect.top;
  if (height > kAutoSizeTwips) height = kAutoSizeTwips;
  // The present window height is the lower bound: a limit of 400 in a window 600 high becomes 600.
  return height < current ? current : height;
}

// Replaces the whole auto-size state: the style bit and the six state bits are cleared first, so a
// wParam of 0 turns auto-size off. A null lParam leaves all four limits as they were.
LRESULT SetAutoSizeOptions(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  instance->style_options &= ~kStyleAutoSize;
  instance->state_bits &= static_cast<uint16_t>(~kStateAutoSizeBits);
  instance->state_bits |= static_cast<uint16_t>((wparam & 0x3F) << 8);
  // Only wParam bits 0x02 to 0x10 turn the style on. A wParam of 0x01 gives 0x0100, which is kept
  // in state_bits but misses this mask, while 0x02 gives 0x0200 and passes.
  if (instance->state_bits & 0x1E00) instance->style_options |= kStyleAutoSize;
  if (const auto* limits = reinterpret_cast<const int32_t*>(lparam)) {
    instance->auto_size_limits[0] = CapWidth(window, instance, limits[0]);
    instance->auto_size_limits[1] = CapHeight(window, limits[1]);
    // Zero keeps the earlier value of the last two limits, whereas a zero in the first two is
    // stored.
    if (limits[2] != 0) instance->auto_size_limits[2] = limits[2];
    if (limits[3] != 0) instance->auto_size_limits[3] = limits[3];
  }
  return 1;
}

// ---- style options ----

struct StyleOutcome {
  // Bits of the stored style word that really changed, not the requests that were made.
  // SetStyleOptions derives its notifications and return value from them.
  uint32_t changed = 0;
  bool redraw = false;
};

// Auto-size takes part only while the page size is not fixed; its set request also sets the
// state bits and takes the maxima from lParam.
uint32_t ApplyAutoSizeRequests(HWND window, uint32_t requests, LPARAM lparam, CEditorInstance* instance) {
  // The state before the call decides both branches: setting needs auto-size off, clearing needs
  // it on. A word with both requests therefore toggles it, and a repeated set request leaves the
  // running limits and state bits alone.
  const uint32_t before = instance->style_options & kStyleAutoSize;
  if ((requests & kStyleAutoSize) && instance->view_mode <= kFixedPageView && !before) {
    instance->style_options |= kStyleAutoSize;
    instance->state_bits |= kStateAutoSizeFromStyle;
    const auto packed = static_cast<uint32_t>(lparam);
    const int32_t height = static_cast<int32_t>(packed >> 16);
    instance->auto_size_limits[0] = CapWidth(window, instance, static_cast<int32_t>(packed & 0xFFFF));
    instance->auto_size_limits[1] = CapHeight(window, height >= kAutoSizeTwips ? kAutoSizeTwips : height);
    return kStyleAutoSize;
  }
  if ((requests & kRequestClearAutoSize) && before) {
    instance->style_options &= ~kStyleAutoSize;
    instance->state_bits &= static_cast<uint16_t>(~kStateAutoSizeBits);
    return kStyleAutoSize;
  }
  return 0;
}

StyleOutcome ApplyStyleRequests(HWND window, uint32_t requests, LPARAM lparam, CEditorInstance* instance) {
  StyleOutcome outcome;
  uint32_t bits = instance->style_options;
  // Both auto-size requests are withheld from the rule table, because they also need the view
  // mode, the state bits and lParam. ApplyAutoSizeRequests handles them below.
  const uint32_t plain = requests & ~(kStyleAutoSize | kRequestClearAutoSize);
  outcome.changed = ApplyOptionRequests(StyleOptionRules(), plain, &bits);
  // The table worked on a copy; the merge takes each bit from it except auto-size, which keeps its
  // current value until ApplyAutoSizeRequests decides.
  instance->style_options = (instance->style_options & kStyleAutoSize) | (bits & ~kStyleAutoSize);
  outcome.changed |= ApplyAutoSizeRequests(window, requests, lparam, instance);
  const uint32_t changed = outcome.changed;
  if (changed & kStyleTransparent) {
    outcome.redraw = true;
    // Redraw through the parent may be on only while the window is transparent.
    // SetBehaviourOptions refuses to set it otherwise, and here it goes when transparency ends.
    if (!(instance->style_options & kStyleTransparent)) instance->behaviour_options &= ~kBehaviourTransparentRedraw;
  }
  if (changed & kStyleOverwrite) QueueNotification(instance, QDN_OVERWRITEMODECHANGED, 0, 0);
  if (changed & kStyleBorder) {
    RecomputeFrame(window, false);
    if (IsVisibleWithDisplay(window, instance)) {
      RecomputeFrame(window, true);
    } else {
      // A window that is hidden or has its display off skips the second frame pass and asks the
      // caller for a redraw instead.
      outcome.redraw = true;
    }
  }
  // With the focus in this window the selection shows either way, so the option changes the
  // picture only without it.
  if ((changed & kStyleShowSelectionUnfocused) && !IsFocusedWindow(window, instance)) outcome.redraw = true;
  if (changed & kStyleRedrawOptions) outcome.redraw = true;
  return outcome;
}

// The answer tells how far the change reached: 0 nothing changed, 1 options only, 2 redrawn, 3
// laid out again. A new layout takes precedence over a redraw.
LRESULT SetStyleOptions(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  const StyleOutcome outcome = ApplyStyleRequests(window, static_cast<uint32_t>(wparam), lparam, instance);
  if (outcome.changed == 0) return 0;
  if (outcome.changed & (kStyleAcceptDrops | kStyleDragSelection)) ReportError(window, UpdateDragRegistration(window, instance));
  SyncVisualTheme(window, instance, false);
  // Switching the display on or off alone stays silent: changed bits of 0x80 queue nothing, 0x81
  // queue the notification.
  if (outcome.changed & ~kStyleDisplayOff) QueueNotification(instance, QDN_OPTIONSCHANGED, 0, 0);
  if (outcome.changed & kStyleRelayout) {
    instance->layout_request_bits |= 0x100;
    (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReasonAll);
    return 3;
  }
  if (outcome.redraw) {
    (void)RedrawControl(window, nullptr, instance);
    return 2;
  }
  return 1;
}

// ---- behaviour options ----

uint32_t ApplySecondValue(uint32_t requests, uint32_t* bits) {
  // A new value wins over a clear request in the same word. With 0x08 stored, a request of 0x10
  // stores 0x10 and returns 0x18, the whole field; asking for 0x08 again returns 0.
  const uint32_t before = *bits & kSecondValueMask;
  if (requests & kSecondValueMask) {
    *bits = (*bits & ~kSecondValueMask) | (requests & kSecondValueMask);
  } else if (requests & kSecondValueClear) {
    *bits &= ~kSecondValueMask;
  }
  return before != (*bits & kSecondValueMask) ? kSecondValueMask : 0;
}

// wParam holds requests for the first option word and lParam for the second. Both are worked out
// on copies and stored before any follow-up step, because the functions called below receive the
// instance and must find the new options there.
LRESULT SetBehaviourOptions(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  auto requests = static_cast<uint32_t>(wparam);
  // 0x10000 (redraw through the parent) can be set only on a transparent window.
  if (!(instance->style_options & kStyleTransparent)) requests &= ~kBehaviourTransparentRedraw;
  uint32_t bits = instance->behaviour_options;
  const uint32_t changed = ApplyOptionRequests(BehaviourOptionRules(), requests, &bits);
  instance->behaviour_options = bits;

  const auto second_requests = static_cast<uint32_t>(lparam);
  uint32_t second = instance->behaviour_options2;
  uint32_t changed2 = ApplyOptionRequests(SecondBehaviourOptionRules(), second_requests, &second);
  changed2 |= ApplySecondValue(second_requests, &second);
  instance->behaviour_options2 = second;
  // track_changes mirrors this bit and is derived anew on each call, so the two cannot drift apart
  // here.
  instance->track_changes = (second & kSecondTrackChanges) != 0 ? 1 : 0;

  if (changed & 0x20000) InvalidateInParent(window, nullptr, false);
  // Turning change tracking on also ends overwrite mode. The request goes through SetStyleOptions,
  // so the notifications and redraw follow just as for a host's own request.
  if ((changed2 & kSecondTrackChanges) && (second & kSecondTrackChanges)) {
    (void)SetStyleOptions(window, kRequestClearOverwrite, 0, instance);
  }
  if (changed2 & kSecondFormulasOn) {
    if (second & kSecondFormulasOn) {
      RebuildFormulaLinks(instance, nullptr, true, nullptr);
    } else {
      ResetFormulaLinks(instance, nullptr);
    }
  }
  // The top control window announces a change of the formula notation.
  if ((changed2 & kSecondA1Notation) && instance->top_control_window == window) {
    QueueNotification(instance, kNotifyTopOption, 0, 0);
  }
  if (changed2 & kBehaviour2ThickBorder) RecomputeFrame(window, true);
  // Objects behind the text take the mouse like those in front while the option is on.
  if (changed2 & kSecondObjectsBehindTakeMouse) {
    (void)((second & kSecondObjectsBehindTakeMouse) ? ClearBehindTextWatcherFlag(window, instance)
                                                    : SetBehindTextWatcherFlag(window, instance));
  }
  // A new layout replaces the plain redraw, so at most one of the two runs at the end even when
  // several options change.
  if (changed & kBehaviourLayoutOptions) {
    (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReasonAll);
  } else if ((changed & kBehaviourRedrawOptions) || (changed2 & kSecondRedraw)) {
    (void)RedrawControl(window, nullptr, instance);
  }
  return changed != 0 || changed2 != 0 ? 1 : 0;
}

// ---- colours, hyphenation, word breaks, escapement ----

bool HasVisibleBorder(const CEditorInstance* instance) {
  if ((instance->style_options & kStyleTransparent) && !(instance->style_options & kStyleBorder)) return true;
  for (int16_t margin : instance->frame_margins) {
    if (margin != 0) return true;
  }
  return false;
}

// A non-zero wParam selects the automatic colour and lParam is then ignored. Setting the colour
// already in use returns 0 without redraw or notification.
LRESULT SetBackColor(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  const uint32_t color = wparam != 0 ? kAutomaticColor : static_cast<uint32_t>(lparam);
  if (color == instance->background_color) return 0;
  instance->background_color = color;
  (void)RedrawControl(window, nullptr, instance);
  QueueNotification(instance, QDN_HEADERFOOTERPOSCHANGED, 0, 0);
  if (IsWindowVisible(window) && HasVisibleBorder(instance)) RecomputeFrame(window, true);
  return 1;
}

// The callback is stored whether hyphenation is switched on or off, and a null lParam removes it.
// It is kept beyond this message, so it must stay callable until replaced. The answer is 2 even if
// nothing changed.
LRESULT SetHyphenation(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (wparam != 0) {
    instance->style_options |= kStyleHyphenation;
  } else {
    instance->style_options &= ~kStyleHyphenation;
  }
  instance->hyphenation_callback = reinterpret_cast<::HyphenationCallback>(lparam);
  (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReasonAll);
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 0);
  return 2;
}

LRESULT SetWordBreakLength(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  // Kept within 1 to 65535: 0 becomes 1, and 70000 becomes 65535 instead of wrapping to 4464.
  const uint16_t length = wparam == 0 ? 1 : wparam > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(wparam);
  if (length == instance->word_break_length) return 0;
  instance->word_break_length = length;
  // lParam asks for the display to follow at once, and the layout is redone only if the redraw
  // reports success. With lParam 0 the length is merely stored.
  if (lparam != 0 && RedrawControl(window, nullptr, instance)) {
    (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReasonFormatAll);
  }
  return 1;
}

LRESULT SetEscapement(HWND window, LPARAM lparam, CEditorInstance* instance) {
  // The characters take the escapement when they are drawn; the fonts stay as they are.
  instance->escapement = static_cast<int16_t>(lparam);
  InvalidateInParent(window, nullptr, false);
  (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReasonFormatAll);
  return 2;
}

// ---- WM_SIZE ----

void UpdateDocumentSize(HWND window, CEditorInstance* instance) {
  // The page takes the size of the client area, converted to twips: 960 pixels at 96 dpi and zoom
  // 100 make 14400. Width and height are compared separately, so each notification goes out only
  // when its own value changed.
  RECT client = {};
  GetClientRect(window, &client);
  const int32_t dpi = WindowDpi(window, instance);
  const int zoom = instance->zoom ? instance->zoom : 100;
  const int32_t width = PixelsToTwips(client.right - client.left, dpi, zoom);
  const int32_t height = PixelsToTwips(client.bottom - client.top, dpi, zoom);
  if (width != instance->document_width) {
    instance->document_width = width;
    QueueNotification(instance, QDN_DOCUMENTWIDTHCHANGED, 0, 0);
  }
  if (height != instance->document_height) {
    instance->document_height = height;
    QueueNotification(instance, QDN_DOCUMENTHEIGHTCHANGED, 0, 0);
  }
}

// Minimizing and maximizing are ignored, and so are the sizes that arrive while the window is
// still being created.
LRESULT OnSize(HWND window, WPARAM wparam, CEditorInstance* instance) {
  if (wparam != SIZE_RESTORED || (instance->style_options & kStyleBeingCreated)) return 0;
  RECT rect = {};
  GetWindowRect(window, &rect);
  // Screen coordinates become those of the parent, treating the rectangle as two points. The
  // scaling then brings them to zoom 100, so window_rect does not depend on the current zoom: a
  // right edge of 800 at zoom 200 is kept as 400.
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  if (!ScaleRectByRatio(&rect, 100, instance->zoom ? instance->zoom : 100)) {
    ReportError(window, QDERR_WINDOW_RECT_OVERFLOW);
    return 0;
  }
  instance->window_rect.right = rect.right;
  instance->window_rect.bottom = rect.bottom;
  WindowDc dc(window);
  if (dc.get()) SetTwipsMapping(dc.get(), instance->scroll_x, instance->zoom ? instance->zoom : 100, 2, instance);
  if (instance->view_mode <= kFixedPageView) {
    UpdateDocumentSize(window, instance);
  } else {
    UpdateDocumentExtentFromClient(window, dc.get(), instance, false);
  }
  // Both bits must be set for this path, which updates the height and returns without a new
  // layout. A view_mode of 0x8000 has only one of them and goes on to the reformat below.
  if ((instance->view_mode & kBothScrolling) == kBothScrolling) {
    HideCaret(window);
    UpdateDocumentHeight(window, instance, dc.get());
    if (!(instance->style_options & kStyleDisplayOff) && (instance->behaviour_options2 & kSecondRepaintHidden)) {
      (void)AccumulateDirtyRect(window, instance, nullptr, nullptr, false, 0, 0);
    }
    return 0;
  }
  if (!(instance->style_options & kStyleKeepLayoutOnSize)) {
    instance->layout_request_bits |= 0x140;
    (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReasonFormatAll);
  }
  return 0;
}

// ---- temporary selection ----

template <typename Change>
int WithDisplayAndNoticesOff(CEditorInstance* instance, Change change) {
  // Only these two bits are saved and put back, so other style bits that the change alters
  // survive. A bit that was already on stays on, which lets calls nest.
  const uint32_t saved = instance->style_options & (kStyleDisplayOff | kStyleNotificationsOff);
  instance->style_options |= kStyleDisplayOff | kStyleNotificationsOff;
  const int result = change();
  instance->style_options = (instance->style_options & ~(kStyleDisplayOff | kStyleNotificationsOff)) | saved;
  return result;
}

LRESULT SelectTemporary(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  SelectionPositions current = {};
  GetSelectionPositions(instance, &current);
  // The pair -1, -1 means nothing is remembered. Only the first temporary selection stores the
  // user's own, so after two in a row RestoreSelection still returns to the original.
  if (instance->remembered_selection.caret == -1 && instance->remembered_selection.anchor == -1) {
    instance->remembered_selection = current;
  }
  int32_t start = current.anchor;
  int32_t end = current.caret;
  if (wparam & 0x1) {
    // The word is looked up only from a bare caret; an existing selection is kept as it is.
    if (current.caret == current.anchor) {
      start = FindWordStartAtPos(instance, current.caret, true);
      end = FindWordEndAtPos(instance, current.caret, true);
    }
  } else {
    const auto* range = reinterpret_cast<const int32_t*>(lparam);
    if (!range) return 0;
    start = range[0];
    end = range[1];
  }
  // The end is passed first, in the caret's place, and the start as the anchor, the same order
  // RestoreSelection uses.
  return WithDisplayAndNoticesOff(instance, [&] { return SetSelectionRange(window, instance, end, start); });
}

LRESULT RestoreSelection(HWND window, CEditorInstance* instance) {
  const SelectionPositions remembered = instance->remembered_selection;
  if (remembered.caret == -1 && remembered.anchor == -1) return 0;
  // Emptied before the selection is put back, from the copy taken above. A second restore finds
  // -1, -1 and returns 0, and the next temporary selection remembers afresh.
  instance->remembered_selection = SelectionPositions{-1, -1, 0, 0};
  return WithDisplayAndNoticesOff(
      instance, [&] { return SetSelectionRange(window, instance, remembered.caret, remembered.anchor); });
}

// ---- change case and caret state ----

LRESULT ChangeCase(HWND window, WPARAM wparam, CEditorInstance* instance) {
  ErrorCode rc = kOk;
  const int result = ChangeSelectionCase(instance, static_cast<int>(wparam), &rc);
  // An error overrides the result: it is reported and the answer is 0, with no new layout.
  if (rc != kOk) {
    ReportError(window, rc);
    return 0;
  }
  // Only result 2 leads to a new layout and a content notification; other results are passed on as
  // they are.
  if (result == 2) {
    (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReasonChanged);
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 0);
  }
  return result;
}

LRESULT GetCaretState(HWND window, LPARAM lparam, CEditorInstance* instance) {
  auto* state = reinterpret_cast<CaretStateRecord*>(lparam);
  if (!state) return 0;
  SelectionPositions positions = {};
  GetSelectionPositions(instance, &positions);
  const bool focused = IsFocusedWindow(window, instance);
  const uint32_t point = GetCaretClientPoint(window, instance, nullptr, false);
  // The caret point arrives packed in one value, x in the low word and y in the high word.
  state->caret_x = static_cast<INT>(point & 0xFFFF);
  state->caret_y = static_cast<INT>(point >> 16);
  state->focused = focused ? 1 : 0;
  const bool editable = IsSelectionEditable(instance) != 0 || CanEditCurrentFormField(instance);
  RECT client = {};
  GetClientRect(window, &client);
  const POINT caret = {state->caret_x, state->caret_y};
  // All conditions must hold: focus, an editable place or form field, no active object window, no
  // selected range, and a caret point in the client area. PtInRect excludes the right and bottom
  // edges, so x equal to the client width counts as outside.
  state->caret_visible = focused && editable && !instance->active_object_window && positions.caret == positions.anchor &&
                                 PtInRect(&client, caret)
                             ? 1
                             : 0;
  // An unset width is reported as 1, while GetCaretWidth returns the stored 0.
  state->caret_width = instance->caret_width ? instance->caret_width : 1;
  const int zoom = instance->zoom ? instance->zoom : 100;
  // The height is kept in twips and reported in pixels at the current zoom: 240 twips at 96 dpi
  // and zoom 100 give 16.
  state->caret_height = TwipsToPixels(instance->caret_height, WindowDpi(window, instance), zoom);
  state->style_0x100 = (instance->style_options & 0x100) ? 1 : 0;
  return 1;
}

LRESULT GetCaretWidth(WPARAM wparam, const CEditorInstance* instance) {
  if (wparam == 0) return instance->caret_width;
  if (wparam == 1) return instance->caret_width_in_fields;
  return 0;
}

// Sets the bit directly, not through SetStyleOptions, so the switch itself queues no options
// notification.
LRESULT SuppressNotifications(WPARAM wparam, CEditorInstance* instance) {
  if (wparam != 0) {
    instance->style_options |= kStyleNotificationsOff;
  } else {
    instance->style_options &= ~kStyleNotificationsOff;
  }
  return 1;
}

}  // namespace

// The geometry handler is asked first, and a message it accepts never reaches the switch. An
// unknown message answers 0, which a caller cannot tell from a handled message that returns 0.
LRESULT HandleSettingMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  LRESULT geometry = 0;
  if (HandleGeometrySetting(window, message, wparam, lparam, instance, &geometry)) return geometry;
  switch (message) {
    case WM_SIZE:
      return OnSize(window, wparam, instance);
    case WM_SETTEXT:
    case QDM_SETTEXT:
      return SetText(window, lparam, instance);
    case WM_SETCURSOR:
      return HandleSetCursor(window, instance, nullptr, reinterpret_cast<HWND>(wparam), lparam);
    case QDM_HITTEST:
      return HitTestCursorArea(window, instance, nullptr, wparam, lparam, nullptr);
    case QDM_SETSTYLEOPTIONS:
      return SetStyleOptions(window, wparam, lparam, instance);
    case QDM_SETSEL:
      return SetSelection(window, wparam, lparam, instance);
    case QDM_SETESCAPEMENT:
      return SetEscapement(window, lparam, instance);
    case QDM_SETHYPHENATION:
      return SetHyphenation(window, wparam, lparam, instance);
    case QDM_SETBEHAVIOROPTIONS:
      return SetBehaviourOptions(window, wparam, lparam, instance);
    case QDM_SETBACKCOLOR:
      return SetBackColor(window, wparam, lparam, instance);
    case QDM_SETWORDBREAKLENGTH:
      return SetWordBreakLength(window, wparam, lparam, instance);
    case QDM_SETAUTOSIZE:
      return SetAutoSizeOptions(window, wparam, lparam, instance);
    case QDM_GETCARETWIDTH:
      return GetCaretWidth(wparam, instance);
    case QDM_SUPPRESSNOTIFICATIONS:
      return SuppressNotifications(wparam, instance);
    case QDM_SELECTTEMPORARY:
      return SelectTemporary(window, wparam, lparam, instance);
    case QDM_RESTORESELECTION:
      return RestoreSelection(window, instance);
    case QDM_CHANGECASE:
      return ChangeCase(window, wparam, instance);
    case QDM_SCROLLCARETINTOVIEW: {
      // The device context lives for this block only, and just the low byte of wParam is passed
      // on.
      WindowDc dc(window);
      (void)ScrollCaretIntoView(window, instance, dc.get(), static_cast<int>(wparam & 0xFF), 0);
      return 0;
    }
    case QDM_GETCARETSTATE:
      return GetCaretState(window, lparam, instance);
    case QDM_LOADCURSOR:
      return reinterpret_cast<LRESULT>(GetCursorForArea(wparam));
    case QDM_COLORDIALOG:
      return HandleColorDialog(window, instance, wparam);
    case QDM_SETPROTECTION:
      return HandleSetProtection(window, instance, wparam, lparam);
    default:
      // The geometry queries, the font names, the hit test and the selection highlight
      // answer 0 until their services exist.
      return 0;
  }
}

}  // namespace qd
