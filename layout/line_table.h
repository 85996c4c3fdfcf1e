// The line table of a block: storing and reloading one line, page-view pagination of a line
// and the break rules, row walks, and the searches across lines.
//
// Indexes are 1-based; the table holds line_count + 1 entries, the trailing entry last.
// Entry tops are relative to the block, the record's are document y.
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
struct SectionGeometry;

// Writes the record into entry record.line_index, inserting a fresh entry first when the
// index lies beyond the count or the entry there belongs to a later paragraph. Refreshes
// access->lines and access->line_count.
[[nodiscard]] ErrorCode StoreLineState(CTextBlock* block, TextBlockAccess* access, const LineFormatRecord& record);
// The reverse for the line record->line_index, for continuing or repainting it.
void LoadLineState(TextBlockAccess* access, LineFormatRecord* record, CTextBlock* block,
                   const CEditorInstance* instance, SectionGeometry* geometry);
// Places line *line_index on its page; the index of a line from which layout must
// continue, or 0. Outside page view only the tops are settled.
int32_t AssignLinePage(CEditorInstance* instance, CTextBlock* block, int32_t* line_index);

int32_t ApplyParagraphBreakRules(const CTextBlock* block, int32_t candidate);
int32_t ApplyWidowOrphanLines(const CTextBlock* block, int32_t first, int32_t last, int32_t candidate);
int32_t BackUpOverKeepWithNext(const CTextBlock* block, int32_t candidate, int32_t reference);
int32_t FindRowFirstLine(const CTextBlock* block, int32_t line);
int32_t SkipRowContinuationLines(const CTextBlock* block, int32_t line);
int32_t FindLastPlacedLine(const CTextBlock* block, int32_t first, int32_t last, int32_t column, int mode);
int32_t FindHighestLine(const CTextBlock* block, int32_t first, int32_t last);
int32_t GetColumnShift(const CEditorInstance* instance, const CTextBlock* block, int offset, int from_column,
                       int to_column, SectionGeometry* geometry);
void ShiftLineX(LineEntry* line, int32_t distance, const SectionGeometry& geometry);
void ShiftLineX(LineFormatRecord* record, int32_t distance, const SectionGeometry& geometry);
// Document y of the nearest line above / below whose band holds x, or 0.
int32_t FindLineAboveAtX(int32_t line, const CTextBlock* block, int32_t* out_line, const CTextBlock** out_block,
                         int32_t x, const CEditorInstance* instance);
int32_t FindLineBelowAtX(int32_t line, const CTextBlock* block, int32_t* out_line, const CTextBlock** out_block,
                         int32_t x, const CEditorInstance* instance);
int32_t SettleLineSpacing(LineEntry* entry);

}  // namespace qd
