// The replay message that redoes what no ordinary message expresses: QDM_UNDOREPLACETEXT
// replaces the selection by a native image, QDM_UNDORESTOREOBJECT brings objects back,
// QDM_UNDOOBJECTDATA their data; the pieces of a replace all go back by their own message.
#include "core/message_families.h"
#include "core/notifications.h"
#include "core/owner_road.h"
#include "core/window_dc.h"
#include "edit/deleting.h"
#include "io/native_image_buffer.h"
#include "io/native_insertion.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "undo/object_undo.h"
#include "undo/replace_all_undo.h"

namespace qd {
namespace {

constexpr uint32_t kReplaceOptions = 0x8008000;

LRESULT ReplaceText(HWND window, WPARAM wparam, CEditorInstance* instance, ErrorCode* error) {
  auto image = reinterpret_cast<HGLOBAL>(wparam);
  const size_t size = image != nullptr ? GlobalSize(image) : 0;
  if (size == 0) return 0;
  const uint32_t removed = DeleteSelectionForInsert(window, instance, kReplaceOptions);
  *error = static_cast<ErrorCode>(removed >> 16);
  if ((removed & 0xFFFF) == 0) return 0;
  ImageLock lock(image);
  if (lock.data() == nullptr) return 0;
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, instance->zoom, 2, instance);
  uint32_t count = 0;
  const uint32_t result = InsertNativeData(window, dc.get(), instance, lock.data(), size, kReplaceOptions, &count);
  if (*error == kOk) *error = static_cast<ErrorCode>(result >> 16);
  if ((result & 0xFFFF) == 2) {
    instance->layout_request_bits |= 0x480;
    if (!(instance->style_options & 0x40)) instance->layout_request_bits |= 0x100;
    (void)ReformatAndDisplay(window, dc.get(), nullptr, instance, kReformatChanged);
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  }
  return static_cast<LRESULT>(result & 0xFFFF);
}

// An object's data back where it lives: the host keeps a chart's, barcode's or drawing's,
// any other window reads its own native image.
LRESULT RestoreObjectData(CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  const auto id = static_cast<uint16_t>(wparam & 0xFFFF);
  ObjectRecord record{};
  if (id == 0 || lparam == 0 || GetObjectEntry(id, &record) == 0 || record.window == nullptr) return 0;
  const int kind = GetObjectKind(record);
  if (kind == kKindChart || kind == kKindBarcode || kind == kKindDrawing) {
    return NotifyOwner(instance, QDN_LOADOBJECTDATA, static_cast<WPARAM>(kind) << 16 | id, lparam) != 0 ? 1 : 0;
  }
  return SendMessageW(record.window, QDM_LOADNATIVEMEMORY, 0, lparam) != 0 ? 1 : 0;
}

}  // namespace

LRESULT HandleUndoReplayMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                CEditorInstance* instance) {
  ErrorCode error = kOk;
  LRESULT result = 0;
  if (message == QDM_UNDOREPLACETEXT) result = ReplaceText(window, wparam, instance, &error);
  if (message == QDM_UNDOOBJECTDATA) result = RestoreObjectData(instance, wparam, lparam);
  if (message == kMessageRestoreReplacedPieces) return HandleRestoreReplacedPieces(window, lparam, instance);
  if (message == QDM_UNDORESTOREOBJECT) {
    result = RestoreObjectFromImage(window, instance, reinterpret_cast<HGLOBAL>(lparam), &error);
  }
  ReportError(window, error);
  return result;
}

}  // namespace qd
