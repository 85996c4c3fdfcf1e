// GetGlyphIndicesW: the nominal glyph of each character in the selected font; a character the
// face has no glyph for gives glyph 0, or 0xFFFF with GGI_MARK_NONEXISTING_GLYPHS.
#include <atomic>

#include "qdwin/gdi.h"
#include "qdwin/test_gdi.h"
#include "text/c_boundary.h"
#include "text/selected_font.h"

using namespace qdwin::text;

namespace {

std::atomic<bool> g_fail_glyph_indices{false};

DWORD GlyphIndices(HDC dc, LPCWSTR text, int count, LPWORD indices, DWORD flags) {
  if (text == nullptr || indices == nullptr || count < 0 || g_fail_glyph_indices.load()) return GDI_ERROR;
  SelectedFont sel;
  if (!GetSelectedFont(dc, &sel)) return GDI_ERROR;
  const FontFile& file = sel.sized->File();
  for (int i = 0; i < count; ++i) {
    const uint32_t glyph = file.GlyphOf(text[i]);
    const bool missing = glyph == 0 || glyph > 0xFFFE;
    if (missing) indices[i] = (flags & GGI_MARK_NONEXISTING_GLYPHS) != 0 ? 0xFFFF : 0;
    else indices[i] = static_cast<WORD>(glyph);
  }
  return static_cast<DWORD>(count);
}

}  // namespace

QDWIN_API DWORD GetGlyphIndicesW(HDC dc, LPCWSTR text, int count, LPWORD indices, DWORD flags) {
  return Guarded<DWORD>(GDI_ERROR, [&] { return GlyphIndices(dc, text, count, indices, flags); });
}

QDWIN_API void QdTestFailGlyphIndices(BOOL fail) { g_fail_glyph_indices.store(fail != FALSE); }
