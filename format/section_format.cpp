// The default section format that new documents start from.
#include "format/section_format.h"

#include <cstring>

namespace qd {

void InitDefaultSectionFormat(SectionFormat* format) {
  // Clearing first leaves column_array null, which means no explicit column widths.
  std::memset(format, 0, sizeof(*format));
  format->flags = 0x803F0A20;
  // With the 1134 margins below, the page measures 9638 + 2268 = 11906 by 14570 + 2268 = 16838
  // twips.
  format->text_width = 9638;
  format->text_height = 14570;
  for (int32_t& margin : format->margins) margin = 1134;
  format->header_distance = 567;
  format->first_header_distance = 567;
  format->footer_distance = 567;
  format->first_footer_distance = 567;
  format->columns = 1;
  format->column_gap = 283;
  for (int16_t& distance : format->border_distances) distance = 454;
  for (uint32_t& color : format->border_colors) color = 0x40000000;
}

}  // namespace qd
