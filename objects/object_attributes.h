// Reading and changing an object's attributes through an ObjectInsertRequest: the getter
// fills one from the entry, the setter applies one whose keep-values were completed from the
// object first.
#pragma once

#include <cstdint>

#include "objects/object_insert_request.h"
#include "objects/object_record.h"

namespace qd {

struct CEditorInstance;

// id 0: the selected object. 1 when filled; 0 for an unknown object, an entry without
// references, or a live character or paragraph-anchored object without an anchor.
int GetObjectAttributes(HWND owner, CEditorInstance* instance, uint16_t id, ObjectInsertRequest* request);

// Replaces the keep-values of the request by the object's present values.
void CompleteObjectAttributes(ObjectInsertRequest* request, const ObjectRecord& record, CEditorInstance* instance);

// 2 when something changed, 1 when nothing did or the object is unknown, error << 16 when a
// step failed (a failed re-anchoring puts the object back at its old place first).
uint32_t SetObjectAttributes(HWND owner, HDC dc, CEditorInstance* instance, uint16_t id,
                             const ObjectInsertRequest& request);

// The older 62-byte record: the first 44 bytes of the current one, a 16-bit flags word, the
// data pointer, its length and the data format.
constexpr int kOlderRecordSize = 62;
void ConvertOlderRecord(const uint8_t* older, ObjectInsertRequest* request);
void WriteOlderRecord(const ObjectInsertRequest& request, uint8_t* older);

}  // namespace qd
