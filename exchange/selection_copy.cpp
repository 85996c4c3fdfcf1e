/*
 * Puts the selection on a clipboard in up to three forms. CopySelectionToClipboard has
 * BuildSelectionData make and check the data, then either stores the native image in the process's
 * own slot or goes on to PlaceOnSystemClipboard. There only the text is placed at once; the native
 * image goes into the rendering slot, from which RenderClipboardFormat makes the native or RTF
 * data when the system asks. That slot has to stay filled for as long as the promises stand.
 */
#include "exchange/selection_copy.h"

#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "edit/edit_bits.h"
#include "edit/selection_ends.h"
#include "exchange/transfer_formats.h"
#include "io/filter_bridge.h"
#include "io/native_checker.h"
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
constexpr uint32_t kClipboardNativeOptions = 0x410380;

HGLOBAL GlobalFromBytes(const std::vector<uint8_t>& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (block == nullptr) return nullptr;
  void* p = GlobalLock(block);
  if (p == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

// The selection's text and native image, both checked; nothing is kept on an error.
ErrorCode BuildSelectionData(CEditorInstance* instance, bool with_text, HGLOBAL* text, NativeImage* image) {
  *text = nullptr;
  if (with_text) {
    std::vector<uint8_t> bytes;
    const ErrorCode rc = GetSelectionAsText(instance, kTextFormatWide, kTextCutAtFields, &bytes);
    if (rc != kOk) return rc;
    *text = GlobalFromBytes(bytes);
    if (*text == nullptr) return QDERR_CLIPBOARDSET;
  }
  ErrorCode rc = GetSelectionAsNative(instance, kNativeFormat, kClipboardNativeOptions, image);
  if (rc == kOk) {
    // The copy reads from the old block, so it is made before that one is freed. Trimming matters
    // because rendering later measures the image by GlobalSize: 3000 bytes of image in a 4096-byte
    // block would be handed out as 4096. The check then runs on the very block that is kept.
    HGLOBAL exact = ShrinkToSize(image->handle, image->size);
    if (exact != nullptr) {
      FreeNativeImage(image);
      image->handle = exact;
      image->size = GlobalSize(exact);
      uint64_t checked = 0;
      uint16_t version = 0;
      rc = CheckNativeData(image->handle, &checked, &version);
    } else {
      rc = QDERR_CLIPBOARDSET;
    }
  }
  if (rc != kOk) {
    FreeNativeImage(image);
    if (*text != nullptr) GlobalFree(*text);
    *text = nullptr;
  }
  return rc;
}

// A format announced without data; such a call answers null on success too, so only the
// last error tells a failure.
bool Promise(UINT format) {
  SetLastError(ERROR_SUCCESS);
  return SetClipboardData(format, nullptr) != nullptr || GetLastError() == ERROR_SUCCESS;
}

uint32_t PlaceOnSystemClipboard(HWND window, CEditorInstance* instance, HGLOBAL text, NativeImage* image) {
  if (!OpenClipboard(window)) return EditResult(QDERR_CLIPBOARDBUSY, 0);
  if (!EmptyClipboard()) {
    CloseClipboard();
    return EditResult(QDERR_CLIPBOARDEMPTY, 0);
  }
  ErrorCode rc = kOk;
  bool placed = false;
  if (image->handle != nullptr) {
    // The image is kept even when a promise fails, since the native format may already be
    // announced when the RTF one fails. It is stored before CloseClipboard, so no other program
    // can ask for a promised format while the slot still holds an earlier image.
    if (!Promise(NativeClipboardFormat()) || !Promise(RtfClipboardFormat())) rc = QDERR_CLIPBOARDSET;
    KeepRenderingImage(image->handle);
    image->handle = nullptr;
    placed = true;
  }
  if (text != nullptr && rc == kOk) {
    if (SetClipboardData(CF_UNICODETEXT, text) == nullptr) {
      GlobalFree(text);
      rc = QDERR_CLIPBOARDSET;
    } else {
      placed = true;
    }
  } else if (text != nullptr) {
    GlobalFree(text);
  }
  // Depends on placed and not on rc: after a half-failed copy the clipboard has changed all the
  // same, though the result's low word is 0.
  if (placed) QueueNotification(instance, QDN_CANPASTECHANGED, 0, 1);
  CloseClipboard();
  return EditResult(rc, rc == kOk && placed ? 1 : 0);
}

}  // namespace

// The size must not exceed the block's, as that many bytes are read from it. The source is only
// locked, never freed, so the caller still answers for it as well as for the copy.
HGLOBAL ShrinkToSize(HGLOBAL block, size_t size) {
  if (block == nullptr || size == 0) return nullptr;
  const void* from = GlobalLock(block);
  if (from == nullptr) return nullptr;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  void* to = copy != nullptr ? GlobalLock(copy) : nullptr;
  if (to != nullptr) {
    std::memcpy(to, from, size);
    GlobalUnlock(copy);
  } else if (copy != nullptr) {
    GlobalFree(copy);
    copy = nullptr;
  }
  GlobalUnlock(block);
  return copy;
}

uint32_t CopySelectionToClipboard(HWND window, CEditorInstance* instance) {
  // Active embedded objects are copied by the embedded-object module, which is not here yet.
  if (IsSelectionEmpty(instance)) return 0;
  const bool internal = UsesInternalClipboard(instance);
  HGLOBAL text = nullptr;
  NativeImage image;
  const ErrorCode rc = BuildSelectionData(instance, !internal, &text, &image);
  if (rc != kOk) return EditResult(rc, 0);
  if (!internal) return PlaceOnSystemClipboard(window, instance, text, &image);
  // The slots take over the image. Passing no object record also clears the one from an earlier
  // copy, so a paste cannot mix the two.
  KeepInternalImages(image.handle, static_cast<uint32_t>(image.size), nullptr, 0);
  QueueNotification(instance, QDN_CANPASTECHANGED, 0, 1);
  return 1;
}

void RenderClipboardFormat(HWND window, CEditorInstance* instance, UINT format) {
  HGLOBAL kept = RenderingImage();
  if (kept == nullptr) return;
  HGLOBAL made = nullptr;
  if (format == NativeClipboardFormat()) {
    // A copy, because SetClipboardData takes ownership of what it gets, while the slot's image
    // must remain for the other format.
    made = ShrinkToSize(kept, GlobalSize(kept));
  } else if (format == RtfClipboardFormat()) {
    ErrorCode error = kOk;
    int32_t size = 0;
    made = CallFilterModule(window, instance, kFilterFormatRtf, kept, nullptr, false, &size, &error);
  }
  if (made != nullptr && SetClipboardData(format, made) == nullptr) GlobalFree(made);
}

void RenderAllClipboardFormats(HWND window, CEditorInstance* instance) {
  if (RenderingImage() == nullptr) return;
  // WM_RENDERFORMAT arrives with the clipboard already opened by the requester, so
  // RenderClipboardFormat does not open it; here the window has to do so itself.
  if (OpenClipboard(window)) {
    // Only what this window still promises: another owner's data is not overwritten.
    if (GetClipboardOwner() == window) {
      RenderClipboardFormat(window, instance, NativeClipboardFormat());
      RenderClipboardFormat(window, instance, RtfClipboardFormat());
    }
    CloseClipboard();
  }
  FreeRenderingImage();
}

}  // namespace qd
