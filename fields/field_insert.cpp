/*
 * Creates, removes and retypes fields for a window, tying together run formats, the field data
 * table, notifications and redisplay. InsertField checks the request, gives the caret a typing run
 * with a fresh id, then puts in the text and sets the type. DeleteField clears the id from the
 * runs and may delete the text, and SetFieldTypeData changes the data and what the field shows.
 * These three answer with a result in the low word and an error code in the high word.
 */
#include "fields/field_insert.h"

#include <string>

#include "core/editor_instance.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "edit/deleting.h"
#include "edit/edit_bits.h"
#include "edit/edit_positions.h"
#include "edit/selection_ends.h"
#include "edit/selection_positions.h"
#include "fields/caret_field.h"
#include "fields/check_box.h"
#include "fields/date_field_changes.h"
#include "fields/date_fields.h"
#include "format/default_font.h"
#include "format/font_list.h"
#include "fields/field_data_table.h"
#include "fields/field_edges.h"
#include "fields/field_lookup.h"
#include "fields/field_type.h"
#include "fields/form_field_popup.h"
#include "fields/text_field_access.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "store/char_run.h"
#include "store/char_runs.h"
#include "store/font_table.h"
#include "store/position_lookup.h"
#include "store/insert_delete.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr int16_t kDefaultFormFieldWidth = 2000;
constexpr uint8_t kInsertedHighlightPercent = 60;
constexpr int kFirstHeaderFooterId = 32778;
constexpr int kLastHeaderFooterId = 32783;

// Puts the error in the high word with a low word of 0: 0x30C9 becomes 0x30C90000.
uint32_t Failed(uint32_t rc) { return (rc & 0xFFFF) << 16; }

int32_t CaretDocPos(const CEditorInstance* instance) {
  return GetBlockStartPos(instance, instance->caret.block) + instance->caret.offset;
}

// The typing run at the caret takes the format of the following character without field.
void LeaveFieldAtCaret(CEditorInstance* instance) {
  CharAttributes change;
  InitCharAttributes(&change, nullptr);
  change.field_id = 0;
  if (ApplyCharFormatAtPos(instance->caret.block, instance->caret.offset, nullptr, nullptr,
                           instance->formatting_device, &change, kTypingOneChar) == kOk) {
    instance->behaviour_options |= behaviour_bits::kEmptyRunCleanup;  // it goes when the caret moves
  }
}

uint16_t CaretLanguage(const CEditorInstance* instance) {
  const CTextBlock* block = instance->caret.block;
  const uint16_t run = FindRunAtPos(block->runs.data(), instance->caret.offset, block->run_count(), 0);
  return run != 0 ? block->Run(run).language : kLanguageNone;
}

// The check box's font: the caret run's font in "Segoe UI Symbol", or "MS Gothic" when the
// font check (with the host's substitution) would not keep that face.
bool CheckBoxFont(CEditorInstance* instance, LOGFONTW* font) {
  const CTextBlock* block = instance->caret.block;
  const uint16_t run = FindRunAtPos(block->runs.data(), instance->caret.offset, block->run_count(), 0);
  if (run == 0 || GetFontDescription(block->Run(run).font_id, font, nullptr, nullptr) == 0) return false;
  // The check runs on a copy, so the font given back keeps the caret run's other values and gets
  // just its face from the result.
  LOGFONTW checked = *font;
  (void)CopyFaceName(checked.lfFaceName, u"Segoe UI Symbol");
  const bool replaced = ValidateLogFonts(instance, 1, &checked, nullptr);
  (void)CopyFaceName(font->lfFaceName, replaced ? u"MS Gothic" : u"Segoe UI Symbol");
  return true;
}

// A check box set to new characters shows the new checked one, or the new unchecked one
// when it showed the unchecked one before.
void ShowCheckBoxCharacter(HWND window, CEditorInstance* instance, uint16_t field_id, uint32_t value, bool unchecked) {
  // value packs both characters, checked in the low word and unchecked in the high: 0x26102612
  // shows 0x2610 when unchecked is set, else 0x2612.
  const WCHAR text[2] = {static_cast<WCHAR>(unchecked ? value >> 16 : value & 0xFFFF), 0};
  (void)SetFieldText(window, instance, field_id, text, 0);
}

// A date field shows its new date and tells the host of it.
void ShowDate(HWND window, CEditorInstance* instance, uint16_t field_id, const FieldTypeData* record) {
  // If the date cannot be written as text, the field keeps what it shows and no
  // QDN_DATEFIELDCHANGED is queued.
  WCHAR text[kDateTextCapacity] = {};
  if (!FormatFieldDate(record->source, record->data_size, GetFieldLanguage(instance, field_id), text,
                       kDateTextCapacity)) {
    return;
  }
  (void)SetFieldText(window, instance, field_id, text, 0);
  (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
  QueueNotification(instance, QDN_DATEFIELDCHANGED, field_id, 0);
}

uint32_t ReplaceSelection(HWND window, CEditorInstance* instance, const WCHAR* text) {
  return static_cast<uint32_t>(
      HandleClipboardMessage(window, QDM_REPLACESEL, kFieldEditTracked, reinterpret_cast<LPARAM>(text), instance));
}

}  // namespace

// Inserts one character at the caret and steps past it, so that a form field without text still
// has a character of its own. On failure the caret is not moved.
ErrorCode InsertFieldPlaceholder(CEditorInstance* instance) {
  const WCHAR placeholder = kFieldPlaceholder;
  const ErrorCode rc = InsertDeleteText(instance, instance->caret.block, instance->caret.offset, 1, &placeholder, true, 0);
  if (rc != kOk) return rc;
  PlaceCaretAndAnchor(instance, instance->caret.block, static_cast<uint16_t>(instance->caret.offset + 1));
  return kOk;
}

bool IsHeaderFooterWindow(HWND window) {
  const int id = GetDlgCtrlID(window);
  return id >= kFirstHeaderFooterId && id <= kLastHeaderFooterId;
}

// Returns the new id; 0 when there is no caret block, the caret is in a field already or the ids
// are used up; or an error in the high word. The checks of type, window and data come before the
// selection is collapsed and the run is made, so a refusal there leaves the document as it was.
uint32_t InsertField(HWND window, CEditorInstance* instance, uint32_t flags, const WCHAR* text,
                     const FieldInsertion* request) {
  const uint8_t type = request != nullptr ? request->type : 0;
  if (type == 4) return Failed(kErrorNamedFieldRequest);
  if ((type == 3 || type == 9) && !IsHeaderFooterWindow(window)) return Failed(kErrorPageFieldOutsideHeader);
  if (request != nullptr && request->has_request) {
    // A type its data cannot make is refused before anything changes.
    const uint16_t invalid = CheckFieldType(type, request->value, request->size, request->data);
    if (invalid != 0) return Failed(invalid);
  }
  if (instance->caret.block == nullptr || GetCaretFieldId(instance, nullptr, nullptr, nullptr) != 0) return 0;
  CollapseSelectionToCaret(window, instance, nullptr);
  const uint16_t id = FindFreeFieldId(instance);
  if (id == 0) return 0;
  int16_t width = request != nullptr ? request->width : 0;
  // Types 15 to 17 carry a width, 2000 when the request gives 0; for other types a requested width
  // is discarded.
  if (type >= 15 && type <= 17) {
    if (width == 0) width = kDefaultFormFieldWidth;
  } else {
    width = 0;
  }
  const uint16_t caret_language = CaretLanguage(instance);
  CharAttributes change;
  InitCharAttributes(&change, nullptr);
  // A date field needs a language to write its date in: the keyboard's when the caret has none.
  if (type == kFieldTypeDate && caret_language == kLanguageNone) {
    // The low word of the layout handle is the language: 0x04090409 gives 0x0409.
    change.language = static_cast<int16_t>(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)) & 0xFFFF);
  }
  change.field_id = id;
  change.field_flags = static_cast<uint8_t>(flags & 0xFF);
  change.field_extra = static_cast<uint8_t>((flags >> 16) & 0xFF);
  // The run begins without a type; SetFieldType is called further down, once the text is in.
  change.field_type = 0;
  change.field_value = 0;
  change.field_byte = kInsertedHighlightPercent;
  change.field_word = width;
  LOGFONTW font{};
  uint16_t font_index[1] = {0};
  if (type == kFieldTypeCheckBox && CheckBoxFont(instance, &font)) font_index[0] = 1;
  const ErrorCode rc = ApplyCharFormatAtPos(instance->caret.block, instance->caret.offset, font_index, &font,
                                            instance->formatting_device, &change, kTypingPlain);
  if (rc != kOk) return Failed(rc);
  // Counted as soon as the run exists, since ApplyFieldEdgeRule does nothing while the count is 0.
  ++instance->field_count;
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  const bool stay_inside = (flags & kInsertFieldStayInside) != 0;
  // A numbered field starts without text; SetFieldTypeData likewise refuses type 6 for a field
  // that has some.
  if (type == 4 || type == 6) text = nullptr;
  WCHAR date_text[kDateTextCapacity] = {};
  if (type == kFieldTypeDate && request->data != nullptr) {
    // Takes the language put into the new run above, or else the caret's. If the date cannot be
    // formatted, the caller's text is used.
    const uint16_t language = change.language != kNotSetSmall ? static_cast<uint16_t>(change.language) : caret_language;
    if (FormatFieldDate(request->data, request->size, language, date_text, kDateTextCapacity)) text = date_text;
  }
  const bool has_text = text != nullptr && text[0] != 0;
  if (has_text) {
    const uint32_t inserted = ReplaceSelection(window, instance, text);
    if ((inserted >> 16) != 0) return Failed(inserted >> 16);
    if (!stay_inside) LeaveFieldAtCaret(instance);
  }
  if (request != nullptr && request->has_request && type != 0) {
    const uint32_t typed = SetFieldType(instance, id, type, request->value, request->size, request->data);
    if ((typed >> 16) != 0) return Failed(typed >> 16);
    // A form field that got no text receives the placeholder, after its type is set.
    if (type >= 15 && type <= 17 && !has_text) {
      const ErrorCode placed = InsertFieldPlaceholder(instance);
      if (placed != kOk) return Failed(placed);
      if (stay_inside) {
        (void)ApplyFieldEdgeRule(instance, 4, false);
      } else {
        LeaveFieldAtCaret(instance);
      }
    }
  }
  if ((flags & kInsertFieldNotify) != 0) QueueNotification(instance, QDN_FIELDCREATED, id, 0);
  (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
  return id;
}

// The low word tells what was done: 0 nothing, 1 the field cleared with its text kept, 2 the path
// that deletes the text as well, whose failure shows in the high word. In request, 1 asks for the
// text to go and 2 for QDN_FIELDDELETED. The position is looked up first, because the id no longer
// leads to the runs once they are cleared.
uint32_t DeleteField(HWND window, CEditorInstance* instance, uint16_t field_id, uint32_t request, uint32_t edit_flags) {
  FieldLocator where{};
  int32_t length = 0;
  if (!FindField(instance, field_id, &where, &length)) return 0;
  // doc_start is 1-based: with doc_start 14 and a block starting at 10, the character tested is
  // chars()[3]. A lone placeholder is no real text, so it is deleted even when request does not
  // ask for that.
  const bool placeholder_only =
      length == 1 && where.first_block->chars()[where.doc_start - 1 - GetBlockStartPos(instance, where.first_block)] ==
                         kFieldPlaceholder;
  // The popup is closed before the runs are cleared, while its field still exists.
  if ((where.type == kFieldTypeDropDown || where.type == kFieldTypeDate) && HoldsFieldPopup(window)) {
    CloseFieldPopup(window, instance, where.type);
  }
  uint16_t error = 0;
  if (!ClearFieldRuns(instance, field_id, &error)) return 0;
  if ((request & 2) != 0) QueueNotification(instance, QDN_FIELDDELETED, field_id, 0);
  if ((request & 1) == 0 && !placeholder_only) {
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
    return 1 | static_cast<uint32_t>(error) << 16;
  }
  if (length > 0) {
    // The selection is put back around the removed text.
    int32_t caret = CaretDocPos(instance);
    int32_t anchor = GetBlockStartPos(instance, instance->anchor.block) + instance->anchor.offset;
    const int32_t from = where.doc_start - 1;
    const int32_t to = where.doc_end;
    // Positions behind the text move back by its length, and those within it go to its start. With
    // from 4, to 8 and length 4, 10 becomes 6, 6 becomes 4 and 3 stays.
    const auto moved = [&](int32_t p) { return p >= to ? p - length : (p > from ? from : p); };
    caret = moved(caret);
    anchor = moved(anchor);
    (void)SetSelectionRange(window, instance, from, to);
    const uint32_t flags = placeholder_only ? edit_flags & ~kFieldEditTracked : edit_flags;
    const uint32_t deleted = DeleteSelectedText(window, nullptr, instance, flags);
    if ((deleted >> 16) != 0 && error == 0) error = static_cast<uint16_t>(deleted >> 16);
    (void)SetSelectionRange(window, instance, caret, anchor);
    (void)RemoveEmptyRuns(instance, false);
  }
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return 2 | static_cast<uint32_t>(error) << 16;
}

uint32_t SetFieldTypeData(HWND window, CEditorInstance* instance, uint16_t field_id, const FieldTypeData* record) {
  if ((record->request_flags & 4) != 0) {
    const ErrorCode rc = ReplaceFieldDataBlock(instance, field_id, record->field_type,
                                               static_cast<int32_t>(record->type_value), record->data_size,
                                               record->source, kFieldBlockExtra);
    // ReplaceFieldDataBlock also answers kOk when it skips a block of another type, so a low word
    // of 1 does not prove that the block was stored.
    return (rc == kOk ? 1u : 0u) | static_cast<uint32_t>(rc) << 16;
  }
  const uint8_t type = record->field_type;
  if ((type == 3 || type == 9) && !IsHeaderFooterWindow(window)) return Failed(kErrorPageFieldOutsideHeader);
  if (type == 6) {
    // A negative length means no such field; 0 goes on, since type 6 needs an empty field.
    const int32_t length = GetFieldLength(instance, field_id);
    if (length < 0) return Failed(kErrorNumberedFieldMissing);
    if (length > 0) return Failed(kErrorNumberedFieldHasText);
  }
  // The state shown before the change has to be read before SetFieldType runs.
  const bool showed_unchecked = type == kFieldTypeCheckBox && GetCheckBoxState(instance, field_id) == kCheckBoxUnchecked;
  const uint32_t answer =
      SetFieldType(instance, field_id, type, record->type_value, record->data_size, record->source);
  // A low word of 1 is success; with another answer nothing is redrawn or queued here. Types 3 and
  // 9 have no new text to set, so they get a reformat alone.
  if ((answer & 0xFFFF) == 1) {
    if (type == 3 || type == 9) (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
    if (type == kFieldTypeCheckBox) ShowCheckBoxCharacter(window, instance, field_id, record->type_value, showed_unchecked);
    if (type == kFieldTypeDate) ShowDate(window, instance, field_id, record);
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  }
  return answer;
}

}  // namespace qd
