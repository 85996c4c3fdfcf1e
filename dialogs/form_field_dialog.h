// The form field properties dialog (templates 36 to 39 by field type): the host's name and
// number for the field, its default width, its descriptive text and, by type, the check
// box's symbols, the date picture or the drop-down items. The dialog works on the caller's
// record; modal the caller applies and frees it, hosted the dialog applies it with
// QDM_SETFIELDPROPERTIES and frees the record and the six blocks it owns.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dialogs/open_dialog.h"
#include "qdwin/oleauto.h"
#include "qdwin/windows.h"

namespace qd {

enum FormFieldControl : int {
  kFormFieldCheckedSymbol = 11,
  kFormFieldUncheckedSymbol = 12,
  kFormFieldDatePicture = 13,
  kFormFieldItems = 14,
  kFormFieldName = 21,
  kFormFieldId = 22,
  kFormFieldWidth = 23,
  kFormFieldDescription = 24,
  kFormFieldWidthSpin = 43,
  kFormFieldAdd = 51,
  kFormFieldDelete = 52,
  kFormFieldUp = 53,
  kFormFieldDown = 54,
  kFormFieldUnitName = 71,
};

constexpr uint8_t kFormFieldCheckBox = 14;
constexpr uint8_t kFormFieldDropDown = 15;
constexpr uint8_t kFormFieldText = 16;
constexpr uint8_t kFormFieldDate = 17;

#pragma pack(push, 1)
struct FormFieldDialogValues {
  DialogHeader header;
  int32_t unit;  // 1 millimetres, 2 inches, otherwise centimetres
  uint16_t field_id;
  int16_t width;  // twips
  uint8_t type;
  uint16_t checked_char;
  uint16_t unchecked_char;
  HGLOBAL type_data;  // owned: the drop-down items or the date block
  uint32_t type_data_size;
  int32_t host_value;  // shown as the form field ID
  HGLOBAL host_data;   // owned: a zero-terminated text, the form field name
  uint32_t host_data_size;
  BSTR name;                  // owned: the descriptive text
  HGLOBAL checked_symbols;    // owned: zero-terminated candidate symbols
  HGLOBAL unchecked_symbols;  // owned
  HGLOBAL date_pictures;      // owned: double-zero-terminated pictures
};
#pragma pack(pop)

// The template of a field type: 36 text, 37 check box, 38 date, 39 any other (drop-down).
UINT FormFieldTemplate(uint8_t type);
INT_PTR CALLBACK FormFieldAttrDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Ends the dialog: 1 OK, 2 cancel.
void EndFormFieldDialog(HWND dialog, int result);
// Frees the six blocks the record owns and clears their fields.
void FreeFormFieldBlocks(FormFieldDialogValues* values);
LRESULT StartFormFieldDialog(FormFieldDialogValues* values);

}  // namespace qd
