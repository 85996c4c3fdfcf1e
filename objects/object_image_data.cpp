// New picture data set through the attributes (see object_image_data.h).
#include "objects/object_image_data.h"

#include "core/editor_instance.h"
#include "layout/formatting_ic_cache.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects/image_module.h"
#include "objects/object_list.h"
#include "objects/object_picture.h"
#include "objects/object_record.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {
namespace {

constexpr WPARAM kReadScaleOption = 0x8000;
constexpr uint32_t kNothingToLoad = 1;

// As at insertion: the data pointer is a file name without a length and the picture's bytes
// with one; the second pointer, when the first is null, the picture's bytes.
ImageLoadRecord LoadRecordOf(const ObjectInsertRequest& rq) {
  ImageLoadRecord load{};
  load.size = sizeof(ImageLoadRecord);
  load.format = static_cast<uint16_t>(rq.data_format);
  if (rq.data != nullptr) {
    if (rq.data_length == 0) {
      load.file_name = static_cast<const WCHAR*>(rq.data);
    } else {
      load.data = rq.data;
    }
  } else {
    load.data = rq.second_data;
  }
  // A file name goes without a size, since data stays null then; bytes from either pointer take
  // the request's length.
  load.data_size = load.data != nullptr ? rq.data_length : 0;
  return load;
}

// The percentage that shows length at the size shown: 1500 of 3000 gives 50. It stays within 1 to
// 65535 to fit the entry's field, and a length of 0 or less gives 100.
uint16_t ScaleFor(int32_t shown, int32_t length) {
  if (length <= 0) return 100;
  const int32_t s = MulDiv(shown, 100, length);
  return static_cast<uint16_t>(s < 1 ? 1 : (s > 0xFFFF ? 0xFFFF : s));
}

}  // namespace

bool HasNewImageData(const ObjectInsertRequest& request) {
  return request.data != nullptr || request.second_data != nullptr;
}

ErrorCode LoadNewImageData(HDC dc, const CEditorInstance* instance, uint16_t id, const ObjectInsertRequest& request,
                           bool* sized) {
  *sized = false;
  ObjectRecord r{};
  // An unknown object, one without a window or one of another kind is no error: the answer is kOk
  // with *sized false.
  if (GetObjectEntry(id, &r) == 0 || r.window == nullptr) return kOk;
  const int kind = GetObjectKind(r);
  if (kind != kKindImage && kind != kKindSignature) return kOk;
  const ImageLoadRecord load = LoadRecordOf(request);
  const auto answer = static_cast<uint32_t>(SendMessageW(r.window, kImageLoad, 0, reinterpret_cast<LPARAM>(&load)));
  // A low word of 0 means that no picture was loaded, and the high word then holds the reason.
  // Reason 1 passes as success with nothing changed, and reason 0 becomes QDERR_IMAGE_NO_SOURCE.
  if ((answer & 0xFFFF) == 0) {
    const uint32_t code = answer >> 16;
    if (code == kNothingToLoad) return kOk;
    return code != 0 ? static_cast<ErrorCode>(code) : static_cast<ErrorCode>(QDERR_IMAGE_NO_SOURCE);
  }
  // The size the window reports at its zoom, in the editor's twips.
  const auto size = static_cast<uint32_t>(SendMessageW(r.window, kImageGetSize, 0, 0));
  // Both answers pack the width in the low word and the height in the high word; the load's own
  // answer stands in when the window reports no width.
  const uint32_t pixels = (size & 0xFFFF) != 0 ? size : answer;
  const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  const int zoom = instance->zoom > 0 ? instance->zoom : 100;
  // Changes go into a copy, because r must keep the old size and scales for the shown size and for
  // the comparison below.
  ObjectRecord now = r;
  // 144000 is 1440 twips per inch times 100 percent: 200 pixels at 96 dpi and zoom 100 give 3000
  // twips.
  now.width = MulDiv(static_cast<int>(pixels & 0xFFFF), 144000, dpi * zoom);
  now.height = PixelsToTwips(static_cast<int>(pixels >> 16), dpi, zoom);
  // Bit 0 marks the placeholder. RestoreSignaturePlaceholder refuses while it is set, so a loaded
  // picture has to clear it.
  if (kind == kKindSignature) now.object_bits = static_cast<int16_t>(now.object_bits & ~1);
  if (request.flags & kRequestKeepShownSize) {
    SendMessageW(r.window, kImageSetOption, kReadScaleOption, 0);
    const auto scale = static_cast<uint32_t>(SendMessageW(r.window, kImageGetScale, 0, 0));
    if ((scale & 0xFFFF) != 0 && (scale >> 16) != 0) {
      now.horizontal_scale = static_cast<uint16_t>(scale & 0xFFFF);
      now.vertical_scale = static_cast<uint16_t>(scale >> 16);
    } else {
      // The control cannot tell: the scales that keep the object at the size it shows.
      now.horizontal_scale = ScaleFor(ScaledWidth(r), now.width);
      // An old height of 2000 at 50 percent shows 1000; with a new height of 4000 the scale
      // becomes 25.
      now.vertical_scale = ScaleFor(ScaledHeight(r), now.height);
    }
  } else {
    // The scales stay as they were, so the window has to take the new picture's scaled size.
    SetWindowPos(r.window, nullptr, 0, 0, TwipsToPixels(ScaledWidth(now), dpi, zoom),
                 TwipsToPixels(ScaledHeight(now), dpi, zoom), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  *sized = now.width != r.width || now.height != r.height || now.horizontal_scale != r.horizontal_scale ||
           now.vertical_scale != r.vertical_scale;
  (void)SetObjectEntry(id, now);
  NoteObjectGeometryChanged(id);
  InvalidateRect(r.window, nullptr, TRUE);
  return kOk;
}

bool RestoreSignaturePlaceholder(const CEditorInstance* instance, uint16_t id, bool* sized) {
  *sized = false;
  ObjectRecord r{};
  if (GetObjectEntry(id, &r) == 0 || r.window == nullptr || GetObjectKind(r) != kKindSignature ||
      (r.object_bits & 1) != 0) {
    return false;
  }
  ObjectRecord now = r;
  // The shown size becomes the plain size, so that scales of 100 leave it unchanged: 3000 at 50
  // percent becomes 1500 at 100.
  now.width = ScaledWidth(r);
  now.height = ScaledHeight(r);
  now.horizontal_scale = now.vertical_scale = 100;
  now.object_bits = static_cast<int16_t>(now.object_bits | 1);
  HDC ic = GetFormattingIC(instance);
  const LRESULT answer = LoadSignaturePlaceholder(r.window, ic, now.width, now.height);
  // Released before the answer is tested, so the failing path gives it back too.
  if (ic != nullptr) (void)ReleaseFormattingIC(ic);
  // The entry is written only after this test, so a failed drawing leaves it as it was.
  if ((answer & 0xFFFF) == 0) return false;
  *sized = now.width != r.width || now.height != r.height || now.horizontal_scale != r.horizontal_scale ||
           now.vertical_scale != r.vertical_scale;
  (void)SetObjectEntry(id, now);
  if (*sized) NoteObjectGeometryChanged(id);
  InvalidateRect(r.window, nullptr, TRUE);
  return true;
}

}  // namespace qd
