// The bridge to the image control module qd34_ic.dll (version 1800), which creates the
// windows of images and signature fields, reads and writes their pictures and lists its
// filters. Loaded on first use and kept until shut-down; the filter lists load it only for
// the call when it is absent.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "objects/object_record.h"
#include "qd34.h"

namespace qd {

struct CEditorInstance;

enum ImageSelector : int {
  kIcErrorCode = 3,
  kIcVersion = 6,
  kIcCreateControl = 8,
  kIcImportFilters = 9,
  kIcExportFilters = 11,
  kIcFreeLibraries = 12,
  kIcClipboardFormats = 14,
  kIcCanPaste = 15,
  kIcClearClipboard = 16,
};

// Messages of the module's windows.
constexpr UINT kImageSetOptions = 1128;
constexpr UINT kImageGetSize = 1129;
constexpr UINT kImageSetOption = 1130;
constexpr UINT kImageGetScale = 1131;
constexpr UINT kImageGetType = 1134;
constexpr UINT kImageCopy = 1136;
constexpr UINT kImageGetFileName = 1624;
constexpr UINT kImageLoadNative = 1626;
constexpr UINT kImagePicture = 1627;
constexpr UINT kImageLoad = 1628;
constexpr UINT kImageSetZoom = 2030;
constexpr UINT kImageDraw = 2033;
constexpr UINT kImageSetResolution = 2139;

#pragma pack(push, 1)
struct ImageLoadRecord {
  uint16_t size;  // 52
  uint16_t format;
  const WCHAR* file_name;
  const void* data;
  uint32_t data_size;
  uint8_t zero[28];
};
struct ImagePictureRecord {
  uint16_t size;  // 80
  int64_t minus_one;
  void* buffer;
  uint32_t buffer_size;
  uint16_t format;
  uint16_t export_first;
  uint16_t export_second;
  uint8_t zero[16];
  uint32_t flags;
  uint16_t quality;
  uint16_t resolution;
  HDC dc;
  const RECT* destination;
  uint16_t export_third;
  uint16_t zero2;
  const RECT* clip;
};
struct ImageCreationRecord {
  int32_t style;
  int32_t one;
  uint8_t zero[28];
};
#pragma pack(pop)
static_assert(sizeof(ImageLoadRecord) == 52);
static_assert(sizeof(ImagePictureRecord) == 80 && offsetof(ImagePictureRecord, flags) == 44 &&
              offsetof(ImagePictureRecord, dc) == 52 && offsetof(ImagePictureRecord, clip) == 72);
static_assert(sizeof(ImageCreationRecord) == 36);

// The entry point of the selector, loading the module when needed; null with the error.
void* ICGetProc(int selector, ErrorCode* error);
// The module's 32-bit error in the component's 16-bit form; 0 stays 0.
ErrorCode TranslateImageError(uint32_t v);
// The module's last error, translated; 0 when none or the module is absent.
ErrorCode TakeImageModuleError(uint8_t* extra);
// Creates the window of an image (control id 0x8000) or a signature field (0x8018) into the
// record being built and loads its picture; source 1 file or memory. kOk or the error.
[[nodiscard]] ErrorCode CreateImageWindow(HWND owner, CEditorInstance* instance, const ObjectInsertRequest& request,
                                          ObjectRecord* record, int source, int control_id);
// A new fixed block with the filter list (wparam 0/2 import, 1/3 export; 2 and 3 joined by
// '|'); null when the module has none.
HGLOBAL GetImageFilterString(WPARAM wparam);

}  // namespace qd
