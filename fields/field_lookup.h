// Text fields found by walking the runs: where a field lies, its attribute word, the n-th
// field of a type filter, its text, and clearing a field's attributes from its runs.
//
// A field is the stretch of consecutive runs (across blocks) that carry its id; nothing else
// records where it lies.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct CharRun;

struct FieldLocator {
  uint8_t flags;
  uint8_t extra;
  uint8_t type;
  CTextBlock* first_block;
  int first_start;   // 1-based start of the first run in its block
  int32_t doc_start;  // 1-based document index of the first character
  CTextBlock* last_block;
  int last_index;    // 1-based index of the last character in its block
  int32_t doc_end;   // 1-based index of the last character (the 0-based position behind the field)
};

constexpr uint8_t kFieldFlagOwnDelete = 0x01;
constexpr uint8_t kFieldFlagLocked = 0x02;
constexpr uint8_t kFieldFlagHighlight = 0x08;
constexpr uint8_t kFieldFlagEdges = 0x10;
constexpr uint8_t kFieldFlagHostData = 0x80;
constexpr uint8_t kFieldExtraNoProofing = 0x01;
constexpr uint8_t kFieldExtraAlwaysHighlight = 0x02;
constexpr uint8_t kFieldExtraFormLocked = 0x04;
constexpr uint8_t kFieldExtraOwnsTarget = 0x08;
constexpr WCHAR kFieldPlaceholder = 0x0002;

constexpr uint8_t kFieldTypeCheckBox = 14;
constexpr uint8_t kFieldTypeDropDown = 15;
constexpr uint8_t kFieldTypeTextForm = 16;
// kFieldTypeDate (17) is in date_field_changes.h.

inline bool IsFormFieldType(uint8_t type) { return type >= 14 && type <= 17; }
// The form fields whose text the user types: drop-down, text and date fields.
inline bool IsTypedFormFieldType(uint8_t type) { return type >= 15 && type <= 17; }

// False when no run carries the id; the locator and the total length may be null.
bool FindField(const CEditorInstance* instance, uint16_t field_id, FieldLocator* locator, int32_t* length);
// The sum of the field's run lengths, -1 when no run carries the id.
int32_t GetFieldLength(const CEditorInstance* instance, uint16_t field_id);
// The field of the run FindRunAtPos picks for the 0-based offset, with its attributes.
uint16_t GetFieldAtPos(const CTextBlock* block, int offset, uint8_t* flags, uint8_t* extra, uint8_t* type);

// Whether the field's type passes a type filter (no type bit: every type passes).
bool FieldTypePasses(uint8_t type, uint32_t filter);
// The id of the n-th field (from 1) that passes the filter, the type in the high word with
// filter bit 8; 0 when fewer pass.
uint32_t GetFieldByIndex(const CEditorInstance* instance, uint32_t n, uint32_t filter);

// Applies an attribute word to one run; true when the field's highlight changed.
bool ApplyFieldAttributeWord(CharRun* run, uint16_t low, uint16_t high);
// Applies the word to every run of the field; false when the field does not exist.
bool SetFieldAttributes(HWND window, CEditorInstance* instance, uint16_t field_id, uint16_t low, uint16_t high);
// The attribute word of the field's first run, 0 for an unknown id.
uint32_t GetFieldAttributes(const CEditorInstance* instance, uint16_t field_id);

// Copies the field's characters (room for its length plus a terminator); a block part that
// starts with the placeholder gives nothing. False when the field does not exist.
bool GetFieldText(const CEditorInstance* instance, uint16_t field_id, WCHAR* buffer);

// Clears the field attributes of every run of the field and marks its data for deletion;
// false when no run carried it.
bool ClearFieldRuns(CEditorInstance* instance, uint16_t field_id, uint16_t* error);

}  // namespace qd
