// The metafile recorder: appends EMR records for the calls made on a metafile DC.
#include "gdi/metafile_recorder.h"

#include <cstring>

#include "gdi/bitmap_data.h"
#include "gdi/gdi_objects.h"
#include "gdi/metafile_format.h"
#include "text/font_object.h"

namespace qdwin::gdi {

// Keeps at most two description strings. "App\0Pic\0\0" is stored as App, 0, Pic, 0, 0, nine
// characters. An empty first string stores nothing. The character after the first string's null is
// read too, so a caller with one string must still end it with a second null.
MetafileRecorder::MetafileRecorder(const RECT* frame, const WCHAR* description) {
  if (frame) {
    has_frame_ = true;
    frame_ = *frame;
  }
  if (description) {
    // Windows descriptions are two strings, each null-terminated, then a second null.
    const WCHAR* p = description;
    for (int strings = 0; strings < 2 && *p; ++strings) {
      while (*p) description_.push_back(*p++);
      description_.push_back(0);
      ++p;
    }
    if (!description_.empty()) description_.push_back(0);
  }
}

// The resize fills with zeros, so padding bytes are zero: 6 parameter bytes pad to 8, and nSize
// becomes kEmrPrefix + 8. It may also move the buffer, so params must not point into records_.
// With bytes at 0, params is not read and may be null.
void MetafileRecorder::Append(DWORD type, const void* params, size_t bytes) {
  const size_t padded = (bytes + 3) & ~size_t{3};
  const DWORD size = static_cast<DWORD>(kEmrPrefix + padded);
  const size_t at = records_.size();
  records_.resize(at + size, 0);
  std::memcpy(records_.data() + at, &type, 4);
  std::memcpy(records_.data() + at + 4, &size, 4);
  if (bytes) std::memcpy(records_.data() + at + kEmrPrefix, params, bytes);
  ++record_count_;
}

namespace {

template <typename T>
void AppendStruct(MetafileRecorder& recorder, DWORD type, const T& params) {
  recorder.Append(type, &params, sizeof params);
}

// A plain pen fits the fixed LOGPEN record. An extended pen needs a variable one: the head, then
// its dash entries at 4 bytes each, so three entries add 12 bytes.
void RecordPen(MetafileRecorder& recorder, DWORD slot, const PenObject& pen) {
  if (!pen.extended) {
    EmrCreatePen record{slot, LOGPEN{pen.style, POINT{pen.width, 0}, pen.color}};
    AppendStruct(recorder, EMR_CREATEPEN, record);
    return;
  }
  EmrExtCreatePen head{};
  head.ihPen = slot;
  head.elpPenStyle = pen.style;
  head.elpWidth = static_cast<DWORD>(pen.width);
  head.elpBrushStyle = pen.brush_style;
  head.elpColor = pen.color;
  head.elpHatch = static_cast<ULONG>(pen.hatch);
  head.elpNumEntries = static_cast<DWORD>(pen.user_style.size());
  std::vector<uint8_t> bytes(sizeof head + pen.user_style.size() * 4);
  std::memcpy(bytes.data(), &head, sizeof head);
  if (!pen.user_style.empty()) std::memcpy(bytes.data() + sizeof head, pen.user_style.data(), pen.user_style.size() * 4);
  recorder.Append(EMR_EXTCREATEPEN, bytes.data(), bytes.size());
}

void RecordBrush(MetafileRecorder& recorder, DWORD slot, const BrushObject& brush) {
  // A pattern brush that has no surface also takes this branch, since there are no pixels to
  // write.
  if (brush.style != BS_PATTERN || !brush.pattern) {
    EmrCreateBrush record{slot, EmrLogBrush32{brush.style, brush.color, static_cast<ULONG>(brush.hatch)}};
    AppendStruct(recorder, EMR_CREATEBRUSHINDIRECT, record);
    return;
  }
  const int w = cairo_image_surface_get_width(brush.pattern), h = cairo_image_surface_get_height(brush.pattern);
  std::vector<uint8_t> dib = SurfaceToDib(brush.pattern, RECT{0, 0, w, h}, brush.mono_pattern);
  EmrCreateDibPatternBrush head{};
  head.ihBrush = slot;
  head.iUsage = DIB_RGB_COLORS;
  // Offsets count from the start of the record, but `bytes` starts after iType and nSize, hence
  // the added kEmrPrefix. The bits follow the BITMAPINFOHEADER inside `dib`, so cbBits is the
  // DIB's size less that header.
  head.offBmi = static_cast<DWORD>(kEmrPrefix + sizeof head);
  head.cbBmi = sizeof(BITMAPINFOHEADER);
  head.offBits = head.offBmi + head.cbBmi;
  head.cbBits = static_cast<DWORD>(dib.size() - sizeof(BITMAPINFOHEADER));
  std::vector<uint8_t> bytes(sizeof head + dib.size());
  std::memcpy(bytes.data(), &head, sizeof head);
  std::memcpy(bytes.data() + sizeof head, dib.data(), dib.size());
  recorder.Append(EMR_CREATEDIBPATTERNBRUSHPT, bytes.data(), bytes.size());
}

}  // namespace

// Stock index 5 answers 0x80000005 and writes nothing. The first other object gets slot 1, and its
// creation record is appended here, ahead of whatever the caller appends with the slot number.
// Numbers are not reused after Forget, so slot_count() stays one above the highest slot given out.
DWORD MetafileRecorder::SlotOf(DeviceContext& /*dc*/, HGDIOBJ object) {
  const int stock = StockIndexOf(object);
  if (stock >= 0) return kStockSlotFlag | static_cast<DWORD>(stock);
  auto found = slots_.find(object);
  if (found != slots_.end()) return found->second;
  const DWORD slot = next_slot_++;
  HandleKind kind = HandleKind::None;
  LookupAnyHandle(FromHandle(object), &kind);
  if (kind == HandleKind::Pen) {
    if (const PenObject* pen = LookupPen(static_cast<HPEN>(object))) RecordPen(*this, slot, *pen);
  } else if (kind == HandleKind::Brush) {
    if (const BrushObject* brush = LookupBrush(static_cast<HBRUSH>(object))) RecordBrush(*this, slot, *brush);
  } else if (kind == HandleKind::Font) {
    EmrExtCreateFont record{};
    record.ihFont = slot;
    if (text::GetFontObject(static_cast<HFONT>(object), sizeof record.elfw, &record.elfw) > 0)
      AppendStruct(*this, EMR_EXTCREATEFONTINDIRECTW, record);
  }
  slots_[object] = slot;
  return slot;
}

// An object with no slot, stock objects included, leaves no record. Erasing the entry matters
// because a later object may get the same handle value: it must then receive a new slot and its
// own creation record, not the deleted slot.
void MetafileRecorder::Forget(HGDIOBJ object) {
  auto found = slots_.find(object);
  if (found == slots_.end()) return;
  const DWORD slot = found->second;
  Append(EMR_DELETEOBJECT, &slot, sizeof slot);
  slots_.erase(found);
}

void Record(DeviceContext& dc, DWORD type, const void* params, size_t bytes) {
  if (dc.recorder) dc.recorder->Append(type, params, bytes);
}

void RecordSelectObject(DeviceContext& dc, HGDIOBJ object) {
  if (!dc.recorder) return;
  // SlotOf must run before the Append below, because it may itself append the creation record that
  // the selection refers to.
  const DWORD slot = dc.recorder->SlotOf(dc, object);
  dc.recorder->Append(EMR_SELECTOBJECT, &slot, sizeof slot);
}

// The parameters are laid out as head, text, then dx. `text` needs `count` characters but no
// terminating null, and may be null only when count is 0.
void RecordExtTextOutW(DeviceContext& dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text,
                       UINT count, const INT* dx) {
  if (!dc.recorder) return;
  const bool pdy = (options & 0x2000) != 0;  // ETO_PDY: dx holds x,y pairs
  // Rounding up keeps the dx array on a 4-byte boundary: 3 characters take 6 bytes, padded to 8.
  // With ETO_PDY those 3 characters carry 6 dx values, 24 bytes.
  const size_t text_bytes = (size_t{count} * 2 + 3) & ~size_t{3};
  const size_t dx_count = dx ? size_t{count} * (pdy ? 2 : 1) : 0;
  EmrExtTextOutW head{};
  head.iGraphicsMode = 1;  // GM_COMPATIBLE
  head.emrtext.ptlReference = POINTL{x, y};
  head.emrtext.nChars = count;
  head.emrtext.offString = static_cast<DWORD>(kEmrPrefix + sizeof head);
  head.emrtext.fOptions = options;
  if (rect) head.emrtext.rcl = RECTL{rect->left, rect->top, rect->right, rect->bottom};
  // Zero marks a call without dx; otherwise this is counted from the record start, like offString.
  head.emrtext.offDx = dx ? static_cast<DWORD>(head.emrtext.offString + text_bytes) : 0;
  std::vector<uint8_t> bytes(sizeof head + text_bytes + dx_count * 4, 0);
  std::memcpy(bytes.data(), &head, sizeof head);
  if (count) std::memcpy(bytes.data() + sizeof head, text, size_t{count} * 2);
  if (dx_count) std::memcpy(bytes.data() + sizeof head + text_bytes, dx, dx_count * 4);
  dc.recorder->Append(EMR_EXTTEXTOUTW, bytes.data(), bytes.size());
}

}  // namespace qdwin::gdi
