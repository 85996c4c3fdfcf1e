// HandleFieldMessage: the text-field messages. Operations answer (error << 16) | result;
// the handler reports the error and returns the result, except for the messages whose
// whole answer is the result.
#include <cstddef>
#include <cstring>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/message_families.h"
#include "fields/proofing_recheck.h"
#include "fields/caret_field.h"
#include "fields/check_box.h"
#include "fields/date_fields.h"
#include "fields/field_edges.h"
#include "fields/field_type.h"
#include "fields/field_insert.h"
#include "fields/field_data_table.h"
#include "fields/field_lookup.h"
#include "fields/field_properties.h"
#include "fields/field_rect.h"
#include "fields/form_field_dialog_opener.h"
#include "fields/form_field_popup.h"
#include "fields/page_number_dialog_opener.h"
#include "fields/field_select.h"
#include "edit/edit_positions.h"
#include "edit/selection.h"
#include "fields/text_field_access.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr uint32_t kFilterWithType = 0x100;

// Id 0 stays 0, so the answer for no field is the same with or without the type. Field 5 of type
// 14 becomes 0x000E0005 when the filter asks for the type.
uint32_t WithType(const CEditorInstance* instance, uint16_t id, uint32_t filter) {
  if (id == 0 || (filter & kFilterWithType) == 0) return id;
  uint8_t type = 0;
  (void)FieldExists(instance, id, &type);
  return static_cast<uint32_t>(type) << 16 | id;
}

// The high word is taken as an error code from 64 up; a smaller one is not reported. 0xA7820000
// reports 0xA782 and returns 0, while 0x00000002 just returns 2. The sender sees the low word in
// both cases.
LRESULT Reported(HWND window, uint32_t answer) {
  if ((answer >> 16) >= 64) ReportError(window, static_cast<ErrorCode>(answer >> 16));
  return answer & 0xFFFF;
}

uint32_t GetPosition(const CEditorInstance* instance, uint16_t id, LPARAM lparam) {
  FieldLocator where{};
  if (!FindField(instance, id, &where, nullptr)) return 0;
  // With a buffer the sender gets two full INTs and 1 as the answer, which works at any document
  // length.
  if (lparam != 0) {
    auto* out = reinterpret_cast<INT*>(lparam);
    out[0] = where.doc_start;
    out[1] = where.doc_end;
    return 1;
  }
  // Without a buffer both ends must fit into 16 bits. Characters 105 to 107 pack into 0x006B0069,
  // the end in the high word; a field reaching 0xFFFF or beyond answers 0, the same as an unknown
  // id.
  if (where.doc_start >= 0xFFFF || where.doc_end >= 0xFFFF) return 0;
  return static_cast<uint32_t>(where.doc_end) << 16 | static_cast<uint32_t>(where.doc_start);
}

#pragma pack(push, 1)
// A layout shared with the sender of the message, so its packing must not change. Three 4-byte
// members put source at 12 rather than at the aligned 16, and two 8-byte members after them make
// 28 bytes. The assertion below holds only with 64-bit pointers.
struct FieldHostData {
  uint32_t unused;
  int32_t value;
  uint32_t size;
  const void* source;  // writing
  HGLOBAL data;        // reading: a fixed copy the caller frees
};
#pragma pack(pop)
static_assert(sizeof(FieldHostData) == 28 && offsetof(FieldHostData, source) == 12 &&
              offsetof(FieldHostData, data) == 20);

// 1 when host data was copied, or when the field exists without host data.
LRESULT GetHostData(const CEditorInstance* instance, uint16_t id, FieldHostData* record) {
  if (record == nullptr) return 0;
  // Cleared before the lookup, so a field without host data leaves value, size and data at zero
  // while the answer is still 1.
  std::memset(record, 0, sizeof(*record));
  FieldDataEntry entry{};
  if (!GetFieldDataEntry(instance, id, &entry) || !HasHostData(entry)) return FieldExists(instance, id, nullptr) ? 1 : 0;
  record->value = entry.host_value;
  record->size = entry.host_size;
  if (entry.host_data != nullptr && entry.host_size != 0) {
    // The sender gets its own block and never the stored handle. Being fixed, the block's handle
    // is also its address, so it can be read without locking.
    HGLOBAL copy = GlobalAlloc(GMEM_FIXED, entry.host_size);
    const void* from = GlobalLock(entry.host_data);
    if (copy != nullptr && from != nullptr) std::memcpy(copy, from, entry.host_size);
    if (from != nullptr) GlobalUnlock(entry.host_data);
    // A block that could not be filled is freed rather than handed out with undefined contents.
    if (copy != nullptr && from == nullptr) {
      GlobalFree(copy);
      copy = nullptr;
    }
    record->data = copy;
  }
  return 1;
}

// has_request is set even when the type is 0, which keeps this path distinct from QDM_INSERTFIELD,
// where InsertField gets a null request. The data pointer is passed on without a copy, so it must
// stay valid during the call.
uint32_t InsertTyped(HWND window, CEditorInstance* instance, const InsertFieldRequest* request) {
  if (request == nullptr) return 0;
  FieldInsertion insertion;
  insertion.type = request->type;
  insertion.value = request->value;
  insertion.size = request->data_size;
  insertion.data = request->data;
  insertion.width = request->width;
  insertion.has_request = true;
  return InsertField(window, instance, request->flags, request->text, &insertion);
}

LRESULT FormFieldPopup(HWND window, CEditorInstance* instance, uint16_t id, LPARAM lparam) {
  // With lparam 1 the field is selected. If this window already holds the pop-up for the same
  // field, nothing happens and the answer is 0; a pop-up of another field is closed first, while
  // caret_field_type still describes the field it belongs to.
  if (lparam == 1) {
    if (HoldsFieldPopup(window)) {
      if (id == instance->caret_field_id) return 0;
      CloseFieldPopup(window, instance, instance->caret_field_type);
    }
    return SelectField(window, instance, 0, id) ? 1 : 0;
  }
  if (HoldsFieldPopup(window)) {
    CloseFieldPopup(window, instance, instance->caret_field_type);
    return 1;
  }
  // Another window may hold the pop-up. The test against this window keeps the message from being
  // sent back to itself, and the zero lparam brings the owner into the closing branch above.
  HWND owner = GetFieldPopupOwner();
  // The owner's instance is its own to lock: it closes the pop-up in its own handler.
  return owner != nullptr && owner != window && SendMessageW(owner, QDM_FORMFIELDPOPUP, 0, 0) != 0 ? 1 : 0;
}

// Whether the message takes a field id in wParam and answers 0 for id 0.
bool NeedsId(UINT message) {
  switch (message) {
    case QDM_GETCARETFIELD:
    case QDM_GETCURRENTFIELD:
    case QDM_GETNEXTFIELD:
    case QDM_INSERTFIELD:
    case QDM_INSERTTYPEDFIELD:
    case QDM_SELECTFIELD:
    case QDM_GETFIELDBYINDEX:
    case QDM_APPLYFIELDEDGE:
    case QDM_GETFIELDSINRANGE:
    case QDM_FORMFIELDPOPUP:
    case QDM_GETFORMFIELDPOPUPINFO:
      return false;
    default:
      return true;
  }
}

}  // namespace

LRESULT HandleFieldMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  const auto id = static_cast<uint16_t>(wparam);
  // The id is just the low word of wParam, so 0x10000 counts as id 0 too. QDM_SETFIELDTYPEDATA is
  // let through because its case reports an error for one kind of record without an id.
  if (NeedsId(message) && id == 0 && message != QDM_SETFIELDTYPEDATA) return 0;
  switch (message) {
    case QDM_GETFIELDRECT: {
      if (instance->field_count == 0 || lparam == 0) return 0;
      RECT rects[2] = {};
      const uint32_t answer = GetFieldRect(window, instance, id, rects);
      // Both rectangles are written even when the answer is an error, so lParam must point to room
      // for two RECTs.
      std::memcpy(reinterpret_cast<void*>(lparam), rects, sizeof(rects));
      return Reported(window, answer);
    }
    case QDM_APPLYFIELDEDGE: {
      if (instance->field_count == 0) return 0;
      const int changed = ApplyFieldEdgeRule(instance, static_cast<int>(wparam), false);
      return changed == 2 ? 1 : 0;
    }
    case QDM_GETCARETFIELD: {
      uint8_t type = 0;
      const uint16_t caret = GetCaretFieldId(instance, nullptr, nullptr, &type);
      const auto filter = static_cast<uint32_t>(lparam);
      if (caret == 0) return 0;
      // Filter 0 accepts any caret field. A nonzero filter must contain a bit of the type mask and
      // match the type; without such a bit it answers 0 here, where FieldTypePasses alone would
      // accept every type.
      if (filter != 0 && !((filter & 0x3FFF00) != 0 && FieldTypePasses(type, filter))) return 0;
      return (filter & kFilterWithType) != 0 ? static_cast<uint32_t>(type) << 16 | caret : caret;
    }
    case QDM_FIELDEXISTS:
      return FieldExists(instance, id, nullptr) ? 1 : 0;
    case QDM_GETFIELDATTRIBUTES:
      return static_cast<LRESULT>(GetFieldAttributes(instance, id));
    case QDM_GETCURRENTFIELD:
      return GetCaretFieldId(instance, nullptr, nullptr, nullptr);
    case QDM_GETFIELDPOSITION:
      return static_cast<LRESULT>(GetPosition(instance, id, lparam));
    case QDM_SETFIELDATTRIBUTES: {
      const auto word = static_cast<uint32_t>(lparam);
      if (!SetFieldAttributes(window, instance, id, static_cast<uint16_t>(word), static_cast<uint16_t>(word >> 16))) {
        return 0;
      }
      // Setting or clearing the no-proofing flag changes what the checker is to see.
      constexpr uint32_t kProofingFlagChanges = 0x10000 | 0x80000000;
      // The two masks are bits 0x0001 and 0x8000 of the high word, the ones that set and clear
      // kFieldExtraNoProofing. The recheck comes after the attributes are stored, so it works on
      // the new state.
      if (instance->check_callback != nullptr && (word & kProofingFlagChanges) != 0) (void)RecheckField(window, instance, id);
      return 1;
    }
    case QDM_DELETEFIELD: {
      const uint32_t answer = DeleteField(window, instance, id, static_cast<uint32_t>(lparam), kFieldEditTracked);
      // Only the result 2 is followed by a reformat here; the other results go straight back to
      // the sender.
      if ((answer & 0xFFFF) == 2) (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
      return Reported(window, answer);
    }
    case QDM_GETNEXTFIELD: {
      const auto filter = static_cast<uint32_t>(lparam);
      // Id 0 is let through to the search. The filter serves twice: it picks the fields to stop
      // at, and its bit 8 adds the type to the answer.
      return static_cast<LRESULT>(WithType(instance, FindAdjacentField(instance, id, filter), filter));
    }
    case QDM_SETFIELDTEXT: {
      if (lparam == 0) return 0;
      const uint32_t answer =
          SetFieldText(window, instance, id, reinterpret_cast<const WCHAR*>(lparam), static_cast<int>(kFieldEditTracked));
      if (answer == 0) return 0;  // the field already shows the text
      // Layout comes first because the pop-up below is placed by the field's new width; placed
      // earlier, it would follow the old one.
      if ((answer >> 16) == 0) (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
      // The list of the current drop-down field follows its new width.
      if ((answer & 0xFFFF) == 2 && HoldsFieldPopup(window) && id == instance->caret_field_id &&
          instance->caret_field_type == kFieldTypeDropDown) {
        PlaceFieldPopup(window, instance, id);
      }
      // Any answer without an error becomes 2, whatever SetFieldText returned, so the sender can
      // tell a change from the 0 for unchanged text.
      return Reported(window, (answer >> 16) == 0 ? 2 : answer);
    }
    case QDM_GETFIELDTEXT:
      return lparam != 0 && GetFieldText(instance, id, reinterpret_cast<WCHAR*>(lparam)) ? 1 : 0;
    case QDM_INSERTFIELD:
      return Reported(window, InsertField(window, instance, static_cast<uint32_t>(wparam),
                                          reinterpret_cast<const WCHAR*>(lparam), nullptr));
    case QDM_INSERTTYPEDFIELD:
      return Reported(window, InsertTyped(window, instance, reinterpret_cast<const InsertFieldRequest*>(lparam)));
    case QDM_GETFIELDTYPEDATA: {
      auto* record = reinterpret_cast<FieldTypeData*>(lparam);
      if (record == nullptr) return 0;
      // A sender that does not ask for the stored block gets a copy. The flag is written into the
      // sender's own record, which therefore must be writable.
      if ((record->request_flags & kTypeDataStoredBlock) == 0) record->request_flags |= kTypeDataCopy;
      return GetFieldTypeData(instance, id, record) != 0 ? 1 : 0;
    }
    case QDM_SETFIELDTYPEDATA: {
      const auto* record = reinterpret_cast<const FieldTypeData*>(lparam);
      if (id == 0) {
        // Without an id only a record of type 4 is worth an error message; any other record, or
        // none at all, quietly answers 0.
        if (record != nullptr && record->field_type == 4) ReportError(window, kErrorFieldTypeDataNoId);
        return 0;
      }
      if (record == nullptr) return 0;
      return Reported(window, SetFieldTypeData(window, instance, id, record));
    }
    case QDM_GETFIELDDATA:
      return GetHostData(instance, id, reinterpret_cast<FieldHostData*>(lparam));
    case QDM_SETFIELDDATA: {
      const auto* record = reinterpret_cast<const FieldHostData*>(lparam);
      if (record == nullptr) return 0;
      // Writing takes the bytes from source, while reading hands them back in data, so a record
      // filled by QDM_GETFIELDDATA cannot be passed back as it is.
      return Reported(window, SetFieldHostData(instance, id, record->value, record->size, record->source));
    }
    case QDM_SELECTFIELD:
      // The roles of the parameters are swapped against most field messages: lParam identifies the
      // field, and wParam is passed on as a number that FormFieldPopup gives as 0.
      return SelectField(window, instance, static_cast<int>(wparam), lparam) ? 1 : 0;
    case QDM_GETFIELDPROPERTIES:
      return GetFieldProperties(instance, id, reinterpret_cast<FieldProperties*>(lparam)) ? 1 : 0;
    case QDM_SETFIELDPROPERTIES:
      return SetFieldProperties(window, instance, id, reinterpret_cast<const FieldProperties*>(lparam)) ? 1 : 0;
    case QDM_GETFIELDSINRANGE: {
      if (instance->field_count == 0) return 0;
      int32_t range[2] = {0, 0};
      // lParam points to two 32-bit positions, start and end. When it is null the current
      // selection is used, turned from block and offset into document positions.
      if (lparam != 0) {
        std::memcpy(range, reinterpret_cast<const void*>(lparam), sizeof(range));
      } else {
        SelectionRange selection;
        (void)GetOrderedSelection(instance, &selection, 0);
        range[0] = PositionInDocument(instance, selection.block_a, selection.offset_a);
        range[1] = PositionInDocument(instance, selection.block_b, selection.offset_b);
      }
      // The answer is a global memory handle to a list of 32-bit values ended by a zero, as
      // CollectOwnedTargets reads it. The receiver has to free it.
      return reinterpret_cast<LRESULT>(CollectFieldsInRange(instance, static_cast<uint32_t>(wparam), range[0], range[1]));
    }
    case QDM_GETFIELDNAME:
      return reinterpret_cast<LRESULT>(GetFieldNameCopy(instance, id));
    case QDM_SETFIELDNAME:
      return SetFieldName(instance, id, reinterpret_cast<const WCHAR*>(lparam)) ? 1 : 0;
    case QDM_GETCHECKBOXCHARS:
      return reinterpret_cast<LRESULT>(GetCheckBoxSymbols(instance, id, lparam == 0));
    case QDM_FORMFIELDPOPUP:
      return FormFieldPopup(window, instance, id, lparam);
    case QDM_GETFORMFIELDPOPUPINFO:
      return GetFormFieldPopupInfo(window, instance, reinterpret_cast<FormFieldPopupInfo*>(lparam));
    case QDM_FORMFIELDDIALOG:
      // wParam is split: the low word is the field id and the high word a switch that is on only
      // when it equals 1.
      return OpenFormFieldDialog(window, instance, id, HIWORD(wparam) == 1);
    case QDM_PAGENUMBERFIELDDIALOG:
      return OpenPageNumberFieldDialog(window, instance, id, HIWORD(wparam) == 1);
    case QDM_GETDATEFORMATS:
      return reinterpret_cast<LRESULT>(GetDateFormatList(instance, id));
    case QDM_TOGGLECHECKBOX:
      return ToggleCheckBox(window, instance, id) ? 1 : 0;
    case QDM_GETFIELDBYINDEX:
      // wParam is the full 32-bit number of the field, counted from 1, so 0 finds nothing.
      return static_cast<LRESULT>(GetFieldByIndex(instance, static_cast<uint32_t>(wparam), static_cast<uint32_t>(lparam)));
    default:
      return 0;
  }
}

}  // namespace qd
