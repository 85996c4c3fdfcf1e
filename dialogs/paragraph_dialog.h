// The paragraph dialog: two pages of the tabbed host over a copy of the caller's 128-byte
// paragraph record. Page 1 (template 16) edits alignment, structure level, line spacing,
// direction, indents and distances; page 2 (template 17) the frame and the page breaks.
// Modal, OpenDialog copies the record back on OK; hosted, the host sends it to its owner
// with QDM_SETPARAFORMAT.
#pragma once

#include "dialogs/border_preview.h"
#include "dialogs/tabbed_dialog.h"
#include "format/paragraph_attributes.h"
#include "qdwin/windows.h"

namespace qd {

// The pages' data block: the record first, then page 2's working fields.
struct ParagraphPageData {
  ParagraphAttributes record;
  int32_t preset;  // 207 to 210, or 0
  BorderPreviewState frame;
  CHOOSECOLORW request;  // of the two Other buttons
  HWND choosers[2];      // nested hosted line and background choosers
};

// Controls of page 2.
enum ParagraphPage2Control : int {
  kFrameLineColour = 11,
  kFrameBackground = 12,
  kFrameLineWidth = 21,
  kFrameDistance = 22,
  kFrameWidows = 27,
  kFrameMerge = 43,
  kFrameKeepTogether = 44,
  kFrameKeepWithNext = 45,
  kFrameBreakBefore = 46,
  kFramePresetNone = 207,
  kFramePresetTop = 208,
  kFramePresetBottom = 209,
  kFramePresetBox = 210,
};

// Controls of page 1.
enum ParagraphPage1Control : int {
  kParaAlignment = 11,
  kParaSpacingList = 12,
  kParaSpecialList = 13,
  kParaLevelList = 14,
  kParaSpacingAmount = 21,
  kParaBeforeText = 22,
  kParaAfterText = 23,
  kParaSpecialAmount = 24,
  kParaSpaceBefore = 25,
  kParaSpaceAfter = 26,
  kParaLeftToRight = 31,
  kParaRightToLeft = 32,
  kParaSpacingUpDown = 41,
  kParaSpacingLabel = 71,
};

LRESULT OpenParagraphDialog(CEditorInstance* instance, ParagraphAttributes* values, int32_t unit);
// Hosted inside another dialog: on its end it tells the opener's button instead of applying
// itself, and the opener reads the record from the descriptor's page data. Null on failure.
HWND OpenNestedParagraphDialog(const ParagraphAttributes& values, int32_t unit, HWND opener, uint32_t button);

INT_PTR CALLBACK ParagraphTab1Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK ParagraphTab2Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// The preset the four sides show: 0 when a side is undefined or no preset fits.
int32_t FramePresetOf(const BorderPreviewState& frame);

}  // namespace qd
