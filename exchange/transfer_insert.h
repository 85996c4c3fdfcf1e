// InsertTransferData: the one routine that inserts transferred data at the caret, by paste
// code from the clipboard or a data object, from a native image handed over, or from a
// text pointer.
//
// Data from others is checked before anything reads it: text is bounded by its block's
// size (it need not be terminated), a native image must pass the native checker, and a
// native image older than 1100 is not taken. Whatever was fetched is freed here.
#pragma once

#include <cstdint>

#include "qdwin/ole.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

inline constexpr UINT kReplaceSelAnsi = 1193;  // QDM_REPLACESEL with an 8-bit text pointer
inline constexpr uint32_t kInsertOptionsPaste = 0x8008000;
inline constexpr uint32_t kInsertOptionsNotTopControl = 0x2;

struct TransferSource {
  uint16_t code = 0;               // PasteCode for WM_PASTE and QDM_PASTEFORMAT
  IDataObject* data = nullptr;     // drag and drop; null: the clipboard
  HGLOBAL native_image = nullptr;  // QDM_INSERTDATA
  const void* text = nullptr;      // QDM_REPLACESEL (UTF-16) and 1193 (8-bit)
};

// (error << 16) | status, status 2 when something went in. *count gets the characters
// inserted, *object_id what an object insertion reports.
uint32_t InsertTransferData(HWND window, HDC dc, UINT operation, const TransferSource& source,
                            CEditorInstance* instance, uint32_t options, uint32_t* count, uint16_t* object_id);

}  // namespace qd
