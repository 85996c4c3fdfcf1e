/*
 * Carries object pictures between the host, image windows and memory, using owner notifications
 * and window messages. A host picture arrives as a global memory block, is loaded into an image
 * window and then freed. In the other direction an image window's picture is read into a vector,
 * which RenderObjectPicture lends to the host for the length of one notification. The signature
 * placeholder is recorded here as a metafile and loaded with the same message as a host picture.
 */
#include "objects/object_picture.h"

#include <algorithm>
#include <cstring>

#include "core/owner_road.h"
#include "objects/image_module.h"
#include "objects/object_record.h"
#include "objects/object_paint_records.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "render/draw_fills.h"

namespace qd {
namespace {

constexpr uint32_t kOwnFormatFlags = 0x6100;
constexpr uint16_t kPurposeOwnerDcFirst = 2;
constexpr uint16_t kPurposeOwnerDcSecond = 5;
constexpr COLORREF kPlaceholderGrey = 0xF0F0F0;
constexpr ErrorCode kErrorNoObjectPicture = 0x3B1F;
constexpr ErrorCode kErrorObjectPictureLoad = 0x3B20;

// Both passes of ReadImagePicture start from a fresh record with the same settings, so the size
// asked for and the data fetched concern the same picture.
ImagePictureRecord PictureRecord(uint16_t format, uint32_t flags, uint16_t quality, uint16_t resolution) {
  ImagePictureRecord record{};
  record.size = sizeof(ImagePictureRecord);
  record.minus_one = -1;
  record.format = format;
  record.flags = flags;
  record.quality = quality;
  record.resolution = resolution;
  return record;
}

}  // namespace

HWND RenderObjectAsImage(HWND owner, HWND image, int32_t width, int32_t height, uint16_t id, int kind,
                         uintptr_t option, ErrorCode* error) {
  *error = kOk;
  ObjectPictureRequest request{};
  request.size = sizeof(ObjectPictureRequest);
  request.id = id;
  request.width = width;
  request.height = height;
  request.kind = static_cast<uint16_t>(kind);
  request.form = kPictureMetafile;
  // The answer is a memory handle that this function now owns; from here on every path must free
  // it.
  auto block = reinterpret_cast<HGLOBAL>(
      NotifyOwnerOfWindow(owner, QDN_GETOBJECTPICTURE, 0, reinterpret_cast<LPARAM>(&request)));
  if (block == nullptr) {
    *error = kErrorNoObjectPicture;
    return nullptr;
  }
  HWND window = image;
  if (window == nullptr) {
    ErrorCode ignored = kOk;
    using Create = HWND (*)(HWND, int, const RECT*, const ImageCreationRecord*);
    auto create = reinterpret_cast<Create>(ICGetProc(kIcCreateControl, &ignored));
    ImageCreationRecord creation{};
    creation.style = static_cast<int32_t>(WS_CHILD | WS_CLIPSIBLINGS);
    creation.one = 1;
    const RECT rect{0, 0, 100, 100};
    // When no window can be made the code carries on with null, so that the block is still freed
    // before the error is reported.
    window = create != nullptr ? create(owner, kImageControlId, &rect, &creation) : nullptr;
  }
  const SIZE_T held = GlobalSize(block);
  const void* bits = GlobalLock(block);
  ImageLoadRecord load{};
  load.size = sizeof(ImageLoadRecord);
  load.format = kPictureMetafile;
  load.data = bits;
  // The host's size, never past its block.
  load.data_size = static_cast<uint32_t>(std::min<SIZE_T>(request.picture_size != 0 ? request.picture_size : held, held));
  const bool loaded = window != nullptr && bits != nullptr &&
                      (SendMessageW(window, kImageLoad, 0, reinterpret_cast<LPARAM>(&load)) & 0xFFFF) != 0;
  if (bits != nullptr) GlobalUnlock(block);
  // SendMessageW returns only after the window has handled the load, so load.data need not outlive
  // this point.
  GlobalFree(block);
  if (!loaded) {
    *error = kErrorObjectPictureLoad;
    // A window passed in by the caller survives a failed load; only one created here is destroyed.
    if (window != nullptr && window != image) DestroyWindow(window);
    return nullptr;
  }
  if (option != 0) SendMessageW(window, kImageSetOptions, option, 0);
  return window;
}

std::vector<uint8_t> ReadImagePicture(HWND image, uint16_t format, uint32_t flags, uint16_t quality,
                                      uint16_t resolution) {
  std::vector<uint8_t> bytes;
  if (image == nullptr) return bytes;
  ImagePictureRecord record = PictureRecord(format, flags, quality, resolution);
  // First pass: with no buffer in the record the window reports the size it needs.
  if (SendMessageW(image, kImagePicture, 0, reinterpret_cast<LPARAM>(&record)) == 0 || record.buffer_size == 0) {
    return bytes;
  }
  bytes.resize(record.buffer_size);
  ImagePictureRecord fill = PictureRecord(format, flags, quality, resolution);
  fill.buffer = bytes.data();
  fill.buffer_size = static_cast<uint32_t>(bytes.size());
  // The second pass reports its own size. One larger than the buffer is refused; a smaller one
  // trims the vector, so 1200 announced and 1150 delivered returns 1150 bytes.
  if (SendMessageW(image, kImagePicture, 0, reinterpret_cast<LPARAM>(&fill)) == 0 || fill.buffer_size > bytes.size()) {
    bytes.clear();
    return bytes;
  }
  bytes.resize(fill.buffer_size);
  return bytes;
}

LRESULT RenderObjectPicture(HWND owner, HWND image, WPARAM wparam, const RECT& rect, uint16_t purpose,
                            uint64_t* result) {
  const std::vector<uint8_t> picture = ReadImagePicture(image, 0, kOwnFormatFlags);
  // *result is left unwritten on this path, so callers must initialise it, as DrawImageInView
  // does.
  if (picture.empty()) return 0;
  ImageDataRecord record{};
  record.size = sizeof(ImageDataRecord);
  record.destination = rect;
  // Points into the local vector, so the data is valid only until the notification returns.
  record.data = picture.data();
  record.data_size = static_cast<uint32_t>(picture.size());
  record.purpose = purpose;
  const bool owner_dc = purpose == kPurposeOwnerDcFirst || purpose == kPurposeOwnerDcSecond;
  if (owner_dc) record.owner_dc = GetDC(owner);
  const LRESULT answer = NotifyOwnerOfWindow(owner, QDN_DRAWIMAGEDATA, wparam, reinterpret_cast<LPARAM>(&record));
  // Tests the handle and not the purpose, because GetDC can fail and leave nothing to release.
  if (record.owner_dc != nullptr) ReleaseDC(owner, record.owner_dc);
  if (result) *result = record.result;
  return answer;
}

LRESULT LoadSignaturePlaceholder(HWND image, HDC ic, int32_t width, int32_t height) {
  if (image == nullptr || ic == nullptr || width <= 0 || height <= 0) return 0;
  // The frame is in hundredths of a millimetre, 2540 to the inch against 1440 twips, so a width of
  // 2880 twips becomes 5080.
  const RECT frame{0, 0, MulDiv(width, 2540, 1440), MulDiv(height, 2540, 1440)};
  HDC dc = CreateEnhMetaFileW(ic, nullptr, &frame, nullptr);
  if (dc == nullptr) return 0;
  const int dpi_x = GetDeviceCaps(ic, LOGPIXELSX);
  const int dpi_y = GetDeviceCaps(ic, LOGPIXELSY);
  // Drawing is in pixels of the reference device: 2880 twips at 96 dpi are 192.
  const int w = MulDiv(width, dpi_x, 1440);
  const int h = MulDiv(height, dpi_y, 1440);
  FillSolidRect(dc, RECT{0, 0, w, h}, kPlaceholderGrey);
  // About half a millimetre, but at least one pixel: at 96 dpi, 52 gives 1.97, rounded to 2.
  const int bar = std::max(1, MulDiv(52, dpi_y, 2540));
  // A line at two thirds of the height with a twentieth of the width free on each side: for 200 by
  // 90 it runs from 10 to 190 at row 60.
  FillSolidRect(dc, RECT{w / 20, 2 * h / 3, 19 * w / 20, 2 * h / 3 + bar}, 0x000000);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  if (metafile == nullptr) return 0;
  const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
  std::vector<BYTE> bits(size);
  LRESULT answer = 0;
  if (size != 0 && GetEnhMetaFileBits(metafile, size, bits.data()) == size) {
    ImageLoadRecord load{};
    load.size = sizeof(ImageLoadRecord);
    load.format = kPictureMetafile;
    load.data = bits.data();
    load.data_size = size;
    answer = SendMessageW(image, kImageLoad, 0, reinterpret_cast<LPARAM>(&load));
  }
  // The bits were copied out, so the metafile is deleted whether or not the load took place.
  DeleteEnhMetaFile(metafile);
  return answer;
}

}  // namespace qd
