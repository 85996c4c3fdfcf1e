// HandleClipboardMessage: cut, copy and paste, QDM_REPLACESEL and QDM_PASTEFORMAT, the
// delayed renderings of the system clipboard, the paste formats and the can-copy and
// can-paste queries. Each message passes the error part of its result to ReportError.
//
// A paste deletes the selection before the data goes in (object codes only collapse it),
// so a paste whose data turns out unusable still reports the deletion as a change.
#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "core/window_dc.h"
#include "edit/edit_bits.h"
#include "edit/selection_ends.h"
#include "exchange/paste_codes.h"
#include "exchange/selection_copy.h"
#include "exchange/transfer_formats.h"
#include "exchange/transfer_insert.h"
#include "fields/field_services.h"
#include "io/native_insertion.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "objects/object_clipboard.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "undo/undo_data.h"

namespace qd {
namespace {

// The two deletion masks differ only in bit 0x2000, which the QDM_REPLACESEL path adds. Both
// contain 0x8000000, the bit that kReplaceTracked names for the insertion.
constexpr uint32_t kDeleteForPaste = 0x8008000;
constexpr uint32_t kDeleteForReplace = 0x800A000;
constexpr uint32_t kRedrawAfterPaste = 0x2000480;
constexpr uint32_t kRedrawAfterReplace = 0x80;
constexpr uint32_t kReplaceTracked = 0x8000000;
constexpr uint32_t kStyleNoSettle = 0x40;
constexpr uint32_t kBehaviourNoContentNotice = 0x200;
constexpr int kImageWindowId = 0x8000;
constexpr int kTextFrameId = 0x8007;

// Protection of copying belongs to the fields code, which has no copy rule yet.
bool CanCopySelection(const CEditorInstance* /*instance*/) { return true; }

// The gate shared by Paste, Cut and CanPaste: either an editable selection or an editable current
// form field is enough.
bool IsPasteEditable(const CEditorInstance* instance) {
  return IsSelectionEditable(instance) != 0 || CanEditCurrentFormField(instance);
}

// Paste calls this only when the insertion changed the text without an error. The request bits go
// in before ReformatAndDisplay, so that this pass already works with them.
void AfterInsertion(HWND window, UINT message, CEditorInstance* instance, uint32_t count, uint16_t object_id) {
  instance->layout_request_bits |= message == QDM_REPLACESEL ? kRedrawAfterReplace : kRedrawAfterPaste;
  if ((instance->style_options & kStyleNoSettle) == 0) instance->layout_request_bits |= kRequestSettleCaret;
  (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
  // QDM_REPLACESEL attaches no undo data here. For the pastes the pointer argument carries a plain
  // number, not an address: object id 12 with count 1 attaches 12, object id 0 with count 5
  // attaches 5.
  if (message != QDM_REPLACESEL) {
    const uintptr_t attached = object_id != 0 ? object_id : count;
    AttachUndoData(window, message, 0, reinterpret_cast<const void*>(attached), instance);
  }
}

// Settles the source, clears the way for it, inserts and then lays out. The result packs an error
// and a status, and a change made by either the deletion or the insertion counts.
uint32_t Paste(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (!IsPasteEditable(instance)) return kStatusUnchanged;
  TransferSource source;
  // WM_PASTE picks the code itself, while QDM_PASTEFORMAT has the requested one checked.
  // QDM_REPLACESEL sets no code and is therefore exempt from the kPasteNone test; its data is the
  // text behind lparam.
  if (message == WM_PASTE) source.code = ChoosePasteCode(window, instance, nullptr);
  if (message == QDM_PASTEFORMAT) source.code = IsPasteCodeAvailable(window, instance, static_cast<uint16_t>(wparam));
  if (message != QDM_REPLACESEL && source.code == kPasteNone) return kStatusUnchanged;
  source.text = reinterpret_cast<const void*>(lparam);
  WindowDc dc(window);
  if (dc.get() != nullptr) (void)SetTwipsMapping(dc.get(), instance->scroll_x, instance->zoom, 1, instance);
  uint32_t deleted = kStatusUnchanged;
  if (message != QDM_REPLACESEL && IsObjectPasteCode(source.code)) {
    CollapseSelectionToCaret(window, instance, dc.get());
  } else {
    deleted = DeleteSelectionBeforeInsertion(window, instance,
                                             message == QDM_REPLACESEL ? kDeleteForReplace : kDeleteForPaste);
    // A refused deletion ends the paste before anything is inserted. Its error is kept for
    // ReportError, but the status goes back as unchanged.
    if (StatusOf(deleted) == kStatusRefused) return EditResult(ErrorOf(deleted), kStatusUnchanged);
  }
  uint32_t options = kInsertOptionsPaste;
  // QDM_REPLACESEL carries its caller's edit flags: only their tracked-change bit tracks it.
  if (message == QDM_REPLACESEL) options = (options & ~kReplaceTracked) | (static_cast<uint32_t>(wparam) & kReplaceTracked);
  if (instance->top_control_window != window) options |= kInsertOptionsNotTopControl;
  uint32_t count = 0;
  uint16_t object_id = 0;
  const uint32_t inserted = InsertTransferData(window, dc.get(), message, source, instance, options, &count, &object_id);
  if (StatusOf(inserted) == kStatusChanged && ErrorOf(inserted) == kOk) {
    AfterInsertion(window, message, instance, count, object_id);
  }
  // The deletion must be counted too: if the selection went away and the insertion then failed,
  // the text still differs from before.
  const bool changed = StatusOf(deleted) == kStatusChanged || StatusOf(inserted) == kStatusChanged;
  if (!changed) return inserted;
  if ((instance->behaviour_options & kBehaviourNoContentNotice) == 0) QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  // The insertion's error wins over the deletion's, which is passed on only when the insertion
  // reports kOk.
  return EditResult(ErrorOf(inserted) != kOk ? ErrorOf(inserted) : ErrorOf(deleted), kStatusChanged);
}

// Tries the selected picture, then a selected host object, then the text selection; the first that
// applies ends the search. Cut relies on the answer 1 to go on.
uint32_t Copy(HWND window, CEditorInstance* instance) {
  // A selected image goes through the image module; a chart, barcode or drawing as the
  // host's private data.
  if (CopySelectedPicture(window, instance) != 0) return 1;
  // Zero means that no host object was copied, so the search goes on to the text.
  const uint32_t object = CopySelectedHostObject(window, instance);
  if (object != 0) return object;
  if (!CanCopySelection(instance)) return 1;
  return CopySelectionToClipboard(window, instance);
}

// Copies first and deletes only if the copy answered exactly 1; with another answer the content
// stays. Copy also answers 1 when copying is not allowed, so CanCopySelection has to be asked
// before it.
uint32_t Cut(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (!IsPasteEditable(instance) || !CanCopySelection(instance)) return 1;
  const uint32_t copied = Copy(window, instance);
  if (copied != 1) return copied;
  return static_cast<uint32_t>(HandleClearMessage(window, WM_CLEAR, wparam, lparam, instance));
}

// An active object window makes copying possible even with an empty selection.
bool CanCopy(const CEditorInstance* instance) {
  return CanCopySelection(instance) && (instance->active_object_window != nullptr || !IsSelectionEmpty(instance));
}

// Without an active object window, an available paste code is enough. With one, the code must also
// suit that window's control id: a text frame with kPasteImage as the chosen code answers false.
bool CanPaste(HWND window, const CEditorInstance* instance) {
  if (!IsPasteEditable(instance)) return false;
  const uint16_t code = ChoosePasteCode(window, instance, nullptr);
  if (code == kPasteNone) return false;
  if (instance->active_object_window == nullptr) return true;
  switch (GetDlgCtrlID(instance->active_object_window)) {
    case kImageWindowId: return code == kPasteImage || code == kPasteImageObject;
    case kTextFrameId: return code == kPasteNativeObject || code == kPasteNative;
    default: return false;
  }
}

uint32_t Dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  switch (message) {
    case WM_CUT:
      return Cut(window, wparam, lparam, instance);
    case WM_COPY:
      return Copy(window, instance);
    case WM_PASTE:
    case QDM_PASTEFORMAT:
    case QDM_REPLACESEL:
      return Paste(window, message, wparam, lparam, instance);
    case WM_RENDERFORMAT:
      // With the internal clipboard nothing is rendered and the answer is 1 instead of 0.
      if (UsesInternalClipboard(instance)) return 1;
      RenderClipboardFormat(window, instance, static_cast<UINT>(wparam));
      return 0;
    case WM_RENDERALLFORMATS:
      RenderAllClipboardFormats(window, instance);
      return 1;
    case WM_DESTROYCLIPBOARD:
      // Losing the clipboard ends the need for the image kept for delayed rendering, and what can
      // be pasted may have changed, hence the notification.
      FreeRenderingImage();
      QueueNotification(instance, QDN_CANPASTECHANGED, 0, 1);
      return 1;
    case QDM_GETPASTEFORMATS:
      // The array comes in lparam and the number that goes with it in wparam. The answer is no
      // packed result, so HandleClipboardMessage returns it before splitting off an error.
      return ListPasteCodes(window, instance, reinterpret_cast<uint32_t*>(lparam), static_cast<uint32_t>(wparam));
    case QDM_CANCOPY:
      return CanCopy(instance) ? 1 : 0;
    case QDM_CANPASTE:
      return CanPaste(window, instance) ? 1 : 0;
    default:
      return 0;
  }
}

}  // namespace

// Dispatch does the work; this function separates the error from the status and reports the error
// in one place for the messages with packed results.
LRESULT HandleClipboardMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  const uint32_t result = Dispatch(window, message, wparam, lparam, instance);
  if (message == QDM_GETPASTEFORMATS) return result;
  ReportError(window, ErrorOf(result));
  // A change answers 2; otherwise the packed result, error and status, goes back whole.
  if (StatusOf(result) == kStatusChanged) return kStatusChanged;
  return static_cast<LRESULT>(result);
}

}  // namespace qd
