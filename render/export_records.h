// The fixed records of page export: the image options handed to the painters, the page
// export record of layout reasons 9 and 16, the request records of the export messages, and
// the ExportMarker comment records of page metafiles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "layout/layout_pass.h"
#include "qdwin/types.h"

namespace qd {

#pragma pack(push, 1)
struct ExportImageOptions {
  uint16_t image_options[3];
  uint8_t reserved1[18];
  uint16_t quality_percent;  // 24
  uint16_t resolution;       // 26 dots per inch
  uint8_t reserved2[4];
  uint16_t format;             // 32
  uint16_t second_resolution;  // 34
  uint8_t reserved3[4];
};

struct PageSvgRequest {  // lParam of QDM_GETPAGESVG
  uint16_t size;
  uint16_t export_flags;  // 2
  uint16_t reserved;
  uint16_t image_resolution;  // 6
};

struct ViewSvgOptions {  // wParam of QDM_GETVIEWSVG/EX
  uint16_t size;
  uint32_t export_flags;      // 2
  uint16_t image_resolution;  // 6
};

struct ViewSvgArea {  // lParam of QDM_GETVIEWSVG/EX
  RECT rect;  // client pixels; empty: the whole client area
  int32_t first_line;
  int32_t last_line;
};

struct ViewMetafileRequest {  // lParam of QDM_GETVIEWMETAFILE
  uint16_t size;
  RECT rect;           // 2
  int32_t first_line;  // 18
  int32_t last_line;   // 22
  uint16_t image_resolution;  // 26
};

struct ExportMarkerPageStart {
  uint32_t tag, type;
  uint32_t zero1, zero2;
  int32_t page_width, page_height;
};

struct ExportMarkerHeader {
  uint32_t tag, type;
};
#pragma pack(pop)

static_assert(sizeof(ExportImageOptions) == 40);
static_assert(offsetof(ExportImageOptions, quality_percent) == 24 && offsetof(ExportImageOptions, resolution) == 26 &&
              offsetof(ExportImageOptions, format) == 32 && offsetof(ExportImageOptions, second_resolution) == 34);
static_assert(offsetof(PageSvgRequest, export_flags) == 2 && offsetof(PageSvgRequest, image_resolution) == 6);
static_assert(offsetof(ViewSvgOptions, export_flags) == 2 && offsetof(ViewSvgOptions, image_resolution) == 6);
static_assert(offsetof(ViewSvgArea, first_line) == 16 && offsetof(ViewSvgArea, last_line) == 20);
static_assert(offsetof(ViewMetafileRequest, rect) == 2 && offsetof(ViewMetafileRequest, first_line) == 18 &&
              offsetof(ViewMetafileRequest, last_line) == 22 && offsetof(ViewMetafileRequest, image_resolution) == 26);
static_assert(sizeof(ExportMarkerPageStart) == 24 && sizeof(ExportMarkerHeader) == 8);

constexpr uint32_t kExportMarkerTag = 0x5144;
enum ExportMarkerType : uint32_t {
  kMarkerPageStart = 3,
  kMarkerPageEnd = 4,
  kMarkerLinkStart = 5,
  kMarkerLinkEnd = 6,
  kMarkerTarget = 7,
  kMarkerFormFieldStart = 8,
  kMarkerFormFieldEnd = 9,
  kMarkerSignatureStart = 0x11,
  kMarkerSignatureEnd = 0x12,
};

// Export flags.
constexpr uint32_t kExportBackground = 0x1;
constexpr uint32_t kExportHeadersFooters = 0x2;
constexpr uint32_t kExportBody = 0x4;
constexpr uint32_t kExportBoundaries = 0x8;
constexpr uint32_t kExportOutlines = 0x10;
constexpr uint32_t kExportDesk = 0x80;
constexpr uint32_t kExportViewPixels = 0x100;
constexpr uint32_t kExportStructure = 0x400;


}  // namespace qd
