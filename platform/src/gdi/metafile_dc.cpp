// Metafile DCs: CreateEnhMetaFileW, CloseEnhMetaFile and GdiComment.
//
// A metafile DC takes its reference device's resolution and size (the screen without one)
// and draws into an unbounded cairo recording surface, so the header's bounds are the ink
// the calls left. The frame is the one given (.01 mm), else the bounds in .01 mm.
#include <cmath>
#include <cstring>

#include "gdi/desktop.h"
#include "gdi/gdi_objects.h"
#include "gdi/metafile_format.h"
#include "gdi/metafile_object.h"
#include "gdi/metafile_recorder.h"

namespace qdwin::gdi {
namespace {

// Ink bounds of the recording in device pixels, inclusive; {0,0,-1,-1} when nothing was drawn.
RECTL InkBounds(cairo_surface_t* recording) {
  // Rounds the ink box outward to whole pixels, then makes the far edges inclusive: ink from x =
  // 10.5 with width 20 gives left 10 and right ceil(30.5) - 1 = 30.
  double x, y, w, h;
  cairo_recording_surface_ink_extents(recording, &x, &y, &w, &h);
  if (w <= 0 || h <= 0) return RECTL{0, 0, -1, -1};
  return RECTL{static_cast<LONG>(std::floor(x)), static_cast<LONG>(std::floor(y)),
               static_cast<LONG>(std::ceil(x + w)) - 1, static_cast<LONG>(std::ceil(y + h)) - 1};
}

// One inch is 2540 units, so 96 pixels at 96 dpi become 96 * 2540 / 96 = 2540. The product is
// taken in 64 bits so that large pixel values do not overflow LONG.
LONG ToHundredthsMm(LONG pixels, int dpi) { return static_cast<LONG>(RoundDiv(int64_t{pixels} * 2540, dpi)); }

// Lays out the header, the padded description, the recorder's records and EMR_EOF in that order.
// CloseEnhMetaFile hands the result to CreateMetafileObject, so nSize, nBytes and nRecords must
// agree with what is written here or CheckMetafileBytes rejects it.
std::vector<uint8_t> BuildMetafile(const DeviceContext& dc, const MetafileRecorder& recorder) {
  ENHMETAHEADER h{};
  h.iType = EMR_HEADER;
  h.rclBounds = InkBounds(dc.surface);
  // A given frame is stored even when nothing was drawn. With neither a frame nor ink, rclFrame
  // stays all zero.
  if (recorder.has_frame()) {
    const RECT& f = recorder.frame();
    h.rclFrame = RECTL{f.left, f.top, f.right, f.bottom};
  } else if (h.rclBounds.right >= h.rclBounds.left) {
    // Frame edges: the bounds' outer pixel edges.
    h.rclFrame = RECTL{ToHundredthsMm(h.rclBounds.left, dc.log_pixels_x), ToHundredthsMm(h.rclBounds.top, dc.log_pixels_y),
                       ToHundredthsMm(h.rclBounds.right + 1, dc.log_pixels_x),
                       ToHundredthsMm(h.rclBounds.bottom + 1, dc.log_pixels_y)};
  }
  h.dSignature = ENHMETA_SIGNATURE;
  h.nVersion = 0x10000;
  h.nHandles = static_cast<WORD>(std::min<uint32_t>(recorder.slot_count(), 0xFFFF));
  const std::vector<WCHAR>& description = recorder.description();
  h.nDescription = static_cast<DWORD>(description.size());
  h.offDescription = description.empty() ? 0 : sizeof h;
  h.szlDevice = SIZEL{dc.width, dc.height};
  // 25.4 mm per inch is scaled by ten to stay in integers: 1920 pixels at 96 dpi give 487680 / 960
  // = 508 mm.
  h.szlMillimeters = SIZEL{static_cast<LONG>(RoundDiv(int64_t{dc.width} * 254, int64_t{dc.log_pixels_x} * 10)),
                           static_cast<LONG>(RoundDiv(int64_t{dc.height} * 254, int64_t{dc.log_pixels_y} * 10))};
  h.szlMicrometers = SIZEL{static_cast<LONG>(RoundDiv(int64_t{dc.width} * 25400, dc.log_pixels_x)),
                           static_cast<LONG>(RoundDiv(int64_t{dc.height} * 25400, dc.log_pixels_y))};
  // Rounds the description up to a multiple of 4, as record sizes require: 5 characters take 10
  // bytes and reserve 12. The spare bytes are zero because the output vector is zero-filled.
  const size_t description_bytes = (description.size() * 2 + 3) & ~size_t{3};
  h.nSize = static_cast<DWORD>(sizeof h + description_bytes);

  const DWORD eof[5] = {EMR_EOF, 20, 0, 16, 20};  // nPalEntries, offPalEntries, nSizeLast
  std::vector<uint8_t> bytes(h.nSize + recorder.records().size() + sizeof eof, 0);
  h.nBytes = static_cast<DWORD>(bytes.size());
  // The two extra records are the header and EMR_EOF, which the recorder does not count.
  h.nRecords = recorder.record_count() + 2;
  std::memcpy(bytes.data(), &h, sizeof h);
  if (!description.empty()) std::memcpy(bytes.data() + sizeof h, description.data(), description.size() * 2);
  if (!recorder.records().empty())
    std::memcpy(bytes.data() + h.nSize, recorder.records().data(), recorder.records().size());
  std::memcpy(bytes.data() + h.nSize + recorder.records().size(), eof, sizeof eof);
  return bytes;
}

}  // namespace
}  // namespace qdwin::gdi

using namespace qdwin::gdi;

QDWIN_API HDC CreateEnhMetaFileW(HDC reference, LPCWSTR file, const RECT* frame, LPCWSTR description) {
  auto dc = std::make_unique<DeviceContext>();
  dc->kind = DcKind::Metafile;
  dc->width = kDesktopWidth;
  dc->height = kDesktopHeight;
  if (reference) {
    const DeviceContext* ref = LookupDC(reference);
    if (!ref) return nullptr;
    dc->log_pixels_x = ref->log_pixels_x;
    dc->log_pixels_y = ref->log_pixels_y;
    dc->technology = ref->technology;
    // Other kinds of reference DC give their resolution but not their size: the metafile then
    // keeps the desktop's width and height.
    if (ref->technology == DT_RASPRINTER) {
      dc->width = ref->width;
      dc->height = ref->height;
      dc->physical = ref->physical;
      dc->physical_offset = ref->physical_offset;
    }
  }
  SelectDefaults(*dc);
  cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  const int width = dc->width, height = dc->height;
  AttachSurface(*dc, recording, width, height);
  // Drops the creation reference. The DC goes on drawing into the surface, and CloseEnhMetaFile
  // later reads the ink extents from it.
  cairo_surface_destroy(recording);
  auto* recorder = new MetafileRecorder(frame, description);
  if (file) {
    // The name is kept with its terminator, so file.data() can be passed on as a C string and a
    // non-empty vector means the metafile also goes to disk.
    for (const WCHAR* p = file; *p; ++p) recorder->file.push_back(*p);
    recorder->file.push_back(0);
  }
  dc->recorder = recorder;
  return RegisterDC(std::move(dc));
}

// Ends the recording and uses up the DC: past the first check, hdc is deleted whether or not the
// file could be written. The bytes and the file name both come from the DC's recorder, so they
// must be used before DeleteDC.
QDWIN_API HENHMETAFILE CloseEnhMetaFile(HDC hdc) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || dc->kind != DcKind::Metafile || !dc->recorder) return nullptr;
  cairo_surface_flush(dc->surface);
  std::vector<uint8_t> bytes = BuildMetafile(*dc, *dc->recorder);
  const bool to_file = !dc->recorder->file.empty();
  if (to_file && !WriteFileBytes(dc->recorder->file.data(), bytes)) {
    DeleteDC(hdc);
    return nullptr;
  }
  DeleteDC(hdc);
  return CreateMetafileObject(std::move(bytes));
}

QDWIN_API BOOL GdiComment(HDC hdc, UINT size, const BYTE* data) {
  DeviceContext* dc = LookupDC(hdc);
  // A null pointer is accepted for an empty comment, which is recorded as a bare length of 0.
  if (!dc || (size && !data)) return FALSE;
  if (!dc->recorder) return TRUE;  // comments go nowhere on other devices
  std::vector<uint8_t> bytes(4 + size_t{size});
  std::memcpy(bytes.data(), &size, 4);
  if (size) std::memcpy(bytes.data() + 4, data, size);
  dc->recorder->Append(EMR_GDICOMMENT, bytes.data(), bytes.size());
  return TRUE;
}
