#include "fields/field_data_text.h"

namespace qd {

int GetFieldDataText(const CEditorInstance* /*instance*/, uint16_t /*field_id*/, WCHAR* buffer, int capacity) {
  if (buffer && capacity > 0) buffer[0] = 0;
  return 0;
}

}  // namespace qd
