// The tabs dialog's procedure. Each list entry's item value carries its stop; the entry's
// text is the position as the list shows it (empty for the right-most tab), so a typed
// position is compared with the entries by its formatted text.
#include "dialogs/tabs_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/localized_strings.h"
#include "core/window_helpers.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/dialog_units.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/owner_draw_target.h"
#include "qd34.h"

namespace qd {
namespace {

// Lets the user edit a sorted list of tab stops in an owner-drawn combo box and hands the result
// back as a fixed array. Start turns the record's stops into list entries, the command handlers
// change those entries, and End copies them back through WriteSet only on OK. While the dialog is
// open the list is the working state, so cancelling leaves the record's stops alone. The handlers
// rely on two rules: ordinary stops stand in ascending position, and a right-most stop is the last
// entry. The record hangs on DWLP_USER and is freed on WM_DESTROY when the dialog is hosted.
constexpr uint8_t kTypeLeft = 1;
constexpr uint8_t kTypeRight = 2;
constexpr uint8_t kTypeCentred = 3;
constexpr uint8_t kTypeDecimal = 4;
constexpr uint8_t kTypeRightMost = 5;
constexpr uint8_t kNoLeaderChosen = 15;
constexpr UINT kLeaderNone = 125;
constexpr UINT kMaximumCount = 64;
constexpr UINT kMaximumPosition = 63;
constexpr UINT kHostTextBase = 700;
// Row height at 96 dpi, scaled by MulDiv where it is used: 144 dpi gives 14 * 144 / 96 = 21.
constexpr int kItemHeight = 14;
const int kHostTextIds[] = {81, 83, 82, 31, 32, 33, 34, 41, 51, 52, 53, 1, 2};
// Leader code n uses pattern n - 1, since code 0 means no leader. The drawing code takes only the
// first character and repeats it to fit the gap.
const char16_t* const kLeaderPatterns[] = {u"..........", u"\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7",
                                           u"----------", u"__________"};
// Paired by index with kRadioTypes. The radios run left, centred, right, decimal while the type
// codes run left, right, centred, decimal, so a code cannot be computed from a radio's place;
// change both arrays together.
constexpr int kTypeRadios[] = {kTabLeftRadio, kTabCentredRadio, kTabRightRadio, kTabDecimalRadio};
constexpr uint8_t kRadioTypes[] = {kTypeLeft, kTypeCentred, kTypeRight, kTypeDecimal};

TabsDialogRecord* RecordOf(HWND dialog) {
  return reinterpret_cast<TabsDialogRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// The record may be null, because owner-draw messages can arrive before WM_INITDIALOG stores it. A
// nonzero creation resolution wins over the one in the record.
UINT ResolutionOf(HWND dialog, const TabsDialogRecord* record) {
  const UINT creating = CreationResolution();
  if (creating != 0) return creating;
  return PictureResolution(dialog, record != nullptr ? static_cast<UINT>(record->header.resolution) : 0);
}

// An item value packs a stop: position in bits 0-15, type in bits 16-23, leader in bits 24-31. For
// example 0x02030B40 is position 2880, type 3 (centred), leader 2. WithType and WithLeader replace
// one byte and keep the rest.
uint8_t TypeOf(uint32_t value) { return static_cast<uint8_t>(value >> 16); }
uint8_t LeaderOf(uint32_t value) { return static_cast<uint8_t>(value >> 24); }
uint32_t WithType(uint32_t value, uint8_t type) { return (value & 0xFF00FFFFu) | static_cast<uint32_t>(type) << 16; }
uint32_t WithLeader(uint32_t value, uint8_t leader) { return (value & 0x00FFFFFFu) | static_cast<uint32_t>(leader) << 24; }

HWND Box(HWND dialog) { return GetDlgItem(dialog, kTabPositionBox); }
int Count(HWND dialog) { return static_cast<int>(SendMessageW(Box(dialog), CB_GETCOUNT, 0, 0)); }
int Selected(HWND dialog) { return static_cast<int>(SendMessageW(Box(dialog), CB_GETCURSEL, 0, 0)); }
uint32_t ValueAt(HWND dialog, int index) {
  return static_cast<uint32_t>(SendMessageW(Box(dialog), CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// Returns an empty string for an error (-1) or a text over 63 characters, which would not fit the
// buffer with its terminator. A right-most entry gives an empty string too.
std::u16string TextAt(HWND dialog, int index) {
  const LRESULT length = SendMessageW(Box(dialog), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0 || length > 63) return {};
  WCHAR text[64] = {};
  SendMessageW(Box(dialog), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

// An empty text matches the right-most entry. EditUpdated and Add use that to learn whether a
// right-most stop exists.
bool ListHolds(HWND dialog, const std::u16string& text) {
  const int count = Count(dialog);
  for (int i = 0; i < count; ++i) {
    if (TextAt(dialog, i) == text) return true;
  }
  return false;
}

void Enable(HWND dialog, int id, bool on) {
  HWND control = GetDlgItem(dialog, id);
  if (control != nullptr) EnableWindow(control, on ? TRUE : FALSE);
}

void SetDefault(HWND dialog, int id) { SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(id), 0); }

void Redraw(HWND dialog) { InvalidateRect(Box(dialog), nullptr, FALSE); }

// One decimal for millimetres, three for inches, two for centimetres.
std::u16string FormatPosition(int twips, int unit) {
  // This precision also decides what counts as a duplicate. A tenth of a millimetre is about 5.67
  // twips, so two positions a few twips apart can give the same text and ListHolds then treats
  // them as one.
  const int scale = unit == kUnitMillimetres ? 10 : unit == kUnitInches ? 1000 : 100;
  WCHAR text[24];
  FormatFixed(TwipsToUnit(twips, unit, scale), text, scale);
  return text;
}

void CheckType(HWND dialog, uint8_t type) {
  // A type without a radio of its own falls back to left.
  int checked = kTabLeftRadio;
  for (size_t i = 0; i < std::size(kRadioTypes); ++i) {
    if (kRadioTypes[i] == type) checked = kTypeRadios[i];
  }
  CheckRadioButton(dialog, kTabLeftRadio, kTabDecimalRadio, checked);
}

void EnableRadios(HWND dialog, bool on) {
  for (int id : kTypeRadios) Enable(dialog, id, on);
}

// ShowEntry clears all the radios for a right-most entry, so there may be none checked when a new
// stop is added; left is then checked and returned.
uint8_t CheckedType(HWND dialog) {
  for (size_t i = 0; i < std::size(kTypeRadios); ++i) {
    if (IsDlgButtonChecked(dialog, kTypeRadios[i]) == BST_CHECKED) return kRadioTypes[i];
  }
  CheckRadioButton(dialog, kTabLeftRadio, kTabDecimalRadio, kTabLeftRadio);
  return kTypeLeft;
}

// Brings the other controls in line with an entry. Add is turned off because the box now shows a
// stop already in the list; EditUpdated turns it on again when a new position is typed.
void ShowEntry(HWND dialog, int index) {
  const uint32_t value = ValueAt(dialog, index);
  if (TypeOf(value) == kTypeRightMost) {
    for (int id : kTypeRadios) CheckDlgButton(dialog, id, BST_UNCHECKED);
    EnableRadios(dialog, false);
  } else {
    EnableRadios(dialog, true);
    CheckType(dialog, TypeOf(value));
  }
  const uint8_t leader = LeaderOf(value);
  // The leader code doubles as the index in the leader list, and 15 clears the selection.
  SendMessageW(GetDlgItem(dialog, kTabLeaderList), CB_SETCURSEL, leader == kNoLeaderChosen ? static_cast<WPARAM>(-1) : leader, 0);
  Enable(dialog, kTabAdd, false);
  Enable(dialog, kTabDelete, true);
  Enable(dialog, kTabDeleteAll, true);
}

void Select(HWND dialog, int index) {
  // CB_SETCURSEL sends no CBN_SELCHANGE to the dialog, so the controls have to be updated by a
  // direct call.
  SendMessageW(Box(dialog), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowEntry(dialog, index);
}

// Inserts at the given index without sorting, so the caller must work out the place that keeps the
// order. Returns the new index, or a negative value if the box refused the entry.
int AddEntry(HWND dialog, int at, const std::u16string& text, uint32_t value) {
  const auto index = static_cast<int>(
      SendMessageW(Box(dialog), CB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.c_str())));
  if (index >= 0) SendMessageW(Box(dialog), CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(value));
  return index;
}

// kNoValue covers a negative reading as well as a position beyond the record's largest. The field
// could be read, but it gives no stop to add.
enum class Typed { kUnreadable, kNoValue, kGood };

// twips is set only for kGood. For kNoValue the text is cleared, and for kUnreadable neither
// output is touched, so callers must check the result first.
Typed ReadTyped(HWND dialog, const TabsDialogRecord* record, int* twips, std::u16string* text) {
  int value = 0;
  if (ReadMeasureField(dialog, kTabPositionBox, &value, record->unit, kAllowEmpty) == 0) return Typed::kUnreadable;
  if (value < 0 || value > record->largest_position) {
    text->clear();
    return Typed::kNoValue;
  }
  *twips = value;
  *text = FormatPosition(value, record->unit);
  return Typed::kGood;
}

// The list is not the typed position's: a typed text leaves no entry selected, the text kept.
void DeselectKeepingText(HWND dialog) {
  // Sending CB_SETCURSEL with -1 to the combo box would also clear its edit field. Clearing the
  // selection in the inner list window keeps what the user is typing, and Selected then returns
  // -1, which Add requires.
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  if (GetComboBoxInfo(Box(dialog), &info) && info.hwndList != nullptr) {
    SendMessageW(info.hwndList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
}

void EditUpdated(HWND dialog, const TabsDialogRecord* record) {
  int twips = 0;
  std::u16string text;
  const Typed typed = ReadTyped(dialog, record, &twips, &text);
  DeselectKeepingText(dialog);
  // A typed position can be added unless its text is already listed. For kNoValue the text is
  // empty, so Add is offered unless a right-most stop exists; pressing it then brings up the
  // message with the largest position.
  const bool add = typed != Typed::kUnreadable && !ListHolds(dialog, text);
  Enable(dialog, kTabAdd, add);
  Enable(dialog, kTabDelete, false);
  if (add) {
    SetDefault(dialog, kTabAdd);
    // The radios may still be off from a selected right-most entry; the new stop needs them to
    // choose its type.
    if (IsWindowEnabled(GetDlgItem(dialog, kTabLeftRadio)) == FALSE) EnableRadios(dialog, true);
  }
}

void FocusPositionBox(HWND dialog) {
  SetFocus(Box(dialog));
  SetDefault(dialog, IDOK);
}

// Turns the typed position, the checked radio and the chosen leader into a new entry. The text is
// read again here rather than taken from EditUpdated, so every check is repeated before the list
// changes.
void Add(HWND dialog, TabsDialogRecord* record) {
  // A selected entry means that the box shows an existing stop and not a newly typed one.
  if (Selected(dialog) >= 0) return;
  int twips = 0;
  std::u16string text;
  const Typed typed = ReadTyped(dialog, record, &twips, &text);
  if (typed == Typed::kUnreadable) return;
  if (typed == Typed::kNoValue) {
    if (ListHolds(dialog, text)) return;
    ShowDialogMessageWithMeasure(dialog, kMaximumPosition, kTabRightMostCheck, record, record->largest_position,
                                 record->unit, false);
    return;
  }
  if (ListHolds(dialog, text)) return;
  const uint8_t type = CheckedType(dialog);
  const auto chosen = static_cast<int>(SendMessageW(GetDlgItem(dialog, kTabLeaderList), CB_GETCURSEL, 0, 0));
  // Without a chosen leader the stop gets code 0, no leader.
  const auto leader = static_cast<uint8_t>(chosen < 0 ? 0 : chosen);
  const int count = Count(dialog);
  // The record holds kTabStopCount stops, and the right-most one counts towards that limit.
  if (count >= kTabStopCount) {
    ShowDialogMessageById(dialog, kMaximumCount, kTabRightMostCheck, record, false);
    return;
  }
  // Finds the first entry that must come after the new stop. With 720, 1440 and a right-most
  // entry, 1000 stops at 1440 and gets index 1, while 2000 stops at the right-most entry and gets
  // index 2.
  int at = 0;
  while (at < count) {
    const uint32_t value = ValueAt(dialog, at);
    // The type test is needed because a right-most entry carries position 0: compared by position
    // alone it would be passed over, and the new stop would land behind it.
    if (TypeOf(value) == kTypeRightMost || static_cast<int>(value & 0xFFFF) > twips) break;
    ++at;
  }
  const TabStop stop{type, static_cast<int16_t>(twips), leader};
  const int index = AddEntry(dialog, at, text, TabItemValue(stop));
  if (index < 0) return;
  SendMessageW(Box(dialog), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  Enable(dialog, kTabAdd, false);
  Enable(dialog, kTabDelete, true);
  Enable(dialog, kTabDeleteAll, true);
  Redraw(dialog);
  // A full list has no room for a right-most stop, so the check box is turned off. If it is
  // already checked it stays usable, since clearing it frees a place.
  if (Count(dialog) >= kTabStopCount && IsDlgButtonChecked(dialog, kTabRightMostCheck) != BST_CHECKED) {
    Enable(dialog, kTabRightMostCheck, false);
  }
  FocusPositionBox(dialog);
}

void Delete(HWND dialog) {
  const int index = Selected(dialog);
  if (index < 0) return;
  // Read before the deletion, which discards the item value along with the entry.
  const bool right_most = TypeOf(ValueAt(dialog, index)) == kTypeRightMost;
  SendMessageW(Box(dialog), CB_DELETESTRING, static_cast<WPARAM>(index), 0);
  // A place has just become free, so a right-most stop can be added again even if the list was
  // full.
  Enable(dialog, kTabRightMostCheck, true);
  if (right_most) {
    CheckDlgButton(dialog, kTabRightMostCheck, BST_UNCHECKED);
    // Matters when the list is now empty; otherwise Select below sets the radios for the entry it
    // shows.
    EnableRadios(dialog, true);
  }
  const int count = Count(dialog);
  if (count > 0) {
    // The following entry moves into the deleted index. Of three entries, deleting index 1 selects
    // the old index 2; deleting index 2 leaves a count of 2, so the selection goes to the first
    // entry.
    Select(dialog, index < count ? index : 0);
    return;
  }
  SendMessageW(Box(dialog), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetDlgItemTextW(dialog, kTabPositionBox, u"");
  Enable(dialog, kTabDelete, false);
  Enable(dialog, kTabDeleteAll, false);
  FocusPositionBox(dialog);
}

void DeleteAll(HWND dialog) {
  SendMessageW(Box(dialog), CB_RESETCONTENT, 0, 0);
  // Takes the focus off the pressed button before it is disabled below, as a disabled control that
  // kept the focus would take no keys.
  FocusPositionBox(dialog);
  Enable(dialog, kTabAdd, false);
  Enable(dialog, kTabDelete, false);
  Enable(dialog, kTabDeleteAll, false);
  Enable(dialog, kTabRightMostCheck, true);
  CheckDlgButton(dialog, kTabRightMostCheck, BST_UNCHECKED);
}

// The check box and the right-most entry must agree: checking appends the entry and selects it,
// clearing removes it.
void RightMostClicked(HWND dialog) {
  if (IsDlgButtonChecked(dialog, kTabRightMostCheck) == BST_CHECKED) {
    const TabStop stop{kTypeRightMost, 0, 0};
    const int index = AddEntry(dialog, Count(dialog), u"", TabItemValue(stop));
    if (index >= 0) Select(dialog, index);
    return;
  }
  const int count = Count(dialog);
  // Deletes by place without looking at the type. This holds only because Add inserts before a
  // right-most entry and Start stops reading after one, so it is the last in the list.
  if (count > 0) SendMessageW(Box(dialog), CB_DELETESTRING, static_cast<WPARAM>(count - 1), 0);
  // If the removed entry was the selected one, the new last entry takes over. If another stop was
  // selected, it stays so.
  if (Selected(dialog) < 0 && Count(dialog) > 0) Select(dialog, Count(dialog) - 1);
}

void RadioClicked(HWND dialog, int id) {
  CheckRadioButton(dialog, kTabLeftRadio, kTabDecimalRadio, id);
  const int index = Selected(dialog);
  // With nothing selected the choice stays in the radios, where CheckedType finds it when the
  // typed position is added.
  if (index < 0) return;
  const uint32_t value = ValueAt(dialog, index);
  uint8_t type = kTypeLeft;
  for (size_t i = 0; i < std::size(kTypeRadios); ++i) {
    if (kTypeRadios[i] == id) type = kRadioTypes[i];
  }
  // A right-most entry must not be turned into an ordinary stop here: it has no position, and its
  // check box would no longer match the list.
  if (TypeOf(value) == kTypeRightMost || TypeOf(value) == type) return;
  SendMessageW(Box(dialog), CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(WithType(value, type)));
  // The symbol is drawn from the item value, so changing the value calls for a repaint.
  Redraw(dialog);
}

void LeaderChosen(HWND dialog) {
  const int index = Selected(dialog);
  const auto leader = static_cast<int>(SendMessageW(GetDlgItem(dialog, kTabLeaderList), CB_GETCURSEL, 0, 0));
  // With no entry selected the choice waits in the leader list until Add reads it.
  if (index < 0 || leader < 0) return;
  SendMessageW(Box(dialog), CB_SETITEMDATA, static_cast<WPARAM>(index),
               static_cast<LPARAM>(WithLeader(ValueAt(dialog, index), static_cast<uint8_t>(leader))));
  Redraw(dialog);
}

// Writes every slot of the record, not just the used ones, so no stop from the earlier set remains
// behind a shorter list. The unused slots carry kEmptyTabPosition, at which Start stops reading.
void WriteSet(HWND dialog, TabsDialogRecord* record) {
  const int count = std::min(Count(dialog), kTabStopCount);
  for (int i = 0; i < kTabStopCount; ++i) {
    TabStop& stop = record->tabs[i];
    if (i >= count) {
      stop = TabStop{kTypeLeft, kEmptyTabPosition, 0};
      continue;
    }
    const uint32_t value = ValueAt(dialog, i);
    stop.type = TypeOf(value);
    stop.leader = LeaderOf(value);
    stop.position = stop.type == kTypeRightMost ? int16_t{0} : static_cast<int16_t>(value & 0xFFFF);
  }
}

// Closes the dialog in one of three ways: a modal dialog ends with 1 or 0, a hosted one with an
// opener button reports to the opener, and any other hosted one sends its stops to the owner and
// destroys itself.
void End(HWND dialog, TabsDialogRecord* record, bool ok) {
  if (ok) WriteSet(dialog, record);
  if (record->header.hosted == 0) {
    EndDialog(dialog, ok ? 1 : 0);
    return;
  }
  if (record->opener_button != 0 && record->opener_window != nullptr) {
    // The result has to be in place before the message goes out. The opener may destroy the dialog
    // while handling it, and WM_DESTROY frees a hosted record, so the record must not be touched
    // after the call.
    record->result = ok ? 1 : 2;
    SendMessageW(record->opener_window, WM_COMMAND, record->opener_button,
                 reinterpret_cast<LPARAM>(GetDlgItem(record->opener_window, static_cast<int>(record->opener_button))));
    return;  // the opener destroys this dialog
  }
  // SendMessageW returns only after the owner has handled the stops, so passing a pointer into the
  // record works as long as this comes before DestroyWindow, which leads to the record being
  // freed.
  if (ok) SendMessageW(record->header.owner, QDM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(record->tabs));
  // The owner may have destroyed the dialog while handling the message.
  if (IsWindow(dialog)) DestroyWindow(dialog);
}

void Start(HWND dialog, TabsDialogRecord* record) {
  // RecordOf returns null until this line has run, and messages that arrive earlier have to cope
  // with that.
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
  if (record->header.language == kHostTextLanguage) {
    SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(record->header.string_module), dialog, kHostTextIds,
                           static_cast<int>(std::size(kHostTextIds)), kHostTextBase, true);
  }
  const auto language = static_cast<uint16_t>(record->header.language);
  HANDLE module = record->header.string_module;
  const UINT unit_name = record->unit == kUnitMillimetres ? 8 : record->unit == kUnitInches ? 25 : 219;
  WCHAR text[128] = {};
  (void)LoadLocalizedString(unit_name, text, 128, language, module);
  SetDlgItemTextW(dialog, kTabUnitName, text);
  HWND leaders = GetDlgItem(dialog, kTabLeaderList);
  (void)LoadLocalizedString(kLeaderNone, text, 128, language, module);
  // "None" must be added first, then the patterns in their order, so that the list index equals
  // the leader code: 0 for none, 1 to 4 for the patterns.
  SendMessageW(leaders, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  for (const char16_t* pattern : kLeaderPatterns) SendMessageW(leaders, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pattern));
  // Index 0 sets the height of the list rows; the edit part would be index -1.
  SendMessageW(Box(dialog), CB_SETITEMHEIGHT, 0, MulDiv(kItemHeight, static_cast<int>(ResolutionOf(dialog, record)), 96));

  int listed = 0;
  for (const TabStop& stop : record->tabs) {
    if (stop.type == kTypeRightMost) {
      AddEntry(dialog, listed++, u"", TabItemValue(stop));
      CheckDlgButton(dialog, kTabRightMostCheck, BST_CHECKED);
      // A right-most stop closes the set; anything behind it in the record is not listed.
      break;
    }
    // A zeroed stop (the editor clears the empty ones so) ends the set as 0x7FFF does.
    if (stop.type == 0 || stop.position == kEmptyTabPosition || stop.position > record->largest_position) break;
    AddEntry(dialog, listed++, FormatPosition(stop.position, record->unit), TabItemValue(stop));
  }
  if (listed == kTabStopCount) Enable(dialog, kTabRightMostCheck, false);
  // With no stops there is nothing to delete, and left with no leader is preset for the first one
  // to be added.
  if (listed == 0) {
    Enable(dialog, kTabAdd, false);
    Enable(dialog, kTabDelete, false);
    Enable(dialog, kTabDeleteAll, false);
    CheckRadioButton(dialog, kTabLeftRadio, kTabDecimalRadio, kTabLeftRadio);
    SendMessageW(leaders, CB_SETCURSEL, 0, 0);
  } else {
    Select(dialog, 0);
  }
}

// The filled symbols of the tab types, as bands in units (x0, y0, x1, y1).
struct Band {
  // Offsets from the symbol's origin, with right and bottom exclusive as in a RECT. Negative
  // values reach left of the origin.
  int left, top, right, bottom;
};
// Each symbol is a stem with a foot on its base. A right tab's foot runs left (-4 to 0) and a left
// tab's runs right (1 to 5).
constexpr Band kRightBands[] = {{0, 0, 1, 5}, {-4, 4, 0, 5}};
constexpr Band kLeftBands[] = {{0, 0, 1, 5}, {1, 4, 5, 5}};
constexpr Band kCentreBand{1, 4, 5, 5};
constexpr Band kDecimalBand{4, 1, 5, 2};
constexpr Band kRightMostBand{3, 0, 4, 5};

void DrawSymbol(const OwnerDrawTarget& target, uint8_t type, POINT origin, COLORREF colour) {
  // Four is the largest number needed: a decimal tab takes the two right-tab bands, the right half
  // of the foot and the dot.
  Band bands[4];
  int n = 0;
  if (type == kTypeLeft) {
    for (const Band& b : kLeftBands) bands[n++] = b;
  } else if (type >= kTypeRight && type <= kTypeRightMost) {
    for (const Band& b : kRightBands) bands[n++] = b;
    if (type == kTypeCentred || type == kTypeDecimal) bands[n++] = kCentreBand;
    if (type == kTypeDecimal) bands[n++] = kDecimalBand;
    if (type == kTypeRightMost) bands[n++] = kRightMostBand;
  }
  for (int i = 0; i < n; ++i) {
    const Band& b = bands[i];
    target.Fill(RECT{origin.x + target.Length(b.left), origin.y + target.Length(b.top), origin.x + target.Length(b.right),
                     origin.y + target.Length(b.bottom)},
                colour);
  }
}

}  // namespace

// Draws one row from left to right: the position text, the leader marks filling the gap, and the
// type symbol in the last 15 units. Type and leader come from the item data, the text from the
// control.
void DrawTabListItem(const DRAWITEMSTRUCT& item, UINT resolution) {
  // An item ID of -1 means that there is no item to draw.
  if (static_cast<int>(item.itemID) < 0) return;
  const OwnerDrawTarget target(item, resolution);
  const RECT& r = item.rcItem;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const COLORREF text_colour = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  target.Fill(r, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  std::u16string text;
  // Without a control window the text stays empty, but the symbol is still drawn from the item
  // data.
  if (item.hwndItem != nullptr) {
    const LRESULT length = SendMessageW(item.hwndItem, CB_GETLBTEXTLEN, item.itemID, 0);
    if (length >= 0 && length < 64) {
      WCHAR buffer[64] = {};
      SendMessageW(item.hwndItem, CB_GETLBTEXT, item.itemID, reinterpret_cast<LPARAM>(buffer));
      text = buffer;
    }
  }
  const int symbol_left = r.right - target.Length(15);
  RECT text_rect{r.left + target.Length(3), r.top, symbol_left, r.bottom};
  const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
  target.Text(item.hwndItem, text, text_rect, format, text_colour);
  const auto value = static_cast<uint32_t>(item.itemData);
  const uint8_t leader = LeaderOf(value);
  // Code 0 has no leader, and a code beyond the four patterns must not reach the array lookup
  // below.
  if (leader != 0 && leader != kNoLeaderChosen && leader <= std::size(kLeaderPatterns)) {
    // Measured on the screen in the control's font; on SVG a pixel is 15 twips.
    HDC dc = GetDC(nullptr);
    HFONT font = item.hwndItem != nullptr ? reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)) : nullptr;
    HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE text_size{}, mark_size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &text_size);
    const WCHAR mark = kLeaderPatterns[leader - 1][0];
    GetTextExtentPoint32W(dc, &mark, 1, &mark_size);
    // The earlier font goes back before the release, so the screen's device context does not keep
    // a font that belongs to the control.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // The text sizes are in pixels, while the rectangles of an SVG target are in twips, so the
    // sizes are multiplied by 15 there.
    const int unit = target.Svg() ? 15 : 1;
    const int from = text_rect.left + text_size.cx * unit + target.Length(3);
    const int to = symbol_left - target.Length(3);
    // A gap of 100 pixels with marks 4 wide takes 25; on SVG 1500 / (4 * 15) gives 25 as well. A
    // long text makes the gap negative and is clamped to 0, and the upper limit is 80. The width
    // test avoids dividing by zero.
    const int fit = mark_size.cx > 0 ? std::clamp((to - from) / (mark_size.cx * unit), 0, 80) : 0;
    if (fit > 0) {
      target.Text(item.hwndItem, std::u16string(static_cast<size_t>(fit), mark), RECT{from, r.top, to, r.bottom}, format,
                  text_colour);
    }
  }
  // Centres the 5-unit symbol in the row: a symbol 5 high in a row of 14 starts (14 - 5) / 2 = 4
  // below the top.
  const POINT origin{symbol_left, r.top + (r.bottom - r.top - target.Length(5)) / 2};
  DrawSymbol(target, TypeOf(value), origin, text_colour);
  // Drawn last, so that the fill and the text do not cover the focus mark.
  if ((item.itemState & ODS_FOCUS) != 0) target.Focus(r);
}

// The record is null before WM_INITDIALOG and again after WM_DESTROY has cleared it, so each
// branch either tests it or uses a helper that accepts null.
INT_PTR CALLBACK TabDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  TabsDialogRecord* record = RecordOf(dialog);
  INT_PTR handled = FALSE;
  if (record != nullptr &&
      PassHostedDialogMessage(dialog, message, wparam, lparam, static_cast<UINT>(record->header.resolution), &handled)) {
    return handled;
  }
  switch (message) {
    case WM_INITDIALOG: {
      auto* given = reinterpret_cast<TabsDialogRecord*>(lparam);
      // Without a record the dialog has nothing to edit or to report to, so it destroys itself.
      if (given == nullptr) {
        DestroyWindow(dialog);
        return TRUE;
      }
      Start(dialog, given);
      return TRUE;
    }
    case WM_SETFONT:
      // The system sends this to the dialog before it creates the controls, so the mirroring is in
      // place when they are added. FALSE leaves the font to the default handling.
      if (CreationOwner() != nullptr) MirrorWindowLikeOwner(dialog, CreationOwner());
      return FALSE;
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      if (measure == nullptr || measure->CtlID != kTabPositionBox) return FALSE;
      // An owner-drawn combo box asks for its row height while it is being created, when the
      // record is not yet stored; ResolutionOf then works with null.
      measure->itemHeight = static_cast<UINT>(MulDiv(kItemHeight, static_cast<int>(ResolutionOf(dialog, record)), 96));
      return TRUE;
    }
    case WM_DPICHANGED:
      // The high word of wparam is the new vertical dpi; the row height is set explicitly because
      // the combo box asks for it only when it is created.
      SendMessageW(Box(dialog), CB_SETITEMHEIGHT, 0, MulDiv(kItemHeight, HIWORD(wparam), 96));
      return FALSE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item == nullptr || item->CtlID != kTabPositionBox) return FALSE;
      DrawTabListItem(*item, ResolutionOf(dialog, record));
      return TRUE;
    }
    case WM_COMMAND: {
      // Controls can send notifications while they are being created, before there is a record.
      if (record == nullptr) return FALSE;
      const int id = LOWORD(wparam);
      const UINT code = HIWORD(wparam);
      switch (id) {
        case kTabPositionBox:
          if (code == CBN_EDITUPDATE) EditUpdated(dialog, record);
          else if (code == CBN_SELCHANGE && Selected(dialog) >= 0) ShowEntry(dialog, Selected(dialog));
          return TRUE;
        case kTabLeaderList:
          if (code == CBN_SELCHANGE) LeaderChosen(dialog);
          return TRUE;
        case kTabLeftRadio:
        case kTabCentredRadio:
        case kTabRightRadio:
        case kTabDecimalRadio:
          if (code == BN_CLICKED) RadioClicked(dialog, id);
          return TRUE;
        case kTabRightMostCheck:
          if (code == BN_CLICKED) RightMostClicked(dialog);
          return TRUE;
        case kTabAdd: Add(dialog, record); return TRUE;
        case kTabDelete: Delete(dialog); return TRUE;
        case kTabDeleteAll: DeleteAll(dialog); return TRUE;
        case IDOK:
        case IDCANCEL: End(dialog, record, id == IDOK); return TRUE;
        default: return FALSE;
      }
    }
    case WM_DESTROY:
      (void)HandleHostedDialogMessage(dialog, WM_DESTROY, 0, 0, 0);
      // Cleared before the record is freed, because further messages can still reach the dialog
      // and must not find a dangling pointer.
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      // Only a hosted dialog owns its record; a modal one leaves it with the caller, who can read
      // the stops after EndDialog. GlobalHandle recovers the handle that GlobalFree needs from the
      // pointer.
      if (record != nullptr && record->header.hosted != 0) GlobalFree(GlobalHandle(record));
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace qd
