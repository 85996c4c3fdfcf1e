// Measuring runs, spans and character ranges on the information context.
#include "layout/text_measuring.h"

#include <algorithm>
#include <vector>

#include "layout/caps_measuring.h"
#include "layout/positioned_objects.h"
#include "layout/text_metrics_cache.h"
#include "layout/word_width_cache.h"
#include "qdwin/gdi.h"
#include "store/char_run.h"
#include "store/font_table.h"
#include "objects/object_anchor.h"
#include "objects/object_anchor_edit.h"
#include "store/text_block.h"

namespace qd {

namespace {

// The test seam of SetTextExtentMeasurerForTesting; null in every real run. Written by tests
// only, on the one editor thread.
TextExtentMeasurer g_extent_measurer = nullptr;

// Up to this many advances fit in a stack buffer; longer caps runs take a heap buffer.
constexpr int kScratchAdvances = 256;

BOOL MeasureExtents(HDC ic, const WCHAR* text, int count, int32_t* cumulative, SIZE* size) {
  if (g_extent_measurer) return g_extent_measurer(ic, text, count, cumulative, size);
  INT fit = 0;
  // The extent limit is the largest int, so all characters fit and each cumulative entry is
  // filled; the fit count is therefore not used.
  return GetTextExtentExPointW(ic, text, count, 0x7FFFFFFF, &fit, cumulative, size);
}

HFONT FontOfId(int16_t font_id) {
  // Null without a font table; SelectRunFont then keeps the font that was current before.
  CFontTable* table = ProcessFontTable();
  return table ? table->GetFontHandle(font_id) : nullptr;
}

bool IsBreakCharacter(WCHAR c) { return c == 9 || c == 10 || c == 11 || c == 12 || c == 14 || c == 32; }

// Merges one run's metrics: the run a measurement starts with by its own rule.
void MergeRunMetrics(const TEXTMETRICW& tm, int shift, LineMetrics* m) {
  int32_t ascent = tm.tmHeight - tm.tmDescent;
  int32_t descent = tm.tmDescent;
  // The first run's shift only enlarges the side it moves towards; a later run shifts both sides
  // and the maximum keeps the line from shrinking. With height 300, descent 60 and shift 50, a
  // first run gives 290 and 60, a later one 290 and 10.
  if (!m->started) {
    if (shift > 0) ascent += shift;
    if (shift < 0) descent -= shift;
    m->started = true;
  } else {
    ascent += shift;
    descent -= shift;
  }
  m->ascent = std::max(m->ascent, ascent);
  m->descent = std::max(m->descent, descent);
  m->leading = std::max<int32_t>(m->leading, tm.tmExternalLeading);
  // Unlike the maxima above, the overhang is replaced by each run, and the right-to-left mark
  // stays set once any run sets it.
  m->overhang = tm.tmOverhang;
  if (tm.tmCharSet == kCharSetHebrew || tm.tmCharSet == kCharSetArabic) m->right_to_left_font = true;
}

// One run's characters: width with the run's spacing, advances (may be null) likewise.
int32_t MeasureRunPiece(MeasureContext* context, const CharRun& run, int offset, int count, int32_t* advances) {
  const WCHAR* text = context->text + offset;
  SIZE size{};
  if (advances) {
    // The width cache holds totals only, so single advances need the device context, which a
    // worker must not touch. The line is marked as missed instead.
    if (context->ahead) {
      context->missed = true;
      return 0;
    }
    SelectCurrentFont(context);
    if (!MeasureTextRun(context->ic, text, count, run.effects, run.font_id, run.small_caps_percent, advances, nullptr,
                        &size)) {
      // Zeroed so that the caller does not read leftover or partly written advances after a
      // failure.
      std::fill(advances, advances + count, 0);
      return 0;
    }
    // Each advance is clamped by itself, but the returned total only once at the end. With spacing
    // -100, advances 80 and 200 become 0 and 100, while the total is 280 - 200 = 80.
    for (int i = 0; i < count; ++i) advances[i] = std::max(0, advances[i] + run.spacing);
  } else {
    // The key leaves out the letter spacing, which is added after the lookup, so runs that differ
    // only in spacing share one cached width.
    const WordWidthKey key{reinterpret_cast<uint64_t>(context->selected_font), context->signature, CacheEffects(run),
                           text, count};
    int32_t width = 0;
    if (context->ahead) {
      if (!context->ahead->words->Peek(key, &width)) {
        context->missed = true;
        return 0;
      }
      size.cx = width;
    } else if (LookupWordWidth(key, &width)) {
      size.cx = width;
    } else {
      SelectCurrentFont(context);
      if (!MeasureTextRun(context->ic, text, count, run.effects, run.font_id, run.small_caps_percent, nullptr, nullptr,
                          &size)) {
        // Returns before storing, so a failed measurement does not leave a zero width in the
        // cache.
        return 0;
      }
      StoreWordWidth(key, size.cx);
    }
  }
  return std::max<int32_t>(0, size.cx + run.spacing * count);
}

}  // namespace

int MeasureTextRun(HDC ic, const WCHAR* text, int count, uint32_t effects, int16_t font_id, int small_caps_percent,
                   int32_t* advances, uint8_t* flags, SIZE* size) {
  SIZE local{};
  // Lets the code below write the size without testing for null each time.
  if (!size) size = &local;
  *size = SIZE{0, 0};
  // An empty run counts as success with size 0; advances and flags are left untouched.
  if (count <= 0) return 1;
  if (effects & kEffectCapsMask) {
    // The caps measuring writes advances; give it room when the caller wants none.
    if (advances) return MeasureCapsText(ic, text, count, effects, font_id, small_caps_percent, advances, flags, size);
    int32_t scratch[kScratchAdvances];
    if (count <= kScratchAdvances) {
      return MeasureCapsText(ic, text, count, effects, font_id, small_caps_percent, scratch, flags, size);
    }
    std::vector<int32_t> heap(static_cast<size_t>(count));
    return MeasureCapsText(ic, text, count, effects, font_id, small_caps_percent, heap.data(), flags, size);
  }
  if (!MeasureExtents(ic, text, count, advances, size)) return 0;
  if (advances) {
    // Turns cumulative extents into single advances. It runs backwards so that the left neighbour
    // is still cumulative when subtracted: 100, 250, 330 becomes 100, 150, 80.
    for (int i = count - 1; i > 0; --i) advances[i] -= advances[i - 1];
  }
  return 1;
}

uint64_t MeasureContextSignature(HDC ic) {
  // Zero-initialised, so a failed query still yields the same signature each time.
  SIZE window{}, viewport{};
  (void)GetWindowExtEx(ic, &window);
  (void)GetViewportExtEx(ic, &viewport);
  // The values are folded in order into one number, so exchanging two of them normally changes the
  // result. Unsigned overflow simply wraps. Cached widths and metrics are looked up under this
  // number, so anything else that alters them on the context would have to be added here.
  uint64_t s = static_cast<uint32_t>(GetDeviceCaps(ic, LOGPIXELSX));
  s = s * 131 + static_cast<uint32_t>(GetDeviceCaps(ic, LOGPIXELSY));
  s = s * 131 + static_cast<uint32_t>(GetDeviceCaps(ic, TECHNOLOGY));
  s = s * 131 + static_cast<uint32_t>(GetMapMode(ic));
  s = s * 1000003 + static_cast<uint32_t>(window.cx);
  s = s * 1000003 + static_cast<uint32_t>(viewport.cx);
  s = s * 1000003 + static_cast<uint32_t>(window.cy);
  s = s * 1000003 + static_cast<uint32_t>(viewport.cy);
  return s;
}

uint32_t CacheEffects(const CharRun& run) {
  // The percent sits in the upper 16 bits, so 80 adds 80 << 16. The cast to 16 bits comes first to
  // keep a negative value from being sign-extended.
  return (run.effects & kEffectCapsMask) | (static_cast<uint32_t>(static_cast<uint16_t>(run.small_caps_percent)) << 16);
}

// Resets the whole state, including the ahead pointer, so a worker's caches must be attached after
// this call.
void InitMeasureContext(MeasureContext* context, HDC ic, uint64_t signature, const CharRun* runs,
                        uint16_t run_count, const WCHAR* text) {
  *context = MeasureContext{ic, signature, runs, run_count, text, 0, nullptr, nullptr, nullptr, nullptr, false};
}

void SelectCurrentFont(MeasureContext* context) {
  // Nothing to do when no font was found, or when the context already holds this one. The
  // selection is put off until a cache fails to answer, which spares most font switches.
  if (context->selected_font == nullptr || context->context_font == context->selected_font) return;
  if (context->ahead) {
    context->missed = true;
    return;
  }
  // SelectObject fails only on a dead context, where measuring fails as well.
  HGDIOBJ before = SelectObject(context->ic, context->selected_font);
  // Saved only at the first selection; at later ones the previous object is a font this measuring
  // selected itself.
  if (context->context_font == nullptr) context->restore_font = before;
  context->context_font = context->selected_font;
}

void RestoreContextFont(MeasureContext* context) {
  // Skipped when nothing was selected. The run and its current font stay remembered, so a later
  // SelectCurrentFont selects the font again.
  if (context->context_font != nullptr && context->restore_font != nullptr) {
    SelectObject(context->ic, context->restore_font);
  }
  context->context_font = nullptr;
  context->restore_font = nullptr;
}

uint16_t RunAtOffset(const CharRun* runs, uint16_t run_count, uint16_t hint, int offset) {
  if (run_count == 0) return 0;
  // A hint outside the run list falls back to the first run. The search then walks back and
  // forward from there, which is short when measuring proceeds along the line.
  uint16_t r = hint >= 1 && hint <= run_count ? hint : 1;
  const int position = offset + 1;
  while (r > 1 && runs[r - 1].start > position) --r;
  while (r < run_count && (runs[r - 1].length == 0 || RunLast(runs[r - 1]) < position)) ++r;
  // An offset past the last run yields the last run, so callers must check the run's range
  // themselves where that matters.
  return r;
}

void SelectRunFont(MeasureContext* context, uint16_t run, LineMetrics* metrics) {
  // Returning for the run already selected also keeps its metrics from being merged twice.
  // MeasureCharRange clears selected_run to force a fresh merge.
  if (run == 0 || run > context->run_count || run == context->selected_run) return;
  const CharRun& r = context->runs[run - 1];
  HFONT font = context->ahead ? context->ahead->run_fonts[run - 1] : FontOfId(r.font_id);
  if (font) context->selected_font = font;
  context->selected_run = run;
  TEXTMETRICW tm{};
  // Read before the merge, which sets started: only a first run with a script effect takes the
  // metrics of the unscaled font.
  const bool first = !metrics->started;
  if (context->ahead) {
    // Only the cached metrics of the current font; unscaled ones need the context.
    if ((first && (r.effects & kEffectScriptMask)) ||
        !context->ahead->metrics->Peek(context->selected_font, context->signature, &tm)) {
      // Returns without merging, so the metrics are incomplete from here on; the missed flag tells
      // that this result must not be used.
      context->missed = true;
      return;
    }
  } else if (!(first && (r.effects & kEffectScriptMask) && GetUnscaledTextMetrics(context->ic, r.font_id, &tm))) {
    // Metrics of the font the context would hold: the current font, or (none found yet)
    // the context's own.
    HFONT current = context->selected_font;
    if (!LookupTextMetrics(current, context->signature, &tm)) {
      SelectCurrentFont(context);
      if (!GetTextMetricsW(context->ic, &tm)) {
        // Metrics that cannot be read count as zero, so the run adds nothing but its shift to the
        // line.
        tm = TEXTMETRICW{};
      } else if (current != nullptr && context->context_font == current) {
        StoreTextMetrics(current, context->signature, tm);
      }
    }
  }
  MergeRunMetrics(tm, r.baseline_shift, metrics);
}

int32_t MeasureTextSpan(int from, int to, MeasureContext* context, LineMetrics* metrics, int32_t* advances,
                        int32_t* lead_width) {
  // Set before the empty-span return, so the caller gets a defined value on each path.
  if (lead_width) *lead_width = 0;
  if (from >= to) return 0;
  int start = from;
  const WCHAR first = context->text[from];
  // Most spans are a word inside the run measured last: one piece, no font change.
  if (advances == nullptr && lead_width == nullptr && first != 9 && first != 31 && context->selected_run >= 1 &&
      context->selected_run <= context->run_count) {
    const CharRun& r = context->runs[context->selected_run - 1];
    // Run starts are 1-based and offsets 0-based: a run starting at 6 with length 3 covers offsets
    // 5 to 7, and `to` may be 8. The run's metrics were merged when it was selected, so only the
    // width is needed.
    if (r.start - 1 <= from && to <= r.start - 1 + r.length) return MeasureRunPiece(context, r, from, to - from, nullptr);
  }
  if (first == 9 || first == 31) {
    // The character keeps its place in the advances with width 0, and the measuring begins after
    // it.
    if (advances) advances[0] = 0;
    ++start;
  }
  int32_t total = 0;
  uint16_t run = RunAtOffset(context->runs, context->run_count, context->selected_run, start);
  // Also ends when the runs are used up; characters beyond the last run then add no width and
  // their advances are not written.
  while (start < to && run >= 1 && run <= context->run_count) {
    const CharRun& r = context->runs[run - 1];
    const int run_end = std::min(to, r.start - 1 + r.length);
    // An empty run covers nothing, so its font is not selected and its metrics do not reach the
    // line.
    if (run_end > start) {
      SelectRunFont(context, run, metrics);
      // Advances are indexed from the span's start, not from the run's, so that pieces of several
      // runs line up in one array.
      total += MeasureRunPiece(context, r, start, run_end - start, advances ? advances + (start - from) : nullptr);
      start = run_end;
    }
    if (start < to) ++run;
  }
  if (lead_width && IsBreakCharacter(first)) {
    if (advances) {
      *lead_width = advances[0];
    } else {
      // Looked up again because the loop may have ended in a later run than the one holding the
      // first character. Selecting that run makes it the current one again, and the next search
      // starts from it.
      const uint16_t r = RunAtOffset(context->runs, context->run_count, context->selected_run, from);
      if (r >= 1) {
        SelectRunFont(context, r, metrics);
        *lead_width = MeasureRunPiece(context, context->runs[r - 1], from, 1, nullptr);
      }
    }
  }
  return total;
}

int32_t MeasureCharInRun(MeasureContext* context, uint16_t run, WCHAR c, LineMetrics* metrics) {
  if (run == 0 || run > context->run_count) return 0;
  SelectRunFont(context, run, metrics);
  const CharRun& r = context->runs[run - 1];
  // Same key as a one-character word, so both share a cache entry. The result leaves out the run's
  // letter spacing, unlike MeasureRunPiece.
  const WordWidthKey key{reinterpret_cast<uint64_t>(context->selected_font), context->signature, CacheEffects(r), &c, 1};
  int32_t width = 0;
  if (context->ahead) {
    if (context->ahead->words->Peek(key, &width)) return width;
    context->missed = true;
    return 0;
  }
  if (LookupWordWidth(key, &width)) return width;
  SelectCurrentFont(context);
  SIZE size{};
  if (!MeasureTextRun(context->ic, &c, 1, r.effects, r.font_id, r.small_caps_percent, nullptr, nullptr, &size)) return 0;
  StoreWordWidth(key, size.cx);
  return size.cx;
}

int32_t MeasureInlineObject(const CTextBlock* block, int offset, const CharRun* run, LineMetrics* metrics) {
  if (block == nullptr) return 0;
  // Anchors use 1-based positions, hence the offset plus one.
  const uint16_t id = FindObjectAtAnchor(block, offset + 1, kAnchorAsCharacter);
  const PositionedObject* object = id != 0 ? FindPositionedObject(id) : nullptr;
  if (object == nullptr || !IsLiveObject(*object)) return 0;
  // The object stands on the baseline, raised with its run: the line's ascent holds it.
  if (metrics != nullptr) {
    const int32_t raise = run ? run->baseline_shift + run->script_offset : 0;
    // Only the ascent grows. A height of 1200 with a raise of -100 needs an ascent of at least
    // 1100; the descent is left alone.
    metrics->ascent = std::max(metrics->ascent, ScaledHeight(*object) + raise);
  }
  return ScaledWidth(*object);
}

int32_t PlaceholderWidth(const CharRun& run) {
  // Zero and negative values mean that no width is stored.
  return run.field_word > 0 ? run.field_word : kPlaceholderDefaultWidth;
}

int32_t MeasureCharRange(int from, int to, const CTextBlock* block, MeasureContext* context, uint16_t run,
                         LineMetrics* metrics, int32_t* advances) {
  *metrics = LineMetrics{};
  // Forgetting the selected run makes the next call merge its metrics into the freshly cleared
  // ones, even if its font is current already.
  context->selected_run = 0;
  SelectRunFont(context, run, metrics);
  int32_t total = 0;
  int start = from;
  // Alternates between a stretch of text and one special character. In five characters with an
  // object at offset 2, it measures 0..2, the object, then 3..5. Each stretch is a span of its
  // own, so a tab right after an object is left unmeasured too.
  while (start < to) {
    int end = start;
    while (end < to && context->text[end] != 1 && context->text[end] != 2) ++end;
    if (end > start) {
      total += MeasureTextSpan(start, end, context, metrics, advances ? advances + (start - from) : nullptr, nullptr);
    }
    if (end < to) {
      // The run is looked up but not selected, so its font does not add to the line's metrics
      // here; an object raises the ascent through MeasureInlineObject.
      const uint16_t r = RunAtOffset(context->runs, context->run_count, context->selected_run, end);
      const CharRun* holder = r >= 1 ? &context->runs[r - 1] : nullptr;
      int32_t width = 0;
      if (context->text[end] == 1) {
        width = MeasureInlineObject(block, end, holder, metrics);
      } else {
        width = holder ? PlaceholderWidth(*holder) : kPlaceholderDefaultWidth;
      }
      if (advances) advances[end - from] = width;
      total += width;
      ++end;
    }
    start = end;
  }
  return total;
}

int GetUnscaledTextMetrics(HDC ic, int16_t font_id, TEXTMETRICW* metrics) {
  CFontTable* table = ProcessFontTable();
  if (!table) return 0;
  LOGFONTW font{};
  uint16_t size_percent = 100, width_percent = 100;
  if (table->GetFontDescription(font_id, &font, &size_percent, &width_percent) == 0) return 0;
  // A size percent of 0 is treated like 100: there is no separate full-size font to measure.
  if (size_percent == 100 || size_percent == 0) return 0;
  HFONT full = CreateScaledFont(font, 100);
  if (!full) return 0;
  HGDIOBJ old = SelectObject(ic, full);
  const BOOL ok = GetTextMetricsW(ic, metrics);
  // The old font must go back before the deletion, because GDI does not delete a font that is
  // selected into a context. It also keeps the context_font of a MeasureContext true.
  SelectObject(ic, old);
  DeleteObject(full);
  return ok ? 1 : 0;
}

void SetTextExtentMeasurerForTesting(TextExtentMeasurer measurer) {
  g_extent_measurer = measurer;
  // Widths measured by the previous function would otherwise still be answered from the cache.
  ClearWordWidthCache();
}

}  // namespace qd
