// Changing a field as a whole: inserting one at the caret, deleting it (its attributes, or
// its text too) and setting its type data. All go through the editing primitives, so undo,
// reformatting and the notices behave as for any other edit.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct FieldTypeData;

struct FieldInsertion {
  uint8_t type = 0;  // 0: no type
  uint32_t value = 0;
  uint32_t size = 0;
  const void* data = nullptr;
  int16_t width = 0;
  bool has_request = false;
};

constexpr uint32_t kInsertFieldNotify = 0x100;
constexpr uint32_t kInsertFieldStayInside = 0x40000000;
constexpr uint32_t kFieldEditTracked = 0x8000000;

constexpr uint16_t kErrorFieldTextForbidden = 0xA782;
constexpr uint16_t kErrorNumberedFieldMissing = 0xA783;
constexpr uint16_t kErrorNumberedFieldHasText = 0xA784;
constexpr uint16_t kErrorPageFieldOutsideHeader = 0xA785;
constexpr uint16_t kErrorNamedFieldRequest = 0xA78F;
constexpr uint16_t kErrorFieldTypeDataNoId = 0xA78B;

// Inserts U+0002 at the caret (in the caret's typing run) and moves caret and anchor behind it.
[[nodiscard]] uint16_t InsertFieldPlaceholder(CEditorInstance* instance);
// True in a header or footer window.
bool IsHeaderFooterWindow(HWND window);
// The new field's id, 0 when nothing was inserted, or an error in the high word.
uint32_t InsertField(HWND window, CEditorInstance* instance, uint32_t flags, const WCHAR* text,
                     const FieldInsertion* request);
// request 1: the text goes too; 2: queue the deleted notice. 1 or 2, 0 when not found, or
// an error in the high word.
uint32_t DeleteField(HWND window, CEditorInstance* instance, uint16_t field_id, uint32_t request, uint32_t edit_flags);
// 1 when set, or an error in the high word.
uint32_t SetFieldTypeData(HWND window, CEditorInstance* instance, uint16_t field_id, const FieldTypeData* record);

}  // namespace qd
