// The print dialog. It is headless: its answer is the one the host or a test scripted with
// QDSetPrintDialogAnswer, or by default "print every page once on the default printer".
#pragma once

#include <cstdint>

#include "qd34.h"
#include "qdwin/types.h"
#include "render/printing_plan.h"

namespace qd {

constexpr DWORD kPrintDialogFlags = 0x140104;  // no selection, return DC, copies in DEVMODE, no file
constexpr DWORD kPrintCollate = 0x10;
constexpr DWORD kPrintCurrentPage = 0x400000;
constexpr DWORD kPrintResultCancel = 0;
constexpr DWORD kPrintResultPrint = 1;

struct PrintDialogState {
  // In.
  HWND owner;
  HGLOBAL devmode;   // the window's saved settings, or null
  HGLOBAL devnames;
  DWORD flags;
  uint32_t min_page, max_page;
  // Out (on success).
  DWORD action;
  DWORD result_flags;
  DWORD copies;
  PageRange ranges[10];
  HDC dc;            // owned by the caller from here on
};

// Runs the dialog: S_OK with the out fields (devmode replaced by a new handle that carries the
// copies and collation, the old one freed), or an error HRESULT with the handles untouched.
HRESULT RunPrintDialog(PrintDialogState* state);

}  // namespace qd
