// WriteDocumentSettings: the DocumentTrailer and the SectionPart at the end of an image.
//
// With the document-settings option the trailer holds the DocumentRecord, the style
// records with their string block, with the password option the PasswordBlock of the
// settings' protection password (in stored form only), and the TrailerExtraRecord; without
// it it is empty. With the sections option the section part holds one SectionRecord per
// SectionList entry, with its page geometry, its header and footer contents (or the index of
// an earlier record with the same link), column and page-frame records. Positioned objects
// of header and footer windows are not written yet. The SectionList is emptied in every case.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "io/native_image_buffer.h"

namespace qd {

struct CEditorInstance;
struct DocumentSettings;

namespace trailer_error {
inline constexpr ErrorCode kImageMemory = 4370;
inline constexpr ErrorCode kOther = 4381;
}  // namespace trailer_error

// The bytes WriteDocumentSettings would append with these options, leaving out header and
// footer contents and the password, which are only made when written.
[[nodiscard]] ErrorCode MeasureDocumentSettings(CEditorInstance* instance, uint32_t options, uint64_t* bytes);
// Appends the trailer and the section part. settings: a DocumentSettings record or null (no
// password to store). On an error the image is freed.
[[nodiscard]] ErrorCode WriteDocumentSettings(CEditorInstance* instance, NativeImage* image, uint32_t options,
                                              const DocumentSettings* settings = nullptr);

}  // namespace qd
