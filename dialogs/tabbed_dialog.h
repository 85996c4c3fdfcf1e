// The tabbed dialog host (template 9): a tab control (300) over one page dialog at a time,
// with OK (1) and Cancel (2). The host sizes itself to the largest page, asks the shown page
// to validate (WM_COMMAND IDOK, answered through DWLP_MSGRESULT: nonzero refuses) before
// another page is shown and before it closes with OK, and keeps the index of the page shown
// in the descriptor's current page, which a modal caller reads back after the run.
#pragma once

#include <cstdint>

#include "dialogs/open_dialog.h"
#include "qdwin/windows.h"

namespace qd {

inline constexpr UINT kTabbedTemplate = 9;
inline constexpr int kTabControlId = 300;
inline constexpr int kMaxPages = 4;

struct TabbedDialogDescriptor {
  DialogHeader header;
  int32_t unit;  // 1 mm, 2 inches, 3 cm; 0 for the font dialog
  int32_t page_count;
  int32_t caption_id;
  int32_t current_page;
  int32_t template_ids[kMaxPages];
  int32_t tab_caption_ids[kMaxPages];
  DLGPROC procedures[kMaxPages];
  const DLGTEMPLATE* templates[kMaxPages];
  uint32_t template_sizes[kMaxPages];
  HWND tab_control;
  HWND page_window;
  RECT page_area;  // in the host's client coordinates
  void* page_data;
  uint32_t opener_button;
  uint32_t result;  // 1 OK, 2 Cancel
  HWND opener_window;
};

// The descriptor of a page's host (or of the host itself); null when none is stored.
TabbedDialogDescriptor* DescriptorOfPage(HWND page);

INT_PTR CALLBACK TabbedDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace qd
