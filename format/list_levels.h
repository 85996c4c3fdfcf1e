// The ten level records of the list the selection lies in, as the bullets dialog shows them:
// one list attribute record per level 1 .. 10.
//
// What stays true: a record whose level field is not 0 was taken from a selected paragraph
// of that level; the others hold the window's defaults or, when the document has one, the
// settings of the nearest paragraph of that level around the selection (level field 0).
#pragma once

#include "core/editor_instance.h"
#include "core/errors.h"
#include "format/list_attributes.h"

namespace qd {

inline constexpr int kListLevelRecords = 10;
inline constexpr ErrorCode kErrorListLevelFormat = 0x3444;

[[nodiscard]] ErrorCode GetListLevelFormats(CEditorInstance* instance, ListAttributes levels[kListLevelRecords]);

}  // namespace qd
