// CellFormat to and from its records (see native_table_records.h).
#include "io/native_table_records.h"

namespace qd {

// Copies a cell format field by field into its record and extension, and back again. The record
// and extension are cleared before packing, so their reserved bytes are written as zeros.
void PackTableCellRecord(const CellFormat& format, CellFormatRecord* record, CellFormatExtension* extension) {
  *record = CellFormatRecord{};
  *extension = CellFormatExtension{};
  for (int side = 0; side < 4; ++side) {
    record->border_widths[side] = format.borders[side];
    record->margins[side] = format.margins[side];
    extension->colors[side] = format.border_colors[side];
  }
  record->format_word = format.background;
  record->vertical_alignment = format.vertical_alignment;
  record->flags = format.row_options;
  record->format_number = format.minimum_height;
}

void UnpackCellFormatRecord(const CellFormatRecord& record, const CellFormatExtension* extension, CellFormat* format) {
  // Zero-filled first: formats compare byte for byte in their store.
  *format = CellFormat{};
  // Each field read here must be the one PackTableCellRecord fills, or a format would change when
  // saved and read back. Without an extension the border colours are lost, while widths and
  // margins still come from the record.
  for (int side = 0; side < 4; ++side) {
    format->borders[side] = record.border_widths[side];
    format->margins[side] = record.margins[side];
    format->border_colors[side] = extension != nullptr ? extension->colors[side] : kColorAutomatic;
  }
  format->background = record.format_word;
  format->vertical_alignment = record.vertical_alignment;
  format->row_options = record.flags;
  format->minimum_height = record.format_number;
}

}  // namespace qd
