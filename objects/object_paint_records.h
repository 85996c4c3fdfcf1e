// The records the object painters hand to the host: the draw record of QDN_DRAWOBJECT, the
// picture request of QDN_GETOBJECTPICTURE and the picture-data record of QDN_DRAWIMAGEDATA,
// and the signature field markers of page metafiles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdwin/types.h"

namespace qd {

#pragma pack(push, 1)
struct ObjectDrawRecord {  // lParam of QDN_DRAWOBJECT; wParam the DC
  uint16_t size;           // 30
  uint16_t id;
  uint16_t on_page;        // 0 a view, 1 a printed or exported page
  RECT rect;               // view: (0, 0, width, height) at the moved origin; page: device rectangle
  uint16_t kind;           // 7 chart, 8 barcode, 9 drawing
  uint32_t active_hosted;  // 1 for the activated object in hosted display
  uint16_t zero;
};
struct ObjectPictureRequest {  // lParam of QDN_GETOBJECTPICTURE
  uint16_t size;               // 40
  uint16_t id;
  int32_t width, height;  // device units of the target
  uint16_t kind;
  uint16_t form;  // 7 enhanced metafile, 8 SVG text
  uint16_t zero;
  uint16_t active;         // SVG export only
  uint32_t picture_size;   // the host's
  uint8_t zero2[16];
};
struct ImageDataRecord {  // lParam of QDN_DRAWIMAGEDATA; wParam the target DC or 0
  uint16_t size;          // 68
  RECT destination;
  const void* data;
  uint32_t data_size;
  uint64_t result;
  uint32_t second_result;
  uint16_t purpose;
  HDC owner_dc;  // purposes 2 and 5
  uint8_t zero[16];
};
struct SignatureMarkerStart {  // followed by the name and the info string, UTF-16 with zeros
  uint32_t tag, type;
  RECT rect;
  uint32_t zero;
  uint32_t name_bytes, info_bytes;
};
#pragma pack(pop)

static_assert(sizeof(ObjectDrawRecord) == 30 && offsetof(ObjectDrawRecord, kind) == 22);
static_assert(sizeof(ObjectPictureRequest) == 40 && offsetof(ObjectPictureRequest, picture_size) == 20);
static_assert(sizeof(ImageDataRecord) == 68 && offsetof(ImageDataRecord, result) == 30 &&
              offsetof(ImageDataRecord, purpose) == 42 && offsetof(ImageDataRecord, owner_dc) == 44);
static_assert(sizeof(SignatureMarkerStart) == 36);

constexpr uint16_t kPictureMetafile = 7;
constexpr uint16_t kPictureSvg = 8;

}  // namespace qd
