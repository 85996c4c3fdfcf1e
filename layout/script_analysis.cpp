// Items, directions and justification places of right-to-left runs.
//
// The item buffer is fixed memory from the first call's 16 items, doubling on
// E_OUTOFMEMORY; the shaping buffers live for one item. One script cache per call.
#include "layout/script_analysis.h"

#include <algorithm>
#include <memory>
#include <new>

#include "layout/formatting_ic_cache.h"
#include "layout/line_measuring.h"
#include "qdwin/kernel.h"

namespace qd {

namespace {

// MarkJustifyGlyphs only asks which glyphs gain width, not how much, so the results are merely
// compared with zero.
constexpr int kDesiredExtra = 1000;
constexpr int kMinKashida = 15;

template <typename T>
std::unique_ptr<T[]> TryArray(size_t n) {
  // The trailing () zeroes the elements, which MarkJustifyGlyphs relies on for its advances. A
  // failed allocation gives null, not an exception.
  return std::unique_ptr<T[]>(new (std::nothrow) T[n]());
}

// One item's characters: first and last bounds, left-to-right marks, justification places.
void MarkItem(HDC ic, const WCHAR* text, int32_t* flags, SCRIPT_ITEM& item, int end, bool justify) {
  const int start = item.iCharPos;
  // With an empty range, flags[end - 1] would fall outside the item.
  if (end <= start) return;
  if (justify && item.a.fRTL) MarkJustifyGlyphs(ic, text + start, end - start, &item.a, flags + start);
  flags[start] |= kCharSegmentFirst;
  flags[end - 1] |= kCharSegmentLast;
  if (!item.a.fRTL) {
    for (int k = start; k < end; ++k) flags[k] |= kCharLeftToRightItem;
  }
}

// Uniscribe fills a cache that starts null and needs it back through ScriptFreeCache. The
// destructor does that on every return path; a copy would free the same cache twice.
class ScriptCacheScope {
 public:
  ScriptCacheScope() = default;
  ~ScriptCacheScope() { (void)ScriptFreeCache(&cache_); }
  ScriptCacheScope(const ScriptCacheScope&) = delete;
  ScriptCacheScope& operator=(const ScriptCacheScope&) = delete;
  SCRIPT_CACHE* get() { return &cache_; }

 private:
  SCRIPT_CACHE cache_ = nullptr;
};

}  // namespace

SCRIPT_ITEM* ItemizeText(const WCHAR* text, int count, int* item_count, int direction) {
  *item_count = 0;
  if (text == nullptr || count <= 0) return nullptr;
  SCRIPT_CONTROL control{};
  SCRIPT_STATE state{};
  state.uBidiLevel = direction == kDirectionRightToLeft ? 1 : 0;
  // count items and the terminator are the most any text can need.
  const int cap = count + 1;
  // For 40 characters the capacities tried are 16, 32 and 41. For 5 the cap is 6, so the first
  // buffer of 16 is also the last.
  for (int capacity = kFirstItemCapacity;;) {
    const size_t bytes = sizeof(SCRIPT_ITEM) * static_cast<size_t>(capacity);
    auto* items = static_cast<SCRIPT_ITEM*>(GlobalAlloc(GMEM_FIXED, bytes));
    if (items == nullptr) return nullptr;
    // One item is held back, except at the cap where no larger buffer will follow.
    const int allowed = capacity >= cap ? capacity : capacity - 1;
    int n = 0;
    const HRESULT hr = ScriptItemize(text, count, allowed, &control, &state, items, &n);
    if (SUCCEEDED(hr)) {
      *item_count = n;
      return items;
    }
    GlobalFree(items);
    if (hr != E_OUTOFMEMORY || capacity >= cap) return nullptr;
    capacity = std::min(capacity * 2, cap);
  }
}

bool AnalyzeRunDirections(HDC ic, const WCHAR* text, int n, int32_t* flags, int mode) {
  if (n <= 0) return true;
  const int direction = mode & 0x3;
  int count = 0;
  SCRIPT_ITEM* items = ItemizeText(text, n, &count, direction);
  if (items == nullptr) {
    for (int k = 0; k < n; ++k) flags[k] |= direction;
    return true;
  }
  const bool justify = (mode & kAnalyzeJustifyPlaces) != 0;
  // ScriptItemize puts a terminating item after the counted ones, so items[i + 1] is valid for the
  // last item too. Items at 0 and 5 with the terminator at 9 give the ranges 0 to 5 and 5 to 9,
  // ends excluded.
  for (int i = 0; i < count; ++i) MarkItem(ic, text, flags, items[i], items[i + 1].iCharPos, justify);
  GlobalFree(items);
  return true;
}

bool AnalyzeRunDirections(CEditorInstance* instance, const WCHAR* text, int n, int32_t* flags, int mode) {
  HDC ic = GetFormattingIC(instance);
  // A null context still gets item bounds and directions marked; only the justification places are
  // left out.
  const bool ran = AnalyzeRunDirections(ic, text, n, flags, mode);
  if (ic) ReleaseFormattingIC(ic);
  return ran;
}

void MarkJustifyGlyphs(HDC ic, const WCHAR* text, int count, SCRIPT_ANALYSIS* analysis, int32_t* flags) {
  if (count <= 0 || ic == nullptr) return;
  // 10 characters get room for 31 glyphs. Should shaping need more, ScriptShape fails and the item
  // gets no places.
  const int max_glyphs = count * 3 / 2 + 16;
  auto clusters = TryArray<WORD>(static_cast<size_t>(count));
  auto glyphs = TryArray<WORD>(static_cast<size_t>(max_glyphs));
  auto attributes = TryArray<SCRIPT_VISATTR>(static_cast<size_t>(max_glyphs));
  if (!clusters || !glyphs || !attributes) return;
  ScriptCacheScope cache;
  int glyph_count = 0;
  if (FAILED(ScriptShape(ic, cache.get(), text, count, max_glyphs, analysis, glyphs.get(), clusters.get(),
                         attributes.get(), &glyph_count)) ||
      glyph_count <= 0) {
    return;
  }
  auto advances = TryArray<int>(static_cast<size_t>(glyph_count));
  auto justified = TryArray<int>(static_cast<size_t>(glyph_count));
  if (!advances || !justified) return;
  // The advances passed in are all zero, so a positive result is width that the justification
  // handed out.
  if (FAILED(ScriptJustify(attributes.get(), advances.get(), glyph_count, kDesiredExtra, kMinKashida,
                           justified.get()))) {
    return;
  }
  for (int c = 0; c < count; ++c) {
    // The cluster entry gives the character's glyph. With clusters 2, 1, 0 and justified widths 0,
    // 1000, 0 only character 1 is marked, unless it is a blank.
    const int g = clusters[static_cast<size_t>(c)];
    if (g < glyph_count && justified[static_cast<size_t>(g)] > 0 && text[c] != 32) flags[c] |= kCharJustifyPlace;
  }
}

}  // namespace qd
