// The data transfer messages: the selection as a native image (QDM_GETSELECTIONDATA) and a
// native image inserted at the selection (QDM_INSERTDATA). The filter modules are not part
// of this build: a request that names one, and QDM_INSERTFILEDATA, answer with 30400.
//
// QDM_INSERTDATA reads the host's block only as far as the block reaches and walks the
// whole image before the selection goes, so bad data changes nothing.
#include <new>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "core/window_dc.h"
#include "edit/edit_positions.h"
#include "io/load_save_request.h"
#include "io/native_block_writer.h"
#include "io/native_byte_reader.h"
#include "io/native_image_buffer.h"
#include "io/native_image_builder.h"
#include "io/native_insertion.h"
#include "io/selection_image.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "qd34.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

constexpr uint32_t kSelectionImageOptions = 0x380;
constexpr uint32_t kDocumentImageOptions = 0x3A0;
constexpr uint32_t kInsertDataOptions = 0x8008000;
constexpr uint32_t kTransferImageOptions = 0x8 | 0x100 | 0x200 | 0x80000000u;
// No memory for a run or a paragraph entry once the text was in: the text stays and is shown.
constexpr ErrorCode kErrorRunMemory = 0x1040;
constexpr ErrorCode kErrorParagraphMemory = 0x14C0;

bool SelectionIsEmpty(const CEditorInstance* instance) {
  const CaretPosition caret = instance->caret;
  const AnchorPosition anchor = instance->anchor;
  return caret.block == anchor.block && caret.offset == anchor.offset;
}

LRESULT GetSelectionData(LPARAM lparam, CEditorInstance* instance) {
  if (lparam != 0) ThrowError(request_error::kFilterModuleMissing);
  const uint32_t options = SelectionIsEmpty(instance) ? kDocumentImageOptions : kSelectionImageOptions;
  NativeImage image;
  ThrowIfError(GetSelectionAsNative(instance, kFormatOlderNative, options, &image));
  return reinterpret_cast<LRESULT>(image.handle);
}

LRESULT InsertData(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (lparam != 0) ThrowError(request_error::kFilterModuleMissing);
  const auto handle = reinterpret_cast<HGLOBAL>(wparam);
  const size_t size = handle != nullptr ? GlobalSize(handle) : 0;
  if (size == 0) ThrowError(kErrorReadMemory);
  ImageLock lock(handle);
  if (lock.data() == nullptr) ThrowError(kErrorReadMemory);
  uint16_t version = 0;
  ThrowIfError(ReadAt(lock.data(), size, 0, &version) ? kOk : kErrorReadMemory);
  ThrowIfError(CheckInsertableNativeVersion(version));
  NativeImageFacts facts;
  ThrowIfError(WalkNativeImage(lock.data(), size, &facts));
  ThrowIfError(CheckInsertableImage(lock.data(), size, facts));
  if (!FitsMaximumLength(instance, SelectedLength(instance), facts.characters)) {
    BeepForRefusal(instance);
    return 0;
  }
  const uint32_t removed = DeleteSelectionBeforeInsertion(window, instance, kInsertDataOptions);
  ThrowIfError(static_cast<ErrorCode>(removed >> 16));
  if ((removed & 0xFFFF) == 0) return 0;
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, instance->zoom, 2, instance);
  uint32_t count = 0;
  const uint32_t result = InsertNativeData(window, dc.get(), instance, lock.data(), size,
                                           kInsertDataOptions | kTransferImageOptions, &count);
  const auto error = static_cast<ErrorCode>(result >> 16);
  const bool shown = error == kOk || error == kErrorRunMemory || error == kErrorParagraphMemory;
  if ((removed & 0xFFFF) == 2 || ((result & 0xFFFF) == 2 && shown)) {
    (void)ReformatAndDisplay(window, dc.get(), nullptr, instance, kReformatAll);
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  }
  ThrowIfError(error);
  return static_cast<LRESULT>(result & 0xFFFF);
}

LRESULT DataTransferMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  switch (message) {
    case QDM_GETSELECTIONDATA:
      return GetSelectionData(lparam, instance);
    case QDM_INSERTDATA:
      return InsertData(window, wparam, lparam, instance);
    case QDM_INSERTFILEDATA:
      ThrowError(request_error::kFilterModuleMissing);
    default:
      return 0;
  }
}

}  // namespace

LRESULT HandleDataTransferMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                  CEditorInstance* instance) {
  try {
    return DataTransferMessage(window, message, wparam, lparam, instance);
  } catch (const ErrorException& e) {
    ReportError(window, e.code);
    return 0;
  } catch (const std::bad_alloc&) {
    ReportError(window, save_error::kOther);
    return 0;
  }
}

}  // namespace qd
