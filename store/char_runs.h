// The operations that keep a block's character runs consistent: shifts after edits, setting
// the format of a range or of the typing position, deleting and merging runs.
//
// Run indexes are 1-based. Font references: every run owns one; an operation that copies a
// run takes one, one that drops a run gives it back. On failure the runs already changed
// stay changed and the references taken for the failed step are given back.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/gdi_text.h"
#include "store/char_run.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// Typing-format modes of ApplyCharFormatAtPos.
enum TypingFormatMode { kTypingPlain = 1, kTypingOneChar = 2, kTypingFieldForward = 3, kTypingFieldBack = 4, kTypingStyle = 5 };

// The behaviour option bits to set after an insertion (count > 0) or deletion at the offset.
uint32_t ShiftRunsForEdit(CTextBlock* block, int count, int offset, uint16_t current_field_id, uint32_t edit_flags);
// Gives positions start .. start + length - 1 (an empty run at start for length 0) the font
// and the set fields of the change; the caller hands over one reference to font_id.
[[nodiscard]] ErrorCode SetRunFormat(CTextBlock* block, int16_t font_id, int start, int length,
                                     const CharAttributes& change);
// One step of SetRunFormatsInOrder: a font (its reference handed over), a 1-based start, a
// length above 0 and the change.
struct RunFormatItem {
  int16_t font_id;
  int start;
  int length;
  CharAttributes change;
};
// What SetRunFormat of each item in turn gives a block of one run, built in one go: the
// items follow one another from the run's start and end at or before its end. The same
// runs and font references; kRunGrow, with nothing changed, when there is no room. The
// changes are normalised in place.
[[nodiscard]] ErrorCode SetRunFormatsInOrder(CTextBlock* block, RunFormatItem* items, uint32_t count);
// One step of SetPlainRunsInOrder: what SetRunFormat of a change without a field gives, where
// each run brings its font (its reference handed over), 1-based start, length above 0,
// baseline, colours and script values (each may be not set) and shares the rest.
struct PlainRunItem {
  int16_t font_id;
  uint16_t length;
  int start;
  int16_t baseline_shift;
  int16_t script_offset;
  int16_t small_caps_percent;
  uint32_t text_color;
  uint32_t background_color;
};
// SetRunFormatsInOrder of items whose changes are the shared change (no field id, baseline,
// colours or script values set) with each item's own values set.
[[nodiscard]] ErrorCode SetPlainRunsInOrder(CTextBlock* block, const PlainRunItem* items, uint32_t count,
                                            const CharAttributes& shared);
// Sets the typing format at an offset. font_indexes (1-based into font_list, 0 used) may be null.
[[nodiscard]] ErrorCode ApplyCharFormatAtPos(CTextBlock* block, int offset, uint16_t* font_indexes,
                                             const LOGFONTW* font_list, uint16_t device, CharAttributes* change,
                                             int mode);
[[nodiscard]] ErrorCode SetRangeCharAttributes(int first, int last, CTextBlock* block, uint16_t* font_indexes,
                                               int index_count, const LOGFONTW* font_list, uint16_t device,
                                               int16_t baseline_shift, const uint32_t* colors, StyleNode* style,
                                               int16_t language, uint32_t effects_change, int16_t spacing,
                                               int16_t width_percent, bool merge);
// Splits runs so that whole runs cover first .. last (1-based positions).
[[nodiscard]] ErrorCode SplitRunsAtRange(CTextBlock* block, int first, int last, uint16_t* first_run,
                                         uint16_t* last_run);
[[nodiscard]] ErrorCode DeleteRuns(CTextBlock* block, uint16_t first, uint16_t last);
void MergeEqualRuns(CTextBlock* block);
// Document position to repaint from, 0 when none.
int32_t RemoveEmptyRuns(CEditorInstance* instance, bool force);
[[nodiscard]] ErrorCode DropEmptyFieldRun(CEditorInstance* instance, CTextBlock* block, int offset);
void ApplyStyleToRun(CTextBlock* block, CharRun* run, StyleNode* style, uint16_t device);
int GetCharFormatAtPos(const CTextBlock* block, int offset, CharAttributes* attributes);
uint16_t GetLanguageAtPos(const CTextBlock* block, int offset);

// The size percent for the effects; writes the script offset and small-caps percent and
// sets the description's width (0, or the average width scaled by the width percent).
int ComputeScriptMetrics(uint16_t effects, uint16_t device, int width_percent, LOGFONTW* font,
                         int16_t* script_offset, int16_t* small_caps_percent);

}  // namespace qd
