// Line measuring: where each shown character of a laid-out line is drawn. Fills the block's
// position buffer (the LinePositionMap) with drawing advances, raw advances of the formatting
// device and per-character flags; applies tabs, text-flow stretches and justification; and
// keeps a display's advances within one device pixel of the formatting positions.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LineFormatRecord;
struct TextBlockAccess;

// Per-character flags of the position map written by measuring.
constexpr int32_t kCharLeftToRight = 0x1;
constexpr int32_t kCharRightToLeft = 0x2;
constexpr int32_t kCharSegmentFirst = 0x4;
constexpr int32_t kCharSegmentLast = 0x8;
constexpr int32_t kCharJustifyPlace = 0x10;
constexpr int32_t kCharLeftToRightItem = 0x20;
constexpr int32_t kCharBlank = 0x40;
constexpr int32_t kCharFlowStretchStart = 0x80;
constexpr int32_t kCharFlowJump = 0x100;
constexpr int32_t kCharPlaceholder = 0x200;
constexpr int32_t kCharLeader1 = 0x400;
constexpr int32_t kCharLeader2 = 0x800;
constexpr int32_t kCharLeader3 = 0x1000;
constexpr int32_t kCharLeaderOther = 0x2000;

// Measures the record's shown characters into access->positions. Without an information
// context it borrows the formatting one for the call; without a display DC the drawing
// advances are the raw ones (SVG target, hit tests).
[[nodiscard]] ErrorCode MeasureLine(HDC display_dc, HDC ic, LineFormatRecord* record, CEditorInstance* instance,
                                    CTextBlock* block, TextBlockAccess* access);

struct ParagraphEntry;
struct LineEntry;
struct ParagraphFormat;
struct TabStop;

// The x bounds of a measured line: tabs are set between tab_left and tab_right, justification
// fills just_left .. just_right.
struct LineIndentBounds {
  int32_t tab_left, tab_right;
  int32_t just_left, just_right;
};

// From the record (or, without one, the line entry) and the paragraph's format.
[[nodiscard]] ErrorCode GetLineIndentBounds(const ParagraphEntry* paragraphs, uint16_t paragraph_count,
                                            const LineFormatRecord* record, const LineEntry* line,
                                            ParagraphFormat* format, LineIndentBounds* bounds);
// Gives each tab (9) of the n characters the advance that brings the text to its stop, taking
// the stops from `used` lowest bit first, and marks the stop's leader; the line's width.
int32_t ApplyTabStops(const TabStop* stops, const WCHAR* text, int n, int32_t start_x, int32_t* advances,
                      int32_t* flags, uint16_t used, int32_t area_left, int32_t right_limit, bool right_to_left);
// Stretches the line behind its last tab to the available width; the resulting width.
int32_t JustifyLine(int32_t available, int32_t width, const WCHAR* text, int n, WCHAR end_char, int32_t* advances,
                    const int32_t* flags, uint16_t paragraph_flags);
// Aligns each stretch between text-flow jumps within its free interval; the line's width.
int32_t AlignFlowStretches(const WCHAR* text, int n, int32_t* advances, const int32_t* flags, int32_t* start_x,
                           int32_t right_limit, uint16_t alignment, uint16_t paragraph_flags, const RECT* rects,
                           int rect_count);
// Splits drawn segments at the boundaries of the document's shown tracked changes; flags[0]
// is the character at the block offset line_start.
void MarkTrackedChangeBoundaries(const CEditorInstance* instance, const CTextBlock* block, int32_t* flags, int n,
                                 const WCHAR* text, int line_start);

// Lays the display advances onto the formatting positions: difference is the formatted width
// minus the sum of the display advances.
void FitDisplayAdvances(int32_t difference, int n, int32_t* advances, const int32_t* raw_advances,
                        const int32_t* flags, int resolution, int zoom, bool script_analysed);

}  // namespace qd
