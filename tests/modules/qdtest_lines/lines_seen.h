// What the line-per-paragraph test filter saw in its last call, read back by the tests.
#pragma once

#include <cstdint>

struct LinesFilterSeen {
  int32_t calls;
  uint16_t version;       // the options record's version
  uint32_t helper_id;     // child id of the helper window, 0 without one
  int32_t helper_rect[4];  // in its parent's client coordinates
  uint32_t settings_flags;
  int32_t module_value;
  uint64_t module_value_wide;
  int32_t pages;           // pages the PDF callback gave
  int32_t beyond_last;     // 1 when the page after the last gave nothing
  int32_t svg_pages;       // pages whose data holds an svg element
  uint16_t export_words[5];  // ExportOptions offsets 0, 2, 4, 6, 34 in the callback context
  char16_t image_folder[128];
  char16_t image_prefix[128];
  uint32_t index_sections;  // the document index's section count
  // The rest of the index: counts, the language, the first table, the first cells and the
  // first object (its descriptive text).
  uint32_t index_tables;
  uint32_t index_cells;
  uint32_t index_objects;
  uint16_t index_language;
  uint32_t table_handle;
  uint32_t table_rows;
  uint32_t table_columns;
  uint32_t cell_table[8];
  int32_t cell_first[8];
  int32_t cell_last[8];
  uint16_t cell_flags[8];
  int32_t object_id;
  int32_t object_control;
  int32_t object_paragraph;
  char16_t object_text[32];
  int32_t had_block;
  int32_t had_file;
  int32_t had_memory;
  // Workbooks: how often the part names were asked for, and the part the import was given.
  int32_t part_names_asked;
  int32_t document_part_null;
  char16_t document_part[32];
  char16_t default_face[32];
  char16_t default_fixed_face[32];
};
