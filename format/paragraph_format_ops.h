// The paragraph format operations over the selection: the merged reading with marks for
// mixed values, and the changes applied paragraph by paragraph, each checked against the
// text area (the view, the page or the table cell).
//
// What stays true: a paragraph's format is never changed in place; a changed copy is
// interned and its id swapped into the entry, the old reference given back. A walk that
// fails part-way puts every paragraph it changed back, so a change is all or nothing.
// Codes are the message numbers; kParagraphDialogCode is the dialog's reading.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "format/list_attributes.h"
#include "format/paragraph_attributes.h"
#include "format/paragraph_format.h"

namespace qd {

struct CTextBlock;

constexpr ErrorCode kErrorReadParagraphFormat = 0x3482;   // a format id missing from the pool (reading)
constexpr ErrorCode kErrorChangeParagraphFormat = 0x3485; // a format id missing from the pool (changing)
constexpr ErrorCode kErrorSectionFormat = 0x1E10;         // a section format missing from its table

// The reading of the paragraph dialog: also keeps the largest values.
constexpr uint32_t kParagraphDialogCode = 1182;

// Paragraph flags and their masks.
constexpr uint16_t kParagraphKeepTogether = 0x1;
constexpr uint16_t kParagraphExactSpacing = 0x2;
constexpr uint16_t kParagraphFlagBits = 0x3FFF;    // all the flags; the two bits above are alignment
constexpr uint16_t kParagraphRecordFlags = 0x7FF;  // the flags a record carries
constexpr uint16_t kFrameFlagBits = 0x9F;
constexpr uint16_t kFrameLineStyleBits = 0x60;
constexpr uint16_t kExactLineSpacing = 0x8000;
constexpr int kMaxStructureLevel = 10;

// Layout request bits of the instance that these operations set.
constexpr uint32_t kLayoutParagraphFormats = 0x400;
constexpr uint32_t kLayoutRenumberLists = 0x40000;

// The answers of one reading of the selection.
struct ParagraphFormatAnswer {
  ParagraphAttributes attributes;
  TabStop tabs[kTabStopCount];
  ListAttributes list;
  int list_kinds;
};

// Walks the selection and fills the answer for the code; the message's result (line spacing
// for QDM_GETLINESPACING, the alignment answer for QDM_GETPARAALIGNMENT, else 1), 0 with
// *error set on a failure.
LRESULT GetSelectionParagraphFormat(CEditorInstance* instance, uint32_t code, ParagraphFormatAnswer* answer,
                                    ErrorCode* error);
// Merges one more paragraph; 0 when the answer is already all mixed for the code.
int MergeParagraphFormat(uint32_t code, const ParagraphFormat& format, ParagraphFormatAnswer* answer);
// The single line height (twips) common to the runs covering the 1-based positions, else 0.
int32_t GetCommonLineHeight(const CEditorInstance* instance, const CTextBlock* block, int first_position,
                            int last_position);
// The QDM_GETLINESPACING answer: twips in the high word, percent in the low one.
uint32_t LineSpacingAnswer(int16_t spacing, int32_t line_height);
// The largest left + right + first-line sum and before + after sum over all paragraphs.
void GetParagraphIndentExtents(const CEditorInstance* instance, int32_t out_pair[2]);

// left widest character, top tallest line, right the formatting width, bottom the height.
[[nodiscard]] ErrorCode GetTextAreaRect(const CEditorInstance* instance, RECT* area, bool inside_cell);
// The text starts of the paragraphs just before and just after the selection, -1 for none.
void GetNeighbourTextStarts(const CEditorInstance* instance, int32_t* before, int32_t* after);

// One change for every selected paragraph; which fields count follows the code.
struct ParagraphChange {
  uint32_t word;  // alignment 0..3, a flag pair, a level, a left-indent direction
  ParagraphAttributes record;           // record codes, frame and colours
  TabStop tabs[kTabStopCount];          // tab sets
  int32_t integers[kTabStopCount];      // tab positions or types
  int32_t neighbour_starts[2];          // QDM_SETLEFTINDENT: before and after the selection
};
// Fills a change that changes nothing (the record "not set").
void InitParagraphChange(ParagraphChange* change);

constexpr int kValueUnchanged = 0;
constexpr int kValueChanged = 1;
constexpr int kValueChangedRenumber = 2;
// Changes a copy of one format; 0 unchanged, 1 changed, 2 changed and numbering must be redone.
int ApplyParagraphValue(const CEditorInstance* instance, uint32_t code, const ParagraphChange& change,
                        const RECT* text_area, ParagraphFormat* format);
// Error in the high word; 2 (some paragraph changed) or 1 in the low word.
uint32_t ApplyParagraphChange(CEditorInstance* instance, uint32_t code, const ParagraphChange& change,
                              const RECT* text_area);

}  // namespace qd
