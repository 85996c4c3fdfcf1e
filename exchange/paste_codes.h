// PasteCode: which data a paste or a drop takes, by number (1 8-bit text, 2 native image,
// 3 RTF, 4 image, 5 Unicode text, 6 OLE object, 7 object with native content, 8 image
// object, 9 HTML, 10-12 host-drawn objects), chosen by a fixed order of preference.
//
// A data object (a drop) is filtered by the control's accepted-transfer-formats word
// (1 RTF, 2 OLE objects, 4 text, 8 HTML); the clipboard is not.
#pragma once

#include <cstdint>

#include "qdwin/ole.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

inline constexpr uint16_t kPasteNone = 0;
inline constexpr uint16_t kPasteAnsiText = 1;
inline constexpr uint16_t kPasteNative = 2;
inline constexpr uint16_t kPasteRtf = 3;
inline constexpr uint16_t kPasteImage = 4;
inline constexpr uint16_t kPasteUnicodeText = 5;
inline constexpr uint16_t kPasteOleObject = 6;
inline constexpr uint16_t kPasteNativeObject = 7;
inline constexpr uint16_t kPasteImageObject = 8;
inline constexpr uint16_t kPasteHtml = 9;
inline constexpr uint16_t kPasteChart = 10;
inline constexpr uint16_t kPasteBarcode = 11;
inline constexpr uint16_t kPasteDrawing = 12;

// Codes that insert an object (the selection is collapsed, not deleted, before them).
bool IsObjectPasteCode(uint16_t code);

uint16_t ChoosePasteCode(HWND window, const CEditorInstance* instance, IDataObject* data);
// Zero-fills the array and appends the codes available now; answers how many.
uint32_t ListPasteCodes(HWND window, const CEditorInstance* instance, uint32_t* codes, uint32_t capacity);
// The code to paste for a requested one, 0 when it is not available.
uint16_t IsPasteCodeAvailable(HWND window, const CEditorInstance* instance, uint16_t code);

}  // namespace qd
