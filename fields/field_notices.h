// The fields of the document as a list, and the created and deleted notices an edit owes
// the host: the editing code lists the fields before a change and hands the list back after.
#pragma once

#include <cstdint>
#include <vector>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// One value per field in document order: id in bits 0..15, flags in 16..23, extra flags in
// 24..31. False (and the list empty) when it cannot be built or holds more fields than the
// field count says.
bool ListFieldIds(const CEditorInstance* instance, std::vector<uint32_t>* list);
// Queues QDN_FIELDCREATED for every field the earlier list does not hold.
void NotifyNewFields(CEditorInstance* instance, const std::vector<uint32_t>& earlier);
// After a deletion: the typing run at the caret that is all that is left of a field goes,
// and the field with it; an emptied drop-down, text or date field keeps its placeholder
// instead, unless keep_placeholder is false (the deleted text comes back at once).
[[nodiscard]] uint16_t DropEmptiedFieldAtCaret(CEditorInstance* instance, bool keep_placeholder = true);
// Recounts the fields and queues QDN_FIELDDELETED for every field of the earlier list that is
// gone; nothing when the count did not change.
void NotifyRemovedFields(HWND window, CEditorInstance* instance, const std::vector<uint32_t>& earlier);

}  // namespace qd
