// An object's data block (see native_object_data.h).
#include "io/native_object_data.h"

#include "core/editor_instance.h"
#include "core/owner_road.h"
#include "io/export_options.h"
#include "io/native_object_records.h"
#include "objects/image_module.h"
#include "objects/object_picture.h"
#include "objects/object_record.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {
namespace {

constexpr uint32_t kWriterOlderNative = 0x2000;
constexpr uint16_t kChartAsImage = 0x80;
constexpr uint16_t kBarcodeAsImage = 0x100;
constexpr uint16_t kDrawingAsImage = 0x200;
constexpr int32_t kPictureDpi = 96;  // the host renders a stored picture at screen resolution

int ControlId(const ObjectRecord& r) { return r.window != nullptr ? GetDlgCtrlID(r.window) : 0; }

bool IsHostKind(int id) { return id == kChartControlId || id == kBarcodeControlId || id == kDrawingControlId; }

int HostKind(int id) { return id == kChartControlId ? kKindChart : id == kBarcodeControlId ? kKindBarcode : kKindDrawing; }

// The picture as the image control saves it into memory: the size first, then the bytes.
ErrorCode SavePicture(const ObjectRecord& r, uint32_t options, std::vector<uint8_t>* data) {
  // A signature field that shows its placeholder has no picture of its own to keep.
  if ((r.object_bits & 1) != 0 && ControlId(r) == kSignatureControlId) return kOk;
  ImageSaveRequest request{};
  request.size = sizeof(request);
  request.file = -1;
  if (options & kWriterOlderNative) request.flags = 0x200;
  if (SendMessageW(r.window, kImagePicture, 0, reinterpret_cast<LPARAM>(&request)) == 0 || request.saved_size == 0) {
    return object_error::kNoPictureSize;
  }
  const size_t at = data->size();
  data->resize(at + request.saved_size);
  request.buffer = reinterpret_cast<uint64_t>(data->data() + at);
  const uint32_t wanted = request.saved_size;
  if (SendMessageW(r.window, kImagePicture, 0, reinterpret_cast<LPARAM>(&request)) == 0 || request.saved_size != wanted) {
    data->resize(at);
    return object_error::kNoPictureData;
  }
  return kOk;
}

// The host's data of a chart, barcode or drawing.
ErrorCode SaveHostData(CEditorInstance* instance, uint16_t id, int control_id, std::vector<uint8_t>* data) {
  const WPARAM which = static_cast<WPARAM>(HostKind(control_id)) << 16 | id;
  const auto size = static_cast<uint32_t>(NotifyOwner(instance, QDN_OBJECTCLIPBOARDSIZE, which, 0));
  if (size == 0) return object_error::kNoHostDataSize;
  const size_t at = data->size();
  data->resize(at + size);
  if (NotifyOwner(instance, QDN_SAVEOBJECTDATA, which, reinterpret_cast<LPARAM>(data->data() + at)) == 0) {
    data->resize(at);
    return object_error::kNoHostData;
  }
  return kOk;
}

// The host's picture of the object, saved as an image's picture.
ErrorCode SaveAsImage(uint16_t id, const ObjectRecord& r, uint32_t options, std::vector<uint8_t>* data) {
  const int32_t width = MulDiv(ScaledWidth(r), kPictureDpi, 1440);
  const int32_t height = MulDiv(ScaledHeight(r), kPictureDpi, 1440);
  ErrorCode error = kOk;
  HWND image = RenderObjectAsImage(r.owner, nullptr, width, height, id, HostKind(ControlId(r)), 0, &error);
  if (image == nullptr) return error != kOk ? error : object_error::kOther;
  ObjectRecord as_image = r;
  as_image.window = image;
  as_image.object_bits = 0;
  const ErrorCode rc = SavePicture(as_image, options, data);
  DestroyWindow(image);
  return rc;
}

// A text frame's or another window's own native image (QDM_GETNATIVESIZE, QDM_SAVENATIVE).
ErrorCode SaveWindowNative(HWND window, const ExportOptions* export_options, std::vector<uint8_t>* data) {
  const auto wparam = reinterpret_cast<WPARAM>(export_options);
  const auto size = static_cast<size_t>(SendMessageW(window, QDM_GETNATIVESIZE, wparam, 0));
  if (size == 0) return object_error::kNoNativeSize;
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
  if (block == nullptr) return object_error::kOther;
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  const auto end = static_cast<uintptr_t>(SendMessageW(window, QDM_SAVENATIVE, wparam, reinterpret_cast<LPARAM>(bytes)));
  ErrorCode rc = kOk;
  // The answer is the end of what was written: nothing, or past the block, is a failure.
  if (end == 0 || end < reinterpret_cast<uintptr_t>(bytes) || end > reinterpret_cast<uintptr_t>(bytes) + size) {
    rc = object_error::kNativeRefused;
  } else {
    data->insert(data->end(), static_cast<const uint8_t*>(bytes), reinterpret_cast<const uint8_t*>(end));
  }
  GlobalUnlock(block);
  GlobalFree(block);
  return rc;
}

}  // namespace

uint16_t StoredObjectKind(const ObjectRecord& record, const ExportOptions* export_options) {
  const int id = ControlId(record);
  if (id == kImageControlId) return 0;
  if (export_options != nullptr) {
    const uint16_t asked = export_options->capability_d;
    if ((id == kChartControlId && (asked & kChartAsImage)) || (id == kBarcodeControlId && (asked & kBarcodeAsImage)) ||
        (id == kDrawingControlId && (asked & kDrawingAsImage))) {
      return kImageRecordKind;
    }
  }
  return static_cast<uint16_t>(id);
}

uint16_t StoredObjectOptions(const ObjectRecord& record, uint32_t mask, const ExportOptions* export_options) {
  uint32_t bits = record.flags & mask;
  if (export_options == nullptr) bits &= kOptionsWithoutExport;
  return static_cast<uint16_t>(bits);
}

ErrorCode BuildObjectData(CEditorInstance* instance, uint16_t id, const ObjectRecord& record,
                          const ExportOptions* export_options, uint32_t options, std::vector<uint8_t>* data) {
  if (record.window == nullptr || !IsWindow(record.window)) return object_error::kOther;
  const int control_id = ControlId(record);
  if (control_id == kImageControlId || control_id == kSignatureControlId) return SavePicture(record, options, data);
  if (IsHostKind(control_id)) {
    // Stored as an image, the object keeps the picture the host renders of it, only.
    if (StoredObjectKind(record, export_options) == kImageRecordKind) return SaveAsImage(id, record, options, data);
    return SaveHostData(instance, id, control_id, data);
  }
  return SaveWindowNative(record.window, export_options, data);
}

}  // namespace qd
