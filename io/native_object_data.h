// The data block that an object's record carries: an image's picture as its control saves
// it, a text frame's or another window's own native image, a host object's data.
#pragma once

#include <cstdint>
#include <vector>

#include "core/errors.h"

namespace qd {

struct CEditorInstance;
struct ExportOptions;
struct ObjectRecord;

// The kind a record stores: the window's control id, 0 for an image, 0x8000 for a host
// object that the export options ask to store as an image.
uint16_t StoredObjectKind(const ObjectRecord& record, const ExportOptions* export_options);
// The object's option bits as a record of the given mask stores them.
uint16_t StoredObjectOptions(const ObjectRecord& record, uint32_t mask, const ExportOptions* export_options);
// Appends the object's data block to *data. Writer option 0x8000 (undo snapshots) keeps a
// host object's data without its picture.
[[nodiscard]] ErrorCode BuildObjectData(CEditorInstance* instance, uint16_t id, const ObjectRecord& record,
                                        const ExportOptions* export_options, uint32_t options,
                                        std::vector<uint8_t>* data);

}  // namespace qd
