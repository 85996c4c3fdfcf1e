// Native images going into a document at the caret (InsertNativeData), and the images
// copied out of a file or host memory first (CopyNativeImage).
//
// An image is walked whole before anything changes: every piece must lie inside the bytes
// given (a host block is bounded by its own size), so a damaged image is refused while the
// document, and the selection the insertion would replace, are still as they were. Pieces
// then go in one by one; a piece that fails stops the insertion, keeping the pieces before
// it and taking its own text out again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "io/native_image_buffer.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

namespace insert_error {
inline constexpr ErrorCode kPieceLengthMismatch = 50948;  // QDERR_PIECELENGTHMISMATCH
inline constexpr ErrorCode kNativeTooOld = 50883;         // QDERR_NATIVETOOOLD
inline constexpr ErrorCode kOldImageCopy = 52420;         // QDERR_OLDIMAGECOPY
inline constexpr ErrorCode kImageCopyNoMemory = 7367;     // QDERR_IMAGECOPYNOMEMORY
inline constexpr ErrorCode kImageCopyReadFailed = 19656;  // QDERR_IMAGECOPYREADFAILED
}  // namespace insert_error

// InsertOptions, as this code reads and sets them.
namespace insert_option {
inline constexpr uint32_t kLastParagraphFormat = 0x1;
inline constexpr uint32_t kValidateFonts = 0x8;
inline constexpr uint32_t kNewTables = 0x100;
inline constexpr uint32_t kNewFieldIds = 0x200;
inline constexpr uint32_t kLaterPiece = 0x1000;
inline constexpr uint32_t kCheckEditable = 0x8000;
inline constexpr uint32_t kMarkAdded = 0x40000;
inline constexpr uint32_t kMarkAfterPiece = 0x80000;
inline constexpr uint32_t kNoMarkAfterPiece = 0x200000;
inline constexpr uint32_t kTakeSections = 0x800000;
inline constexpr uint32_t kTracked = 0x8000000;
}  // namespace insert_option

// What walking an image found.
struct NativeImageFacts {
  uint16_t version = 0;
  uint16_t piece_count = 0;
  uint16_t object_count = 0;
  uint32_t piece_offset = 0;
  uint32_t object_offset = 0;  // where the positioned objects' records start
  uint32_t characters = 0;     // the pieces' character counts added up
};

// Walks the header and every piece within size bytes; 16662 when a part runs past them,
// the reader's version error outside 205..3400.
[[nodiscard]] ErrorCode WalkNativeImage(const uint8_t* data, size_t size, NativeImageFacts* facts);
// What InsertNativeData refuses before it changes anything: records whose blocks run past
// their length, and positioned objects' records that run past the image.
[[nodiscard]] ErrorCode CheckInsertableImage(const uint8_t* data, size_t size, const NativeImageFacts& facts);
// 50883 for an image of version 410 or lower.
[[nodiscard]] ErrorCode CheckInsertableNativeVersion(uint16_t version);

// A new movable block with exactly one image, read at the file's position (which ends behind
// it, or is set back on an error) or from a global block (memory must be its start). 
[[nodiscard]] ErrorCode CopyNativeImage(HANDLE file, const void* memory, NativeImage* copy);

// Inserts the image at the caret: (error << 16) | status, status 0 refused (the maximum
// length; a beep unless the no-beep bit is set), 1 nothing inserted, 2 inserted. *count gets
// the characters inserted.
uint32_t InsertNativeData(HWND window, HDC dc, CEditorInstance* instance, const uint8_t* data, size_t size,
                          uint32_t options, uint32_t* count);

// Whether a document of the instance's length, less removed characters, can take added ones
// under the control's maximum length.
bool FitsMaximumLength(const CEditorInstance* instance, int32_t removed, uint32_t added);
// The number of selected characters.
int32_t SelectedLength(const CEditorInstance* instance);
// The selection deleted before data goes in (DeleteSelectionForInsert with the flags, same
// results); a read-only control refuses first, with a beep, since the editing deletion leaves
// that check to its callers.
uint32_t DeleteSelectionBeforeInsertion(HWND window, CEditorInstance* instance, uint32_t flags);

}  // namespace qd
