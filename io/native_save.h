// SaveNativeDocument: a whole document as a checked native image, written to a file, copied
// into caller memory or handed back as a new movable block.
//
// Nothing reaches a file or the caller's memory unless the whole image was built and passed
// CheckNativeData; the working image is freed on every road but the last.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct DocumentSettings;
struct ExportOptions;

constexpr ErrorCode kErrorNativeWriteFile = 16647;
constexpr ErrorCode kErrorDestinationTooSmall = 16648;  // a caller block smaller than the image

// file: a handle (the image is written at its position and the file cut behind it) or
// INVALID_HANDLE_VALUE; destination: caller memory or null. Answers 0 on an error (with
// *error), 1 after a file write, the address past the copy for a destination, else the
// new image's handle. *size gets the image size (0 on an error). settings: the request's
// DocumentSettings (the protection password to store) or null.
LRESULT SaveNativeDocument(HWND window, CEditorInstance* instance, uint16_t format, HANDLE file, uint8_t* destination,
                           const ExportOptions* export_options, uint32_t options, size_t* size, ErrorCode* error,
                           const DocumentSettings* settings = nullptr);

// Writes all bytes at the file's position after cutting the file there; 16647 when a write
// fails or stops short.
[[nodiscard]] ErrorCode WriteImageToFile(HANDLE file, const uint8_t* bytes, size_t size);

}  // namespace qd
