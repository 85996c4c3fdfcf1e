// The picture of an image or signature field whose attributes are set. New picture data: the
// image window loads it and the object takes the new picture's size, either keeping its scales
// (the window follows the picture) or, on request, keeping its shown size (the scales follow).
// A signature field asked for its placeholder: the picture gives way to the grey placeholder.
#pragma once

#include "core/errors.h"
#include "objects/object_insert_request.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Request flag: take the scales the image control reports for the window as it stands.
constexpr uint32_t kRequestKeepShownSize = 0x80000;

// Whether the request carries picture data for the object.
bool HasNewImageData(const ObjectInsertRequest& request);
// Loads the request's data into the object's image window and writes the new size (and
// scales) into its entry; *sized tells whether width, height or a scale changed. A failed load
// leaves the entry as it was and answers the module's error.
[[nodiscard]] ErrorCode LoadNewImageData(HDC dc, const CEditorInstance* instance, uint16_t id,
                                         const ObjectInsertRequest& request, bool* sized);
// A signature field that shows a picture shows its placeholder again, at the size it shows
// the picture; the scales become 100 and object bit 0 is set. False when the object shows no
// picture or the placeholder cannot be drawn (nothing changed); *sized as above.
bool RestoreSignaturePlaceholder(const CEditorInstance* instance, uint16_t id, bool* sized);

}  // namespace qd
