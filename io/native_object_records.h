// The records of embedded objects in a native image: in the text as a character
// (InlineObjectRecord in the base array, InlineObjectExtension in the flag-0x200 block),
// anchored to a paragraph (AnchoredObjectRecord in the flag-0x40 block) and positioned on the
// page (EmbeddedObjectRecord after the pieces, its trailer and strings behind its data).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"

namespace qd {

#pragma pack(push, 1)

struct InlineObjectRecord {
  uint16_t kind;  // the window's control id; 0 an image
  uint16_t reserved;
  uint16_t options;
  uint16_t scale_x;
  uint16_t scale_y;
  int16_t width;  // clamped to 0x7FFF
  int16_t height;
  uint16_t uniform_scale;
  uint32_t data_length;
};
static_assert(sizeof(InlineObjectRecord) == 20);
static_assert(offsetof(InlineObjectRecord, options) == 4 && offsetof(InlineObjectRecord, width) == 10);
static_assert(offsetof(InlineObjectRecord, uniform_scale) == 14 && offsetof(InlineObjectRecord, data_length) == 16);

struct InlineObjectExtension {
  uint32_t reserved;
  uint32_t user_number;
  uint16_t name_id;
  uint16_t zorder_word;
  int32_t width;  // unclamped
  int32_t height;
  uint16_t signature_word;
  uint16_t info_id;
  uint16_t description_id;
  uint8_t reserved2[16];
};
static_assert(sizeof(InlineObjectExtension) == 42);
static_assert(offsetof(InlineObjectExtension, name_id) == 8 && offsetof(InlineObjectExtension, width) == 12);
static_assert(offsetof(InlineObjectExtension, signature_word) == 20 && offsetof(InlineObjectExtension, info_id) == 22);
static_assert(offsetof(InlineObjectExtension, description_id) == 24);

struct AnchoredObjectRecord {
  uint16_t reserved;
  uint16_t description_id;
  uint16_t kind;
  int16_t mode;
  uint16_t position;  // 1-based in the piece
  int32_t x_offset;
  int32_t y_offset;
  int32_t width;
  int32_t height;
  uint16_t scale_x;
  uint16_t scale_y;
  uint16_t options;
  int16_t distances[4];  // left, top, right, bottom; clamped
  uint32_t user_number;
  uint16_t name_id;
  int32_t z_order;
  uint16_t zorder_word;
  uint16_t signature_word;
  uint16_t info_id;
  uint32_t data_length;
};
static_assert(sizeof(AnchoredObjectRecord) == 60);
static_assert(offsetof(AnchoredObjectRecord, position) == 8 && offsetof(AnchoredObjectRecord, x_offset) == 10);
static_assert(offsetof(AnchoredObjectRecord, width) == 18 && offsetof(AnchoredObjectRecord, scale_x) == 26);
static_assert(offsetof(AnchoredObjectRecord, options) == 30 && offsetof(AnchoredObjectRecord, distances) == 32);
static_assert(offsetof(AnchoredObjectRecord, user_number) == 40 && offsetof(AnchoredObjectRecord, name_id) == 44);
static_assert(offsetof(AnchoredObjectRecord, z_order) == 46 && offsetof(AnchoredObjectRecord, zorder_word) == 50);
static_assert(offsetof(AnchoredObjectRecord, info_id) == 54 && offsetof(AnchoredObjectRecord, data_length) == 56);

struct EmbeddedObjectRecord {
  uint32_t trailer_length;  // 44 plus the strings behind the trailer
  uint16_t kind;
  uint16_t mode;
  uint16_t x;  // low 16 bits
  int32_t y;
  int16_t width;  // clamped
  int16_t height;
  uint16_t scale_x;
  uint16_t options;
  uint32_t length_after_head;  // data length + trailer length
  uint16_t scale_y;
  int16_t distances[4];
};
static_assert(sizeof(EmbeddedObjectRecord) == 36);
static_assert(offsetof(EmbeddedObjectRecord, kind) == 4 && offsetof(EmbeddedObjectRecord, x) == 8);
static_assert(offsetof(EmbeddedObjectRecord, y) == 10 && offsetof(EmbeddedObjectRecord, width) == 14);
static_assert(offsetof(EmbeddedObjectRecord, scale_x) == 18 && offsetof(EmbeddedObjectRecord, options) == 20);
static_assert(offsetof(EmbeddedObjectRecord, length_after_head) == 22 && offsetof(EmbeddedObjectRecord, scale_y) == 26);
static_assert(offsetof(EmbeddedObjectRecord, distances) == 28);

struct EmbeddedObjectTrailer {
  uint32_t reserved;
  uint32_t user_number;
  uint32_t name_length;  // characters and the zero; 0 without a name
  int32_t z_order;
  uint16_t zorder_word;
  int32_t width;  // unclamped
  int32_t height;
  int32_t anchor_position;
  uint16_t horizontal_placement;
  uint16_t vertical_placement;
  uint16_t signature_word;
  uint16_t info_length;
  uint16_t description_length;
  uint32_t reserved2;
};
static_assert(sizeof(EmbeddedObjectTrailer) == 44);
static_assert(offsetof(EmbeddedObjectTrailer, name_length) == 8 && offsetof(EmbeddedObjectTrailer, z_order) == 12);
static_assert(offsetof(EmbeddedObjectTrailer, zorder_word) == 16 && offsetof(EmbeddedObjectTrailer, width) == 18);
static_assert(offsetof(EmbeddedObjectTrailer, anchor_position) == 26);
static_assert(offsetof(EmbeddedObjectTrailer, horizontal_placement) == 30);
static_assert(offsetof(EmbeddedObjectTrailer, signature_word) == 34 && offsetof(EmbeddedObjectTrailer, info_length) == 36);
static_assert(offsetof(EmbeddedObjectTrailer, description_length) == 38);

// The request of the image control's save message: first without a buffer for the size.
struct ImageSaveRequest {
  uint16_t size;  // 80
  int64_t file;   // -1: into memory
  uint64_t buffer;
  uint32_t saved_size;
  int16_t save_format;
  int16_t option_word_1;
  int16_t option_word_2;
  uint64_t option_value;
  uint64_t file_name;
  uint32_t flags;
  int16_t quality;
  int16_t resolution;
  uint8_t reserved[16];
  int16_t option_word_3;
  uint8_t reserved2[10];
};
static_assert(sizeof(ImageSaveRequest) == 80);
static_assert(offsetof(ImageSaveRequest, buffer) == 10 && offsetof(ImageSaveRequest, saved_size) == 18);
static_assert(offsetof(ImageSaveRequest, save_format) == 22 && offsetof(ImageSaveRequest, option_value) == 28);
static_assert(offsetof(ImageSaveRequest, file_name) == 36 && offsetof(ImageSaveRequest, flags) == 44);
static_assert(offsetof(ImageSaveRequest, quality) == 48 && offsetof(ImageSaveRequest, option_word_3) == 68);

#pragma pack(pop)

// Option bits kept in the records.
inline constexpr uint32_t kStoredObjectOptions = 0x4B31;
inline constexpr uint32_t kStoredAnchoredOptions = 0x4B3F;
inline constexpr uint32_t kOptionsWithoutExport = 0xF7EF;  // the save-mode bits 0x10 and 0x800 dropped
inline constexpr uint16_t kImageRecordKind = 0x8000;

inline int16_t ClampTwips(int32_t v) { return static_cast<int16_t>(v > 0x7FFF ? 0x7FFF : (v < -0x8000 ? -0x8000 : v)); }

namespace object_error {
inline constexpr ErrorCode kNoPictureSize = 2846;
inline constexpr ErrorCode kNoPictureData = 2847;
inline constexpr ErrorCode kNoHostDataSize = 2848;
inline constexpr ErrorCode kNoHostData = 2850;
inline constexpr ErrorCode kNoNativeSize = 2852;
inline constexpr ErrorCode kNativeRefused = 2853;
inline constexpr ErrorCode kOther = 6950;
inline constexpr ErrorCode kFileMemory = 4365;
inline constexpr ErrorCode kBadEmbeddedRecord = 12576;
inline constexpr ErrorCode kNoPlaceholder = 51201;
inline constexpr ErrorCode kInlineOther = 14340;
inline constexpr ErrorCode kAnchoredOther = 14352;
}  // namespace object_error

}  // namespace qd
