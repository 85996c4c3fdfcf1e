// The form field dialog's procedure. OK reads and checks the fields before it changes the
// record, so a refused OK leaves the record as it was.
#include "dialogs/form_field_dialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/localized_strings.h"
#include "core/window_helpers.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/dialog_units.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/single_dialog.h"
#include "qd34.h"

namespace qd {
namespace {

// Edits one form field's properties in a dialog whose template depends on the field's type.
// StartFormFieldDialog either runs it modally on the caller's record or, when hosted, gives a
// modeless window its own copy. Start fills the controls, the list handlers change only the combo
// box, and Confirm writes everything back before EndFormFieldDialog closes the window. A modal
// caller reads the results from its record; a hosted dialog sends them to the owner through Apply
// and then frees its copy. The record hangs on the window's DWLP_USER, and clearing that slot is
// what prevents a second release.
constexpr UINT kHostTextBase = 4800;
constexpr UINT kInvalidValue = 19;
constexpr UINT kAutoPicture = 57;
constexpr int kTextLimit = 80;
constexpr int kWidthMaximum = 10000;
// A date field's data begins with these eight bytes of time, and the picture text follows. Start
// skips them and StoreDate carries them over.
constexpr uint32_t kFileTimeBytes = 8;
constexpr uint16_t kFieldPropertiesSize = 82;
constexpr uint16_t kRequestAll = 7;
constexpr DWORD kColourUnchanged = 0x80000000u;
const int kHostTextIds[] = {240, 81, 82, 83, 241, 84, 85, 242, 86, 243, 51, 52, 1, 2, 87};

FormFieldDialogValues* RecordOf(HWND dialog) { return DialogRecord<FormFieldDialogValues>(dialog); }

// A unit value other than millimetres or inches counts as centimetres, so the label, the spin
// button and the reading of the width always agree.
int UnitOf(const FormFieldDialogValues* record) {
  return record->unit == kUnitMillimetres || record->unit == kUnitInches ? record->unit : kUnitCentimetres;
}

HWND Items(HWND dialog) { return GetDlgItem(dialog, kFormFieldItems); }
int Count(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0)); }

std::u16string BlockText(HGLOBAL block, size_t offset_bytes) {
  if (block == nullptr) return {};
  const SIZE_T size = GlobalSize(block);
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  if (bytes == nullptr) return {};
  std::u16string text;
  // The block's size is the limit even when no terminator is found, and an odd last byte is not
  // read. An offset at or past the end gives an empty text. The characters are copied bytewise, so
  // the offset needs no alignment.
  for (size_t at = offset_bytes; at + 1 < size; at += 2) {
    WCHAR c = 0;
    std::memcpy(&c, bytes + at, sizeof(c));
    if (c == 0) break;
    text.push_back(c);
  }
  GlobalUnlock(block);
  return text;
}

std::vector<std::u16string> BlockList(HGLOBAL block) {
  std::vector<std::u16string> list;
  if (block == nullptr) return list;
  const SIZE_T count = GlobalSize(block) / sizeof(WCHAR);
  const auto* text = static_cast<const WCHAR*>(GlobalLock(block));
  if (text == nullptr) return list;
  // Reads texts that each end in a zero, with an empty text closing the list: A 0 B C 0 0 gives
  // "A" and "BC". An empty item therefore cannot be stored in the middle. A block without the
  // closing zeros ends at its own size.
  for (size_t at = 0; at < count && text[at] != 0;) {
    size_t end = at;
    while (end < count && text[end] != 0) ++end;
    list.emplace_back(text + at, end - at);
    at = end + 1;
  }
  GlobalUnlock(block);
  return list;
}

// Copies the bytes into a movable block that the caller then owns. The answer is null if
// allocation or locking fails, and nothing is left behind in that case.
HGLOBAL NewBlock(const void* bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) return nullptr;
  void* p = GlobalLock(block);
  if (p == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(p, bytes, size);
  GlobalUnlock(block);
  return block;
}

// Frees the block; the record's field takes the answer (the record is packed).
HGLOBAL Freed(HGLOBAL block) {
  if (block != nullptr) GlobalFree(block);
  return nullptr;
}

// The entry whose text is exactly the text (case counts), or -1.
int FindExact(HWND combo, const std::u16string& text) {
  std::u16string entry;
  for (int i = 0, n = Count(combo); i < n; ++i) {
    // Compared here rather than with CB_FINDSTRINGEXACT, which ignores case: "Yes" and "yes" are
    // different items in these lists.
    if (ComboEntryText(combo, i, &entry) && entry == text) return i;
  }
  return -1;
}

// The block is one text and each of its characters becomes an entry. If the field's current
// character is not among them, the index -1 leaves the box unselected, and SelectedSymbol later
// keeps the old character.
void FillSymbols(HWND dialog, int id, HGLOBAL symbols, WCHAR current, bool hosted) {
  HWND combo = GetDlgItem(dialog, id);
  SendMessageW(combo, CB_SETMINVISIBLE, hosted ? 4 : 6, 0);
  for (const WCHAR c : BlockText(symbols, 0)) {
    const WCHAR item[2] = {c, 0};
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  // One-character items differ by case alone: the field's own character is found exactly.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(FindExact(combo, std::u16string(1, current))), 0);
}

// Add depends on the typed text, the other three buttons on a selected item. Typing passes false
// for the others, selecting passes true, and an emptied list switches off all four.
void SetListButtons(HWND dialog, bool add, bool others) {
  EnableDialogItem(dialog, kFormFieldAdd, add);
  for (int id : {kFormFieldDelete, kFormFieldUp, kFormFieldDown}) EnableDialogItem(dialog, id, others);
}

std::u16string LoadText(UINT id, const FormFieldDialogValues* record) {
  WCHAR text[128] = {};
  const int n = LoadLocalizedString(id, text, 128, static_cast<uint16_t>(record->header.language), record->header.string_module);
  // A failed load gives an empty text, because a count of zero or less is taken as no characters.
  return std::u16string(text, static_cast<size_t>(n > 0 ? n : 0));
}

void Start(HWND dialog, FormFieldDialogValues* record) {
  StartSingleDialog(dialog, &record->header, kHostTextIds, static_cast<int>(std::size(kHostTextIds)), kHostTextBase);
  const bool hosted = record->header.hosted != 0;
  SendDlgItemMessageW(dialog, kFormFieldName, EM_SETLIMITTEXT, kTextLimit, 0);
  SendDlgItemMessageW(dialog, kFormFieldDescription, EM_SETLIMITTEXT, kTextLimit, 0);
  if (record->host_data != nullptr) SetDlgItemTextW(dialog, kFormFieldName, BlockText(record->host_data, 0).c_str());
  SetDlgItemInt(dialog, kFormFieldId, static_cast<UINT>(record->host_value), TRUE);
  const int unit = UnitOf(record);
  const UINT unit_name = unit == kUnitMillimetres ? 8 : unit == kUnitInches ? 25 : 219;
  SetDlgItemTextW(dialog, kFormFieldUnitName, LoadText(unit_name, record).c_str());
  // A check box field has no width to edit, so its controls are disabled here and Confirm does not
  // read them for this type.
  if (record->type == kFormFieldCheckBox) {
    EnableDialogItem(dialog, kFormFieldWidth, false);
    EnableDialogItem(dialog, kFormFieldWidthSpin, false);
  } else {
    InitMeasureSpin(dialog, kFormFieldWidthSpin, kFormFieldWidth, record->width, 0, kWidthMaximum, unit, 0);
  }
  if (record->name != nullptr) SetDlgItemTextW(dialog, kFormFieldDescription, record->name);
  switch (record->type) {
    case kFormFieldCheckBox:
      FillSymbols(dialog, kFormFieldCheckedSymbol, record->checked_symbols, record->checked_char, hosted);
      FillSymbols(dialog, kFormFieldUncheckedSymbol, record->unchecked_symbols, record->unchecked_char, hosted);
      break;
    case kFormFieldDate: {
      HWND combo = GetDlgItem(dialog, kFormFieldDatePicture);
      SendMessageW(combo, CB_SETMINVISIBLE, hosted ? 3 : 6, 0);
      FillComboFromList(dialog, kFormFieldDatePicture, record->date_pictures);
      // Inserted after the list is filled so that it lands at index 0. StoreDate depends on that
      // position: index 0 is saved as an empty picture, and an empty picture selects index 0 here.
      SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(LoadText(kAutoPicture, record).c_str()));
      const std::u16string picture = BlockText(record->type_data, kFileTimeBytes);
      int index = picture.empty() ? 0 : FindExact(combo, picture);
      // A picture of the field's own that the list lacks is kept, not lost on OK.
      if (index < 0) index = static_cast<int>(SendMessageW(combo, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(picture.c_str())));
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
      break;
    }
    case kFormFieldText: break;
    default: {
      SetDlgItemTextW(dialog, kFormFieldUp, u"\u25B2");
      SetDlgItemTextW(dialog, kFormFieldDown, u"\u25BC");
      HWND combo = Items(dialog);
      SendMessageW(combo, CB_LIMITTEXT, kTextLimit, 0);
      // The entries are added in stored order and the first is selected, so Delete and the arrow
      // buttons start enabled only if there is an item for them to act on.
      for (const std::u16string& item : BlockList(record->type_data)) {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
      }
      const bool any = Count(combo) > 0;
      if (any) SendMessageW(combo, CB_SETCURSEL, 0, 0);
      SetListButtons(dialog, false, any);
      break;
    }
  }
}

void EditUpdated(HWND dialog) {
  const std::u16string typed = DialogItemText(dialog, kFormFieldItems, kTextLimit);
  // A text that is already an item, case included, cannot be added again. While the user types,
  // the edit text need not match a list entry, so the buttons that act on a selection are switched
  // off.
  const bool add = !typed.empty() && FindExact(Items(dialog), typed) < 0;
  SetListButtons(dialog, add, false);
  // Makes Enter add the new item instead of closing the dialog; Add gives the default back to OK.
  if (add) SendMessageW(dialog, DM_SETDEFID, kFormFieldAdd, 0);
}

void Add(HWND dialog) {
  HWND combo = Items(dialog);
  const std::u16string typed = DialogItemText(dialog, kFormFieldItems, kTextLimit);
  // The same test as in EditUpdated, repeated on the current text so that an empty or duplicate
  // item is refused however the command arrives.
  if (typed.empty() || FindExact(combo, typed) >= 0) return;
  const LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(typed.c_str()));
  // A negative answer means that the list box failed to take the item; the text and the buttons
  // then stay as they were.
  if (index < 0) return;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SetListButtons(dialog, false, true);
  // The Add button has just been disabled, and a disabled button cannot take keyboard input, so
  // the focus returns to the box, ready for the next item.
  SetFocus(combo);
  SendMessageW(dialog, DM_SETDEFID, IDOK, 0);
}

void Delete(HWND dialog) {
  HWND combo = Items(dialog);
  const auto index = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  if (index < 0) return;
  SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
  const int count = Count(combo);
  if (count > 0) {
    // The item that moves up into the gap is selected, or the new last one. Deleting index 2 of
    // three leaves two items and selects index 1; deleting index 0 selects index 0 again.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index < count ? index : count - 1), 0);
    return;
  }
  // With the last item gone, its text is taken out of the edit part as well, and the focus leaves
  // the Delete button that is about to be unusable.
  SetWindowTextW(combo, u"");
  SetListButtons(dialog, false, false);
  SetFocus(combo);
}

void Move(HWND dialog, int step) {
  HWND combo = Items(dialog);
  const auto index = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  const int to = index + step;
  // Covers no selection and a step past either end: with three items, moving index 2 down asks for
  // 3 and does nothing.
  if (index < 0 || to < 0 || to >= Count(combo)) return;
  std::u16string text;
  // The text is fetched before the entry is deleted, so a failed read leaves the list complete.
  if (!ComboEntryText(combo, index, &text)) return;
  SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
  // The target index is still right after the deletion. Moving index 1 of three down leaves two
  // entries, and inserting at 2 puts the text at the end.
  SendMessageW(combo, CB_INSERTSTRING, static_cast<WPARAM>(to), reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(to), 0);
}

WCHAR SelectedSymbol(HWND dialog, int id, WCHAR current) {
  HWND combo = GetDlgItem(dialog, id);
  const auto index = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  std::u16string text;
  // The field's current character is the fallback, so an unselected or unreadable box changes
  // nothing.
  if (index < 0 || !ComboEntryText(combo, index, &text) || text.empty()) return current;
  return text[0];
}

void StoreDate(HWND dialog, FormFieldDialogValues* record) {
  HWND combo = GetDlgItem(dialog, kFormFieldDatePicture);
  const auto index = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  std::u16string picture;
  // Index 0 is the automatic entry and -1 means no selection; both leave the picture empty.
  if (index > 0) (void)ComboEntryText(combo, index, &picture);
  // Eight bytes of time, the picture and its terminator, all zero to begin with. A picture of five
  // characters takes 8 + 6 * 2 = 20 bytes.
  std::vector<uint8_t> bytes(kFileTimeBytes + (picture.size() + 1) * sizeof(WCHAR), 0);
  // The old time survives a change of picture. If there is no old block, or it is shorter than
  // eight bytes, the time stays zero.
  if (record->type_data != nullptr && GlobalSize(record->type_data) >= kFileTimeBytes) {
    if (const void* old = GlobalLock(record->type_data)) {
      std::memcpy(bytes.data(), old, kFileTimeBytes);
      GlobalUnlock(record->type_data);
    }
  }
  std::memcpy(bytes.data() + kFileTimeBytes, picture.data(), picture.size() * sizeof(WCHAR));
  HGLOBAL block = NewBlock(bytes.data(), bytes.size());
  if (block == nullptr) return;
  // The old block goes only after the new one exists, so a failed allocation leaves the field's
  // data and its size as they were.
  record->type_data = Freed(record->type_data);
  record->type_data = block;
  record->type_data_size = static_cast<uint32_t>(bytes.size());
}

void StoreItems(HWND dialog, FormFieldDialogValues* record) {
  HWND combo = Items(dialog);
  std::vector<WCHAR> items;
  std::u16string text;
  for (int i = 0, n = Count(combo); i < n; ++i) {
    if (!ComboEntryText(combo, i, &text)) return;  // the old list stays
    items.insert(items.end(), text.begin(), text.end());
    items.push_back(0);
  }
  // The second zero closes the list in the form BlockList reads. "A" and "BC" take six characters,
  // 12 bytes; an empty list is a single zero, 2 bytes.
  items.push_back(0);
  HGLOBAL block = NewBlock(items.data(), items.size() * sizeof(WCHAR));
  if (block == nullptr) return;
  record->type_data = Freed(record->type_data);
  record->type_data = block;
  record->type_data_size = static_cast<uint32_t>(items.size() * sizeof(WCHAR));
}

void Confirm(HWND dialog, FormFieldDialogValues* record) {
  BOOL read = FALSE;
  const auto id = static_cast<int32_t>(GetDlgItemInt(dialog, kFormFieldId, &read, TRUE));
  // The only check that refuses OK. It stands before the first write to the record, and the steps
  // after it either store a value or keep or clear one without stopping.
  if (read == FALSE) {
    ShowDialogMessageById(dialog, kInvalidValue, kFormFieldId, record, false);
    return;
  }
  const std::u16string name = DialogItemText(dialog, kFormFieldName, kTextLimit);
  record->host_data = Freed(record->host_data);
  record->host_data_size = 0;
  if (!name.empty()) {
    record->host_data = NewBlock(name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    // The size is set only if the block was made, so a null block always goes with size 0. It
    // counts bytes, including the terminator.
    if (record->host_data != nullptr) record->host_data_size = static_cast<uint32_t>((name.size() + 1) * sizeof(WCHAR));
  }
  record->host_value = id;
  int width = 0;
  // A width that cannot be read or lies outside 0 to 10000 leaves the old one in place without a
  // message. The upper limit also makes the value fit the 16-bit field.
  if (record->type != kFormFieldCheckBox && ReadMeasureField(dialog, kFormFieldWidth, &width, UnitOf(record), 0) == 1 &&
      width >= 0 && width <= kWidthMaximum) {
    record->width = static_cast<int16_t>(width);
  }
  const std::u16string description = DialogItemText(dialog, kFormFieldDescription, kTextLimit);
  SysFreeString(record->name);
  // The description is a BSTR owned by the record. The old one is freed first, which is harmless
  // for null, and an empty text is stored as null.
  record->name = description.empty() ? nullptr : SysAllocString(description.c_str());
  switch (record->type) {
    case kFormFieldCheckBox:
      record->checked_char = SelectedSymbol(dialog, kFormFieldCheckedSymbol, record->checked_char);
      record->unchecked_char = SelectedSymbol(dialog, kFormFieldUncheckedSymbol, record->unchecked_char);
      break;
    case kFormFieldDate: StoreDate(dialog, record); break;
    case kFormFieldText: break;
    default: StoreItems(dialog, record); break;
  }
  // Must come last: in a hosted dialog this frees the record, and the pointer is dead afterwards.
  EndFormFieldDialog(dialog, 1);
}

void Apply(const FormFieldDialogValues* record) {
  FieldProperties properties{};
  properties.size = kFieldPropertiesSize;
  properties.color = kColourUnchanged;
  properties.width = record->width;
  properties.request = kRequestAll;
  properties.host_value = record->host_value;
  properties.host_size = record->host_data_size;
  properties.type = record->type;
  // Two characters in one value, the checked one in the low half and the unchecked one in the high
  // half: 0x58 and 0x20 give 0x00200058.
  properties.type_value = static_cast<DWORD>(record->checked_char) | static_cast<DWORD>(record->unchecked_char) << 16;
  properties.type_size = record->type_data_size;
  properties.name = record->name;
  const HGLOBAL host = record->host_data;
  const HGLOBAL type = record->type_data;
  properties.host_data = host != nullptr ? GlobalLock(host) : nullptr;
  properties.type_data = type != nullptr ? GlobalLock(type) : nullptr;
  // SendMessageW returns only when the owner has dealt with the message, so the blocks stay locked
  // for the whole call. The pointers in the structure, and the structure itself, are valid no
  // longer than that.
  SendMessageW(record->header.owner, QDM_SETFIELDPROPERTIES, record->field_id, reinterpret_cast<LPARAM>(&properties));
  if (properties.host_data != nullptr) GlobalUnlock(host);
  if (properties.type_data != nullptr) GlobalUnlock(type);
}

void ReleaseHosted(HWND dialog) {
  FormFieldDialogValues* record = RecordOf(dialog);
  // Cleared before anything is freed, so a later call, such as the one from WM_DESTROY, finds no
  // record and frees nothing twice.
  SetWindowLongPtrW(dialog, DWLP_USER, 0);
  // A modal dialog works on the caller's own record, which is not released here.
  if (record == nullptr || record->header.hosted == 0) return;
  FreeFormFieldBlocks(record);
  GlobalFree(GlobalHandle(record));
}

}  // namespace

UINT FormFieldTemplate(uint8_t type) {
  switch (type) {
    case kFormFieldText: return 36;
    case kFormFieldCheckBox: return 37;
    case kFormFieldDate: return 38;
    // Any other type is treated as a list of items, the same default that Start and Confirm use. A
    // new type needs a case in all three.
    default: return 39;
  }
}

// Frees what the record owns but not the record itself. Pointers and sizes are reset as it goes,
// so calling it again on the same record does no harm.
void FreeFormFieldBlocks(FormFieldDialogValues* values) {
  values->type_data = Freed(values->type_data);
  values->host_data = Freed(values->host_data);
  values->checked_symbols = Freed(values->checked_symbols);
  values->unchecked_symbols = Freed(values->unchecked_symbols);
  values->date_pictures = Freed(values->date_pictures);
  values->type_data_size = 0;
  values->host_data_size = 0;
  SysFreeString(values->name);
  values->name = nullptr;
}

void EndFormFieldDialog(HWND dialog, int result) {
  FormFieldDialogValues* record = RecordOf(dialog);
  if (record == nullptr) return;
  if (record->header.hosted == 0) {
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    // Only 1 confirms; Cancel arrives as 2 and ends the modal loop with 0. The record keeps the
    // values for the caller to read.
    EndDialog(dialog, result == 1 ? 1 : 0);
    return;
  }
  // Applied before the release, since the message to the owner is built from the record's blocks.
  if (result == 1) Apply(record);
  ReleaseHosted(dialog);
  // Destroyed last: the WM_DESTROY this causes finds the window's record slot already empty.
  if (IsWindow(dialog)) DestroyWindow(dialog);
}

INT_PTR CALLBACK FormFieldAttrDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  FormFieldDialogValues* record = RecordOf(dialog);
  // Handled ahead of everything else, so a hosted dialog that is destroyed without OK or Cancel,
  // for instance together with its owner, still frees its record.
  if (message == WM_DESTROY) {
    (void)HandleHostedDialogMessage(dialog, WM_DESTROY, 0, 0, 0);
    ReleaseHosted(dialog);
    return FALSE;
  }
  INT_PTR handled = FALSE;
  if (record != nullptr &&
      PassHostedDialogMessage(dialog, message, wparam, lparam, static_cast<UINT>(record->header.resolution), &handled)) {
    return handled;
  }
  switch (message) {
    case WM_INITDIALOG:
      // The record comes as the creation parameter. Messages sent before this one, such as
      // WM_SETFONT, therefore have to cope with a null record.
      if (lparam != 0) Start(dialog, reinterpret_cast<FormFieldDialogValues*>(lparam));
      return TRUE;
    case WM_SETFONT:
      if (CreationOwner() != nullptr) MirrorWindowLikeOwner(dialog, CreationOwner());
      return FALSE;
    case WM_DRAWITEM:
      return DrawDialogTitle(dialog, lparam, 240, 243, record != nullptr ? static_cast<UINT>(record->header.resolution) : 0)
                 ? TRUE
                 : FALSE;
    case WM_NOTIFY: {
      auto* change = reinterpret_cast<NMUPDOWN*>(lparam);
      if (record == nullptr || change == nullptr || change->hdr.idFrom != kFormFieldWidthSpin ||
          change->hdr.code != UDN_DELTAPOS) {
        return FALSE;
      }
      StepMeasureSpin(dialog, kFormFieldWidthSpin, change, UnitOf(record), 0);
      return TRUE;
    }
    case WM_COMMAND: {
      if (record == nullptr) return FALSE;
      const int id = LOWORD(wparam);
      const UINT code = HIWORD(wparam);
      // The item box is dealt with before the test for clicks, because its notifications carry
      // codes of their own.
      if (id == kFormFieldItems) {
        if (code == CBN_EDITUPDATE) EditUpdated(dialog);
        else if (code == CBN_SELCHANGE) SetListButtons(dialog, false, true);
        return TRUE;
      }
      if (code != BN_CLICKED) return FALSE;
      switch (id) {
        case kFormFieldAdd: Add(dialog); return TRUE;
        case kFormFieldDelete: Delete(dialog); return TRUE;
        case kFormFieldUp: Move(dialog, -1); return TRUE;
        case kFormFieldDown: Move(dialog, 1); return TRUE;
        // The record may be gone once Confirm or EndFormFieldDialog returns, so these cases leave
        // at once without touching it.
        case IDOK: Confirm(dialog, record); return TRUE;
        case IDCANCEL: EndFormFieldDialog(dialog, 2); return TRUE;
        default: return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

LRESULT StartFormFieldDialog(FormFieldDialogValues* values) {
  const DialogHeader& h = values->header;
  const UINT id = FormFieldTemplate(values->type);
  // The modal form uses the caller's record directly and returns only when the dialog has ended.
  // The hosted form returns at once with the window handle, or 0 on failure.
  if (h.hosted == 0) {
    const INT_PTR ended = RunModalDialog(FormFieldAttrDlg, id, h.language, h.string_module, h.owner, values);
    return ended == 1 ? kDialogConfirmed : kDialogCancelled;
  }
  // Fixed memory, so the handle is also the address and can be passed on as the record;
  // ReleaseHosted turns it back with GlobalHandle.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof(FormFieldDialogValues));
  if (block == nullptr) return 0;
  std::memcpy(block, values, sizeof(FormFieldDialogValues));
  // The copy owns all six blocks from now on: the caller frees what is left in its record.
  FormFieldDialogValues cleared = *values;
  cleared.type_data = cleared.host_data = cleared.checked_symbols = cleared.unchecked_symbols = cleared.date_pictures = nullptr;
  cleared.name = nullptr;
  // The caller's copy is cleared before the window is created, so the blocks have one owner while
  // the dialog runs. The header is kept, and with it the reference h used in the next call.
  std::memcpy(static_cast<void*>(values), &cleared, sizeof(cleared));
  HWND dialog = CreateHostedDialog(FormFieldAttrDlg, id, h.language, h.string_module, h.owner,
                                   static_cast<UINT>(h.resolution), block);
  if (dialog == nullptr) {
    // Without a window the pointers go back to the caller, who owns the blocks again, and only the
    // copy itself is freed.
    std::memcpy(static_cast<void*>(values), block, sizeof(FormFieldDialogValues));
    GlobalFree(block);
  }
  return reinterpret_cast<LRESULT>(dialog);
}

}  // namespace qd
