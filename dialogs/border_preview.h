// The border preview of the frame pages: the lines of a frame around placeholder text,
// drawn on a device context or SVG, on which a click selects and sets a side. Also the
// owner-drawn section title with its rule.
#pragma once

#include <cstdint>

#include "qdwin/windows.h"

namespace qd {

// Side order: left, top, right, bottom, inner vertical, inner horizontal.
inline constexpr int kPreviewSides = 6;
inline constexpr uint32_t kPreviewInnerHorizontal = 0x1;
inline constexpr uint32_t kPreviewInnerVertical = 0x2;
inline constexpr uint32_t kPreviewTakesClicks = 0x1000;
inline constexpr uint32_t kPreviewToggles = 0x2000;
constexpr uint32_t PreviewUndefined(int side) { return 1u << (2 + side); }
constexpr uint32_t PreviewSelected(int side) { return 1u << (17 + side); }

struct BorderPreviewState {
  HWND window;
  uint32_t flags;
  int16_t current_width;
  int16_t widths[kPreviewSides];
  COLORREF colours[kPreviewSides];
  COLORREF background;
  COLORREF current_colour;
};

void DrawBorderPreview(const BorderPreviewState& state, const DRAWITEMSTRUCT& item, UINT resolution);
// The side clicked, selected and set; 0 when the click missed the preview (or it takes none).
int ClickBorderPreview(BorderPreviewState* state, HWND dialog, UINT keys, POINT point, UINT resolution);
// A section title: its text, then a rule to the item's right edge a third of the text height down.
void DrawTitleRule(HWND dialog, int id, const DRAWITEMSTRUCT& item, UINT resolution);

// A picture preset button: the module's bitmap stretched by the largest whole factor that
// fits inside an 8-pixel margin (not at all when it does not fit), a frame, the focus and,
// when selected, a blue frame.
void DrawPicturePreset(HWND dialog, int bitmap_id, const DRAWITEMSTRUCT& item, bool selected, UINT resolution);
// The text of the preset button (label id - 20), centred and word-wrapped.
void DrawPresetLabel(HWND dialog, int label_id, const DRAWITEMSTRUCT& item);
// Gives only the selected button of first..last (the first when none is selected) the tab
// stop, redraws the range and the item `redraw` (0: none), and frames `item` when it is the
// selected button.
void SelectPicturePreset(HWND dialog, int selected, int redraw, const DRAWITEMSTRUCT* item, int first, int last,
                         UINT resolution);
// Invalidates and erases the control's area in the dialog.
void InvalidateDialogItem(HWND dialog, int id);
void DrawPresetSelectionFrame(const DRAWITEMSTRUCT& item, UINT resolution);
void DrawItemFocus(const DRAWITEMSTRUCT& item, UINT resolution);

}  // namespace qd
