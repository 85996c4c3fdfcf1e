// The object attributes dialog: two or three pages of the tabbed host over a copy of the
// caller's 1288-byte record, chosen by the object kind: layout and position (template 10),
// size and distance (11), then saving options (12), frame and colour (13), barcode type and
// colour (23) or drawing outline and fill (29).
//
// Strings of the record: modal, the caller owns them; a page that replaces one (the
// description, the barcode text) keeps its new string in the copy, and only after OK does
// the caller get it while the old one is freed; after Cancel the new one is freed. Hosted,
// the caller's pointers are cleared and the dialog frees every string when it is destroyed;
// its OK sends QDM_APPLYOBJECTDIALOG to the owner.
#pragma once

#include <cstdint>

#include "dialogs/open_dialog.h"
#include "dialogs/tabbed_dialog.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace qd {

inline constexpr UINT kObjectFirstTemplate = 10;

// The object kinds of the record (the object window's control id).
inline constexpr uint16_t kObjectKindImage = 0x8000;
inline constexpr uint16_t kObjectKindTextFrame = 0x8007;
inline constexpr uint16_t kObjectKindChart = 0x8009;
inline constexpr uint16_t kObjectKindBarcode = 0x8010;
inline constexpr uint16_t kObjectKindDrawing = 0x8011;
inline constexpr uint16_t kObjectKindSignature = 0x8018;
inline constexpr uint16_t kSignatureWithoutPicture = 0x1;  // object bit

inline constexpr int32_t kZInFrontOfAll = 0x7FFFFFFF;
inline constexpr int32_t kZBehindAll = static_cast<int32_t>(0x80000000u);

// The page data: the record copy, the strings it came with, and the pages' working state.
struct ObjectPageData {
  ObjectDialogRecord record;
  HGLOBAL given_description;  // the strings the record came with (kept to know which are new)
  WCHAR* given_barcode_text;
  int32_t unit;
  int32_t wrapping_button;    // 260 to 264, the one shown as chosen
  int32_t shown_transparency; // the percentage the colour pages showed
  CHOOSECOLORW request;       // of the Other buttons
  HWND choosers[2];           // nested hosted choosers
};

// Controls of the layout and position page.
enum ObjectLayoutControl : int {
  kLayoutPage = 21,
  kLayoutX = 22,
  kLayoutY = 23,
  kLayoutMoveWithText = 31,
  kLayoutFixed = 32,
  kLayoutLeft = 33,
  kLayoutCentre = 34,
  kLayoutRight = 35,
  kLayoutOther = 36,
  kLayoutXReference = 72,
  kLayoutYReference = 74,
  kWrapInLine = 260,
  kWrapTopBottom = 261,
  kWrapSquare = 262,
  kWrapBehind = 263,
  kWrapInFront = 264,
};

// Controls of the size and distance page.
enum ObjectSizeControl : int {
  kSizeHeight = 21,
  kSizeWidth = 22,
  kSizeVerticalScale = 23,
  kSizeHorizontalScale = 24,
  kSizeTop = 25,
  kSizeLeft = 26,
  kSizeBottom = 27,
  kSizeRight = 28,
  kSizeDescription = 29,
  kSizeMovable = 49,
  kSizeSizeable = 50,
};

// Controls of the saving options page.
enum ObjectSavingControl : int {
  kSavingFormat = 11,
  kSavingName = 21,
  kSavingResolution = 22,
  kSavingQuality = 23,
  kSavingEmbed = 31,
  kSavingReference = 32,
  kSavingExport = 33,
};

// Controls of the frame, barcode and drawing pages (shared ids, each page its own template).
enum ObjectColourControl : int {
  kColourBackground = 11,
  kColourLine = 12,
  kColourOtherBackground = 51,
  kColourOtherLine = 52,
  kTextFrameLineWidth = 21,
  kTextFrameTop = 22,
  kTextFrameLeft = 23,
  kTextFrameBottom = 24,
  kTextFrameRight = 25,
  kTextFrameTransparency = 27,
  kTextFrameLineKind = 13,
  kBarcodeTransparency = 21,
  kBarcodeRotation = 22,
  kBarcodeText = 23,
  kBarcodeHorizontal = 13,
  kBarcodeVertical = 14,
  kBarcodeType = 15,
  kDrawingTransparency = 21,
  kDrawingLineWidth = 22,
  kDrawingRotation = 23,
  kDrawingFlipHorizontal = 44,
  kDrawingFlipVertical = 45,
};

// Modal: 2 after OK (the record copied back), 1 after Cancel, 0 on failure; hosted: the
// dialog window. `unit` is the measurement unit of the fields.
LRESULT OpenObjectAttributesDialog(ObjectDialogRecord* values, int32_t unit);

INT_PTR CALLBACK ObjAttrTab1Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK ObjAttrTab2Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK ObjAttrTab3Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK ObjAttrTab4Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK ObjAttrTab5Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK ObjAttrTab6Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// The hosted apply: the record copy to the owner with the object id.
void SendObjectDialogRecord(HWND owner, const ObjectPageData& data);
// Frees every string of the copy and those it replaced, and closes the nested choosers
// (hosted destruction).
void ReleaseObjectPageData(ObjectPageData* data);

// Strings a page made replace the copy's; a replaced string the page made earlier is freed,
// one the record came with is kept until the dialog ends.
void ReplaceObjectDescription(ObjectPageData* data, HGLOBAL made);
void ReplaceBarcodeText(ObjectPageData* data, WCHAR* made);

}  // namespace qd
