// WriteDocumentSettings: the DocumentTrailer and the SectionPart at the end of an image.
//
// With the document-settings option the trailer holds the DocumentRecord, the style
// records with their string block and the TrailerExtraRecord; without it it is empty. With
// the sections option the section part holds one SectionRecord per SectionList entry, with
// its page geometry, column and page-frame records; header and footer contents are not
// written here. The SectionList is emptied in every case.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "io/native_image_buffer.h"

namespace qd {

struct CEditorInstance;

namespace trailer_error {
inline constexpr ErrorCode kImageMemory = 4370;
inline constexpr ErrorCode kOther = 4381;
}  // namespace trailer_error

// The bytes WriteDocumentSettings would append with these options.
[[nodiscard]] ErrorCode MeasureDocumentSettings(CEditorInstance* instance, uint32_t options, uint64_t* bytes);
// Appends the trailer and the section part. On an error the image is freed.
[[nodiscard]] ErrorCode WriteDocumentSettings(CEditorInstance* instance, NativeImage* image, uint32_t options);

}  // namespace qd
