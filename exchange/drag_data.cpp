/*
 * Turns the current selection into global memory blocks and stores them in a data object, native
 * format first, then RTF if there is any, then Unicode text. All blocks are made before the first
 * is stored, and each sits in a Held until SetData has accepted it, so an early return frees what
 * was not handed over. Blocks already stored stay with the data object and go when the caller
 * releases it.
 */
#include "exchange/drag_data.h"

#include <cstring>
#include <vector>

#include "edit/selection_ends.h"
#include "exchange/selection_copy.h"
#include "exchange/transfer_formats.h"
#include "io/filter_bridge.h"
#include "io/native_image_buffer.h"
#include "io/selection_image.h"
#include "io/selection_text.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {
namespace {

constexpr uint16_t kTextFormatWide = 8;
constexpr uint32_t kTextCutAtFields = 0x10000;
constexpr uint16_t kNativeFormat = 10;
constexpr uint32_t kDragNativeOptions = 0x10380;

// Hands the block to the data object; on success the object owns it.
bool Store(IDataObject* data, UINT format, HGLOBAL block) {
  FORMATETC etc = TransferFormatEtc(format);
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = block;
  medium.pUnkForRelease = nullptr;
  return data->SetData(&etc, &medium, TRUE) == S_OK;
}

// A block held until it is handed over.
struct Held {
  HGLOBAL block = nullptr;
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (block != nullptr) GlobalFree(block);
  }
  // To be called only after Store has succeeded. Without it the destructor would free a block that
  // the data object now owns; called before a failed Store, it would leak the block.
  HGLOBAL Take() {
    HGLOBAL taken = block;
    block = nullptr;
    return taken;
  }
};

// Returns an unlocked block that the caller must free or hand over, or null when allocating or
// locking fails, with nothing left allocated.
HGLOBAL BlockOf(const std::vector<uint8_t>& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (block == nullptr) return nullptr;
  if (void* p = GlobalLock(block)) {
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
  }
  GlobalFree(block);
  return nullptr;
}

}  // namespace

ErrorCode FillDragDataObject(HWND window, CEditorInstance* instance, IDataObject* data) {
  // A text frame's own document is dragged by the embedded-object module, not here yet.
  if (IsSelectionEmpty(instance)) return kOk;
  std::vector<uint8_t> text_bytes;
  ErrorCode rc = GetSelectionAsText(instance, kTextFormatWide, kTextCutAtFields, &text_bytes);
  if (rc != kOk) return rc;
  NativeImage image;
  rc = GetSelectionAsNative(instance, kNativeFormat, kDragNativeOptions, &image);
  if (rc != kOk) return rc;
  Held native;
  native.block = ShrinkToSize(image.handle, image.size);
  // Comes before the null check so that the image is freed on both paths.
  FreeNativeImage(&image);
  if (native.block == nullptr) return QDERR_DATAOBJECT_NATIVE;

  Held rtf;
  int32_t rtf_size = 0;
  ErrorCode rtf_error = kOk;
  // The native block is the module's input, so this must run while it is still held here; after
  // Store it belongs to the data object.
  rtf.block = CallFilterModule(window, instance, kFilterFormatRtf, native.block, nullptr, false, &rtf_size, &rtf_error);

  Held text;
  text.block = BlockOf(text_bytes);
  if (text.block == nullptr) return QDERR_DATAOBJECT_TEXT;

  if (!Store(data, NativeClipboardFormat(), native.block)) return QDERR_DATAOBJECT_NATIVE;
  (void)native.Take();
  // No RTF module, or one that made nothing, leaves the rendering out; its own error ends it.
  if (rtf_error != kOk && rtf_error != filter_error::kModuleMissing) return rtf_error;
  if (rtf.block != nullptr) {
    if (!Store(data, RtfClipboardFormat(), rtf.block)) return QDERR_DATAOBJECT_NATIVE;
    (void)rtf.Take();
  }
  if (!Store(data, CF_UNICODETEXT, text.block)) return QDERR_DATAOBJECT_TEXT;
  (void)text.Take();
  return kOk;
}

}  // namespace qd
