// The system message font, read from the non-client metrics.
#include "layout/message_font.h"

#include <cstddef>
#include <cstring>

#include "core/window_helpers.h"
#include "layout/units.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"

namespace qd {

namespace {

// The 504-byte non-client metrics record; only the message font is read here.
#pragma pack(push, 1)
struct NonClientMetrics {
  UINT size;
  BYTE leading[404];
  LOGFONTW message_font;
  int32_t padded_border_width;
};
#pragma pack(pop)
// 4 + 404 + 92 + 4 bytes make 504. The packing keeps the compiler from adding padding, so the
// system's copy lands on the right fields.
static_assert(sizeof(NonClientMetrics) == 504, "the non-client metrics are 504 bytes");
static_assert(offsetof(NonClientMetrics, message_font) == 408, "the message font lies at offset 408");

LOGFONTW ReadMessageFont(UINT dpi) {
  NonClientMetrics metrics{};
  metrics.size = sizeof metrics;
  // On failure the description is all zeros, which CreateFontIndirectW takes as a request for
  // default values.
  if (!SystemParametersInfoDpiAware(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) return LOGFONTW{};
  return metrics.message_font;
}

}  // namespace

int GetMessageFontLineHeight(HDC dc, UINT dpi) {
  const LOGFONTW logfont = ReadMessageFont(dpi);
  HFONT font = CreateFontIndirectW(&logfont);
  // Without a font nothing is selected, and the metrics are those of the font already in the DC.
  HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  // The old font goes back first, since a font still selected into a DC must not be deleted.
  if (previous) SelectObject(dc, previous);
  if (font) DeleteObject(font);
  return metrics.tmHeight + metrics.tmExternalLeading + 3 * TwipsToPixels(30, static_cast<int32_t>(dpi), 100);
}

void GetMessageFontLogFont(LOGFONTW* font, UINT dpi) { *font = ReadMessageFont(dpi); }

}  // namespace qd
