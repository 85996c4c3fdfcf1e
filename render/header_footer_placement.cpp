// Activation, deactivation, the point hit test and placement of the active header/footer.
#include "render/header_footer_placement.h"

#include "core/instance_access.h"
#include "core/notifications.h"
#include "format/section_geometry.h"
#include "layout/layout_bits.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/pages.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/update_area.h"
#include "objects/nested_object_placement.h"
#include "objects/object_window_switching.h"
#include "qdwin/windows.h"
#include "render/header_footer_page_numbers.h"
#include "render/header_footer_windows.h"
#include "store/position_lookup.h"
#include "store/section_entries.h"
#include "store/text_block.h"
#include "undo/undo_list.h"
#include "undo/undo_record.h"

namespace qd {
namespace {

// Moves editing between the main text and one header or footer window in page view. A click or a
// kind named by the host is first resolved to a HeaderFooterHit, which Activate uses to place the
// child window, show it and open an undo record. Deactivation uses the state kept on the instance
// (active window, page, section, undo token) to undo this, and runs first in each activation so
// that two windows are not active together. Scrolling or zooming only repositions the active
// child. Areas stay in document twips until ChildRectOverArea converts them to pixels.
constexpr uint16_t kStateEditorGrey = kStateHeaderFooterGrey;

bool InPageView(const CEditorInstance* instance) { return (instance->view_mode & layout_bits::kViewPageView) != 0; }

struct Dpi {
  int x, y;
};
// The scale comes from a device context borrowed for the query and released before returning, so
// callers have nothing to free.
Dpi WindowDpi(HWND window, const CEditorInstance* instance) {
  HDC dc = GetDC(window);
  const Dpi dpi{GetEffectiveDpi(dc, instance, LOGPIXELSX), GetEffectiveDpi(dc, instance, LOGPIXELSY)};
  ReleaseDC(window, dc);
  return dpi;
}

using Target = HeaderFooterHit;

ErrorCode PageGeometry(const CEditorInstance* instance, CTextBlock* block, int32_t line, SectionGeometry* g) {
  const uint16_t offset = block->Line(static_cast<uint32_t>(line)).first_char;
  return GetSectionGeometry(instance, block, offset, 0, kGeometryHorizontal | kGeometryVertical | kGeometryColumnFromLine,
                            line, 0, g);
}

// The index from FindSectionEntryAtPos is 1-based here, unlike the one FindSection gives in
// FindByKind. A null block or index 0 yields a default-constructed entry rather than an error.
SectionEntry EntryAt(CTextBlock* block, uint16_t offset) {
  uint16_t index = 0;
  CTextBlock* at = FindSectionEntryAtPos(block, offset, &index);
  return at != nullptr && index > 0 ? at->sections[static_cast<uint16_t>(index - 1)] : SectionEntry{};
}

// The kind's area moved onto the page whose geometry is g.
bool AreaOnPage(CEditorInstance* instance, const SectionEntry& entry, int kind, const SectionGeometry& g, Target* t) {
  RECT area{};
  t->window = GetHeaderFooterArea(entry, kind, nullptr, instance, &area, nullptr, nullptr);
  if (t->window == nullptr) return false;
  // GetHeaderFooterArea answers relative to the page, so the page origin is added: an area top of
  // 720 on a page starting at 16000 becomes 16720 in the document.
  OffsetRect(&area, g.page_left, g.page_top);
  t->area = area;
  t->page = g.page_number;
  t->section = g.section_number;
  return true;
}

// The page of its section on which the kind shows (1 = the section's first full page).
int PageStepForKind(const SectionEntry& entry, int kind, bool starts_page, int32_t first_page) {
  // s counts pages from the one holding the section's first line, and p is the page number
  // matching s. A section that starts in mid-page first shows its own headers on the following
  // page, so both begin one further on.
  int s = starts_page ? 1 : 2;
  int32_t p = starts_page ? first_page : first_page + 1;
  const bool plain_header = kind == 0 || kind == 4;
  const int first_kind = plain_header ? 1 : 3;
  const int even_kind = plain_header ? 4 : 5;
  // First-page kinds show only where the section starts a page; 0 tells the caller that there is
  // no such page.
  if (kind == 1 || kind == 3) return starts_page ? s : 0;
  // The first page is taken by the first-page kind when one is linked, so the other kinds start
  // their search one page later.
  if (entry.links[first_kind] != 0 && starts_page) {
    ++s;
    ++p;
  }
  // Plain kinds give up even pages only when an even kind is linked. Example: a section starting
  // page 4 with first and even kinds linked reaches s = 2, p = 5; 5 is odd, so the plain header is
  // on step 2, page 5.
  if (kind == 0 || kind == 2) {
    if (p % 2 == 0 && entry.links[even_kind] != 0) ++s;
    return s;
  }
  // Even kinds need an even page. In the same example p = 5 gives step 3, which is page 6.
  return p % 2 == 0 ? s : s + 1;
}

// Resolves a 1-based section and a kind bit to the page where that kind first shows. Only a
// missing section or failed geometry is an error; an unlinked kind, or one with no page to show
// on, returns kOk with t->window still null, so callers must test both.
ErrorCode FindByKind(CEditorInstance* instance, int section, uint32_t kind_bit, Target* t) {
  uint16_t index = 0;
  int start = 0;
  ErrorCode error = kOk;
  CTextBlock* block = FindSection(instance, section, &index, &start, &error);
  if (block == nullptr) return kErrorNoSuchSection;
  const int kind = GetHeaderFooterKindIndex(kind_bit);
  const SectionEntry entry = block->sections[index];  // FindSection answers a 0-based index
  if (kind < 0 || entry.links[kind] == 0) return kOk;
  int32_t line = FindLineAtPosInBlock(block, start);
  if (line < 1) line = 1;
  const LineEntry& first = block->Line(static_cast<uint32_t>(line));
  // Both tests are needed: the line must begin a page and also begin with the section's own first
  // character, otherwise the page still opens with the preceding text.
  const bool starts_page = (first.flags & kLineBeginsPage) != 0 && first.first_char == start;
  const int step = PageStepForKind(entry, kind, starts_page, first.page);
  if (step == 0) return kOk;
  CTextBlock* page_block = block;
  int32_t page_line = line;
  SeekFirstLineOfPage(&page_block, &page_line);
  // Step 1 is the current page, so the loop advances step - 1 times. Running out of pages means
  // that the kind is not shown anywhere.
  for (int i = 1; i < step; ++i) {
    if (SeekNextPage(&page_block, &page_line) == 0) return kOk;
  }
  SectionGeometry g{};
  error = PageGeometry(instance, page_block, page_line, &g);
  if (error != kOk) return error;
  // A short section can end before the wanted step, in which case the walk has arrived on a page
  // of another section and nothing is reported.
  if (g.section_number != section) return kOk;
  t->block = page_block;
  t->first_offset = page_block->Line(static_cast<uint32_t>(page_line)).first_char;
  (void)AreaOnPage(instance, entry, kind, g, t);
  return kOk;
}

// Scroll offsets are in twips, so they are subtracted before scaling: a top of 5000 with scroll_y
// 3000 is converted as 2000.
RECT ToDevice(const CEditorInstance* instance, const Dpi& dpi, RECT r) {
  OffsetRect(&r, -instance->scroll_x, -instance->scroll_y);
  return RECT{TwipsToPixels(r.left, dpi.x, instance->zoom), TwipsToPixels(r.top, dpi.y, instance->zoom),
              TwipsToPixels(r.right, dpi.x, instance->zoom), TwipsToPixels(r.bottom, dpi.y, instance->zoom)};
}

// The child's rectangle over its area in the parent's device units: less the spacing at the
// bottom, grown by the border when the child has a frame. Activation and placement both use
// it, so a framed child does not jump by its border when it is placed again.
RECT ChildRectOverArea(HWND window, CEditorInstance* instance, HWND child_window, RECT area) {
  area.bottom -= kHeaderFooterSpacing;
  RECT r = ToDevice(instance, WindowDpi(window, instance), area);
  LockedInstance child(child_window);
  // A child whose instance cannot be locked is treated as having no frame.
  if (child && (child->style_options & kStyleHeaderFooterFrame) != 0) {
    InflateRect(&r, GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER));
  }
  return r;
}

void MoveChildOverArea(HWND window, CEditorInstance* instance, const Target& t) {
  const RECT r = ChildRectOverArea(window, instance, t.window, t.area);
  // One extra pixel of height is added here; SizeOverArea in the page view adds the same one, so
  // painting does not find a different size and resize the window.
  SetWindowPos(t.window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top + 1,
               SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

// Empties the child's own undo list; true when it held steps.
bool ClearChildUndo(HWND child) {
  LockedInstance locked(child);
  if (!locked || locked->undo_list == nullptr) return false;
  // Read before the list is emptied, since DeactivateHeaderFooter reports this answer when it
  // closes the undo record.
  const bool had_steps = locked->undo_list->count > 0;
  (void)ClearUndoList(locked->undo_list);
  return had_steps;
}

// A hidden header keeps no selection: the next activation starts with a bare caret.
void CollapseChildSelection(HWND child) {
  // Copying the caret into the anchor makes the selection empty at the caret. A child without a
  // caret block is left alone.
  LockedInstance locked(child);
  if (!locked || locked->caret.block == nullptr) return;
  const CaretPosition caret = locked->caret;
  locked->anchor = AnchorPosition{caret.block, caret.offset, caret.x, caret.y, caret.cell};
}

// Makes t's window the active one and returns 2. The order matters: the previous window is
// deactivated first because that clears the grey bit, the active fields and the undo token, all of
// which are set again further down. It is told not to redraw, as the reformat and redraw here
// cover that.
int Activate(HWND window, CEditorInstance* instance, const Target& t) {
  const CaretPosition caret{t.block, t.first_offset, 0, -1, -1, 0};
  (void)DeactivateHeaderFooter(window, instance, false);
  MoveChildOverArea(window, instance, t);
  if (t.block != nullptr) {
    instance->caret = caret;
    // The anchor joins the caret at the page's first character, leaving no selection in the main
    // text; its other fields keep their values.
    AnchorPosition anchor = instance->anchor;
    anchor.block = caret.block;
    anchor.offset = caret.offset;
    instance->anchor = anchor;
  }
  (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatLocateCaret);
  FlushNotifications(window, instance);
  SetHeaderFooterGreyFlags(window, false);
  (void)PrepareHeaderFooterForPage(instance, t.window, t.page);
  instance->state_bits |= kStateEditorGrey;
  (void)RedrawControl(window, nullptr, instance);
  // With a host mode set and a top control window present the child becomes active without being
  // shown.
  if (!(instance->host_mode != 0 && instance->top_control_window != nullptr)) ShowWindow(t.window, SW_SHOW);
  instance->active_header_footer = t.window;
  DisableObjectWindows(window);
  instance->active_header_footer_page = static_cast<uint32_t>(t.page);
  instance->active_header_footer_section = t.section;
  // Focus passes to the child only if the editor itself had it, so activation by the host does not
  // take focus from another window.
  if (GetFocus() == window) SetFocus(t.window);
  ClearChildUndo(t.window);
  const uint32_t kind_bit = GetHeaderFooterKindBit(GetHeaderFooterKindFromId(GetDlgCtrlID(t.window)));
  // Section in the high word, kind bit in the low one: section 2 with kind bit 4 gives 0x20004.
  // The same value goes into the undo record and the notification.
  const WPARAM undo_wparam = (static_cast<WPARAM>(t.section) << 16) | kind_bit;
  // The token is kept so that deactivation closes exactly the record opened here.
  instance->header_footer_undo_token = BeginUndoRecord(window, kMessageClearHeaderFooterUndo, undo_wparam,
                                                       reinterpret_cast<LPARAM>(t.window), instance);
  QueueNotificationEx(instance, QDN_HEADERFOOTERACTIVATED, static_cast<uint16_t>(kind_bit),
                      static_cast<int32_t>(undo_wparam), 0);
  return 2;
}

}  // namespace

// Converts the point to document twips, finds the page at that height and tests its header and
// footer bands. Null with kOk means that the point is on a page but over no header or footer; null
// with an error means that no page geometry was found.
HWND HeaderFooterFromPoint(HWND window, CEditorInstance* instance, POINT point, bool must_contain,
                           HeaderFooterHit* hit, ErrorCode* error) {
  *error = kOk;
  *hit = HeaderFooterHit{};
  const Dpi dpi = WindowDpi(window, instance);
  const int32_t x = PixelsToTwips(point.x, dpi.x, instance->zoom) + instance->scroll_x;
  const int32_t y = PixelsToTwips(point.y, dpi.y, instance->zoom) + instance->scroll_y;
  int32_t line = 0;
  SectionGeometry g{};
  CTextBlock* block = GetSectionGeometryAtY(instance, y, &line, &g, error);
  if (block == nullptr) {
    // An error from the lookup itself is kept; the general code only fills in when the lookup gave
    // none.
    if (*error == kOk) *error = kErrorNoLineAtPoint;
    return nullptr;
  }
  const uint16_t first_offset = block->Line(static_cast<uint32_t>(line)).first_char;
  const SectionEntry entry = EntryAt(block, first_offset);
  int kind = -1;
  // The header band runs from the page top to the text top, the footer band from the text bottom
  // above the footnotes to the page bottom. The text between them leaves kind at -1.
  if (y >= g.page_top && y < g.text_top) kind = g.header_kind;
  if (y >= g.text_bottom_less_footnotes && y < g.page_bottom) kind = g.footer_kind;
  if (kind < 0) return nullptr;
  Target t;
  if (!AreaOnPage(instance, entry, kind, g, &t)) return nullptr;
  // Without must_contain, any point within the band's height counts, even beside the area. The
  // right and bottom edges are exclusive.
  if (must_contain && !(x >= t.area.left && x < t.area.right && y >= t.area.top && y < t.area.bottom)) return nullptr;
  // The caret goes to the page's first character when the window is activated there.
  t.block = block;
  t.first_offset = first_offset;
  *hit = t;
  return t.window;
}

// A single click is ignored unless the option allows it or a window is already active. While one
// is active, a single click on another header or footer switches to it even without the option.
int ActivateHeaderFooter(HWND window, CEditorInstance* instance, UINT message, LPARAM lparam, int section) {
  if (!InPageView(instance)) return 0;
  const uint16_t options = instance->header_footer_options;
  const bool single = message == WM_LBUTTONDOWN;
  const bool active = instance->active_header_footer != nullptr;
  if (message == WM_LBUTTONDBLCLK && (options & kOptionNoDoubleClick) != 0) return 0;
  if (single && (options & kOptionSingleClick) == 0 && !active) return 0;
  Target t;
  ErrorCode error = kOk;
  if (message == kMessageActivateHeaderFooter) {
    error = FindByKind(instance, section, static_cast<uint32_t>(lparam), &t);
  } else {
    // The casts to int16_t keep the sign of each coordinate: a low word of 0xFFFF is x = -1, not
    // 65535.
    const POINT point{static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
    const bool must_contain = message != WM_CONTEXTMENU && !active;
    (void)HeaderFooterFromPoint(window, instance, point, must_contain, &t, &error);
  }
  if (t.window == nullptr || error != kOk) {
    // A target that was not found ends the current editing, except for a single click without the
    // single-click option, which leaves the active window as it is.
    if (!active || (single && (options & kOptionSingleClick) == 0)) return 0;
    const int result = DeactivateHeaderFooter(window, instance, true);
    if (result != 0) SetFocus(window);
    return result;
  }
  // One window can serve many pages, so the page is compared too; the same window on another page
  // goes through a full activation there.
  if (t.window == instance->active_header_footer && static_cast<uint32_t>(t.page) == instance->active_header_footer_page) {
    return 0;
  }
  return Activate(window, instance, t);
}

// Returns to main-text editing; 0 when nothing was active. Activate passes redraw false because it
// lays out and redraws the control itself.
int DeactivateHeaderFooter(HWND window, CEditorInstance* instance, bool redraw) {
  HWND child = instance->active_header_footer;
  if (child == nullptr) return 0;
  InvalidateHeaderFooterHeight(child);
  CollapseChildSelection(child);
  const uint32_t kind_bit = GetHeaderFooterKindBit(GetHeaderFooterKindFromId(GetDlgCtrlID(child)));
  // Must be built before active_header_footer_section is zeroed below, so that the closing record
  // and notification carry the section that was being edited.
  const WPARAM undo_wparam = (static_cast<WPARAM>(instance->active_header_footer_section) << 16) | kind_bit;
  // Closed whenever a record was opened, whether or not the child keeps an undo list.
  const uintptr_t token = instance->header_footer_undo_token;
  // The instance gives up the token before the record is closed, so the same token cannot be used
  // to close it twice.
  instance->header_footer_undo_token = 0;
  // The child's undo list is emptied even when no token is open; the record is closed with 2 if
  // the list held steps and 1 if not.
  const LRESULT state = ClearChildUndo(child) ? 2 : 1;
  if (token != 0) {
    EndUndoRecord(window, kMessageClearHeaderFooterUndo, undo_wparam, reinterpret_cast<LPARAM>(child), instance, state,
                  token);
  }
  QueueNotificationEx(instance, QDN_HEADERFOOTERDEACTIVATED, static_cast<uint16_t>(kind_bit),
                      static_cast<int32_t>(undo_wparam), 0);
  instance->active_header_footer = nullptr;
  EnableObjectWindows(window);
  instance->state_bits &= static_cast<uint16_t>(~kStateEditorGrey);
  instance->active_header_footer_page = 0;
  instance->active_header_footer_section = 0;
  SetHeaderFooterGreyFlags(window, true);
  // The local copy of the handle is used because the instance's field is already null, and the
  // window may have been destroyed in the meantime.
  if (IsWindow(child)) ShowWindow(child, SW_HIDE);
  if (redraw) {
    (void)RelayoutHeaderFooterAreas(window, nullptr, instance);
    (void)RedrawControl(window, nullptr, instance);
  }
  return 1;
}

int RelayoutHeaderFooterAreas(HWND window, HDC dc, CEditorInstance* instance) {
  // Set ahead of ReformatAndDisplay so that the request is in place when the limited vertical
  // range is reformatted.
  instance->layout_request_bits |= kRequestShiftFollowingBlocks;
  const int32_t range[2] = {0, 300};
  (void)ReformatAndDisplay(window, dc, range, instance, kReformatYRange);
  (void)RedrawControl(window, nullptr, instance);
  return 1;
}

// Recomputes the active page's geometry and moves the child to its area there. It returns without
// moving anything when the page cannot be found, its geometry fails or its top is not positive.
void PlaceActiveHeaderFooter(HWND window, CEditorInstance* instance, HDC /*dc*/) {
  HWND child = instance->active_header_footer;
  if (child == nullptr) return;
  int32_t line = 0;
  CTextBlock* block = FindBlockOfPage(instance, static_cast<uint16_t>(instance->active_header_footer_page), &line);
  if (block == nullptr || line < 1) return;
  SectionGeometry g{};
  if (PageGeometry(instance, block, line, &g) != kOk || g.page_top <= 0) return;
  const SectionEntry entry = EntryAt(block, block->Line(static_cast<uint32_t>(line)).first_char);
  for (int k = 0; k < kHeaderFooterKinds; ++k) {
    Target t;
    // The instance keeps the window but not its kind, so the linked kinds are tried until one
    // yields the active child.
    if (entry.links[k] == 0 || !AreaOnPage(instance, entry, k, g, &t) || t.window != child) continue;
    RECT r = ChildRectOverArea(window, instance, child, t.area);
    // Far scrolling can put the area a long way outside the view, so the position is limited to
    // 32000 before it reaches SetWindowPos.
    ClampRectToRange(&r, 32000, 32000);
    const UINT redraw = IsWindowVisible(child) ? 0 : SWP_NOREDRAW;
    // SWP_NOSIZE makes the two zeros irrelevant: only the position changes here, while the size
    // comes from activation or from page-view painting.
    SetWindowPos(child, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | redraw);
    if (instance->host_mode != 0) QueueNotificationEx(instance, QDN_NESTEDWINDOWMOVED, 0, 0, 0);
    ScrollTextFrameIntoView(child, nullptr);
    return;
  }
}

}  // namespace qd
