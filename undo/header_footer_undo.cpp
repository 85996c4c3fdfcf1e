/*
 * Completes the undo record of a header or footer edited in its own window. The window's content
 * is measured, built into a native image and given its trailer, and the record then takes the
 * image over for replay by QDM_LOADHEADERFOOTER.
 */
#include "undo/header_footer_undo.h"

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "io/native_block_writer.h"
#include "io/native_image_builder.h"
#include "io/native_trailer_writer.h"
#include "qd34.h"
#include "qdwin/user.h"
#include "undo/undo_list.h"

namespace qd {
namespace {

constexpr uint32_t kContentOptions = 0x8224;

// The header/footer window's document, trailer and section part included.
HGLOBAL CaptureHeaderFooterContent(HWND child, ErrorCode* error) {
  LockedInstance locked(child);
  if (!locked) return nullptr;
  // The trailer is measured first because the builder takes its size; the writer must use the same
  // options as the measurement.
  uint64_t trailer = 0;
  *error = MeasureDocumentSettings(locked.get(), kContentOptions | save_option::kDocumentSettings, &trailer);
  NativeImage image;
  if (*error == kOk) {
    *error = BuildNativeImage(locked.get(), kFormatNative, kContentOptions, &image, static_cast<size_t>(trailer));
  }
  if (*error == kOk) *error = WriteDocumentSettings(locked.get(), &image, kContentOptions | save_option::kDocumentSettings);
  if (*error != kOk) {
    FreeNativeImage(&image);
    return nullptr;
  }
  return image.handle;
}

}  // namespace

ErrorCode CompleteHeaderFooterRecord(HWND window, WPARAM wparam, LPARAM lparam, UndoRecord* record) {
  (void)window;
  (void)wparam;
  auto child = reinterpret_cast<HWND>(lparam);
  // A window already gone counts as success and changes nothing in the record.
  if (child == nullptr || !IsWindow(child)) return kOk;
  ErrorCode error = kOk;
  HGLOBAL image = CaptureHeaderFooterContent(child, &error);
  // The record is touched only once an image exists.
  if (image == nullptr) return error;
  record->held_block = image;
  record->lparam_value = reinterpret_cast<uint64_t>(image);
  record->replay_message = QDM_LOADHEADERFOOTER;
  return kOk;
}

}  // namespace qd
