// SaveNativeDocument (see native_save.h).
#include "io/native_save.h"

#include <cstring>

#include "core/editor_instance.h"
#include "fields/range_field_entries.h"
#include "io/export_options.h"
#include "io/native_block_writer.h"
#include "io/native_checker.h"
#include "io/native_image_builder.h"
#include "io/native_object_writer.h"
#include "io/native_records.h"
#include "io/native_trailer_writer.h"
#include "qdwin/kernel.h"
#include "store/char_runs.h"

namespace qd {
namespace {

// Or'ed into the caller's options for the pieces alone; the object and settings writers get the
// options without these two bits.
constexpr uint32_t kBuildOptions = save_option::kWholeDocument | save_option::kStyleNumbers;
// WriteFile takes a 32-bit count while an image's size is a size_t, so larger images go out in
// chunks: 0x90000000 bytes take two writes of 0x40000000 and one of 0x10000000.
constexpr DWORD kMaxWrite = 0x40000000;

// The positioned objects' records behind the pieces, counted and located by the header.
ErrorCode AppendEmbeddedObjects(HWND window, CEditorInstance* instance, uint32_t options,
                                const ExportOptions* export_options, NativeImage* image) {
  if (window == nullptr) return kOk;
  if (export_options != nullptr && (export_options->capability_d & kExportNoPositionedObjects) != 0) return kOk;
  // Taken before the writer appends anything: the old end of the image is where the first object
  // record lands.
  const size_t at = image->size;
  uint16_t count = 0;
  const ErrorCode rc = WriteEmbeddedObjects(instance, window, options, export_options, 0, image, &count);
  // With no objects written the header keeps the object fields it was built with.
  if (rc != kOk || count == 0) return rc;
  ImageLock lock(image->handle);
  if (lock.data() == nullptr) return save_error::kImageLock;
  NativeHeader header;
  std::memcpy(&header, lock.data(), sizeof(header));
  header.object_count = count;
  header.object_offset = static_cast<uint32_t>(at);
  std::memcpy(lock.data(), &header, sizeof(header));
  return kOk;
}

// On kOk the caller owns the image and must free it or hand it on; on an error nothing is left to
// free. The order matters: objects go directly behind the pieces, settings behind the objects, and
// the check runs last, over the finished image, with the text scan that the build filled.
ErrorCode BuildCheckedImage(HWND window, CEditorInstance* instance, uint16_t format, uint32_t options,
                            const ExportOptions* export_options, const DocumentSettings* settings,
                            NativeImage* image) {
  uint64_t trailer = 0;
  ErrorCode rc = MeasureDocumentSettings(instance, options | save_option::kDocumentSettings, &trailer);
  if (rc != kOk) return rc;
  PieceTextScan text;
  rc = BuildNativeImage(instance, format, options | kBuildOptions, image, static_cast<size_t>(trailer), &text);
  if (rc == kOk) rc = AppendEmbeddedObjects(window, instance, options, export_options, image);
  // Header and footer contents take the pieces' layout from the format.
  const uint32_t trailer_options =
      options | save_option::kDocumentSettings | (format == kFormatOlderNative ? save_option::kOlderNative : 0u);
  if (rc == kOk) rc = WriteDocumentSettings(instance, image, trailer_options, settings);
  if (rc == kOk) rc = CheckNativeData(image->handle, nullptr, nullptr, &text);
  if (rc != kOk) FreeNativeImage(image);
  return rc;
}

// A destination that is the start of a global block tells its size; anything else is taken
// on trust, as the message allows.
bool DestinationHolds(const uint8_t* destination, size_t size) {
  HGLOBAL block = GlobalHandle(destination);
  return block == nullptr || GlobalSize(block) >= size;
}

}  // namespace

// Cuts the file at its current position and writes from there, so an older, longer file leaves no
// tail behind the image. The caller sets the position beforehand. A failure midway leaves the
// chunks already written in the file.
ErrorCode WriteImageToFile(HANDLE file, const uint8_t* bytes, size_t size) {
  if (!SetEndOfFile(file)) return kErrorNativeWriteFile;
  while (size > 0) {
    const DWORD chunk = size > kMaxWrite ? kMaxWrite : static_cast<DWORD>(size);
    DWORD written = 0;
    // A write that stops short has not stored the image: it fails like any other.
    if (!WriteFile(file, bytes, chunk, &written, nullptr) || written != chunk) return kErrorNativeWriteFile;
    bytes += chunk;
    size -= chunk;
  }
  return kOk;
}

// A valid file handle wins over destination; with neither, the image itself is returned. Failures
// return 0 with *error set and *size still 0.
LRESULT SaveNativeDocument(HWND window, CEditorInstance* instance, uint16_t format, HANDLE file,
                           uint8_t* destination, const ExportOptions* export_options, uint32_t options,
                           size_t* size, ErrorCode* error, const DocumentSettings* settings) {
  *size = 0;
  *error = kOk;
  (void)RemoveEmptyRuns(instance, false);
  (void)PurgeMarkedRangeFields(instance->range_fields[1], instance);  // emptied editable regions
  // The cleanup above alters the live document, and it stays in effect even when the save then
  // fails.
  NativeImage image;
  *error = BuildCheckedImage(window, instance, format, options, export_options, settings, &image);
  if (*error != kOk) return 0;
  if (file == INVALID_HANDLE_VALUE && destination == nullptr) {
    *size = image.size;
    // Ownership of the global handle passes to the caller here, so this path skips
    // FreeNativeImage.
    return reinterpret_cast<LRESULT>(image.handle);
  }
  LRESULT result = 0;
  {
    // The inner scope ends the lock before the image is freed below.
    ImageLock lock(image.handle);
    if (lock.data() == nullptr) *error = save_error::kImageLock;
    else if (file != INVALID_HANDLE_VALUE) *error = WriteImageToFile(file, lock.data(), image.size);
    else if (!DestinationHolds(destination, image.size)) *error = kErrorDestinationTooSmall;
    else std::memcpy(destination, lock.data(), image.size);
  }
  if (*error == kOk) {
    *size = image.size;
    // A memory save returns the address just past the last byte: 0x200 bytes copied to 0x1000 give
    // 0x1200.
    result = file != INVALID_HANDLE_VALUE ? 1 : reinterpret_cast<LRESULT>(destination + image.size);
  }
  FreeNativeImage(&image);
  return result;
}

}  // namespace qd
