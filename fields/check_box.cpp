/*
 * Reads and flips check boxes whose state is not stored apart but follows from the field's first
 * character in the document text. State query, toggle and symbol list start with the same lookup,
 * which yields the type value with both characters and the place of the first one. The toggle
 * writes through that place into the text block, reformats, and only then queues its
 * notifications.
 */
#include "fields/check_box.h"

#include <iterator>

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "fields/field_lookup.h"
#include "fields/text_field_access.h"
#include "layout/formatting_ic_cache.h"
#include "layout/reformat_driver.h"
#include "qdwin/windows.h"
#include "store/font_table.h"
#include "qd34.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint8_t kCheckBoxType = 14;

// The type value and where the first character stands; false when not a check box with one.
bool FindCheckBox(const CEditorInstance* instance, uint16_t field_id, uint32_t* value, FieldLocator* where) {
  // Fields of another type and empty fields both fail here, so callers may read the first
  // character without a further test.
  FieldTypeData data{};
  data.request_flags = kTypeDataStoredBlock;
  if (GetFieldTypeData(instance, field_id, &data) == 0 || data.field_type != kCheckBoxType) return false;
  *value = data.type_value;
  int32_t length = 0;
  return FindField(instance, field_id, where, &length) && length > 0;
}

// first_start counts from 1, so a field starting at 1 has its character at index 0. The reference
// points into the block's own text: writing to it edits the document.
WCHAR& FirstChar(const FieldLocator& where) { return where.first_block->text.data()[where.first_start - 1]; }

// The symbols a check box can be given, in the order they are offered.
constexpr WCHAR kCheckedSymbols[] = {0x2611, 0x2612, 0x2613, 0x2713, 0x2714, 0x2715, 0x2716, 0x2717, 0x2718, 0x25A0,
                                     0x25CF, 0x25C9, 0x29BF, 0x25A3, 0x25C6, 0x25C8, 0x26AB, 0x29BB, 0x2B24};
constexpr WCHAR kUncheckedSymbols[] = {0x2610, 0x25A1, 0x2B55, 0x2B57, 0x2B58, 0x25CB, 0x25CC, 0x25C7,
                                       0x274F, 0x2750, 0x2751, 0x2752, 0x274D, 0x2B1C, 0x26AA};

}  // namespace

HGLOBAL GetCheckBoxSymbols(const CEditorInstance* instance, uint16_t field_id, bool checked) {
  uint32_t value = 0;
  FieldLocator where{};
  if (!FindCheckBox(instance, field_id, &value, &where)) return nullptr;
  const WCHAR* set = checked ? kCheckedSymbols : kUncheckedSymbols;
  const int count = checked ? static_cast<int>(std::size(kCheckedSymbols)) : static_cast<int>(std::size(kUncheckedSymbols));
  // One zeroed unit more than the set keeps the list terminated even when every symbol passes.
  // Without a device context or font the caller gets an empty list, not null.
  auto* symbols = static_cast<WCHAR*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (count + 1) * sizeof(WCHAR)));
  if (symbols == nullptr) return nullptr;
  int16_t font_id = 0;
  for (const CharRun& run : where.first_block->runs) {
    if (run.field_id == field_id) {
      font_id = run.font_id;
      break;
    }
  }
  HDC dc = GetFormattingIC(instance);
  HFONT font = GetFontHandle(font_id);
  // Sized by the checked set, the longer one with 19 symbols against 15, so it serves either.
  WORD glyphs[std::size(kCheckedSymbols)] = {};
  if (dc != nullptr && font != nullptr) {
    HGDIOBJ previous = SelectObject(dc, font);
    if (GetGlyphIndicesW(dc, set, count, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == static_cast<DWORD>(count)) {
      int kept = 0;
      for (int i = 0; i < count; ++i) {
        if (glyphs[i] != 0xFFFF) symbols[kept++] = set[i];
      }
    }
    SelectObject(dc, previous);
  }
  return symbols;
}

int GetCheckBoxState(const CEditorInstance* instance, uint16_t field_id) {
  uint32_t value = 0;
  FieldLocator where{};
  if (!FindCheckBox(instance, field_id, &value, &where)) return kCheckBoxNeither;
  const WCHAR c = FirstChar(where);
  // With a value of 0x26102612 the character 0x2610 reads as unchecked and 0x2612 as checked.
  if (c == static_cast<WCHAR>(value >> 16)) return kCheckBoxUnchecked;
  if (c == static_cast<WCHAR>(value & 0xFFFF)) return kCheckBoxChecked;
  return kCheckBoxNeither;
}

bool ToggleCheckBox(HWND window, CEditorInstance* instance, uint16_t field_id) {
  uint32_t value = 0;
  FieldLocator where{};
  if (!FindCheckBox(instance, field_id, &value, &where)) return false;
  WCHAR& c = FirstChar(where);
  const auto checked = static_cast<WCHAR>(value & 0xFFFF);
  // One character replaces one, so the text length and later positions stay as they are.
  c = c == checked ? static_cast<WCHAR>(value >> 16) : checked;
  const int32_t range[2] = {where.doc_start - 1, where.doc_end};
  (void)ReformatAndDisplay(window, nullptr, range, instance, kReformatRange);
  QueueNotification(instance, QDN_CHECKBOXCHANGED, field_id, 0);
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return true;
}

}  // namespace qd
