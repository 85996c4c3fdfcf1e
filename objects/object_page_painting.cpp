// Objects on printed and exported pages: one object at its rectangle on the printer, in a
// page metafile or in an SVG document, and the objects placed as characters in one line.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "core/owner_road.h"
#include "layout/layout_pass.h"
#include "layout/layout_requests.h"
#include "layout/line_format_record.h"
#include "layout/line_position_map.h"
#include "layout/output_device.h"
#include "layout/twips_mapping.h"
#include "objects/anchor_mark.h"
#include "objects/character_object_view_painting.h"
#include "objects/image_module.h"
#include "objects/object_anchor.h"
#include "objects/object_frame_painting.h"
#include "objects/object_list.h"
#include "objects/object_paint_records.h"
#include "objects/object_painting.h"
#include "objects/object_picture.h"
#include "objects/object_selection_frame.h"
#include "objects/object_watcher.h"
#include "qd34.h"
#include "qdsvggen.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "render/device_mapping.h"
#include "render/draw_fills.h"
#include "render/export_records.h"
#include "store/text_block.h"

namespace qd {
namespace {

// Draws objects onto a printer, a page metafile or an SVG document. PaintLineObjects finds the
// objects standing as characters in a line, works out their rectangles and hands each to
// PaintObjectToTarget, or to the view's painter for a nested window. PaintObjectToTarget maps the
// rectangle to the device, chooses a drawing routine by object kind and then adds overlays and the
// anchor mark. ObjectPage carries the target, output context, flags and export options through all
// of these steps. With a device context, image windows and the host draw into it directly; for SVG
// their picture data is fetched and embedded.
constexpr uint32_t kBehaviour2HideDrawingOutlines = 0x1;
constexpr uint16_t kStateObjectsDimmed = 0x10;
constexpr uint16_t kOtherWindowDrawFlags = 0x2E;
constexpr int32_t kStrikeBand = 15;
constexpr int32_t kOutlineWidth = 15;
constexpr uint16_t kDefaultQuality = 100;
constexpr uint32_t kSvgImageFlags = 0x2100;
constexpr uint32_t kSvgOpaqueImageFlags = 0x6100;
// Serves both as the inset from the box's edge and as the thickness of the frame line.
constexpr int32_t kPlaceholderFrame = 15;
constexpr int32_t kPlaceholderTextHeight = 200;
constexpr int32_t kCrossWidth = 30;

const WCHAR kPlaceholderFace[] = u"Arial";

const WCHAR* Text(CWideString* s) { return s != nullptr ? s->GetText() : nullptr; }
int Length(CWideString* s) { return s != nullptr ? s->GetLength() : 0; }

// The object's own setting wins over the export options, and 0 counts as not set in both. With
// neither, the quality is 100.
uint16_t ExportQuality(const ObjectRecord& r, const ExportImageOptions* options) {
  if (r.save_quality != 0) return static_cast<uint16_t>(r.save_quality);
  if (options != nullptr && options->quality_percent != 0) return options->quality_percent;
  return kDefaultQuality;
}
// Follows the same order as ExportQuality but has no default of its own: 0 is passed on when
// neither source sets a resolution.
uint16_t ExportResolution(const ObjectRecord& r, const ExportImageOptions* options) {
  if (r.save_resolution != 0) return static_cast<uint16_t>(r.save_resolution);
  return options != nullptr ? options->resolution : 0;
}

// Adds the page origin first, then maps. For the printer the mapping is taken from the DC itself,
// so this must run while the DC is still mapped in twips, before PaintObjectToTarget resets it.
RECT DeviceRectOnPage(const ObjectPage& page, const CEditorInstance* instance, const RECT& rect) {
  RECT r = rect;
  OffsetRect(&r, page.origin.x, page.origin.y);
  if (page.target == kDrawPrinter) {
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    LPtoDP(page.out.dc(), corners, 2);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  }
  return MapRectToDevice(instance->output_device, r);
}

// Writes one metafile comment made of the header, the name and the info, in that order. The byte
// counts in the header include the terminating zero, and an empty string takes no bytes at all: a
// name of 4 characters counts as 10 bytes.
void WriteSignatureStart(HDC dc, const ObjectRecord& r, const RECT& device) {
  const int name = Length(r.name);
  const int info = Length(r.info);
  SignatureMarkerStart head{kExportMarkerTag, kMarkerSignatureStart, device, 0,
                            name > 0 ? static_cast<uint32_t>(2 * (name + 1)) : 0u,
                            info > 0 ? static_cast<uint32_t>(2 * (info + 1)) : 0u};
  // The zero fill supplies the terminators, since the copies below leave them out.
  std::vector<BYTE> bytes(sizeof head + head.name_bytes + head.info_bytes, 0);
  std::memcpy(bytes.data(), &head, sizeof head);
  if (name > 0) std::memcpy(bytes.data() + sizeof head, Text(r.name), 2 * static_cast<size_t>(name));
  if (info > 0) std::memcpy(bytes.data() + sizeof head + head.name_bytes, Text(r.info), 2 * static_cast<size_t>(info));
  (void)GdiComment(dc, static_cast<UINT>(bytes.size()), bytes.data());
}

// Carries only the marker header. It has to follow the picture so that the two comments enclose
// the picture's records.
void WriteSignatureEnd(HDC dc) {
  const ExportMarkerHeader end{kExportMarkerTag, kMarkerSignatureEnd};
  (void)GdiComment(dc, sizeof end, reinterpret_cast<const BYTE*>(&end));
}

// An image without a picture on an SVG page: its file name in a framed white box, or a grey
// box crossed in red when it has none.
void DrawSvgImagePlaceholder(HSVGDOC svg, HWND image, const RECT& device) {
  // One element more than the length passed in the message, so a name of full length still ends in
  // a zero for the counting loop below.
  WCHAR name[MAX_PATH + 1] = {};
  const bool named = SendMessageW(image, kImageGetFileName, MAX_PATH, reinterpret_cast<LPARAM>(name)) > 0 && name[0];
  if (named) {
    // The clipping in force is remembered because the name must be cut off at the box. Afterwards
    // a nonzero token is made current again; with 0 the region begun here is simply ended.
    const int token = SVG_GetCurrentClippingRegion(svg);
    (void)SVG_BeginClippingRegion(svg, &device);
    Draw_FillRect(svg, nullptr, 0xFFFFFF, device, kDrawSvg);
    const RECT inset{device.left + kPlaceholderFrame, device.top + kPlaceholderFrame,
                     device.right - kPlaceholderFrame, device.bottom - kPlaceholderFrame};
    Draw_Frame(svg, nullptr, 0x000000, inset, kPlaceholderFrame, kDrawSvg);
    (void)SVG_SetFill(svg, 255, 0, 0, 0);
    (void)SVG_SetFont(svg, kPlaceholderFace, 5, kPlaceholderTextHeight, FALSE, FALSE);
    int length = 0;
    while (name[length] != 0) ++length;
    (void)SVG_DrawText(svg, name, length, POINT{device.left + 45, device.top + 245}, nullptr, 100);
    if (token != 0) {
      (void)SVG_SetCurrentClippingRegion(svg, token);
    } else {
      (void)SVG_EndClippingRegion(svg);
    }
    return;
  }
  // The red stroke set for the diagonals is cleared at the end, or later shapes in the document
  // would be drawn with it.
  Draw_FillRect(svg, nullptr, RGB(220, 220, 220), device, kDrawSvg);
  (void)SVG_SetStroke(svg, 255, 255, 0, 0, kCrossWidth);
  (void)SVG_DrawLine(svg, POINT{device.left, device.top}, POINT{device.right, device.bottom});
  (void)SVG_DrawLine(svg, POINT{device.right, device.top}, POINT{device.left, device.bottom});
  (void)SVG_ClearStroke(svg);
}

// Fetches the picture from the image window as bytes and embeds it. When the window yields no
// data, the placeholder is drawn instead.
void DrawSvgImage(const ObjectPage& page, const ObjectRecord& r, const RECT& device, const RECT* clip) {
  HSVGDOC svg = page.out.svg();
  const auto type = static_cast<int>(SendMessageW(r.window, kImageGetType, 0, 0));
  const uint16_t format = type == 8 ? 0 : type == 7 ? 8 : 3;
  // Types 7 and 8 are embedded as SVG, all others as image file data. The requested format above
  // makes the same distinction, so the two lines must be changed together.
  const int kind = type == 7 || type == 8 ? SVG_IMAGE_SVG : SVG_IMAGE_FILE;
  const uint32_t flags = (page.flags & kPaintSvgOpaqueImages) != 0 ? kSvgOpaqueImageFlags : kSvgImageFlags;
  const std::vector<uint8_t> data = ReadImagePicture(r.window, format, flags, ExportQuality(r, page.options),
                                                     ExportResolution(r, page.options));
  // The clip is passed on only for image file data; an SVG picture is embedded without one.
  if (!data.empty()) {
    (void)SVG_DrawImageEx(svg, kind, &device, data.data(), static_cast<UINT>(data.size()),
                          ExportQuality(r, page.options), kind == SVG_IMAGE_FILE ? clip : nullptr);
    return;
  }
  DrawSvgImagePlaceholder(svg, r.window, device);
}

void DrawImageOnPage(const ObjectPage& page, const ObjectRecord& r, int kind, const RECT& device, const RECT* clip) {
  const bool signature = kind == kKindSignature;
  if (page.target == kDrawSvg) {
    // The signature field is opened only when the page flags ask for it, and the same condition
    // closes it, so begin and end stay paired.
    const bool bracket = signature && (page.flags & kPaintSvgSignatureFields) != 0;
    if (bracket) {
      (void)SVG_BeginSignatureField(page.out.svg(), &device, Text(r.name), Length(r.name), Text(r.info),
                                    Length(r.info));
    }
    DrawSvgImage(page, r, device, clip);
    if (bracket) (void)SVG_EndSignatureField(page.out.svg());
    return;
  }
  HDC dc = page.out.dc();
  if (signature) WriteSignatureStart(dc, r, device);
  // The record points to the caller's device and clip rectangles. That works because SendMessageW
  // returns only after the window has handled the message.
  ImagePictureRecord record{};
  record.size = sizeof(ImagePictureRecord);
  record.minus_one = -1;
  // The object's own format is used if set, otherwise that of the export options. Without options
  // the field stays 0.
  record.format = static_cast<uint16_t>(r.save_format != 0 || page.options == nullptr ? r.save_format
                                                                                       : page.options->format);
  record.quality = ExportQuality(r, page.options);
  record.resolution = ExportResolution(r, page.options);
  record.dc = dc;
  record.destination = &device;
  record.clip = clip;
  (void)SendMessageW(r.window, kImagePicture, 0, reinterpret_cast<LPARAM>(&record));
  if (signature) WriteSignatureEnd(dc);
}

void DrawHostObjectOnPage(const ObjectPage& page, CEditorInstance* instance, uint16_t id, const ObjectRecord& r,
                          int kind, const RECT& device) {
  // With a device context the host draws the object itself during the notification, within the
  // rectangle given in the record.
  if (page.target != kDrawSvg) {
    ObjectDrawRecord draw{sizeof(ObjectDrawRecord), id, 1, device, static_cast<uint16_t>(kind), 0, 0};
    (void)NotifyOwner(instance, QDN_DRAWOBJECT, reinterpret_cast<WPARAM>(page.out.dc()),
                      reinterpret_cast<LPARAM>(&draw));
    return;
  }
  // An SVG document offers no device context to draw into, so the host is asked for a finished
  // picture. Charts are requested as a metafile, barcodes and drawings as SVG.
  ObjectPictureRequest request{};
  request.size = sizeof(ObjectPictureRequest);
  request.id = id;
  request.width = device.right - device.left;
  request.height = device.bottom - device.top;
  request.kind = static_cast<uint16_t>(kind);
  request.form = kind == kKindChart ? kPictureMetafile : kPictureSvg;
  request.active = r.window != nullptr && r.window == instance->active_object_window ? 1 : 0;
  // The host's answer is a global memory block that is freed here at the end, whether or not its
  // content could be drawn. With no block nothing is drawn.
  auto block = reinterpret_cast<HGLOBAL>(NotifyOwner(instance, QDN_GETOBJECTPICTURE, 0, reinterpret_cast<LPARAM>(&request)));
  if (block == nullptr) return;
  const INT quality = ExportQuality(r, page.options);
  if (request.form == kPictureMetafile) {
    // The metafile is first converted into an SVG document of its own, whose text is then embedded
    // in the page. That document is deleted even when its text cannot be read.
    HSVGDOC converted = SVG_CreateFromEMF(block, 0);
    if (converted != nullptr) {
      // The first call, without a buffer, only asks for the length; the second fills the buffer,
      // which has one more element for the terminating zero. The length counts characters, so 500
      // of them are embedded as 1000 bytes.
      const INT length = SVG_Close(converted, nullptr, 0);
      if (length > 0) {
        std::vector<WCHAR> text(static_cast<size_t>(length) + 1, 0);
        if (SVG_Close(converted, text.data(), length + 1) > 0) {
          (void)SVG_DrawImageEx(page.out.svg(), SVG_IMAGE_SVG, &device, reinterpret_cast<const BYTE*>(text.data()),
                                static_cast<UINT>(length) * sizeof(WCHAR), quality, nullptr);
        }
      }
      (void)SVG_Delete(converted);
    }
  } else {
    const SIZE_T held = GlobalSize(block);
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
    // The host's size, never past its block.
    const SIZE_T size = std::min<SIZE_T>(request.picture_size != 0 ? request.picture_size : held, held);
    if (bytes != nullptr && size != 0) {
      (void)SVG_DrawImageEx(page.out.svg(), SVG_IMAGE_SVG, &device, bytes, static_cast<UINT>(size), quality, nullptr);
    }
    // A block that was locked must be unlocked before GlobalFree below.
    if (bytes != nullptr) GlobalUnlock(block);
  }
  GlobalFree(block);
}

// Asks the window to draw itself into the page's device context. An SVG page has none, so such
// objects leave no picture there, though PaintObjectToTarget still adds the overlays.
void DrawOtherWindowOnPage(const ObjectPage& page, const ObjectRecord& r, const RECT& device) {
  if (page.target == kDrawSvg || r.window == nullptr) return;
  QDDRAWREQUEST request{};
  request.target = device;
  request.second = device;
  request.flags = kOtherWindowDrawFlags;
  request.zoom = 100;
  request.transparency = 100;
  SendMessageW(r.window, QDM_DRAWTODC, reinterpret_cast<WPARAM>(page.out.dc()), reinterpret_cast<LPARAM>(&request));
}

// Runs after the object is drawn, and each step covers the earlier ones: selection frame or
// outline, strike band, then dimming. Frames, outlines and dimming need kPaintObjectFrames; the
// strike band depends only on its colour.
void DrawOverlays(const ObjectPage& page, CEditorInstance* instance, const ObjectRecord& r, int kind,
                  const RECT& device, COLORREF strike) {
  const bool selected = r.window != nullptr && r.window == instance->selected_object_window;
  const bool active = r.window != nullptr && r.window == instance->active_object_window;
  if ((page.flags & kPaintObjectFrames) != 0 && selected) {
    ErrorCode ignored = kOk;
    const uint32_t watch = ReadObjectWatcherData(r.window, 2, 0, &ignored);
    // 1440 units per inch means the rectangle is in twips. Only a page flagged as being in device
    // resolution, with a DC to ask, uses the device's own value.
    int resolution = 1440;
    if ((page.flags & kPaintDeviceResolution) != 0 && page.target != kDrawSvg) {
      resolution = GetDeviceCaps(page.out.dc(), LOGPIXELSX);
    }
    DrawSelectionFrame(page.out, device, watch, resolution, page.target);
  }
  // The grey outline is for drawings that are neither selected nor active, so it never doubles the
  // selection frame.
  if ((page.flags & kPaintObjectFrames) != 0 && kind == kKindDrawing && !selected && !active &&
      (instance->behaviour_options2 & kBehaviour2HideDrawingOutlines) == 0) {
    Draw_Frame(page.out, nullptr, kGreyBoxColour, device, kOutlineWidth, page.target);
  }
  if (strike != kNoStrikeColour) {
    // The band starts at the middle and extends downwards: from 1000 to 2000 it covers 1500 to
    // 1515.
    const int32_t middle = (device.top + device.bottom) / 2;
    Draw_FillRect(page.out, nullptr, strike, RECT{device.left, middle, device.right, middle + kStrikeBand},
                  page.target);
  }
  // A roughly half-transparent white over the whole rectangle dims the object together with its
  // frame and strike band.
  if ((page.flags & kPaintObjectFrames) != 0 && (instance->state_bits & kStateObjectsDimmed) != 0) {
    (void)Draw_AlphaRect(page.out, nullptr, device, 0xFFFFFF, 128, page.target);
  }
}

}  // namespace

void PaintObjectToTarget(const ObjectPage& page, CEditorInstance* instance, uint16_t id, const ObjectRecord& r,
                         const RECT& rect, const RECT* clip, COLORREF strike) {
  const RECT device = DeviceRectOnPage(page, instance, rect);
  // An empty rectangle, or one that shrinks to nothing when mapped, ends the painting here, before
  // overlays and anchor mark.
  if (device.right <= device.left || device.bottom <= device.top) return;
  const int kind = GetObjectKind(r);
  // Text frames leave before the mapping is reset. They receive the rectangle twice, in page twips
  // and in device units, and so still find the printer's DC mapped in twips.
  if (kind == kKindTextFrame) {
    RECT at = rect;
    OffsetRect(&at, page.origin.x, page.origin.y);
    PaintTextFrameToTarget(r.window, page, instance, at, device, r.transparency);
    DrawOverlays(page, instance, r, kind, device, strike);
    DrawAnchorMarkOnPage(page, instance, id, r);
    return;
  }
  // The printer's DC is mapped in twips; the object is drawn in its device units.
  int saved = 0;
  // Only the printer's mapping is reset. saved stays 0 for the other targets, which skips the
  // RestoreDC below.
  if (page.target == kDrawPrinter) {
    saved = SaveDC(page.out.dc());
    (void)ResetMapping(page.out.dc());
  }
  switch (kind) {
    case kKindImage:
    case kKindSignature: DrawImageOnPage(page, r, kind, device, clip); break;
    case kKindChart:
    case kKindBarcode:
    case kKindDrawing: DrawHostObjectOnPage(page, instance, id, r, kind, device); break;
    default: DrawOtherWindowOnPage(page, r, device); break;
  }
  DrawOverlays(page, instance, r, kind, device, strike);
  // The mapping comes back after the overlays, which use device units, and before the anchor mark,
  // which is drawn with the original mapping.
  if (saved != 0) RestoreDC(page.out.dc(), saved);
  DrawAnchorMarkOnPage(page, instance, id, r);
}

// Walks the shown characters of one line and paints the objects anchored among them as characters.
// A block without anchors or text that is not loaded ends it at once. pass may be null; marker
// target and export flags are then empty.
void PaintLineObjects(HDC dc, const LineFormatRecord& record, CEditorInstance* instance, CTextBlock* block,
                      TextBlockAccess* access, LayoutPass* pass, uint32_t target) {
  if (block == nullptr || block->anchors.empty() || access == nullptr || access->text == nullptr) return;
  ObjectPage page{target == kDrawSvg ? OutputContext(reinterpret_cast<HSVGDOC>(dc)) : OutputContext(dc), target,
                  pass != nullptr ? pass->marker_target : nullptr, pass != nullptr ? pass->export_flags : 0u, 0,
                  POINT{}};
  const int n = ShownCount(record);
  // A first entry of -1 marks the position map as unusable. The object's stored x then stands in
  // for the character's place.
  const bool valid_map = access->positions != nullptr && access->positions[0] != -1 && n >= 0;
  const int32_t baseline = record.text_top + record.ascent;
  const int32_t block_start = GetBlockStartPos(instance, block);
  // A nested window drawn into the page view: its objects are painted as the view paints them.
  const bool in_view = target == kDrawPrinter && (instance->layout_request_bits & kRequestScreenMarks) != 0;
  for (int c = record.first_shown; c < record.end_of_shown; ++c) {
    // Character code 1 stands for an object in the text; other characters are passed over.
    if (access->text[c] != 1) continue;
    uint16_t id = 0;
    for (const ObjectAnchor& anchor : block->anchors) {
      // Anchor positions are one higher than text indexes: the character at index 4 belongs to the
      // anchor with position 5.
      if (anchor.kind == kAnchorAsCharacter && anchor.position == c + 1) id = static_cast<uint16_t>(anchor.object_id);
    }
    ObjectRecord r{};
    // A mark without a matching anchor, or one whose object is unknown or no longer live, is
    // skipped and the rest of the line goes on.
    if (id == 0 || GetObjectEntry(id, &r) == 0 || !IsLive(r)) continue;
    // The map is indexed from the first shown character, not from the start of the block, hence
    // the subtraction.
    const int32_t x = valid_map ? record.text_start + GetVisualCharX(access->positions, n, c - record.first_shown) : r.x;
    // The object stands on the baseline: with a text top of 1000, an ascent of 300, a height of
    // 500 and no scrolling, it reaches from 800 to 1300.
    const int32_t top = baseline - ScaledHeight(r) - instance->scroll_y;
    const RECT at{x, top, x + ScaledWidth(r), top + ScaledHeight(r)};
    if (in_view) {
      PaintCharacterObjectInView(instance, dc, id, r, at, ObjectStrikeColour(instance, block_start + c));
      continue;
    }
    // block_start + c turns the index within the block into a document position, by which the
    // strike colour is looked up. No clip is passed for objects in a line.
    PaintObjectToTarget(page, instance, id, r, at, nullptr, ObjectStrikeColour(instance, block_start + c));
  }
}

}  // namespace qd
