// ScriptShape, ScriptPlace and ScriptFreeCache over HarfBuzz.
//
// Shaping runs HarfBuzz on the run with its direction and script; glyphs come back in visual
// order. The cluster map points each character at the first glyph of its cluster in logical
// order (the leftmost glyph for a left-to-right run, the rightmost for a right-to-left one).
// Justification classes: in Arabic, blanks and the places after a letter that joins the next
// one (kashida places, when the face has a tatweel); elsewhere blanks and cluster starts.
// Placing takes the shaper's positions of the last run shaped with the same cache (so marks
// keep their offsets), else each glyph's own advance; advances are rounded per glyph in
// device pixels and handed back in logical units without drift.
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include <hb-ot.h>

#include "qdwin/script.h"
#include "text/c_boundary.h"
#include "text/script_cache.h"
#include "text/selected_font.h"
#include "text/text_run.h"

using namespace qdwin::text;

namespace {

// One reusable shaping buffer per thread: shaping a line allocates nothing after warm-up.
hb_buffer_t* ThreadBuffer() {
  struct Holder {
    hb_buffer_t* buffer = hb_buffer_create();
    ~Holder() { hb_buffer_destroy(buffer); }
  };
  thread_local Holder holder;
  hb_buffer_clear_contents(holder.buffer);
  return holder.buffer;
}

[[nodiscard]] HRESULT FillCache(HDC dc, SCRIPT_CACHE* cache, ScriptCacheObject** out) {
  if (cache == nullptr) return E_INVALIDARG;
  if (*cache != nullptr) {
    *out = static_cast<ScriptCacheObject*>(*cache);
    return S_OK;
  }
  if (dc == nullptr) return E_PENDING;
  SelectedFont sel;
  if (!GetSelectedFont(dc, &sel)) return E_INVALIDARG;
  auto* object = new (std::nothrow) ScriptCacheObject();
  if (object == nullptr) return E_OUTOFMEMORY;
  object->sized = sel.sized;
  object->scale = sel.scale;
  *cache = object;
  *out = object;
  return S_OK;
}

// HarfBuzz's script for an item's script number, looked up once per number (a race fills a
// slot twice with the same value, which is harmless).
hb_script_t HbScriptOf(const SCRIPT_ANALYSIS& analysis) {
  static std::atomic<uint32_t> table[1024];
  if (analysis.eScript == SCRIPT_UNDEFINED) return HB_SCRIPT_INVALID;
  const uint32_t known = table[analysis.eScript].load(std::memory_order_relaxed);
  if (known != 0) return static_cast<hb_script_t>(known);
  const char* name = uscript_getShortName(static_cast<UScriptCode>(analysis.eScript - 1));
  const hb_script_t script = name != nullptr ? hb_script_from_string(name, -1) : HB_SCRIPT_INVALID;
  table[analysis.eScript].store(static_cast<uint32_t>(script), std::memory_order_relaxed);
  return script;
}

// Scratch arrays of one thread, kept between calls so shaping a line allocates nothing.
struct Scratch {
  std::vector<int> first_glyph;
  std::vector<int> cluster_end;
};
Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

bool JoinsForward(uint32_t c) {
  const int type = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_JOINING_TYPE);
  return type == U_JT_DUAL_JOINING || type == U_JT_LEFT_JOINING || type == U_JT_JOIN_CAUSING;
}
bool JoinsBackward(uint32_t c) {
  const int type = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_JOINING_TYPE);
  return type == U_JT_DUAL_JOINING || type == U_JT_RIGHT_JOINING || type == U_JT_JOIN_CAUSING;
}
bool IsTransparent(uint32_t c) { return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_JOINING_TYPE) == U_JT_TRANSPARENT; }

// Whether a kashida may go after the cluster that ends before character `next`.
bool KashidaAfter(const WCHAR* text, int count, int last, int next) {
  int j = next;
  while (j < count && IsTransparent(text[j])) ++j;
  return j < count && JoinsForward(text[last]) && JoinsBackward(text[j]);
}

struct ShapeRequest {
  const WCHAR* text;
  int count;
  int max_glyphs;
  const SCRIPT_ANALYSIS* analysis;
  WORD* glyphs;
  WORD* clusters;
  SCRIPT_VISATTR* attributes;
  int* glyph_count;
};

HRESULT Shape(ScriptCacheObject& cache, const ShapeRequest& r) {
  const FontFile& file = cache.sized->File();
  const bool rtl = r.analysis->fRTL != 0;
  hb_buffer_t* buffer = ThreadBuffer();
  if (file.IsSymbol()) {
    for (int i = 0; i < r.count;) {
      const int units = CodeUnitsAt(r.text, r.count, i);
      hb_buffer_add(buffer, file.ShapingCodepoint(CodepointAt(r.text, r.count, i)), static_cast<unsigned>(i));
      i += units;
    }
    hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
  } else {
    // Clusters are UTF-16 offsets, which is what the cluster map indexes.
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(r.text), r.count, 0, r.count);
  }
  hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  const hb_script_t script = HbScriptOf(*r.analysis);
  if (script != HB_SCRIPT_INVALID) hb_buffer_set_script(buffer, script);
  if (script == HB_SCRIPT_INVALID) hb_buffer_guess_segment_properties(buffer);
  static const hb_feature_t kNoLigatures[] = {{HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u},
                                              {HB_TAG('c', 'l', 'i', 'g'), 0, 0, ~0u}};
  const bool inhibit = r.analysis->s.fInhibitLigate != 0;
  hb_shape(file.HbFont(), buffer, inhibit ? kNoLigatures : nullptr, inhibit ? 2 : 0);

  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
  if (static_cast<int>(n) > r.max_glyphs) return E_OUTOFMEMORY;

  // First glyph (in logical order) of each cluster, indexed by the cluster's first character.
  Scratch& scratch = ThreadScratch();
  std::vector<int>& first_glyph = scratch.first_glyph;
  first_glyph.assign(static_cast<size_t>(r.count), -1);
  for (unsigned g = 0; g < n; ++g) {
    int& slot = first_glyph[info[g].cluster];
    if (slot < 0 || rtl) slot = static_cast<int>(g);
  }
  int current = 0;
  for (int c = 0; c < r.count; ++c) {
    if (first_glyph[static_cast<size_t>(c)] >= 0) current = first_glyph[static_cast<size_t>(c)];
    r.clusters[c] = static_cast<WORD>(current);
  }

  // Where each cluster ends: the next cluster's first character, or the run's end.
  std::vector<int>& cluster_end = scratch.cluster_end;
  cluster_end.assign(static_cast<size_t>(r.count), r.count);
  for (int c = r.count - 1, next = r.count; c >= 0; --c) {
    cluster_end[static_cast<size_t>(c)] = next;
    if (first_glyph[static_cast<size_t>(c)] >= 0) next = c;
  }

  const bool arabic = r.analysis->eScript == USCRIPT_ARABIC + 1;
  const bool kashida_glyph = file.GlyphOf(0x0640) != 0;
  hb_face_t* face = file.HbFace();
  for (unsigned g = 0; g < n; ++g) {
    const int cluster = static_cast<int>(info[g].cluster);
    const int next = cluster_end[static_cast<size_t>(cluster)];
    SCRIPT_VISATTR attr{};
    attr.fClusterStart = first_glyph[static_cast<size_t>(cluster)] == static_cast<int>(g);
    // A mark is a zero-width glyph or one inside a cluster; only those ask the font's classes.
    if (!attr.fClusterStart || pos[g].x_advance == 0) {
      attr.fDiacritic = hb_ot_layout_get_glyph_class(face, info[g].codepoint) == HB_OT_LAYOUT_GLYPH_CLASS_MARK;
    }
    attr.fZeroWidth = pos[g].x_advance == 0 && !attr.fDiacritic;
    const WCHAR first = r.text[cluster];
    const bool blank = first < 0x80 ? (first == u' ' || first == u'\t') : (first == 0xA0 || u_isWhitespace(first));
    if (attr.fClusterStart) {
      if (arabic) {
        if (blank) {
          attr.uJustification = SCRIPT_JUSTIFY_ARABIC_BLANK;
        } else if (kashida_glyph && KashidaAfter(r.text, r.count, next - 1, next)) {
          attr.uJustification = SCRIPT_JUSTIFY_ARABIC_KASHIDA;
        }
      } else if (blank) {
        attr.uJustification = SCRIPT_JUSTIFY_BLANK;
      } else if (!attr.fDiacritic) {
        attr.uJustification = SCRIPT_JUSTIFY_CHARACTER;
      }
    }
    r.glyphs[g] = static_cast<WORD>(info[g].codepoint);
    r.attributes[g] = attr;
  }
  *r.glyph_count = static_cast<int>(n);
  cache.last_glyphs.assign(r.glyphs, r.glyphs + n);
  cache.last_positions.assign(pos, pos + n);
  return S_OK;
}

struct PlaceRequest {
  const WORD* glyphs;
  int glyph_count;
  int* advances;
  GOFFSET* offsets;
  ABC* abc;
};

void Place(const ScriptCacheObject& cache, const PlaceRequest& r) {
  const SizedFont& sized = *cache.sized;
  const DeviceScale& scale = cache.scale;
  const bool shaped = cache.last_glyphs.size() == static_cast<size_t>(r.glyph_count) &&
                      std::equal(cache.last_glyphs.begin(), cache.last_glyphs.end(), r.glyphs);
  // A bitmap face's advances come from its strike; the shaper's font units do not apply.
  const bool use_positions = shaped && !sized.File().IsBitmap();
  int64_t device_x = 0;
  int logical_x = 0;
  // In MM_TEXT, logical units are pixels: skip the conversion.
  const bool unscaled = scale.window_x == scale.viewport_x;
  for (int g = 0; g < r.glyph_count; ++g) {
    int advance = 0;
    if (use_positions) {
      const hb_glyph_position_t& p = cache.last_positions[static_cast<size_t>(g)];
      advance = sized.ScaleX(p.x_advance) + (p.x_advance != 0 && sized.SyntheticBold() ? 1 : 0);
      if (r.offsets) {
        r.offsets[g].du = static_cast<LONG>(scale.DeviceToLogicalX(sized.ScaleX(p.x_offset)));
        r.offsets[g].dv = static_cast<LONG>(scale.DeviceToLogicalY(sized.ScaleY(p.y_offset)));
      }
    } else {
      advance = sized.GlyphAdvance(r.glyphs[g]);
      if (r.offsets) r.offsets[g] = GOFFSET{0, 0};
    }
    device_x += advance;
    const int next_logical = unscaled ? static_cast<int>(device_x) : static_cast<int>(scale.DeviceToLogicalX(device_x));
    r.advances[g] = next_logical - logical_x;
    logical_x = next_logical;
  }
  if (r.abc) *r.abc = ABC{0, static_cast<UINT>(std::max(0, logical_x)), 0};
}

}  // namespace

QDWIN_API HRESULT ScriptShape(HDC dc, SCRIPT_CACHE* cache, const WCHAR* text, int count, int max_glyphs,
                              SCRIPT_ANALYSIS* analysis, WORD* glyphs, WORD* clusters, SCRIPT_VISATTR* attributes,
                              int* glyph_count) {
  if (text == nullptr || count <= 0 || analysis == nullptr || glyphs == nullptr || clusters == nullptr ||
      attributes == nullptr || glyph_count == nullptr) {
    return E_INVALIDARG;
  }
  if (max_glyphs < count) return E_OUTOFMEMORY;
  return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
    ScriptCacheObject* object = nullptr;
    const HRESULT hr = FillCache(dc, cache, &object);
    if (FAILED(hr)) return hr;
    return Shape(*object, {text, count, max_glyphs, analysis, glyphs, clusters, attributes, glyph_count});
  });
}

QDWIN_API HRESULT ScriptPlace(HDC dc, SCRIPT_CACHE* cache, const WORD* glyphs, int glyph_count,
                              const SCRIPT_VISATTR* attributes, SCRIPT_ANALYSIS* analysis, int* advances,
                              GOFFSET* offsets, ABC* abc) {
  if (glyphs == nullptr || glyph_count <= 0 || attributes == nullptr || analysis == nullptr || advances == nullptr) {
    return E_INVALIDARG;
  }
  return Guarded<HRESULT>(E_OUTOFMEMORY, [&]() -> HRESULT {
    ScriptCacheObject* object = nullptr;
    const HRESULT hr = FillCache(dc, cache, &object);
    if (FAILED(hr)) return hr;
    Place(*object, {glyphs, glyph_count, advances, offsets, abc});
    return S_OK;
  });
}

QDWIN_API HRESULT ScriptFreeCache(SCRIPT_CACHE* cache) {
  if (cache == nullptr) return E_INVALIDARG;
  delete static_cast<ScriptCacheObject*>(*cache);
  *cache = nullptr;
  return S_OK;
}
