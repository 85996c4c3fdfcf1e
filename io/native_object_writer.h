// The object records a native image carries: those of one piece (objects in its text as
// characters, and objects anchored to its paragraphs) and the document-level records of the
// positioned objects after the pieces.
#pragma once

#include <cstdint>
#include <vector>

#include "core/errors.h"
#include "io/native_image_buffer.h"
#include "io/native_object_records.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct ExportOptions;
struct SaveStringPool;

// The object records of one piece, heads and data in record order.
struct ObjectRecordPlan {
  std::vector<uint8_t> inline_records;
  std::vector<InlineObjectExtension> extensions;
  std::vector<uint8_t> anchored_records;
  uint16_t inline_count = 0;
  uint16_t anchored_count = 0;

  void Reset() {
    inline_records.clear();
    extensions.clear();
    anchored_records.clear();
    inline_count = anchored_count = 0;
  }
};

// The records of the objects anchored in positions first..last of the block (1-based); their
// strings go into the piece's pool.
[[nodiscard]] ErrorCode PlanObjectRecords(CEditorInstance* instance, const CTextBlock& block, uint32_t first,
                                          uint32_t last, uint32_t options, const ExportOptions* export_options,
                                          SaveStringPool* pool, ObjectRecordPlan* plan);

// Appends the records of the window's positioned objects that no paragraph anchors (only
// the object `only_id` when it is not 0) and counts them; the image is as it was on an error.
[[nodiscard]] ErrorCode WriteEmbeddedObjects(CEditorInstance* instance, HWND owner, uint32_t options,
                                             const ExportOptions* export_options, uint16_t only_id, NativeImage* image,
                                             uint16_t* count);

}  // namespace qd
