// The bullets and numbering dialog's procedure. Number style, start number and the two texts
// take effect in the record at once (the edited level and every defined level, for the
// previews); positions, level, separator, bullet and kind are taken at OK.
#include "dialogs/bullets_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/localized_strings.h"
#include "core/module_state.h"
#include "core/window_helpers.h"
#include "dialogs/border_preview.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/dialog_units.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/start_number_text.h"
#include "dialogs/symbol_dialog.h"
#include "format/font_list.h"
#include "format/list_labels.h"
#include "format/list_numbering.h"
#include "qd34.h"

namespace qd {
namespace {

constexpr UINT kHostTextBase = 500;
constexpr UINT kStringNone = 56;
constexpr UINT kStringAuto = 57;
constexpr UINT kStringInvalid = 19;
constexpr UINT kStringSizeInvalid = 20;
constexpr UINT kStringSizeTooLarge = 21;
constexpr UINT kStringPositionTooLarge = 163;
// In twips, so 1600 points; the limit also keeps the value inside the int16_t that holds the
// bullet size.
constexpr int kLargestBulletSize = 32000;
// A quarter of an inch. It is both the shift for one list level and the gap between number and
// text when the separator is a tab.
constexpr int kTwipsPerLevel = 360;
constexpr int kAffixLimit = 19;
const int kHostTextIds[] = {83, 84, 85, 86, 51, 87, 88, 89, 90, 91, 34, 35, 240, 241, 242, 243, 1, 2};
// Row n of the style list stands for numbering_type n + 3, so the order here must follow the types
// 3 to 7.
const char16_t* const kStyleNames[] = {u"1,2,3, ...", u"a,b,c, ...", u"A,B,C, ...", u"I,II,III, ...", u"i,ii,iii, ..."};
// These fill the rows after the localized "none" entry, so kPrefixes[0] is row 1 of its list;
// kSuffixes is laid out the same way.
const char16_t* const kPrefixes[] = {u"(", u"-", u"<", u"#", u"\u00A7", u"."};
const char16_t* const kSuffixes[] = {u".", u")", u"-", u">"};
// Indexed by the row of the separator list, which FillLists fills from strings 53 to 55 in this
// order. The value 9 is the tab character and 32 the space.
constexpr uint8_t kSeparators[] = {1, 9, 32};
const int kBulletsOnly[] = {kBulletOther, kBulletSize, 81, 204, 205, 206, 207, 208};
const int kNumbersOnly[] = {kNumberStyle, kNumberPrefix, kNumberSuffix, kStartAt, kRestartRadio, kContinueRadio};
const int kListsOnly[] = {kNumberPosition, kTextPosition, kNumberPositionSpin, kTextPositionSpin, kSeparatorList,
                          kLevelList};

// Null until WM_INITDIALOG has stored the record and again once WM_DESTROY has cleared it, so
// message handlers must test the result.
BulletsDialogRecord* RecordOf(HWND dialog) {
  return reinterpret_cast<BulletsDialogRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

bool Hosted(const BulletsDialogRecord& r) { return r.header.hosted != 0; }

// A failed load, whether reported as zero or as a negative count, gives an empty string; the clamp
// keeps a negative count from turning into a huge size_t.
std::u16string LoadText(const BulletsDialogRecord& r, UINT id) {
  WCHAR text[128] = {};
  const int n = LoadLocalizedString(id, text, 128, static_cast<uint16_t>(r.header.language), r.header.string_module);
  return std::u16string(text, static_cast<size_t>(std::max(n, 0)));
}

void Enable(HWND dialog, int id, bool on) {
  HWND control = GetDlgItem(dialog, id);
  if (control != nullptr) EnableWindow(control, on ? TRUE : FALSE);
}

int Selection(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)); }

void AddEntry(HWND dialog, int id, const std::u16string& text) {
  SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Numbers and outline share one kind and differ only in list_flags. The result 0 means that no
// kind button is selected, in which case Store keeps the incoming kind.
int KindOfButton(int button) {
  if (button == kKindNone) return kListKindNone;
  if (button == kKindBullets) return kListKindBullets;
  if (button == kKindNumbers || button == kKindOutline) return kListKindNumbers;
  return 0;
}

// The largest position, in twips, that the number and text fields accept. An inverted area counts
// as width 0, which keeps the bounds given to std::clamp in ShowPosition in order.
int TextWidth(const BulletsDialogRecord& r) {
  return std::max<int>(0, r.values.text_area.right - r.values.text_area.left);
}

void EnableForKind(HWND dialog, int kind) {
  for (int id : kBulletsOnly) Enable(dialog, id, kind == kListKindBullets);
  for (int id : kNumbersOnly) Enable(dialog, id, kind == kListKindNumbers);
  for (int id : kListsOnly) Enable(dialog, id, kind == kListKindBullets || kind == kListKindNumbers);
}

// The defined levels take the numbering values the dialog edits at once.
template <typename Change>
void ForEditedLevels(BulletsDialogRecord* r, Change change) {
  // The record is changed whatever its own level says, while a slot of the level array counts as
  // defined only when its level is not 0. The change runs once per structure, so it must not
  // depend on being called a single time.
  change(r->values.record);
  for (ListAttributes& level : r->values.levels) {
    if (level.level != 0) change(level);
  }
}

void RedrawNumberPreviews(HWND dialog) {
  InvalidateDialogItem(dialog, kKindNumbers);
  InvalidateDialogItem(dialog, kKindOutline);
}

// Setting the text of an edit control raises EN_CHANGE, so StartEdited runs inside this call and
// parses the text again by the record's numbering_type. Set the type before calling this, or the
// number is formatted by one style and read by another.
void ShowStartNumber(HWND dialog, const ListAttributes& l0) {
  SetDlgItemTextW(dialog, kStartAt, FormatStartNumber(static_cast<uint16_t>(l0.start_number), l0.numbering_type).c_str());
}

// An affix has three states: an empty field shows no selection, a first character of 1 stands for
// an explicit "none" and selects row 0, and anything else is shown as text.
void ShowAffix(HWND dialog, int id, const WCHAR* affix) {
  HWND box = GetDlgItem(dialog, id);
  if (affix[0] == 0) {
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return;
  }
  if (affix[0] == 1) {
    SendMessageW(box, CB_SETCURSEL, 0, 0);
    return;
  }
  const std::u16string text = FixedFieldText(affix, kListAffixLength);
  const auto found = SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  // Row 0 is left out on purpose: it holds the localized word for "none", so an affix that happens
  // to spell that word must appear as typed text. CB_ERR is negative and takes the same path.
  if (found > 0) SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
  else SetWindowTextW(box, text.c_str());
}

// Never returns null: without a defined level of numbering type 0, which marks a bullet, the first
// slot is returned even if it is undefined.
const ListAttributes* FirstBulletLevel(const BulletsDialogRecord& r) {
  for (const ListAttributes& level : r.values.levels) {
    if (level.level != 0 && level.numbering_type == 0) return &level;
  }
  return &r.values.levels[0];
}

void SetFaceField(WCHAR* field, const WCHAR* face);
void SetCustomFace(BulletsDialogRecord* r, const WCHAR* face) { SetFaceField(r->custom_face, face); }

// Copies at most 31 characters into a field of 32 that was zeroed first, so the result is
// terminated and has no leftovers behind the name. The face must not point into the field itself,
// since the memset would wipe it before the copy.
void SetFaceField(WCHAR* field, const WCHAR* face) {
  std::memset(field, 0, 32 * sizeof(WCHAR));
  for (int i = 0; i < 31 && face[i] != 0; ++i) field[i] = face[i];
}

bool IsSymbolFace(const WCHAR* face) { return FixedFieldText(face, 32) == u"Symbol"; }

// A character with its face: a preset button in "Symbol", else the custom button.
void TakeBullet(HWND dialog, BulletsDialogRecord* r, uint16_t character, const WCHAR* face) {
  int button = kCustomBulletButton;
  if (IsSymbolFace(face)) {
    // The last slot is skipped because it holds the custom character, which is matched by its
    // button and not by its value. Start must have filled the preset slots before this search
    // runs.
    for (int i = 0; i < kPresetBullets - 1; ++i) {
      if (r->bullets[i] == character) button = kFirstBulletButton + i;
    }
  }
  // The custom slot changes only when no preset matched, so choosing a preset character leaves the
  // previous custom character in place.
  if (button == kCustomBulletButton) r->bullets[kPresetBullets - 1] = character;
  r->bullet_button = button;
  SetCustomFace(r, face);
  // Start passes a null window because it selects the buttons itself after everything is filled
  // in. Otherwise the bullets kind button is redrawn too, as the item passed along with the
  // selection.
  if (dialog != nullptr) {
    SelectPicturePreset(dialog, button, kKindBullets, nullptr, kFirstBulletButton, kCustomBulletButton,
                        PictureResolution(dialog, static_cast<UINT>(r->header.resolution)));
  }
}

// The size is in twips, 20 to a point. Here -1 means automatic and selects row 0, and 0 means no
// common size and leaves the box untouched; ReadBulletSize uses the same two values on the way
// back.
void ShowBulletSize(HWND dialog, const BulletsDialogRecord& r, int16_t size) {
  HWND box = GetDlgItem(dialog, kBulletSize);
  if (size == -1) {
    SendMessageW(box, CB_SETCURSEL, 0, 0);
    return;
  }
  if (size == 0) return;
  std::u16string text;
  const auto digits = [](int value) {
    std::u16string s;
    for (char c : std::to_string(value)) s.push_back(static_cast<char16_t>(c));
    return s;
  };
  // Half the twips are tenths of a point: 210 twips give 105 tenths, shown as 10 and 5 around the
  // decimal separator. Anything finer is dropped, so 211 twips also show as 10.5.
  if (size % 20 != 0) {
    const int tenths = size / 2;
    text = digits(tenths / 10) + std::u16string(1, MeasureDecimalSeparator()) + digits(tenths % 10);
  } else {
    text = digits(size / 20);
  }
  const auto found = SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  if (found >= 0) SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
  else SetWindowTextW(box, text.c_str());
  (void)r;
}

void SelectKindButton(HWND dialog, BulletsDialogRecord* r, int button) {
  r->kind_button = button;
  SelectPicturePreset(dialog, button, 0, nullptr, kKindNone, kKindOutline,
                      PictureResolution(dialog, static_cast<UINT>(r->header.resolution)));
}

// The order of the entries matters, because other methods turn row numbers straight into values:
// separator by index, level as row + 1, style as row + 3, and row 0 as "none" or automatic. Adding
// or moving an entry means changing those conversions too.
void FillLists(HWND dialog, const BulletsDialogRecord& r) {
  for (UINT id = 53; id <= 55; ++id) AddEntry(dialog, kSeparatorList, LoadText(r, id));
  for (int level = 1; level <= kListLevelRecords; ++level) {
    std::u16string text;
    for (char c : std::to_string(level)) text.push_back(static_cast<char16_t>(c));
    AddEntry(dialog, kLevelList, text);
  }
  AddEntry(dialog, kBulletSize, LoadText(r, kStringAuto));
  for (int size : kStandardSizes) {
    std::u16string text;
    for (char c : std::to_string(size)) text.push_back(static_cast<char16_t>(c));
    AddEntry(dialog, kBulletSize, text);
  }
  for (const char16_t* name : kStyleNames) AddEntry(dialog, kNumberStyle, name);
  AddEntry(dialog, kNumberPrefix, LoadText(r, kStringNone));
  for (const char16_t* text : kPrefixes) AddEntry(dialog, kNumberPrefix, text);
  AddEntry(dialog, kNumberSuffix, LoadText(r, kStringNone));
  for (const char16_t* text : kSuffixes) AddEntry(dialog, kNumberSuffix, text);
  const UINT unit_name = r.values.unit == kUnitMillimetres ? 8 : r.values.unit == kUnitInches ? 25 : 219;
  const std::u16string unit = LoadText(r, unit_name);
  SetDlgItemTextW(dialog, kNumberPositionUnit, unit.c_str());
  SetDlgItemTextW(dialog, kTextPositionUnit, unit.c_str());
}

// A value of -1 stands for an undetermined position and leaves the field empty. Other values are
// clamped to the text width first, so the spin control starts within its own range.
void ShowPosition(HWND dialog, const BulletsDialogRecord& r, int updown, int field, int16_t value) {
  const bool empty = value == -1;
  InitMeasureSpin(dialog, updown, field, empty ? 0 : std::clamp<int>(value, 0, TextWidth(r)), 0, TextWidth(r),
                  r.values.unit, empty ? kShowEmpty : 0);
}

void Start(HWND dialog, BulletsDialogRecord* r) {
  // This must come first: filling the controls below already sends notifications back to the
  // dialog procedure, which finds the record through this slot.
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(r));
  // With this language the string_module member carries a callback that supplies the texts, not a
  // module handle, hence the cast.
  if (r->header.language == kHostTextLanguage) {
    SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(r->header.string_module), dialog, kHostTextIds,
                           static_cast<int>(std::size(kHostTextIds)), kHostTextBase, true);
  }
  const ListAttributes& l0 = r->values.record;
  // Stays 0 when the incoming kind is none of the three, or is numbers with neither the numbered
  // nor the outline flag. No kind button is then selected, and numbered wins if both flags are
  // set.
  int button = 0;
  if (r->values.kind == kListKindNone) button = kKindNone;
  else if (r->values.kind == kListKindBullets) button = kKindBullets;
  else if (r->values.kind == kListKindNumbers) {
    if ((l0.list_flags & kListNumbered) != 0) button = kKindNumbers;
    else if ((l0.list_flags & kListOutline) != 0) button = kKindOutline;
  }
  r->kind_button = button;
  FillLists(dialog, *r);
  ShowPosition(dialog, *r, kNumberPositionSpin, kNumberPosition, l0.number_position);
  ShowPosition(dialog, *r, kTextPositionSpin, kTextPosition, l0.text_position);
  for (size_t i = 0; i < std::size(kSeparators); ++i) {
    if (l0.separator == kSeparators[i]) SendDlgItemMessageW(dialog, kSeparatorList, CB_SETCURSEL, i, 0);
  }
  // A level outside the list leaves the box without a selection, and so does a numbering type
  // outside 3 to 7 below.
  if (l0.level >= 1 && l0.level <= kListLevelRecords) {
    SendDlgItemMessageW(dialog, kLevelList, CB_SETCURSEL, static_cast<WPARAM>(l0.level - 1), 0);
  }
  if (l0.numbering_type >= 3 && l0.numbering_type <= 7) {
    SendDlgItemMessageW(dialog, kNumberStyle, CB_SETCURSEL, static_cast<WPARAM>(l0.numbering_type - 3), 0);
  }
  ShowStartNumber(dialog, l0);
  ShowAffix(dialog, kNumberPrefix, l0.number_prefix);
  ShowAffix(dialog, kNumberSuffix, l0.number_suffix);
  if ((l0.list_flags & kListRestart) != 0) CheckRadioButton(dialog, kRestartRadio, kContinueRadio, kRestartRadio);
  else if ((l0.list_flags & kListContinue) != 0) CheckRadioButton(dialog, kRestartRadio, kContinueRadio, kContinueRadio);

  // The presets have to be in place before TakeBullet compares the incoming character with them.
  std::copy(std::begin(kPresetBulletCharacters), std::end(kPresetBulletCharacters), r->bullets);
  // A zero character means there is no single bullet to show. No bullet button is selected then,
  // and the custom button gets the character and face of the first bullet level so that it still
  // has something to offer.
  if (l0.bullet_char != 0) {
    TakeBullet(nullptr, r, l0.bullet_char, l0.bullet_font);
  } else {
    const ListAttributes* first = FirstBulletLevel(*r);
    r->bullets[kPresetBullets - 1] = first->bullet_char;
    SetCustomFace(r, first->bullet_font);
    r->bullet_button = 0;
  }
  ShowBulletSize(dialog, *r, l0.bullet_size);
  SendDlgItemMessageW(dialog, kBulletSize, CB_SETMINVISIBLE, 8, 0);
  // Without a selected button the incoming kind still decides which controls are usable, for
  // example for numbers that carry neither list flag.
  const int kind = button != 0 ? KindOfButton(button) : r->values.kind;
  EnableForKind(dialog, kind);
  const UINT resolution = PictureResolution(dialog, static_cast<UINT>(r->header.resolution));
  SelectPicturePreset(dialog, r->bullet_button, 0, nullptr, kFirstBulletButton, kCustomBulletButton, resolution);
  SelectPicturePreset(dialog, button, 0, nullptr, kKindNone, kKindOutline, resolution);
  // WM_NEXTDLGCTL moves the focus and keeps the default button's state right, which SetFocus alone
  // would not do. The button's BN_SETFOCUS reaches FocusGained, which returns at once because
  // kind_button already holds this id.
  if (button != 0) SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, button)), TRUE);
}

void StyleChosen(HWND dialog, BulletsDialogRecord* r) {
  const int index = Selection(dialog, kNumberStyle);
  if (index < 0) return;
  const auto style = static_cast<int16_t>(index + 3);
  if (style == r->values.record.numbering_type) return;
  ForEditedLevels(r, [style](ListAttributes& l) { l.numbering_type = style; });
  // Rewrites the unchanged number in the new style's notation, which is why the type is stored in
  // the record first.
  ShowStartNumber(dialog, r->values.record);
  RedrawNumberPreviews(dialog);
}

StartNumber ReadStartField(HWND dialog, const BulletsDialogRecord& r) {
  WCHAR text[81] = {};
  GetDlgItemTextW(dialog, kStartAt, text, 81);
  return ReadStartNumber(text, r.values.record.numbering_type);
}

void StartEdited(HWND dialog, BulletsDialogRecord* r) {
  const StartNumber read = ReadStartField(dialog, *r);
  // While the user is typing, an unreadable or half-finished entry counts as 1 so that the
  // previews can still be drawn; Store refuses the same text at OK.
  const uint16_t value = read.readable ? read.value : uint16_t{1};
  // The signed field holds the bits of an unsigned number: 40000 is stored as -25536, and
  // ShowStartNumber casts it back to 40000.
  ForEditedLevels(r, [value](ListAttributes& l) { l.start_number = static_cast<int16_t>(value); });
  RedrawNumberPreviews(dialog);
}

void StoreAffix(BulletsDialogRecord* r, int id, const std::u16string& text) {
  ForEditedLevels(r, [&](ListAttributes& l) {
    WCHAR* field = id == kNumberPrefix ? l.number_prefix : l.number_suffix;
    CopyToFixedField(field, kAffixLimit + 1, text);
  });
}

void AffixChosen(HWND dialog, BulletsDialogRecord* r, int id) {
  const int index = Selection(dialog, id);
  if (index < 0) return;
  if (index == 0) {
    // "None" is stored as the single character 1, not as its localized word, so the record does
    // not depend on the language and ShowAffix can recognize it.
    StoreAffix(r, id, std::u16string(1, u'\x01'));
  } else {
    // When CBN_SELCHANGE arrives, the edit part still shows the old text, so the entry is read
    // from the list. CB_GETLBTEXT takes no buffer size; the buffer must therefore exceed the
    // longest entry, which is one character in the rows after "none".
    WCHAR text[64] = {};
    SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    StoreAffix(r, id, text);
  }
  RedrawNumberPreviews(dialog);
}

// Clearing the box stores an empty affix, which differs from the character 1 that choosing "none"
// stores.
void AffixTyped(HWND dialog, BulletsDialogRecord* r, int id) {
  WCHAR text[81] = {};
  GetDlgItemTextW(dialog, id, text, 81);
  StoreAffix(r, id, text);
  RedrawNumberPreviews(dialog);
}

// Meant for arithmetic while editing: a field that cannot be read, or reads as negative, counts as
// 0 without any message. ReadPosition is the strict counterpart used at OK.
int ReadPositionOrZero(HWND dialog, const BulletsDialogRecord& r, int field) {
  int value = 0;
  if (ReadMeasureField(dialog, field, &value, r.values.unit, kAllowEmpty) == 0 || value < 0) return 0;
  return value;
}

void WritePosition(HWND dialog, const BulletsDialogRecord& r, int field, int twips) {
  WriteMeasureField(dialog, field, twips, r.values.unit, true, 0);
}

// Only moves the text position; the separator itself is read from the list at OK. With the number
// at 720 twips a tab puts the text at 1080, and the other separators put it at 720. If the number
// position cannot be read, the text position stays as it is.
void SeparatorChosen(HWND dialog, const BulletsDialogRecord& r) {
  const int index = Selection(dialog, kSeparatorList);
  if (index < 0) return;
  int number = 0;
  if (ReadMeasureField(dialog, kNumberPosition, &number, r.values.unit, 0) == 0 || number < 0) return;
  WritePosition(dialog, r, kTextPosition, kSeparators[index] == 9 ? number + kTwipsPerLevel : number);
}

void LevelChosen(HWND dialog, BulletsDialogRecord* r) {
  const int index = Selection(dialog, kLevelList);
  if (index < 0) return;
  const int level = index + 1;
  ListAttributes& l0 = r->values.record;
  if (level == l0.level) return;
  // Both positions move by 360 twips for each level of difference: from level 1 to 3 adds 720, and
  // from 3 back to 1 takes 720 away but stops at 0. There is no upper limit here; ReadPosition
  // refuses a position beyond the text width at OK.
  const int delta = (level - l0.level) * kTwipsPerLevel;
  for (int field : {kNumberPosition, kTextPosition}) {
    WritePosition(dialog, *r, field, std::max(0, ReadPositionOrZero(dialog, *r, field) + delta));
  }
  // The next change is measured from this level. Without the update, going from 1 to 2 and then to
  // 3 would add 360 and then 720 twips instead of 720 in all.
  l0.level = static_cast<int16_t>(level);
}

void Refuse(HWND dialog, const BulletsDialogRecord& r, UINT id, int field) {
  ShowDialogMessageById(dialog, id, field, &r, false);
}

// Writes the result only on success; on failure the user has already been told, and the caller
// just has to stop.
bool ReadPosition(HWND dialog, const BulletsDialogRecord& r, int field, int16_t* out) {
  int value = 0;
  if (ReadMeasureField(dialog, field, &value, r.values.unit, kAllowEmpty) == 0) {
    Refuse(dialog, r, kStringInvalid, field);
    return false;
  }
  if (value > TextWidth(r)) {
    Refuse(dialog, r, kStringPositionTooLarge, field);
    return false;
  }
  *out = static_cast<int16_t>(value);
  return true;
}

bool ReadBulletSize(HWND dialog, const BulletsDialogRecord& r, int16_t* out) {
  HWND box = GetDlgItem(dialog, kBulletSize);
  WCHAR text[81] = {};
  GetWindowTextW(box, text, 81);
  // Automatic can be picked as row 0 or typed as its localized word, and both give -1.
  if (Selection(dialog, kBulletSize) == 0 || std::u16string(text) == LoadText(r, kStringAuto)) {
    *out = -1;
    return true;
  }
  int thousandths = 0;
  const int parsed = ParseMeasure(text, false, &thousandths);
  if (parsed < 0) {
    Refuse(dialog, r, kStringSizeInvalid, kBulletSize);
    return false;
  }
  if (parsed == 0) {
    *out = 0;
    return true;
  }
  // A point is 1000 thousandths or 20 twips, hence the division by 50: an entry of 10.5 parses to
  // 10500 and becomes 210 twips.
  const int twips = thousandths / 50;
  if (twips > kLargestBulletSize) {
    Refuse(dialog, r, kStringSizeTooLarge, kBulletSize);
    return false;
  }
  *out = static_cast<int16_t>(twips);
  return true;
}

// Stores what OK takes; false when a check refused.
bool Store(HWND dialog, BulletsDialogRecord* r) {
  // Fields go into the record one by one, so a refusal further down leaves the earlier ones
  // already changed. The dialog stays open then, and the next OK reads them all again; after a
  // modal cancel OpenBulletsDialog does not copy the record back.
  ListAttributes& l0 = r->values.record;
  const int kind = KindOfButton(r->kind_button);
  if (kind != 0) r->values.kind = static_cast<int16_t>(kind);
  const int k = r->values.kind;
  if (k == kListKindBullets || k == kListKindNumbers) {
    if (!ReadPosition(dialog, *r, kNumberPosition, &l0.number_position)) return false;
    if (!ReadPosition(dialog, *r, kTextPosition, &l0.text_position)) return false;
    const int separator = Selection(dialog, kSeparatorList);
    // Nothing chosen: the incoming separator (mixed or none) comes back unchanged.
    if (separator >= 0) l0.separator = kSeparators[separator];
    // With no level selected, CB_GETCURSEL gives -1 and the stored level becomes 0.
    l0.level = static_cast<int16_t>(Selection(dialog, kLevelList) + 1);
  }
  if (k == kListKindBullets) {
    const int button = r->bullet_button;
    // With no bullet button selected the character becomes 0 and the font below is left alone,
    // mirroring the zero character that Start treats as no single bullet.
    l0.bullet_char = button >= kFirstBulletButton && button <= kCustomBulletButton ? r->bullets[button - kFirstBulletButton]
                                                                                   : uint16_t{0};
    if (button == kCustomBulletButton) SetFaceField(l0.bullet_font, r->custom_face);
    else if (button != 0) SetFaceField(l0.bullet_font, u"Symbol");
    if (!ReadBulletSize(dialog, *r, &l0.bullet_size)) return false;
  }
  if (k == kListKindNumbers) {
    const StartNumber read = ReadStartField(dialog, *r);
    if (!read.readable) {
      Refuse(dialog, *r, kStringInvalid, kStartAt);
      return false;
    }
    l0.start_number = static_cast<int16_t>(read.value);
    const bool restart = IsDlgButtonChecked(dialog, kRestartRadio) == BST_CHECKED;
    const bool resume = IsDlgButtonChecked(dialog, kContinueRadio) == BST_CHECKED;
    // With neither radio button checked, both flags keep their incoming state. Otherwise both are
    // cleared before one is set, since they exclude each other; the numbered and outline flags
    // below are handled the same way.
    if (restart || resume) {
      l0.list_flags = static_cast<uint16_t>((l0.list_flags & ~(kListRestart | kListContinue)) |
                                            (restart ? kListRestart : kListContinue));
    }
    if (r->kind_button == kKindNumbers || r->kind_button == kKindOutline) {
      l0.list_flags = static_cast<uint16_t>((l0.list_flags & ~(kListNumbered | kListOutline)) |
                                            (r->kind_button == kKindNumbers ? kListNumbered : kListOutline));
    }
  }
  return true;
}

void DestroyNestedSymbolDialog(BulletsDialogRecord* r) {
  HWND nested = r->symbol_dialog;
  // The member is cleared before the window goes, so a message arriving during DestroyWindow
  // cannot find and destroy the same dialog again.
  r->symbol_dialog = nullptr;
  if (nested != nullptr && IsWindow(nested)) DestroyWindow(nested);
}

// Serves two events through one command. With no nested symbol dialog it opens one; with a hosted
// one already recorded, the command is taken as its report, so its character is fetched, it is
// destroyed and the focus returns to the button.
void Other(HWND dialog, BulletsDialogRecord* r) {
  if (r->symbol_dialog != nullptr) {
    HWND nested = r->symbol_dialog;
    const auto* symbol =
        IsWindow(nested) ? reinterpret_cast<const SymbolDialogRecord*>(GetWindowLongPtrW(nested, DWLP_USER)) : nullptr;
    // A click while it is still open is no report: it closes without its character.
    if (symbol != nullptr && symbol->result == 1) {
      TakeBullet(dialog, r, symbol->code, symbol->font.lfFaceName);
    }
    DestroyNestedSymbolDialog(r);
    SetFocus(GetDlgItem(dialog, kBulletOther));
    return;
  }
  // With no bullet selected, the symbol dialog starts from the first preset, which also keeps the
  // index below from going negative.
  const int button = r->bullet_button != 0 ? r->bullet_button : kFirstBulletButton;
  const WCHAR* face = r->custom_face[0] != 0 ? r->custom_face : u"Symbol";
  SymbolDialogRecord* symbol = NewSymbolDialogRecord(r->header, r->formatting_device, r->font_options,
                                                     r->bullets[button - kFirstBulletButton], face);
  if (symbol == nullptr) return;
  symbol->header.owner = dialog;
  if (!Hosted(*r)) {
    const INT_PTR ended = RunSymbolDialog(symbol);
    if (ended == 1) TakeBullet(dialog, r, symbol->code, symbol->font.lfFaceName);
    // The modal call has returned, so the record is still owned here and is freed after its
    // character has been read. The hosted branch below does not free it.
    GlobalFree(GlobalHandle(symbol));
    return;
  }
  symbol->opener_button = kBulletOther;
  symbol->opener_window = dialog;
  HWND nested = reinterpret_cast<HWND>(RunSymbolDialog(symbol));
  if (nested == nullptr) return;
  r->symbol_dialog = nested;
  SendMessageW(dialog, kHostNestedDialog, 0, reinterpret_cast<LPARAM>(nested));
}

// Ends in one of three ways: a modal dialog returns 1 or 0, a dialog with an opener reports back
// to it, and any other hosted dialog sends the attributes to its owner and destroys itself. A
// refused OK does none of these and leaves the dialog open.
void End(HWND dialog, BulletsDialogRecord* r, bool ok) {
  if (ok && !Store(dialog, r)) return;
  if (!Hosted(*r)) {
    EndDialog(dialog, ok ? 1 : 0);
    return;
  }
  if (r->opener_button != 0 && r->opener_window != nullptr) {
    // Must be set before the message, because the opener handles it while SendMessageW is still
    // running. The high word of the wParam is 0, so the report looks like a BN_CLICKED from the
    // opener's own button.
    r->result = ok ? 1 : 2;
    SendMessageW(r->opener_window, WM_COMMAND, r->opener_button,
                 reinterpret_cast<LPARAM>(GetDlgItem(r->opener_window, static_cast<int>(r->opener_button))));
    return;  // the opener destroys this dialog
  }
  if (ok) {
    const ListAttributes& l0 = r->values.record;
    WPARAM kind = static_cast<WPARAM>(r->values.kind);
    // The message tells outline lists apart by their own kind value, whereas the record keeps them
    // as numbers with a flag.
    if (kind == kListKindNumbers && (l0.list_flags & kListOutline) != 0) kind = 8;
    SendMessageW(r->header.owner, QDM_SETLISTATTRIBUTES, kind, reinterpret_cast<LPARAM>(&r->values.record));
  }
  // The owner's handler may already have destroyed the dialog. WM_DESTROY frees a hosted record,
  // so nothing may use r after the send or after this line.
  if (IsWindow(dialog)) DestroyWindow(dialog);
}

// Selection follows the focus, so moving through the buttons with the keyboard chooses just as a
// click does. An id that is already selected changes nothing, which avoids needless redrawing.
void FocusGained(HWND dialog, BulletsDialogRecord* r, int id) {
  if (id >= kKindNone && id <= kKindOutline) {
    if (r->kind_button == id) return;
    SelectKindButton(dialog, r, id);
    EnableForKind(dialog, KindOfButton(id));
    return;
  }
  if (id >= kFirstBulletButton && id <= kCustomBulletButton && r->bullet_button != id) {
    r->bullet_button = id;
    SelectPicturePreset(dialog, id, kKindBullets, nullptr, kFirstBulletButton, kCustomBulletButton,
                        PictureResolution(dialog, static_cast<UINT>(r->header.resolution)));
  }
}

bool Command(HWND dialog, BulletsDialogRecord* r, int id, UINT code) {
  switch (id) {
    case kNumberStyle:
      if (code == CBN_SELCHANGE) StyleChosen(dialog, r);
      return true;
    case kStartAt:
      if (code == EN_CHANGE) StartEdited(dialog, r);
      return true;
    case kNumberPrefix:
    case kNumberSuffix:
      if (code == CBN_SELCHANGE) AffixChosen(dialog, r, id);
      else if (code == CBN_EDITCHANGE) AffixTyped(dialog, r, id);
      return true;
    case kSeparatorList:
      if (code == CBN_SELCHANGE) SeparatorChosen(dialog, *r);
      return true;
    case kLevelList:
      if (code == CBN_SELCHANGE) LevelChosen(dialog, r);
      return true;
    case kBulletOther:
      if (code == BN_CLICKED) Other(dialog, r);
      return true;
    case IDOK:
    case IDCANCEL:
      End(dialog, r, id == IDOK);
      return true;
    default:
      // The range spans both button groups, and FocusGained sorts out which one an id belongs to.
      // The cases above come first, so controls with their own handling never get here.
      if (id >= kKindNone && id <= kCustomBulletButton && code == BN_SETFOCUS) {
        FocusGained(dialog, r, id);
        return true;
      }
      return false;
  }
}

DialogHeader HeaderFrom(const ListDialogHeader& h) {
  DialogHeader header{};
  header.language = h.language;
  header.string_module = h.text_source;
  header.owner = h.owner;
  header.hosted = h.hosted;
  header.host_setting = h.host_setting;
  header.resolution = h.resolution;
  return header;
}

}  // namespace


// Returns null when the allocation fails. The block is zeroed, so there is no nested dialog,
// opener or result at first, and no constructors run, so the record's members must work without
// them.
BulletsDialogRecord* NewBulletsDialogRecord(const ListChangeRecord& values, uint16_t device, uint16_t font_options) {
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(BulletsDialogRecord));
  if (block == nullptr) return nullptr;
  auto* r = static_cast<BulletsDialogRecord*>(block);
  r->values = values;
  r->header = HeaderFrom(values.header);
  r->formatting_device = device;
  r->font_options = font_options;
  return r;
}

// The result depends on the mode. Hosted, it is the window handle, or 0 on failure with the record
// already freed; once created, the window frees the record in WM_DESTROY. Modal, it is the value
// given to EndDialog, and the record remains the caller's.
INT_PTR RunBulletsDialog(BulletsDialogRecord* r) {
  const DialogHeader& h = r->header;
  if (h.hosted != 0) {
    HWND dialog = CreateHostedDialog(ListParaDlg, kBulletsTemplate, h.language, h.string_module, h.owner,
                                     static_cast<UINT>(h.resolution), r);
    if (dialog == nullptr) GlobalFree(GlobalHandle(r));
    return reinterpret_cast<INT_PTR>(dialog);
  }
  return RunModalDialog(ListParaDlg, kBulletsTemplate, h.language, h.string_module, h.owner, r);
}

LRESULT OpenBulletsDialog(CEditorInstance* instance, ListChangeRecord* values) {
  BulletsDialogRecord* r = NewBulletsDialogRecord(*values, instance != nullptr ? instance->formatting_device : uint16_t{0},
                                                  instance != nullptr ? instance->font_options : uint16_t{0});
  if (r == nullptr) return kDialogFailed;
  // The hosted call returns while the dialog is still open, so values is not updated; the changes
  // arrive later through the owner or opener.
  if (values->header.hosted != 0) return static_cast<LRESULT>(RunBulletsDialog(r));
  const INT_PTR ended = RunBulletsDialog(r);
  if (ended == 1) {
    // Only the kind and the edited record go back. The changes made to the other levels served the
    // previews and are dropped with the dialog's copy.
    values->kind = r->values.kind;
    values->record = r->values.record;
  }
  GlobalFree(GlobalHandle(r));
  return ended == 1 ? kDialogConfirmed : kDialogCancelled;
}

INT_PTR CALLBACK ListParaDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  BulletsDialogRecord* r = RecordOf(dialog);
  INT_PTR handled = FALSE;
  if (r != nullptr &&
      PassHostedDialogMessage(dialog, message, wparam, lparam, static_cast<UINT>(r->header.resolution), &handled)) {
    return handled;
  }
  switch (message) {
    case WM_INITDIALOG: {
      auto* given = reinterpret_cast<BulletsDialogRecord*>(lparam);
      if (given == nullptr) {
        DestroyWindow(dialog);
        return TRUE;
      }
      Start(dialog, given);
      return FALSE;  // the focus is set
    }
    // Windows sends this before WM_INITDIALOG, when there is no record yet, so the owner comes
    // from the creation state instead.
    case WM_SETFONT:
      if (CreationOwner() != nullptr) MirrorWindowLikeOwner(dialog, CreationOwner());
      return FALSE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (r == nullptr || item == nullptr) return FALSE;
      const UINT resolution = CreationResolution() != 0
                                  ? CreationResolution()
                                  : PictureResolution(dialog, static_cast<UINT>(r->header.resolution));
      if (item->CtlID >= 240 && item->CtlID <= 243) {
        // The titles have no focus or selected look, so requests for those changes alone are
        // accepted without drawing.
        if ((item->itemAction & ODA_DRAWENTIRE) != 0) DrawTitleRule(dialog, static_cast<int>(item->CtlID), *item, resolution);
        return TRUE;
      }
      DrawBulletsItem(dialog, *r, *item, resolution);
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* change = reinterpret_cast<NMUPDOWN*>(lparam);
      if (r == nullptr || change == nullptr || change->hdr.code != UDN_DELTAPOS) return FALSE;
      StepMeasureSpin(dialog, static_cast<int>(change->hdr.idFrom), change, r->values.unit, 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (r == nullptr) return FALSE;
      return Command(dialog, r, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    case WM_DESTROY:
      (void)HandleHostedDialogMessage(dialog, WM_DESTROY, 0, 0, 0);
      // The order matters: the nested dialog is closed while the record still exists, then the
      // window's pointer is cleared so that later messages find no record, and only then is the
      // block freed. A modal record is kept because OpenBulletsDialog still reads its results.
      if (r != nullptr) DestroyNestedSymbolDialog(r);
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      if (r != nullptr && Hosted(*r)) GlobalFree(GlobalHandle(r));
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace qd
