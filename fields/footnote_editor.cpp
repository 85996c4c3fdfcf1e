// The footnote editing window laid over a page's footnote area in page view: opened on a
// footnote's page with that page's texts, written back into the text window when it closes,
// one undo step for each opening.
#include <cstring>

#include "core/editor_instance.h"
#include "core/hosted_mode.h"
#include "core/instance_access.h"
#include "core/notifications.h"
#include "fields/footnote_area.h"
#include "fields/footnote_texts.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "format/section_geometry.h"
#include "layout/layout_bits.h"
#include "layout/layout_requests.h"
#include "layout/pages.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/update_area.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/windows.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "undo/undo_list.h"
#include "undo/undo_record.h"

namespace qd {
namespace {


template <typename T>
LRESULT Send(HWND w, UINT message, WPARAM wparam, T* lparam) {
  return SendMessageW(w, message, wparam, reinterpret_cast<LPARAM>(lparam));
}

// Equal positions set a plain caret; different ones select the text between them.
void Select(HWND w, int32_t caret, int32_t anchor) {
  INT pair[2] = {caret, anchor};
  (void)Send(w, QDM_SETSEL, 1, pair);
}

// The window's document (or its selection) as a native image; null on failure.
HGLOBAL SaveNative(HWND w, uint32_t flags) {
  // The answer is a global memory handle that the caller has to free. The file member is ~0, the
  // value of INVALID_HANDLE_VALUE, as the image goes to memory.
  LoadSaveRequest request{};
  request.caller_version = 3405;
  request.file = ~0ull;
  request.format = 10;
  request.flags = flags;
  if (Send(w, QDM_SAVE, 0, &request) == 0) return nullptr;
  return reinterpret_cast<HGLOBAL>(request.result);
}

// Horizontal and vertical resolution are kept apart because x and y values are converted
// separately.
struct Dpi {
  int x, y;
};

Dpi WindowDpi(HWND window, const CEditorInstance* instance) {
  HDC dc = GetDC(window);
  const Dpi dpi{GetEffectiveDpi(dc, instance, LOGPIXELSX), GetEffectiveDpi(dc, instance, LOGPIXELSY)};
  ReleaseDC(window, dc);
  return dpi;
}

// The page whose lines hold the position: its first line and geometry.
bool PageOfPosition(const CEditorInstance* instance, int32_t position, SectionGeometry* g) {
  uint16_t offset = 0;
  CTextBlock* block = FindBlockAtPos(instance, position, &offset);
  if (block == nullptr || block->line_count < 1) return false;
  int32_t line = 1;
  for (int32_t i = 2; i <= block->line_count; ++i) {
    if (block->Line(static_cast<uint32_t>(i)).first_char > offset) break;
    line = i;
  }
  // Moves both block and line back to the page's start, possibly into an earlier block, so the
  // geometry below must use the changed values.
  SeekFirstLineOfPage(&block, &line);
  return GetSectionGeometry(instance, block, block->Line(static_cast<uint32_t>(line)).first_char, 0,
                            kGeometryHorizontal | kGeometryVertical | kGeometryColumnFromLine, line, 0, g) == kOk;
}

// Copies the texts first..last by way of a native image: they are selected in the text window,
// saved, and loaded into the editor. The editor's numbering then starts at start_number + first -
// 1, so with start number 1 a page whose first footnote is 4 counts from 4. Notifications are off
// meanwhile, so that the load does not look like typing to the host.
bool LoadFootnoteIntoEditor(RangeFieldList* list, int first, int last) {
  HWND text = list->text_window;
  HWND edit = list->edit_window;
  int32_t range[2] = {0, 0};
  if (GetFootnoteTextRange(text, first, last, range) == 0) return false;
  Select(text, range[1], range[0]);
  HGLOBAL image = SaveNative(text, QDLS_INSERT);
  if (image == nullptr) return false;
  (void)SendMessageW(edit, QDM_SUPPRESSNOTIFICATIONS, 1, 0);
  LoadSaveRequest request{};
  request.caller_version = 3405;
  request.file = ~0ull;
  // The locked pointer must stay valid until the load has returned, so unlocking and freeing come
  // after it. A failed lock gives 0 and skips the load, but notifications are still switched on
  // again below.
  request.memory = reinterpret_cast<ULONGLONG>(GlobalLock(image));
  request.format = 10;
  const bool loaded = request.memory != 0 && Send(edit, QDM_LOAD, 0, &request) != 0;
  GlobalUnlock(image);
  GlobalFree(image);
  (void)SendMessageW(edit, QDM_SETFOOTNOTENUMBERING, 0,
                     (static_cast<LPARAM>(list->number_format) << 16) |
                         static_cast<uint16_t>(list->start_number + first - 1));
  (void)SendMessageW(edit, QDM_SUPPRESSNOTIFICATIONS, 0, 0);
  // Only what is typed from now on counts as an edit.
  LockedInstance locked(edit);
  if (locked && locked->undo_list != nullptr) (void)ClearUndoList(locked->undo_list);
  return loaded;
}

// The editor's document when something was edited in it, after it replaced the texts of
// the page's footnotes in the text window; null otherwise.
HGLOBAL CommitFootnoteEditor(RangeFieldList* list, size_t* size) {
  *size = 0;
  // An edit_first of 0 means the editor holds no page's texts, so there is no range to write back
  // to.
  if (list->text_window == nullptr || list->edit_window == nullptr || list->edit_first == 0) return nullptr;
  {
    LockedInstance locked(list->edit_window);
    // The undo list was cleared after loading, so position 0 stands for no edit, and the text
    // window is left as it is.
    if (!locked || locked->undo_list == nullptr || locked->undo_list->position == 0) return nullptr;
  }
  HGLOBAL image = SaveNative(list->edit_window, 0);
  if (image == nullptr) return nullptr;
  (void)SetFootnoteTexts(list, list->edit_first, list->edit_last, image);
  *size = GlobalSize(image);
  // The image now belongs to the caller: CloseFootnoteEditor passes it to the undo record and then
  // frees it.
  return image;
}

// k counts within the editor, not the document: on a page with footnotes 4..6, footnote 5 is k =
// 2.
void SelectInFootnoteEditor(RangeFieldList* list, int k, bool at_start) {
  int32_t range[2] = {0, 0};
  if (GetFootnoteTextRange(list->edit_window, k, k, range) == 0) return;
  const int32_t at = at_start ? range[0] : range[1];
  Select(list->edit_window, at, at);
}

// Changed texts change the height their page reserves, which can move lines between pages, so
// everything is reformatted before the redraw.
void Relayout(HWND window, CEditorInstance* instance) {
  (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatAll);
  (void)RedrawControl(window, nullptr, instance);
}

}  // namespace

// t is the size of one pixel in twips, rounded up from tenths. At 96 dpi and zoom 100 it is (150 +
// 9) / 10 = 15, and 75 is a multiple of it, so the offset is 75. At zoom 110 it is (136 + 9) / 10
// = 14, giving 75 - 5 = 70. A pixel of 75 twips or more is returned itself: zoom 10 gives 150.
// Unusable resolutions or zooms count as one twip per pixel.
int32_t FootnoteEditorOffset(int dpi, int zoom) {
  int32_t t = zoom > 10000 || dpi <= 0 || zoom <= 0 ? 1 : (1440000 / (dpi * zoom) + 9) / 10;
  if (t < 1) t = 1;
  return t < kFootnoteTextTop ? kFootnoteTextTop - kFootnoteTextTop % t : t;
}

bool TakeFootnoteAreaClick(HWND window, LPARAM lparam, CEditorInstance* instance) {
  constexpr uint32_t kBehaviourReadOnly = 0x1;
  if ((instance->behaviour_options & kBehaviourReadOnly) != 0) return false;
  RangeFieldList* list = GetFootnoteList(instance);
  if (list == nullptr || list->count == 0 || list->edit_window == nullptr) return false;
  const POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  // Id 0 makes the point decide which page is opened.
  return OpenFootnoteEditor(window, instance, 0, &point, false);
}

// Finds the page by the footnote's id or by the point, closes an editor open on another page, then
// places, loads and shows the window, and last opens the undo record. False also covers the case
// that the page's editor is already open, where nothing is changed.
bool OpenFootnoteEditor(HWND window, CEditorInstance* instance, uint16_t id, const POINT* point, bool caret_at_start) {
  if ((instance->view_mode & layout_bits::kViewPageView) == 0) return false;
  RangeFieldList* list = GetFootnoteList(instance);
  if (list == nullptr || list->count == 0 || list->text_window == nullptr || list->edit_window == nullptr) return false;
  const Dpi dpi = WindowDpi(window, instance);
  SectionGeometry g{};
  int k = 0;
  if (id != 0) {
    k = FindRangeFieldById(*list, id);
    if (k == 0 || !PageOfPosition(instance, list->entries[k - 1].start, &g)) return false;
  } else if (point != nullptr) {
    // The point is relative to the window, so the scroll position is added to get document twips,
    // the unit of the geometry.
    const int32_t y = PixelsToTwips(point->y, dpi.y, instance->zoom) + instance->scroll_y;
    int32_t line = 0;
    ErrorCode error = kOk;
    if (GetSectionGeometryAtY(instance, y, &line, &g, &error) == nullptr) return false;
    const int32_t x = PixelsToTwips(point->x, dpi.x, instance->zoom) + instance->scroll_x;
    const RECT area{g.text_left, g.text_bottom_less_footnotes, g.text_right, g.text_bottom};
    // A press outside the area ends an open editor, which writes its texts back, and the false
    // answer leaves the press to the caller.
    if (g.first_footnote == 0 || x < area.left || x >= area.right || y < area.top || y >= area.bottom) {
      (void)CloseFootnoteEditor(list, window, nullptr, instance);
      return false;
    }
  } else {
    return false;
  }
  if (g.first_footnote == 0) {
    (void)CloseFootnoteEditor(list, window, nullptr, instance);
    return false;
  }
  // The editor of another page must be closed before the load further down, which replaces its
  // document and clears the undo list that shows whether it was edited.
  if (list->edit_page != 0 && list->edit_page == g.page_number) return false;
  (void)CloseFootnoteEditor(list, window, nullptr, instance);
  const int first = g.first_footnote, last = g.last_footnote;
  const int32_t offset = TwipsToPixels(FootnoteEditorOffset(dpi.y, instance->zoom), dpi.y, instance->zoom);
  const int x = TwipsToPixels(g.text_left - instance->scroll_x, dpi.x, instance->zoom);
  const int y = TwipsToPixels(g.text_bottom_less_footnotes - instance->scroll_y, dpi.y, instance->zoom) + offset;
  const int width = TwipsToPixels(g.text_right - g.text_left, dpi.x, instance->zoom);
  // The editor grows with its texts up to three quarters of the page above the area's bottom.
  const int height = TwipsToPixels(g.text_bottom - g.page_top, dpi.y, instance->zoom) * 3 / 4;
  SetWindowPos(list->edit_window, nullptr, x, y, width, height > 1 ? height : 1,
               SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOREDRAW);
  // On failure the list's edit fields stay zero from the close above, so the editor still counts
  // as closed.
  if (!LoadFootnoteIntoEditor(list, first, last)) return false;
  list->edit_page = static_cast<uint16_t>(g.page_number);
  list->edit_section = g.section_number;
  list->edit_first = static_cast<uint16_t>(first);
  list->edit_last = static_cast<uint16_t>(last);
  // The anchor is kept in document twips, without scroll or zoom, so that PositionFootnoteEditor
  // can work out the pixels anew after either changes.
  list->anchor_x = g.text_left;
  list->anchor_y = g.text_bottom_less_footnotes;
  if ((instance->behaviour_options & kBehaviourHostedDisplay) == 0) ShowWindow(list->edit_window, SW_SHOWNA);
  QueueNotification(instance, QDN_FOOTNOTEEDITSTARTED, 0, 0);
  // k is set only when opened by id. Otherwise the press is passed on to the editor, relative to
  // its corner, so that the caret lands under the mouse: a press at y 700 with the editor at 680
  // arrives as 20.
  if (k >= first && k <= last) {
    if (IsFocusedWindow(window, instance)) SetControlFocus(list->edit_window, instance);
    SelectInFootnoteEditor(list, k - first + 1, caret_at_start);
  } else if (point != nullptr) {
    const int px = point->x - x, py = point->y - y;
    (void)SendMessageW(list->edit_window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(px, py));
  }
  // The footnote range travels in one value: first 2 and last 4 give 0x00040002.
  // CloseFootnoteEditor needs the token to end this same record.
  list->edit_undo_token =
      BeginUndoRecord(window, kFootnoteEditMessage, (static_cast<WPARAM>(last) << 16) | static_cast<WPARAM>(first), 0,
                      instance);
  return true;
}

void PositionFootnoteEditor(RangeFieldList* list, HWND window, CEditorInstance* instance, HDC /*dc*/) {
  if (list->edit_window == nullptr || list->edit_page == 0) return;
  const Dpi dpi = WindowDpi(window, instance);
  const int32_t offset = TwipsToPixels(FootnoteEditorOffset(dpi.y, instance->zoom), dpi.y, instance->zoom);
  const int x = TwipsToPixels(list->anchor_x - instance->scroll_x, dpi.x, instance->zoom);
  const int y = TwipsToPixels(list->anchor_y - instance->scroll_y, dpi.y, instance->zoom) + offset;
  // A hidden window is moved without repainting.
  const UINT redraw = IsWindowVisible(list->edit_window) ? 0 : SWP_NOREDRAW;
  SetWindowPos(list->edit_window, nullptr, x, y, 0, 0, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE | redraw);
  if ((instance->behaviour_options & kBehaviourHostedDisplay) != 0) {
    QueueNotification(instance, QDN_NESTEDWINDOWMOVED, 0, 0);
  }
}

// The order matters. The commit reads edit_first and edit_last, so it precedes their reset, and
// the focus is checked before hiding can move it. edit_page must be 0 before the final layout, or
// MeasureFootnotesInRange would still take the height from the hidden editor.
int CloseFootnoteEditor(RangeFieldList* list, HWND window, HDC /*dc*/, CEditorInstance* instance) {
  if (list == nullptr || list->count == 0 || list->edit_page == 0) return 0;
  size_t size = 0;
  HGLOBAL image = CommitFootnoteEditor(list, &size);
  const bool had_focus = GetFocus() == list->edit_window;
  if ((instance->behaviour_options & kBehaviourHostedDisplay) == 0) ShowWindow(list->edit_window, SW_HIDE);
  list->edit_page = 0;
  list->edit_section = 0;
  list->edit_first = list->edit_last = 0;
  list->anchor_x = list->anchor_y = -1;
  const uintptr_t token = list->edit_undo_token;
  list->edit_undo_token = 0;
  if (token != 0) {
    // The 2 goes with an image of edited texts, the 1 with an opening that changed nothing. The
    // image is freed only after this call has used it.
    EndUndoRecord(window, kFootnoteEditMessage, size, reinterpret_cast<LPARAM>(image), instance, image != nullptr ? 2 : 1,
                  token);
  }
  if (image != nullptr) GlobalFree(image);
  if (had_focus) SetControlFocus(window, instance);
  QueueNotification(instance, QDN_FOOTNOTEEDITENDED, 0, 0);
  Relayout(window, instance);
  return 1;
}

}  // namespace qd
