// Placeholder until the line table lands.
#include "layout/line_table.h"

namespace qd {

ErrorCode StoreLineState(CTextBlock* /*block*/, TextBlockAccess* /*access*/, const LineFormatRecord& /*record*/) {
  return kOk;
}
void LoadLineState(TextBlockAccess* /*access*/, LineFormatRecord* /*record*/, CTextBlock* /*block*/,
                   const CEditorInstance* /*instance*/, SectionGeometry* /*geometry*/) {}
int32_t AssignLinePage(CEditorInstance* /*instance*/, CTextBlock* /*block*/, int32_t* /*line_index*/) { return 0; }
int32_t ApplyParagraphBreakRules(const CTextBlock* /*block*/, int32_t candidate) { return candidate; }
int32_t ApplyWidowOrphanLines(const CTextBlock* /*block*/, int32_t /*first*/, int32_t /*last*/, int32_t candidate) {
  return candidate;
}
int32_t BackUpOverKeepWithNext(const CTextBlock* /*block*/, int32_t candidate, int32_t /*reference*/) {
  return candidate;
}
int32_t FindRowFirstLine(const CTextBlock* /*block*/, int32_t line) { return line; }
int32_t SkipRowContinuationLines(const CTextBlock* /*block*/, int32_t line) { return line; }
int32_t FindLastPlacedLine(const CTextBlock* /*block*/, int32_t first, int32_t /*last*/, int32_t /*column*/,
                           int /*mode*/) {
  return first;
}
int32_t FindHighestLine(const CTextBlock* /*block*/, int32_t first, int32_t /*last*/) { return first; }
int32_t GetColumnShift(const CEditorInstance* /*instance*/, const CTextBlock* /*block*/, int /*offset*/,
                       int /*from_column*/, int /*to_column*/, SectionGeometry* /*geometry*/) {
  return 0;
}
void ShiftLineX(LineEntry* /*line*/, int32_t /*distance*/, const SectionGeometry& /*geometry*/) {}
void ShiftLineX(LineFormatRecord* /*record*/, int32_t /*distance*/, const SectionGeometry& /*geometry*/) {}
int32_t FindLineAboveAtX(int32_t /*line*/, const CTextBlock* /*block*/, int32_t* /*out_line*/,
                         const CTextBlock** /*out_block*/, int32_t /*x*/, const CEditorInstance* /*instance*/) {
  return 0;
}
int32_t FindLineBelowAtX(int32_t /*line*/, const CTextBlock* /*block*/, int32_t* /*out_line*/,
                         const CTextBlock** /*out_block*/, int32_t /*x*/, const CEditorInstance* /*instance*/) {
  return 0;
}
int32_t SettleLineSpacing(LineEntry* /*entry*/) { return 0; }

}  // namespace qd
