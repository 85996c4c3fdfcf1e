// The paragraph line loop: one block's lines walked for a pass, each laid out anew (or
// reloaded), measured where needed, given the caret, stored, and painted at once; the walk
// stops at the end of the text, at the bottom of a control that does not scroll, at a page
// break while printing, or as soon as the old lines behind a change can be taken over.
//
// The walk owns the LineFormatRecord and borrows the formatting information context for its
// length. The table keeps line_count + 1 entries throughout; the trailing entry is written
// whenever the walk reaches the end of the text or cuts the block at the view's bottom.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LineEntry;
struct LineFormatRecord;
struct TextBlockAccess;
struct LayoutPass;
struct SectionGeometry;

// 0, the stop status kLoopStop (the pass status says why) or an error code.
[[nodiscard]] ErrorCode FormatBlockLines(HWND window, HDC dc, CEditorInstance* instance, CTextBlock* block,
                                         LineFormatRecord* record, TextBlockAccess* access, LayoutPass* pass,
                                         uint32_t target);
// Positions the record at line n of the block; n = 0: the block's start.
void InitLineFormatState(CTextBlock* block, int32_t line, TextBlockAccess* access, LineFormatRecord* record);
// The line index from which the loop goes on after a line whose successor starts at
// next_start; line_count + 1 when the rest of the block was taken over unchanged.
int32_t ResyncWithOldLines(HWND window, HDC dc, CEditorInstance* instance, CTextBlock* block,
                           TextBlockAccess* access, LineFormatRecord* record, int32_t next_start, LayoutPass* pass,
                           const SectionGeometry& geometry);
// The document y at which the line must begin by its row reference; `fallback` otherwise.
int32_t GetReferenceTop(const CTextBlock* block, const LineEntry* lines, int32_t line, int32_t fallback);
// Whether the window must grow for the line ending at `bottom`; sets pass->grow_request.
bool CheckAutoSizeGrowth(HWND window, HDC dc, CEditorInstance* instance, CTextBlock* block,
                         const LineFormatRecord& record, int32_t bottom, LayoutPass* pass);
// 0 when the laid-out line needs no repaint after typing, 1 otherwise.
int IsLineUnchangedAfterTyping(const LineEntry* lines, const LineFormatRecord& record, const CTextBlock* block,
                               const WCHAR* text, const CEditorInstance* instance);
// Page view: the line from which the paragraph ending at `line` must be laid out again.
int32_t ApplyKeepRulesAtParagraphEnd(HWND window, HDC dc, CEditorInstance* instance, CTextBlock* block,
                                     int32_t line, LineEntry* lines, const WCHAR* text);
// The marks painted beside a line on the screen (breaks, section ends, anchors, hidden text).
void DrawLineEndMarks(HWND window, HDC dc, CEditorInstance* instance, CTextBlock* block,
                      const LineFormatRecord& record, const WCHAR* text, const SectionGeometry& geometry,
                      uint32_t target);
// Writes the trailing entry at entry (the record's index), the text's end at `bottom`.
void WriteTrailingLineEntry(LineEntry* entry, const WCHAR* text, const LineFormatRecord& record, CTextBlock* block,
                            CEditorInstance* instance, int32_t bottom, LineEntry* lines);

// Where the line after the record's starts (NextLineStart of line breaking), never at or
// before the line's own start while text remains, so that no walk can stand still.
int32_t FollowingLineStart(const LineFormatRecord& record, const WCHAR* text, int32_t length);
// Whether the record's line is the block's last (no line starts at next_start).
bool TextEndsAfter(const LineFormatRecord& record, const WCHAR* text, int32_t length, int32_t next_start);

}  // namespace qd
