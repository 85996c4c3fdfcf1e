// The colour combo box of the dialog pages: eighteen named colours (strings 30 to 47) with an
// "Other" entry (string 29) for any other colour, drawn as a swatch and its name, and the
// button beside it that opens the colour chooser, modally or nested in a hosted dialog.
#pragma once

#include <cstdint>

#include "dialogs/colour_chooser.h"
#include "qdwin/windows.h"

namespace qd {

inline constexpr int kNamedColourCount = 18;
extern const COLORREF kNamedColours[kNamedColourCount];

// Fills an empty combo box and selects the colour (0x50000000 counts as automatic); a colour
// of no entry gets "Other"; the mixed marker selects nothing.
void FillColorCombo(HWND dialog, int combo, COLORREF colour, int16_t language, HANDLE text_source);
// Selects the colour's entry, dropping "Other", or puts the colour into "Other".
void SelectColorInCombo(HWND dialog, int combo, COLORREF colour, const DialogHeader* record);
void DrawColorComboItem(const DRAWITEMSTRUCT& item, COLORREF automatic, UINT resolution);
int ColorComboItemHeight(UINT resolution);
// Gives the two colour boxes of a page the item height of the resolution (selection field
// and list items).
void SetColorComboItemHeights(HWND dialog, int first_box, int second_box, UINT resolution);
// WM_MEASUREITEM for the page's colour boxes (the same id twice for one box): true when the
// item is one of theirs, its height then set for the resolution.
bool MeasureColorComboItem(LPARAM lparam, int first_box, int second_box, UINT resolution);
// Opens the chooser for the combo box's colour, or takes the nested chooser's report when
// its window is in the slot; answers 1 when the colour changed.
int OpenColorChooserFromCombo(HWND dialog, HWND notify, int combo, int button, COLORREF* colour,
                              CHOOSECOLORW* request, COLORREF default_colour, HWND* nested,
                              const DialogHeader* opener, UINT caption_id);

}  // namespace qd
