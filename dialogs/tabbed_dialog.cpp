// The host's layout, page changes, ending and release. The descriptor lives as long as the
// host: a modal caller owns and frees it after the run; a hosted host frees it on its own
// destruction.
#include "dialogs/tabbed_dialog.h"

#include <algorithm>

#include "core/localized_strings.h"
#include "core/module_state.h"
#include "core/window_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/font_dialog.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/object_attributes_dialog.h"
#include "dialogs/page_setup_dialog.h"
#include "dialogs/paragraph_dialog.h"
#include "dialogs/table_attributes_dialog.h"
#include "qd34.h"

namespace qd {
namespace {

constexpr int kOkId = IDOK;
constexpr int kCancelId = IDCANCEL;
// These two ids go to SetDialogTextsFromHost in WM_INITDIALOG with a literal count of 2, so a new
// id here needs that count changed too.
const int kHostTextIds[] = {kOkId, kCancelId};

// Null until WM_INITDIALOG stores the pointer, and null again once Release has cleared it; callers
// rely on both to tell whether the descriptor may be used.
TabbedDialogDescriptor* DescriptorOf(HWND host) {
  return reinterpret_cast<TabbedDialogDescriptor*>(GetWindowLongPtrW(host, DWLP_USER));
}

// Only the top-left corner is converted and the whole rectangle is shifted by the difference, so
// the size stays as measured. With the host's client origin at screen (100,150), a control at
// (300,200)-(375,223) gives (200,50)-(275,73).
RECT RectIn(HWND host, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  POINT corner{r.left, r.top};
  ScreenToClient(host, &corner);
  OffsetRect(&r, corner.x - r.left, corner.y - r.top);
  return r;
}

// Replaces the current page with the one for the selected tab. The old page is destroyed before
// the index is checked, so a bad index or a failed creation leaves page_window null, which the
// other functions here accept.
void ShowPage(HWND host, TabbedDialogDescriptor* d) {
  const int index = static_cast<int>(SendMessageW(d->tab_control, TCM_GETCURSEL, 0, 0));
  if (d->page_window != nullptr && IsWindow(d->page_window)) DestroyWindow(d->page_window);
  d->page_window = nullptr;
  if (index < 0 || index >= d->page_count) return;
  // Stored before the template check, so a tab without a page still counts as the current one.
  d->current_page = index;
  const DialogTemplate page_template{d->templates[index], d->template_sizes[index]};
  if (page_template.data == nullptr || d->procedures[index] == nullptr) return;  // a tab without a page
  // A null copy means the original template is used unchanged.
  HGLOBAL copy = SubstituteDialogFont(page_template, static_cast<UINT>(d->header.resolution));
  const auto* used = copy != nullptr ? static_cast<const DLGTEMPLATE*>(GlobalLock(copy)) : page_template.data;
  // The page gets no creation parameter, and its DWLP_USER is filled only after this call returns.
  // While handling WM_INITDIALOG it therefore has to reach the descriptor through its parent, as
  // DescriptorOfPage does.
  HWND page = CreateDialogIndirectParamW(GetModuleInstance(), used, host, d->procedures[index], 0);
  if (copy != nullptr) {
    GlobalUnlock(copy);
    GlobalFree(copy);
  }
  if (page == nullptr) return;
  SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
  WCHAR caption[256];
  GetWindowTextW(host, caption, 256);
  SetWindowTextW(page, caption);  // the page's message boxes take it as their caption
  d->page_window = page;
  SetFocus(d->tab_control);
}

// Builds the host from the inside out: the largest page sets the tab control's size, the buttons
// go below it, and the window is sized around both. The tabs must be inserted before
// TCM_ADJUSTRECT is sent, because the tab row takes part in that calculation.
void Layout(HWND host, TabbedDialogDescriptor* d) {
  RECT margin{0, 0, 5, 5};
  MapDialogRect(host, &margin);
  const int mx = margin.right;
  const int my = margin.bottom;
  RECT page{0, 0, 0, 0};
  for (int i = 0; i < d->page_count; ++i) {
    WCHAR text[80];
    LoadLocalizedString(static_cast<UINT>(d->tab_caption_ids[i]), text, 80,
                        static_cast<uint16_t>(d->header.language), d->header.string_module);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    SendMessageW(d->tab_control, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    const DialogTemplate found =
        LoadDialogTemplate(static_cast<UINT>(d->template_ids[i]), d->header.language, d->header.string_module);
    d->templates[i] = found.data;
    d->template_sizes[i] = found.size;
    if (found.data != nullptr) {
      // Template sizes are in dialog units; the maximum over the pages is turned into pixels once,
      // after the loop.
      page.right = std::max<LONG>(page.right, found.data->cx);
      page.bottom = std::max<LONG>(page.bottom, found.data->cy);
    }
  }
  MapDialogRect(host, &page);
  RECT tab = page;
  // TRUE grows a display area into the tab window that would hold it; the FALSE call below goes
  // the other way, from the placed tab window to the area left for a page.
  SendMessageW(d->tab_control, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&tab));
  OffsetRect(&tab, mx - tab.left, my - tab.top);
  d->page_area = tab;
  SendMessageW(d->tab_control, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&d->page_area));
  MoveWindow(d->tab_control, tab.left, tab.top, tab.right - tab.left, tab.bottom - tab.top, FALSE);
  HWND ok = GetDlgItem(host, kOkId);
  HWND cancel = GetDlgItem(host, kCancelId);
  int button_height = 0;
  if (cancel != nullptr) {
    const RECT r = RectIn(host, cancel);
    const int width = r.right - r.left;
    button_height = r.bottom - r.top;
    // With margins of 10, a tab control at (10,10)-(410,310) and buttons of 75 by 23, Cancel lands
    // at x 335, y 320, OK at x 250, and the client area becomes 420 by 353.
    MoveWindow(cancel, tab.right - width, tab.bottom + my, width, button_height, FALSE);
    if (ok != nullptr) {
      const RECT o = RectIn(host, ok);
      MoveWindow(ok, tab.right - width - mx - (o.right - o.left), tab.bottom + my, o.right - o.left, o.bottom - o.top,
                 FALSE);
    }
  }
  RECT frame{0, 0, mx + tab.right, tab.bottom + 2 * my + button_height};
  const DWORD style = static_cast<DWORD>(GetWindowLongW(host, GWL_STYLE));
  const DWORD ex_style = static_cast<DWORD>(GetWindowLongW(host, GWL_EXSTYLE));
  const UINT dpi = d->header.resolution != 0 ? static_cast<UINT>(d->header.resolution) : GetWindowDpi(host);
  AdjustWindowRectDpiAware(&frame, style, FALSE, ex_style, dpi);
  // AdjustWindowRectDpiAware moves the left and top edges outwards too, so the window size is the
  // difference of the edges, not right and bottom alone.
  SetWindowPos(host, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The first inserted tab is already selected, so only a later start page needs a message.
  // TCM_SETCURSEL sends no TCN_SELCHANGE, hence the direct ShowPage call.
  if (d->current_page >= 1 && d->current_page < d->page_count) {
    SendMessageW(d->tab_control, TCM_SETCURSEL, static_cast<WPARAM>(d->current_page), 0);
  }
  ShowPage(host, d);
}

// Can be reached twice in a modal run, from End and then from WM_DESTROY; clearing DWLP_USER makes
// the second call see null and return. The page is destroyed first, while the host still leads to
// the descriptor.
void Release(HWND host, TabbedDialogDescriptor* d) {
  if (d == nullptr) return;
  if (d->page_window != nullptr && IsWindow(d->page_window)) DestroyWindow(d->page_window);
  d->page_window = nullptr;
  SetWindowLongPtrW(host, DWLP_USER, 0);
  if (d->header.hosted == 0) return;
  // Nested hosted choosers the pages left open go with the dialog; the descriptor it was
  // given is the host's to free.
  HWND* choosers = nullptr;
  // The first template id tells which kind of dialog this is, and so the real type behind
  // page_data. SendApply uses the same test, so a new kind needs a branch in both.
  if (d->template_ids[0] == static_cast<int32_t>(kFontFirstTemplate)) {
    choosers = static_cast<FontPageData*>(d->page_data)->choosers;
  } else if (d->template_ids[0] == 16) {
    choosers = static_cast<ParagraphPageData*>(d->page_data)->choosers;
  } else if (d->template_ids[0] == static_cast<int32_t>(kPageSetupFirstTemplate)) {
    ReleasePageSetupData(static_cast<PageSetupPageData*>(d->page_data));  // its choosers and six blocks
  } else if (d->template_ids[0] == static_cast<int32_t>(kObjectFirstTemplate) && d->page_data != nullptr) {
    ReleaseObjectPageData(static_cast<ObjectPageData*>(d->page_data));  // its choosers and strings
  } else if (d->template_ids[0] == static_cast<int32_t>(kTableFirstTemplate)) {
    ReleaseTableAttributesData(static_cast<TableAttributesPageData*>(d->page_data));  // block, strings, module
  }
  // choosers stays null for the kinds whose own release function has already dealt with them.
  for (int i = 0; choosers != nullptr && i < 2; ++i) {
    if (choosers[i] != nullptr && IsWindow(choosers[i])) DestroyWindow(choosers[i]);
    choosers[i] = nullptr;
  }
  GlobalFree(GlobalHandle(d));
}

// Runs only for a hosted dialog without an opener. The data is passed by pointer or reference, so
// it must happen before the host is destroyed, which releases it.
void SendApply(TabbedDialogDescriptor* d) {
  HWND owner = d->header.owner;
  if (owner == nullptr || !IsWindow(owner)) return;
  if (d->template_ids[0] == static_cast<int32_t>(kFontFirstTemplate)) {
    SendFontFormat(owner, *static_cast<const FontPageData*>(d->page_data));
  } else if (d->template_ids[0] == 16) {
    SendMessageW(owner, QDM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(d->page_data));
  } else if (d->template_ids[0] == static_cast<int32_t>(kPageSetupFirstTemplate)) {
    SendPageSetupFormat(owner, *static_cast<const PageSetupPageData*>(d->page_data));
  } else if (d->template_ids[0] == static_cast<int32_t>(kObjectFirstTemplate) && d->page_data != nullptr) {
    SendObjectDialogRecord(owner, *static_cast<const ObjectPageData*>(d->page_data));
  } else if (d->template_ids[0] == static_cast<int32_t>(kTableFirstTemplate)) {
    SendTableAttributes(owner, *static_cast<const TableAttributesPageData*>(d->page_data));
  }
}

// Closes in one of three ways. A modal run releases and returns 1 for OK or 0 for Cancel (result
// 2). A hosted dialog with an opener stores the result and notifies the opener, leaving the host
// window standing. Otherwise OK applies the data to the owner and the host is destroyed.
void End(HWND host, TabbedDialogDescriptor* d, uint32_t result) {
  if (d->header.hosted == 0) {
    Release(host, d);
    EndDialog(host, result == 1 ? 1 : 0);
    return;
  }
  if (d->opener_button != 0 && d->opener_window != nullptr) {
    d->result = result;
    // Looks to the opener like a click on its own button. The descriptor is not touched after the
    // send, since the opener's handler may destroy the host.
    SendMessageW(d->opener_window, WM_COMMAND, d->opener_button,
                 reinterpret_cast<LPARAM>(GetDlgItem(d->opener_window, static_cast<int>(d->opener_button))));
    return;
  }
  if (result == 1) SendApply(d);
  if (IsWindow(host)) DestroyWindow(host);
}

}  // namespace

// A page's own slot is still empty during its WM_INITDIALOG, so the parent host is asked then.
TabbedDialogDescriptor* DescriptorOfPage(HWND page) {
  TabbedDialogDescriptor* own = DescriptorOf(page);
  if (own != nullptr) return own;
  HWND host = GetParent(page);
  return host != nullptr ? DescriptorOf(host) : nullptr;
}

INT_PTR CALLBACK TabbedDlg(HWND host, UINT message, WPARAM wparam, LPARAM lparam) {
  TabbedDialogDescriptor* d = DescriptorOf(host);
  INT_PTR handled = FALSE;
  if (d != nullptr &&
      PassHostedDialogMessage(host, message, wparam, lparam, static_cast<UINT>(d->header.resolution), &handled)) {
    return handled;
  }
  switch (message) {
    case WM_INITDIALOG: {
      d = reinterpret_cast<TabbedDialogDescriptor*>(lparam);
      if (d == nullptr) return TRUE;
      SetWindowLongPtrW(host, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
      d->tab_control = GetDlgItem(host, kTabControlId);
      d->page_count = std::clamp(d->page_count, 0, kMaxPages);
      WCHAR caption[80];
      // The caption is set before Layout because ShowPage copies it to the first page.
      if (LoadLocalizedString(static_cast<UINT>(d->caption_id), caption, 80, static_cast<uint16_t>(d->header.language),
                              d->header.string_module) > 0) {
        SetWindowTextW(host, caption);
      }
      Layout(host, d);
      if (d->header.language == kHostTextLanguage) {
        // For this language string_module carries a text callback instead of a module.
        SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(d->header.string_module), host, kHostTextIds, 2,
                               2000, false);
      }
      // ShowPage left the focus on the tab control. Returning FALSE keeps the system from moving
      // it again.
      if (d->page_window != nullptr) SetFocus(d->page_window);
      return FALSE;
    }
    case WM_SETFONT:
      // WM_SETFONT arrives before WM_INITDIALOG, when there is no descriptor yet, so the owner
      // comes from CreationOwner.
      if (CreationOwner() != nullptr) MirrorWindowLikeOwner(host, CreationOwner());
      return FALSE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (d == nullptr || header == nullptr || header->idFrom != static_cast<UINT_PTR>(kTabControlId)) return FALSE;
      if (header->code == TCN_SELCHANGING) {
        LRESULT refuse = 0;
        if (d->page_window != nullptr) {
          // Leaving a tab sends the page the same IDOK as the OK button; a nonzero answer keeps
          // the user on it.
          refuse = SendMessageW(d->page_window, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(host, kOkId)));
        }
        // The tab control reads its answer from DWLP_MSGRESULT; the returned TRUE only says the
        // message was handled.
        SetWindowLongPtrW(host, DWLP_MSGRESULT, refuse != 0 ? TRUE : FALSE);
        return TRUE;
      }
      if (header->code == TCN_SELCHANGE) {
        ShowPage(host, d);
        return TRUE;
      }
      return FALSE;
    }
    case WM_COMMAND:
      if (d == nullptr) return FALSE;
      if (LOWORD(wparam) == kOkId) {
        const LRESULT refuse =
            d->page_window != nullptr ? SendMessageW(d->page_window, WM_COMMAND, wparam, lparam) : 0;
        // End may free the descriptor, so d must not be used after it. Cancel below does not
        // consult the page.
        if (refuse == 0) End(host, d, 1);
        return TRUE;
      }
      if (LOWORD(wparam) == kCancelId) {
        End(host, d, 2);
        return TRUE;
      }
      return FALSE;
    case WM_DPICHANGED:
      if (d != nullptr && d->page_window != nullptr) d->page_area = [&] {
          RECT r{};
          GetWindowRect(d->page_window, &r);
          POINT corner{r.left, r.top};
          ScreenToClient(host, &corner);
          OffsetRect(&r, corner.x - r.left, corner.y - r.top);
          return r;
        }();
      return TRUE;
    case WM_DESTROY:
      (void)HandleHostedDialogMessage(host, WM_DESTROY, 0, 0, 0);
      // For a hosted dialog this is where the descriptor is freed; after a modal End, d is already
      // null here.
      Release(host, d);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace qd
