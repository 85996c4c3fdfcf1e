// The object attributes dialog's record: filled from an object, freed, and applied back
// through the attribute setter. Barcodes and drawings add the attributes their host keeps.
#pragma once

#include <cstdint>

#include "qd34.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Fills the zeroed record; 0 (nothing to free) for an unknown object or one the kind bits of
// the filter refuse. with_filters asks the image control module for its format list too.
int GetObjectDialogRecord(HWND owner, CEditorInstance* instance, uint16_t id, uint32_t filter,
                          ObjectDialogRecord* record, bool with_filters);
// Frees the format lists, the barcode string and data and the description, and clears them.
void FreeObjectDialogRecord(ObjectDialogRecord* record);
// 2 when something changed, 1 when nothing did; error << 16 (QDERR_OBJECT_GONE for an unknown
// object).
uint32_t ApplyObjectDialogRecord(HWND owner, HDC dc, CEditorInstance* instance, uint16_t id,
                                 const ObjectDialogRecord& record);

}  // namespace qd
