// The font dialog: two pages of the tabbed host over one page data block. Page 1 (template 1)
// edits face, size, colours and the attribute word; page 2 (template 35) sub- and
// superscript, raised or lowered position, character spacing, capitals and scaling.
// Modal, OpenDialog copies the values back and writes face, size and attributes into the
// window's scratch font list; hosted, the host sends them to its owner with QDM_SETCHARFORMAT.
#pragma once

#include <cstdint>

#include "dialogs/open_dialog.h"
#include "dialogs/tabbed_dialog.h"
#include "qdwin/windows.h"

namespace qd {

inline constexpr UINT kFontFirstTemplate = 1;

// The pages' data block; mixed values as in FontDialogValues, an empty face and size 0 mean
// mixed or unchanged.
struct FontPageData {
  uint16_t formatting_device;
  uint16_t font_options;
  int16_t baseline;
  uint32_t text_colour;
  uint32_t background_colour;
  int32_t effects;
  int16_t spacing;
  uint16_t scaling;
  CHOOSECOLORW request;  // of the two Other buttons
  HWND choosers[2];      // nested hosted text and background choosers
  uint16_t attributes;   // values in the low byte, their mixed bits in the high byte
  int32_t size;          // twips
  WCHAR face[32];
};

// Controls of page 1.
enum FontPage1Control : int {
  kFontFace = 11,
  kFontSize = 12,
  kFontUnderline = 13,
  kFontTextColour = 14,
  kFontBackground = 15,
  kFontNormal = 41,
  kFontBold = 42,
  kFontItalic = 43,
  kFontStrike = 45,
  kFontOtherText = 51,
  kFontOtherBackground = 52,
};

// Controls of page 2.
enum FontPage2Control : int {
  kFontScript = 11,
  kFontPosition = 12,
  kFontSpacing = 13,
  kFontCapitals = 14,
  kFontPositionAmount = 21,
  kFontSpacingAmount = 22,
  kFontScaling = 23,
  kFontPositionUpDown = 41,
  kFontSpacingUpDown = 42,
  kFontScalingUpDown = 43,
};

LRESULT OpenFontDialog(CEditorInstance* instance, FontDialogValues* values);

INT_PTR CALLBACK SelectFontDlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK FontTab2Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// The hosted apply: one QDM_SETCHARFORMAT to the owner built from the page data.
void SendFontFormat(HWND owner, const FontPageData& data);

}  // namespace qd
