// Measuring text on the formatting device's information context: single runs, spans across
// runs, and character ranges with inline objects and field placeholders.
//
// Widths are twips; advances are single (not cumulative). A run's letter spacing is added
// once per character and no advance goes below 0. The line's text metrics grow run by run
// as the measuring crosses into a run (LineMetrics); the MeasureContext remembers which run's
// font is selected, so words inside one run cost no font switch, and widths of whole words
// come from the word width cache, which answers exactly what measuring would.
#pragma once

#include <cstdint>

#include "qdwin/gdi_text.h"
#include "qdwin/types.h"

namespace qd {

struct CharRun;
struct CTextBlock;

// One run's characters in its font (font table id): GetTextExtentExPointW on the context,
// or the caps measuring for the caps effects. `flags` (count entries, may be null) receives
// the small-caps stretch marks. Nonzero on success.
int MeasureTextRun(HDC ic, const WCHAR* text, int count, uint32_t effects, int16_t font_id,
                   int small_caps_percent, int32_t* advances, uint8_t* flags, SIZE* size);

constexpr uint16_t kEffectScriptMask = 0xF;  // superscript and subscript kinds
constexpr uint8_t kCharSetHebrew = 177;
constexpr uint8_t kCharSetArabic = 178;
constexpr int32_t kPlaceholderDefaultWidth = 2000;

// The text metrics of a line while it is measured.
struct LineMetrics {
  int32_t leading;
  int32_t ascent;
  int32_t descent;
  int32_t overhang;  // of the current run
  bool right_to_left_font;
  bool started;      // the run the measurement starts with has been taken
};

inline int32_t MetricsTextHeight(const LineMetrics& m) { return m.ascent + m.descent; }

// The measuring state of one line. The run's font goes into the context only when a
// measurement needs the context itself (a word the cache does not hold, metrics it does not
// hold); RestoreContextFont puts back what the context held before.
class TextMetricsCopy;
class WordWidthCopy;

// The caches as they stood when a pass sent worker threads to break lines ahead, and the
// font handle of each run of the block being broken (the pass may add fonts to the table).
struct AheadCaches {
  const WordWidthCopy* words;
  const TextMetricsCopy* metrics;
  const HFONT* run_fonts;
};

struct MeasureContext {
  HDC ic;
  uint64_t signature;    // MeasureContextSignature(ic)
  const CharRun* runs;
  uint16_t run_count;
  const WCHAR* text;
  uint16_t selected_run;  // 1-based run whose font is current; 0 none
  HFONT selected_font;    // the current run's font
  HFONT context_font;     // the font this measuring put into the context; null none yet
  HGDIOBJ restore_font;   // what the context held before the first selection
  // Measuring ahead on a worker thread (null: not): widths and metrics come from copies of
  // the caches only, the context is never touched, and anything the copies cannot answer
  // sets `missed` (the line is then broken on the pass's own thread).
  const AheadCaches* ahead;
  bool missed;
};

// What decides widths and metrics on the context besides the font: resolution, mapping,
// technology.
uint64_t MeasureContextSignature(HDC ic);
// The run's part of a word width cache key: its caps effects and small-caps percent.
uint32_t CacheEffects(const CharRun& run);
void InitMeasureContext(MeasureContext* context, HDC ic, uint64_t signature, const CharRun* runs,
                        uint16_t run_count, const WCHAR* text);
// Puts the current run's font into the context (before measuring through the context).
void SelectCurrentFont(MeasureContext* context);
// Puts back the font the context held before this measuring selected any.
void RestoreContextFont(MeasureContext* context);
// The 1-based run that holds the 0-based offset, searched from the hint (empty runs skipped).
uint16_t RunAtOffset(const CharRun* runs, uint16_t run_count, uint16_t hint, int offset);
// Selects the run's font and merges the run's metrics into *metrics (the first run of a
// measurement by the first-run rule). Nothing when the run is already selected.
void SelectRunFont(MeasureContext* context, uint16_t run, LineMetrics* metrics);

// The width of characters from..to (0-based, to exclusive), crossing runs. A tab or optional
// hyphen at `from` is not measured; *lead_width (may be null) gets the width of a leading
// blank or break character. `advances` (to - from entries, may be null) gets single advances.
int32_t MeasureTextSpan(int from, int to, MeasureContext* context, LineMetrics* metrics, int32_t* advances,
                        int32_t* lead_width);
// MeasureTextSpan over the stretches between object characters (1) and field placeholders
// (2), which are measured by MeasureInlineObject and the placeholder rule; the metrics are
// first initialised from the run's font.
int32_t MeasureCharRange(int from, int to, const CTextBlock* block, MeasureContext* context, uint16_t run,
                         LineMetrics* metrics, int32_t* advances);
// The width of one character in the run's font (the hyphen drawn after a broken word).
int32_t MeasureCharInRun(MeasureContext* context, uint16_t run, WCHAR c, LineMetrics* metrics);
// The object anchored as a character at the offset, scaled; 0 when there is none.
int32_t MeasureInlineObject(const CTextBlock* block, int offset, const CharRun* run, LineMetrics* metrics);
// The width stored with an empty field's run, kPlaceholderDefaultWidth when none.
int32_t PlaceholderWidth(const CharRun& run);

// 1 with *metrics from a 100 percent copy of the font; 0 when the font is at 100 percent
// already (the caller reads the selected font's metrics).
int GetUnscaledTextMetrics(HDC ic, int16_t font_id, TEXTMETRICW* metrics);

// Tests only: replaces the extent measuring of line layout (cumulative extents into
// `cumulative`, total into *size) by a fixed function; null restores GetTextExtentExPointW.
// Clears the word width cache either way.
using TextExtentMeasurer = BOOL (*)(HDC dc, const WCHAR* text, int count, int32_t* cumulative, SIZE* size);
void SetTextExtentMeasurerForTesting(TextExtentMeasurer measurer);

}  // namespace qd
