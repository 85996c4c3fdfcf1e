// The colour chooser (template 26): 48 basic and 16 custom colours in two grids, a
// hue-saturation spectrum with a luminance bar, and fields for hue, saturation and luminance
// (0 to 240, hue to 239) and red, green and blue (0 to 255). Modal it ends with 1 (OK) or 0;
// hosted it applies the colour to its owner by target, or, nested in another hosted dialog,
// reports its result to the opener.
#pragma once

#include <cstdint>

#include "dialogs/open_dialog.h"
#include "qdwin/windows.h"

namespace qd {

// Colour targets of the record (and of QDM_COLORDIALOG and QDM_SETCHARCOLORS).
inline constexpr uint16_t kTargetTextColour = 32;
inline constexpr uint16_t kTargetTextBackground = 64;
inline constexpr uint16_t kTargetFrameLine = 128;
inline constexpr uint16_t kTargetBackground = 256;
inline constexpr uint16_t kTargetPage = 512;

inline constexpr COLORREF kMixedColour = 0x80000000;
inline constexpr COLORREF kAutoColour = 0x40000000;
inline constexpr COLORREF kBeneathColour = 0x50000000;

// Controls of template 26.
enum ChooserControl : int {
  kBasicGrid = 51,
  kCustomGrid = 52,
  kSample = 64,
  kSpectrum = 66,
  kLuminanceBar = 67,
  kLuminanceArrows = 68,
  kHueField = 21,
  kSaturationField = 22,
  kLuminanceField = 23,
  kRedField = 24,
  kGreenField = 25,
  kBlueField = 26,
  kAddCustom = 54,
};

struct ColorGrid {
  WNDPROC previous;
  COLORREF* colours;
  HWND window;
  int32_t focus_column;
  int32_t focus_row;
  int32_t selected_column;  // -1 none
  int32_t selected_row;
  int32_t rows;
};

// The chooser's record, zero-filled global memory: its owner frees it (OpenDialog after a
// modal run, the dialog itself when hosted).
struct ColorDialogRecord {
  DialogHeader header;
  uint16_t target;
  COLORREF automatic;
  COLORREF background;
  uint32_t caption_id;
  CHOOSECOLORW* request;  // the embedded one, or the opener's for a nested chooser
  COLORREF custom[16];
  uint32_t guard;
  int32_t red, green, blue;
  int32_t hue, saturation, luminance;
  ColorGrid grids[2];  // basic, custom
  HBITMAP spectrum;
  int32_t dragging;  // kSpectrum, kLuminanceBar or 0
  uint32_t opener_button;
  uint32_t result;  // 1 OK, 2 Cancel
  HWND opener_window;
  CHOOSECOLORW embedded;
};

// The 48 basic colours, row by row, and the process-wide sixteen custom colours.
extern const COLORREF kBasicColours[48];
COLORREF* ProcessCustomColours();

INT_PTR CALLBACK ChooseColorDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ColorBoxProc(HWND grid, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace qd
