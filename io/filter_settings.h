// DocumentSettings: the packed 514-byte load and save settings that a request may carry and
// that every filter module call receives as its options record.
//
// It crosses the host and module interfaces, so the layout is byte for byte fixed. Only the
// fields that the component reads or writes are named; the stretches between them are kept
// as they come. Pointer fields are host or module memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdwin/types.h"

namespace qd {

#pragma pack(push, 1)
struct DocumentSettings {
  uint16_t version;  // 1800
  uint8_t unnamed_2[2];
  const WCHAR* image_folder;
  uint8_t unnamed_12[8];
  int32_t page_width;  // twips
  int32_t page_height;
  uint16_t page_margins[4];  // in the order of the native document record; 0xFFFF not set
  HGLOBAL trailer_string;
  uint32_t page_color;  // 0x80000000 not set
  uint32_t trailer_value;
  uint8_t unnamed_52[14];
  WCHAR default_face[32];
  WCHAR default_fixed_face[32];
  uint32_t settings_flags;
  int32_t module_value;
  uint64_t module_value_wide;
  const WCHAR* document_path;
  uint64_t xml_data_1;
  uint64_t xml_data_2;
  uint32_t source_size;
  HDC information_context;
  HGLOBAL css_file;
  uint16_t language;
  uint16_t image_setting_1;
  uint16_t image_setting_2;
  HWND helper_window;
  uint32_t stored_protection_flags;
  void* protection_password;
  const WCHAR* export_password;
  uint16_t trailer_value_2;
  void* page_callback;
  void* page_callback_context;
  const WCHAR* second_module_folder;
  uint8_t unnamed_314[8];
  uint16_t image_setting_3;
  uint8_t unnamed_324[16];
  uint16_t check_result;
  uint8_t unnamed_342[8];
  HGLOBAL property_strings;
  HGLOBAL property_list;
  HGLOBAL stored_password_data;
  const WCHAR* document_part;
  uint8_t unnamed_382[64];
  void* document_index;
  uint8_t module_scratch[60];  // zeroed in every module copy
};
#pragma pack(pop)

static_assert(sizeof(DocumentSettings) == 514);
static_assert(offsetof(DocumentSettings, image_folder) == 4);
static_assert(offsetof(DocumentSettings, page_width) == 20);
static_assert(offsetof(DocumentSettings, page_height) == 24);
static_assert(offsetof(DocumentSettings, page_margins) == 28);
static_assert(offsetof(DocumentSettings, trailer_string) == 36);
static_assert(offsetof(DocumentSettings, page_color) == 44);
static_assert(offsetof(DocumentSettings, trailer_value) == 48);
static_assert(offsetof(DocumentSettings, default_face) == 66);
static_assert(offsetof(DocumentSettings, default_fixed_face) == 130);
static_assert(offsetof(DocumentSettings, settings_flags) == 194);
static_assert(offsetof(DocumentSettings, module_value) == 198);
static_assert(offsetof(DocumentSettings, module_value_wide) == 202);
static_assert(offsetof(DocumentSettings, document_path) == 210);
static_assert(offsetof(DocumentSettings, xml_data_1) == 218);
static_assert(offsetof(DocumentSettings, xml_data_2) == 226);
static_assert(offsetof(DocumentSettings, source_size) == 234);
static_assert(offsetof(DocumentSettings, information_context) == 238);
static_assert(offsetof(DocumentSettings, css_file) == 246);
static_assert(offsetof(DocumentSettings, language) == 254);
static_assert(offsetof(DocumentSettings, image_setting_1) == 256);
static_assert(offsetof(DocumentSettings, image_setting_2) == 258);
static_assert(offsetof(DocumentSettings, helper_window) == 260);
static_assert(offsetof(DocumentSettings, stored_protection_flags) == 268);
static_assert(offsetof(DocumentSettings, protection_password) == 272);
static_assert(offsetof(DocumentSettings, export_password) == 280);
static_assert(offsetof(DocumentSettings, trailer_value_2) == 288);
static_assert(offsetof(DocumentSettings, page_callback) == 290);
static_assert(offsetof(DocumentSettings, page_callback_context) == 298);
static_assert(offsetof(DocumentSettings, second_module_folder) == 306);
static_assert(offsetof(DocumentSettings, image_setting_3) == 322);
static_assert(offsetof(DocumentSettings, check_result) == 340);
static_assert(offsetof(DocumentSettings, property_strings) == 350);
static_assert(offsetof(DocumentSettings, property_list) == 358);
static_assert(offsetof(DocumentSettings, stored_password_data) == 366);
static_assert(offsetof(DocumentSettings, document_part) == 374);
static_assert(offsetof(DocumentSettings, document_index) == 446);
static_assert(offsetof(DocumentSettings, module_scratch) == 454);

}  // namespace qd
