// Date form fields: a FILETIME (0: no date) and a date picture (empty: the short date of the
// field's language) in the type data; the field's text is that date written in the picture.
//
// Typed text is read back when the user leaves the field: a date other than the stored one
// becomes the value, anything else gives way to the stored date's text again.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

constexpr int kDateTextCapacity = 80;

// Writes the date of a date field's type data (FILETIME then picture) in the language; a
// FILETIME of 0 gives the empty text. False when the date could not be written.
bool FormatFieldDate(const void* type_data, uint32_t size, uint16_t language, WCHAR* buffer, int capacity);
// Reads the text as a date of the language; false when it is none.
bool ParseDateText(const WCHAR* text, SYSTEMTIME* date, uint16_t language);
// The language of the field's first run; 0x0800 (none) when the field does not exist.
uint16_t GetFieldLanguage(const CEditorInstance* instance, uint16_t field_id);
// With a date: stores it when it differs. Without: reads the field's text back (see above).
// The answer of the QDM_SETFIELDTYPEDATA it sent, else 0.
LRESULT UpdateDateFieldValue(HWND window, CEditorInstance* instance, uint16_t field_id, const SYSTEMTIME* date);
// The short then long date pictures of the field's language, each zero-terminated, ended by
// an empty one, in a fixed block the caller frees; null for a field that is not a date field
// or while another list is being built.
HGLOBAL GetDateFormatList(const CEditorInstance* instance, uint16_t field_id);

}  // namespace qd
