// Least form of the line painter: background band and plain text per run.
#include "render/line_painter.h"

#include <algorithm>
#include <vector>

#include "core/editor_instance.h"
#include "layout/layout_pass.h"
#include "layout/line_format_record.h"
#include "layout/line_position_map.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "qdwin/gdi.h"
#include "qdwin/gdi_text.h"
#include "qdwin/user.h"
#include "store/font_table.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint32_t kColourAutomatic = 0x40000000;
constexpr uint32_t kColourNone = 0x60000000;
constexpr uint32_t kStyleTransparent = 0x1;

// Device y of a document y on a DC mapped x-only (y in pixels), the vertical scroll removed.
int32_t PixelY(HDC dc, const CEditorInstance* instance, int32_t y) {
  const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  const int zoom = instance->zoom != 0 ? instance->zoom : 100;
  return SaturateToInt32(static_cast<int64_t>(TwipsToPixels(y, dpi, zoom)) - TwipsToPixels(instance->scroll_y, dpi, zoom));
}

COLORREF TextColour(uint32_t colour) {
  return (colour & 0xF0000000) != 0 ? GetSysColor(COLOR_WINDOWTEXT) : static_cast<COLORREF>(colour);
}

void PaintRuns(HDC dc, const LineFormatRecord& record, TextBlockAccess* access, CEditorInstance* instance,
               CTextBlock* block) {
  const int first = record.first_shown;
  const int end = std::min<int>(record.end_of_shown, access->text_length);
  if (end <= first) return;
  const int n = end - first;
  const bool map_valid = access->positions != nullptr && access->positions[0] != -1 && n <= access->position_capacity;
  const int baseline = PixelY(dc, instance, record.text_top + record.ascent);
  std::vector<INT> advances;
  int32_t x = record.text_start;
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  const UINT old_align = SetTextAlign(dc, TA_BASELINE | TA_LEFT);
  int at = first;
  while (at < end) {
    const uint16_t run_index = FindRunAtPos(block->runs.data(), at + 1, block->run_count(), 1);
    const CharRun& run = block->Run(run_index == 0 ? 1 : run_index);
    const int run_end = std::clamp<int>(run.start - 1 + run.length, at + 1, end);
    const int count = run_end - at;
    HFONT font = GetFontHandle(run.font_id);
    HGDIOBJ old_font = font != nullptr ? SelectObject(dc, font) : nullptr;
    SetTextColor(dc, TextColour(run.text_color));
    const INT* dx = nullptr;
    if (map_valid) {
      advances.assign(access->positions + (at - first), access->positions + (at - first) + count);
      dx = advances.data();
    }
    ExtTextOutW(dc, x, baseline, 0, nullptr, access->text + at, static_cast<UINT>(count), dx);
    if (map_valid) {
      for (int i = 0; i < count; ++i) x += advances[static_cast<size_t>(i)];
    } else {
      SIZE size{};
      GetTextExtentPoint32W(dc, access->text + at, count, &size);
      x += size.cx;
    }
    if (old_font != nullptr) SelectObject(dc, old_font);
    at = run_end;
  }
  SetTextAlign(dc, old_align);
  SetBkMode(dc, old_mode);
}

}  // namespace

void EraseBand(HWND window, HDC dc, CEditorInstance* instance, int32_t left, int32_t right, int32_t top,
               int32_t bottom) {
  if (dc == nullptr || top >= bottom) return;
  if ((instance->style_options & kStyleTransparent) != 0 || instance->background_color == kColourNone) return;
  RECT band{left, PixelY(dc, instance, top), right, PixelY(dc, instance, bottom)};
  if (right <= 0) {
    RECT client{};
    GetClientRect(window, &client);
    POINT corner{client.right, 0};
    DPtoLP(dc, &corner, 1);
    band.right = corner.x;
  }
  const uint32_t colour = instance->background_color;
  HBRUSH brush = CreateSolidBrush(colour == kColourAutomatic || (colour & 0xF0000000) != 0
                                      ? GetSysColor(COLOR_WINDOW)
                                      : static_cast<COLORREF>(colour));
  FillRect(dc, &band, brush);
  DeleteObject(brush);
}

void PaintLineAt(HWND window, HDC dc, HDC /*measuring_dc*/, const LineFormatRecord& record, TextBlockAccess* access,
                 CEditorInstance* instance, CTextBlock* block, uint32_t target, const SectionGeometry* /*geometry*/) {
  if (dc == nullptr) return;
  if (target == kDrawScreen) EraseBand(window, dc, instance, record.box_left, record.box_right, record.top, record.bottom);
  PaintRuns(dc, record, access, instance, block);
}

ErrorCode PaintLineBuffered(HWND window, HDC dc, HDC measuring_dc, const LineFormatRecord& record,
                            TextBlockAccess* access, CEditorInstance* instance, CTextBlock* block,
                            const SectionGeometry* geometry) {
  // No bitmap yet: the line is painted straight onto the screen.
  PaintLineAt(window, dc, measuring_dc, record, access, instance, block, kDrawScreen, geometry);
  return kOk;
}

}  // namespace qd
