// ExportOptions: the 40-byte record that tells the native writer and the export modules
// where and how embedded images go, as a host or a filter call hands it over.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"

namespace qd {

#pragma pack(push, 1)
struct ExportOptions {
  uint16_t capability_a;
  uint16_t capability_b;
  uint16_t capability_c;
  uint16_t capability_d;  // bit 0: no records of positioned objects
  uint64_t image_folder;  // memory block or 0
  uint64_t image_prefix;  // memory block (520 bytes) or 0
  uint16_t image_setting_1;
  uint16_t image_setting_2;
  uint32_t settings_flags;  // masked with 0x1840000
  uint16_t image_setting_3;
  uint16_t capability_e;
  uint8_t reserved[4];
};
#pragma pack(pop)

static_assert(sizeof(ExportOptions) == 40);
static_assert(offsetof(ExportOptions, capability_d) == 6 && offsetof(ExportOptions, image_folder) == 8);
static_assert(offsetof(ExportOptions, image_prefix) == 16 && offsetof(ExportOptions, image_setting_1) == 24);
static_assert(offsetof(ExportOptions, image_setting_2) == 26 && offsetof(ExportOptions, settings_flags) == 28);
static_assert(offsetof(ExportOptions, image_setting_3) == 32 && offsetof(ExportOptions, capability_e) == 34);
static_assert(offsetof(ExportOptions, reserved) == 36);

constexpr uint16_t kExportNoPositionedObjects = 0x1;

struct DocumentSettings;

// Zero-fills the record; with settings, the image folder (the settings' own, or the document
// path without its extension plus "_Images"), the image file prefix (the path's file name
// without its extension plus '_') and the image settings; then the export module's
// capability words. Answers the capability read's error; the record is usable either way.
// The caller frees the two blocks with FreeExportOptionsBlocks.
ErrorCode BuildExportOptions(uint16_t format, const DocumentSettings* settings, ExportOptions* record);
void FreeExportOptionsBlocks(ExportOptions* record);

}  // namespace qd
