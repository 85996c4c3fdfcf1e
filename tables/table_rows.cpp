// Least form of the table row services layout calls: the text holds no table yet.
#include "tables/table_rows.h"

namespace qd {

int GetRowStartPosWithMerges(const CTextBlock* /*block*/, int offset) { return offset; }
int GetRowEndPos(const CTextBlock* /*block*/, int offset) { return offset; }
int32_t FindRowBottomLine(const CTextBlock* /*block*/, int32_t /*line*/) { return -1; }
int32_t LayoutTableRowHeight(HWND /*window*/, HDC /*dc*/, CEditorInstance* /*instance*/, CTextBlock* /*block*/,
                             int32_t first_line, int32_t /*last_line*/, LayoutPass* /*pass*/) {
  return first_line;
}
void PaintTableLine(HWND /*window*/, HDC /*dc*/, CEditorInstance* /*instance*/, CTextBlock* /*block*/,
                    const LineFormatRecord& /*record*/, uint32_t /*target*/) {}

}  // namespace qd
