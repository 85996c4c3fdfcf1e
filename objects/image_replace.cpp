/*
 * Swaps the picture inside the selected object's existing window and carries the new size into its
 * record. The control loads the given data or pastes the clipboard, and its answer holds the size
 * in pixels. That size is converted to twips in a copy of the record, which is stored before the
 * geometry change is noted and the caret placed. A failed load returns before the stored record is
 * touched.
 */
#include "objects/image_replace.h"

#include "core/editor_instance.h"
#include "core/window_dc.h"
#include "layout/layout_requests.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects/image_module.h"
#include "objects/object_anchoring.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {
namespace {

constexpr uint32_t kRedrawObjects = 0x400;
constexpr WPARAM kReadScaleOption = 0x8000;

}  // namespace

uint32_t ReplaceSelectedPicture(HWND editor, CEditorInstance* instance, const void* load_record, bool take_signature) {
  HWND window = instance->selected_object_window;
  const uint16_t id = window != nullptr ? GetObjectIdFromWindow(window) : uint16_t{0};
  ObjectRecord r{};
  if (id == 0 || GetObjectEntry(id, &r) == 0 || !IsLive(r) || r.window == nullptr) return 0;
  const int kind = GetObjectKind(r);
  if (kind != kKindImage && !(take_signature && kind == kKindSignature)) return 0;
  uint32_t answer = 0;
  if (load_record != nullptr) {
    answer = static_cast<uint32_t>(SendMessageW(r.window, kImageLoad, 0, reinterpret_cast<LPARAM>(load_record)));
  } else if (SendMessageW(r.window, WM_PASTE, 0, 0) != 0) {
    // A paste answers only success or failure, so the size is asked for separately.
    answer = static_cast<uint32_t>(SendMessageW(r.window, kImageGetSize, 0, 0));
  }
  // A width of 0 is a failure; an answer without any error gets QDERR_IMAGE_NO_SOURCE.
  if ((answer & 0xFFFF) == 0) return answer != 0 ? answer : static_cast<uint32_t>(QDERR_IMAGE_NO_SOURCE) << 16;
  WindowDc dc(editor);
  const int dpi = GetEffectiveDpi(dc.get(), instance, LOGPIXELSX);
  const int zoom = instance->zoom > 0 ? instance->zoom : 100;
  const int w = static_cast<int>(answer & 0xFFFF);
  const int h = static_cast<int>((answer >> 16) & 0xFFFF);
  // The zoom is divided out: 96 pixels at 96 dpi and 200 percent give 720 twips.
  r.width = MulDiv(w, 144000, dpi * zoom);
  r.height = PixelsToTwips(h, dpi, zoom);
  // Clears the bit that CreateImageWindow sets for an empty signature field.
  r.object_bits = static_cast<int16_t>(r.object_bits & ~1);
  if (kind == kKindSignature) {
    SendMessageW(r.window, kImageSetOption, kReadScaleOption, 0);
    const auto scale = static_cast<uint32_t>(SendMessageW(r.window, kImageGetScale, 0, 0));
    // Both halves must be nonzero, or the old scales stay.
    if ((scale & 0xFFFF) != 0 && (scale >> 16) != 0) {
      r.horizontal_scale = static_cast<uint16_t>(scale & 0xFFFF);
      r.vertical_scale = static_cast<uint16_t>(scale >> 16);
    }
  } else {
    SetWindowPos(r.window, nullptr, 0, 0, TwipsToPixels(ScaledWidth(r), dpi, zoom),
                 TwipsToPixels(ScaledHeight(r), dpi, zoom), SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
  }
  (void)SetObjectEntry(id, r);
  NoteObjectGeometryChanged(id);
  (void)PlaceCaretAtObject(editor, instance, id);
  instance->layout_request_bits |= kRedrawObjects;
  InvalidateRect(r.window, nullptr, TRUE);
  return 2;
}

}  // namespace qd
