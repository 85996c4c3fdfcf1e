// The columns page: the column count (five presets or a typed count), equal or one-by-one
// widths shown three at a time under a scroll bar, and the line between the columns. The
// count, presets and typed widths change the scope's edited record at once through the
// column rules; the line reaches it on OK. A mixed count (0) leaves the widths alone.
#include <algorithm>
#include <string>

#include "dialogs/colour_combo.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/column_rules.h"
#include "dialogs/dialog_units.h"
#include "dialogs/page_setup_pages.h"

namespace qd {
namespace {

constexpr UINT kHostTextBase = 3100;
const int kHostTextIds[] = {240, kColumnsOne, kColumnsTwo, kColumnsThree, kColumnsLeft, kColumnsRight, 81,
                            kEqualColumns, 241, 82, 83, 84, 242, 85, 86, kColumnLineOther, 243};
constexpr int kUnitLabels[] = {71, 72, 73, 74, 75, 76};
// The names ending in 1 are the first of three consecutive ids, one per visible column, so 41 to
// 43, 44 to 46 and 61 to 63 must stay contiguous.
constexpr int kNumberLabel1 = 61, kWidthUpDown1 = 41, kGapUpDown1 = 44, kLineUpDown = 47, kCountUpDown = 48;
constexpr int kVisible = 3;
constexpr int kMostColumns = 1000;
constexpr UINT kLineNone = 165;
constexpr int16_t kDefaultLine = 15;  // 0.75 point
constexpr UINT kColumnLineCaption = 200;

// Bits naming the parts RefreshPage redraws. kScroll also moves the view back to column 1, so
// callers that must keep the scroll position leave it out.
enum Refresh : unsigned { kCount = 1, kPreset = 2, kScroll = 4, kFields = 8, kAll = 15 };

// The width the columns share: text_width still includes the margins at index 0 and 2, so both
// come off. 12240 with two margins of 1440 leaves 9360.
int32_t TextWidth(const SetupPage& p) {
  const SectionFormat& e = p.edited();
  const SectionFormat& ref = p.reference();
  return OrReference(e.text_width, ref.text_width) - OrReference(e.margins[2], ref.margins[2]) -
         OrReference(e.margins[0], ref.margins[0]);
}

int32_t Spacing(const SetupPage& p) { return OrReference(p.edited().column_gap, p.reference().column_gap); }

// Gives the address of the record pointer, since ChangeColumnCount takes the slot and not the
// record. Fetch edited() again after such a call, as RefreshPage does, instead of holding an older
// reference.
SectionFormat** Slot(const SetupPage& p) { return &p.data->record.edited[ScopeSlot(p.record().scope)]; }

// With neither width flag set the scope is mixed and the preset already shown is kept. Two
// one-by-one columns are told apart by their widths: 3000 and 5640 give kColumnsLeft, the reverse
// kColumnsRight. Equal widths without the equal flag, or four columns, match no preset and give 0.
int32_t PresetOf(const SectionFormat& e, int32_t shown) {
  const bool equal = (e.flags & kColumnsEqual) != 0, one_by_one = (e.flags & kColumnsOneByOne) != 0;
  if (!equal && !one_by_one) return shown;
  const int n = e.columns;
  if (n == 1) return kColumnsOne;
  if (n == 2 && equal) return kColumnsTwo;
  if (n == 2) {
    const int32_t* v = ColumnValues(&e);
    if (v[0] < v[1]) return kColumnsLeft;
    if (v[0] > v[1]) return kColumnsRight;
    return 0;
  }
  if (n == 3 && equal) return kColumnsThree;
  return 0;
}

void ShowEqualBox(HWND page, const SectionFormat& e) {
  CheckDlgButton(page, kEqualColumns,
                 (e.flags & kColumnsEqual) != 0      ? BST_CHECKED
                 : (e.flags & kColumnsOneByOne) != 0 ? BST_UNCHECKED
                                                     : BST_INDETERMINATE);
}

// Fills the three visible rows from the column values, which hold n widths followed by n - 1 gaps.
// A mixed count of 0 makes every row count as missing, so all fields go empty and disabled.
void RefreshFields(HWND page, const SetupPage& p) {
  const SectionFormat& e = p.edited();
  const int n = e.columns;
  const int first = p.data->first_column;
  const int32_t tw = TextWidth(p), sp = Spacing(p);
  const int32_t height = p.reference().text_height;
  const int32_t* v = ColumnValues(&e);
  const bool equal = (e.flags & kColumnsEqual) != 0;
  for (int i = 0; i < kVisible; ++i) {
    const int column = first + i;  // from 1
    std::u16string number;
    // Builds the decimal digits from the last to the first; a column past the count gets an empty
    // label.
    for (int rest = column; column <= n && rest > 0; rest /= 10)
      number.insert(number.begin(), static_cast<char16_t>(u'0' + rest % 10));
    SetDlgItemTextW(page, kNumberLabel1 + i, number.c_str());
    const bool has_width = column <= n, has_gap = column < n;
    // One column is the text width; fields of columns that do not exist stay empty.
    const int32_t width = !has_width ? kMixedLength : n == 1 ? tw : v != nullptr ? v[column - 1] : kMixedLength;
    // The gap after a column sits n places behind its width: with three columns, column 2 has its
    // width in v[1] and its gap in v[4], the last entry.
    const int32_t gap = has_gap && v != nullptr ? v[n + column - 1] : kMixedLength;
    // The even share, passed along for a mixed width: (9360 - 2 * 720) / 3 = 2640. The test on n
    // keeps a mixed count from dividing by zero.
    const int32_t mixed_width = n > 0 ? (tw - (n - 1) * sp) / n : 0;
    ShowSetupLength(page, p, kColumnWidth1 + i, kWidthUpDown1 + i, width, mixed_width, height);
    ShowSetupLength(page, p, kColumnGap1 + i, kGapUpDown1 + i, gap, sp, height);
    // With equal columns only the first visible row can be edited, because its value is applied to
    // all columns.
    const bool width_on = n > 1 && has_width && (!equal || i == 0);
    const bool gap_on = n > 1 && has_gap && (!equal || i == 0);
    EnableWindow(GetDlgItem(page, kColumnWidth1 + i), width_on ? TRUE : FALSE);
    EnableWindow(GetDlgItem(page, kColumnGap1 + i), gap_on ? TRUE : FALSE);
  }
}

// The order matters: the scroll part resets first_column, which the fields part then reads.
void RefreshPage(HWND page, const SetupPage& p, unsigned parts) {
  const SectionFormat& e = p.edited();
  const int n = e.columns;
  if ((parts & kCount) != 0) {
    SendDlgItemMessageW(page, kCountUpDown, UDM_SETRANGE32, 1, kMostColumns);
    if (n > 0) {
      SendDlgItemMessageW(page, kCountUpDown, UDM_SETPOS32, 0, n);
      SetDlgItemInt(page, kColumnCount, static_cast<UINT>(n), FALSE);
    } else {
      SetDlgItemTextW(page, kColumnCount, u"");
    }
  }
  if ((parts & kPreset) != 0) {
    p.data->column_preset = PresetOf(e, p.data->column_preset);
    SelectPicturePreset(page, p.data->column_preset, 0, nullptr, kColumnsOne, kColumnsRight, p.resolution);
    ShowEqualBox(page, e);
  }
  if ((parts & kScroll) != 0) {
    // The range runs from 1 to n with a page of 3, so the thumb stops at n - 2. Five columns stop
    // at 3, showing columns 3 to 5, the same limit Scrolled clamps to.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 1, std::max(n, 1), kVisible, 1, 0};
    SendDlgItemMessageW(page, kColumnScroll, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
    ShowWindow(GetDlgItem(page, kColumnScroll), n >= 4 ? SW_SHOW : SW_HIDE);
    p.data->first_column = 1;
  }
  if ((parts & kFields) != 0) RefreshFields(page, p);
}

// Runs at start and again after each change of scope. Equal columns are first recomputed so that
// their values agree with the present text width and gap; a mixed text width gives nothing to
// compute from.
void Load(HWND page, const SetupPage& p) {
  SectionFormat& e = p.edited();
  if (e.text_width != kMixedLength && (e.flags & kColumnsEqual) != 0) {
    SetEqualColumnValues(&e, TextWidth(p), Spacing(p));
  }
  // Cleared first, because PresetOf hands back the old preset for a mixed scope and would
  // otherwise show the one from the previous scope.
  p.data->column_preset = 0;
  RefreshPage(page, p, kAll);
  const int16_t line = e.separator_width;
  // A negative separator width means mixed and selects nothing, which Store later takes as leave
  // unchanged.
  SelectCombo(page, kColumnLine, line == 0 ? 0 : line > 0 ? 1 : -1);
  InitMeasureSpin(page, kLineUpDown, kColumnLineWidth, line > 0 ? line : kDefaultLine, 0, 1440, kUnitPoints,
                  line < 0 ? kShowEmpty : 0);
  SelectColorInCombo(page, kColumnLineColour, e.separator_color, p.header);
}

// The combos must be filled before Load, which selects entries in them. Entry 0 of the line combo
// means no line and entry 1 a line; Load and Store both rely on that order.
void Start(HWND page, const SetupPage& p) {
  StartSetupPage(page, p, kHostTextIds, static_cast<int>(std::size(kHostTextIds)), kHostTextBase, kUnitLabels,
                 static_cast<int>(std::size(kUnitLabels)), kColumnsScope);
  AddDialogStrings(page, kColumnLine, kLineNone, 2, p.header);
  FillColorCombo(page, kColumnLineColour, p.edited().separator_color, p.header->language, p.header->string_module);
  p.data->request = CHOOSECOLORW{};
  p.data->request.lStructSize = sizeof(CHOOSECOLORW);
  p.data->request.hwndOwner = page;
  p.data->request.lpCustColors = ProcessCustomColours();
  Load(page, p);
}

ColumnPreset PresetFor(int id) {
  switch (id) {
    case kColumnsOne:
      return ColumnPreset::kOne;
    case kColumnsTwo:
      return ColumnPreset::kTwo;
    case kColumnsThree:
      return ColumnPreset::kThree;
    case kColumnsLeft:
      return ColumnPreset::kLeft;
    case kColumnsRight:
      return ColumnPreset::kRight;
    default:
      return ColumnPreset::kNone;
  }
}

void PresetFocused(HWND page, const SetupPage& p, int id) {
  // Merely tabbing back onto the current preset must not reset widths the user has edited.
  if (p.data->column_preset == id) return;
  if (ChangeColumnCount(Slot(p), PresetFor(id), 0, TextWidth(p), Spacing(p), p.record().smallest_text_width) ==
      CountChange::kNoRoom) {
    return;
  }
  // Set before the refresh because PresetOf falls back on this value when the record has neither
  // width flag.
  p.data->column_preset = id;
  RefreshPage(page, p, kAll);
}

// Called for typed text and for the count's up-down. Unreadable or empty text becomes 0, the mixed
// count, and 5000 becomes 1000; the limit is applied while still unsigned, so the cast cannot
// overflow.
void CountTyped(HWND page, const SetupPage& p) {
  BOOL read = FALSE;
  const UINT typed = GetDlgItemInt(page, kColumnCount, &read, FALSE);
  const int n = read != FALSE ? static_cast<int>(std::min<UINT>(typed, kMostColumns)) : 0;
  const CountChange result =
      ChangeColumnCount(Slot(p), ColumnPreset::kNone, n, TextWidth(p), Spacing(p), p.record().smallest_text_width);
  if (result == CountChange::kNoRoom) return;
  // kCount is left out so that the edit field is not rewritten while the user types in it.
  RefreshPage(page, p, kPreset | kScroll | kFields);
  if (result == CountChange::kTooNarrow) RefuseSetupPage(page, p, 168, kColumnCount);
}

// Leaves exactly one of the two width flags set. Ticking recomputes equal widths at once;
// unticking keeps the present values and only opens them to single edits, so two equal columns
// then lose their preset mark. The indeterminate state changes nothing.
void EqualClicked(HWND page, const SetupPage& p) {
  SectionFormat& e = p.edited();
  const UINT state = IsDlgButtonChecked(page, kEqualColumns);
  if (state == BST_INDETERMINATE) return;
  e.flags &= ~(kColumnsEqual | kColumnsOneByOne);
  if (state == BST_CHECKED) {
    e.flags |= kColumnsEqual;
    SetEqualColumnValues(&e, TextWidth(p), Spacing(p));
  } else {
    e.flags |= kColumnsOneByOne;
  }
  RefreshPage(page, p, kPreset | kFields);
}

// Applies a width or gap when its field loses the focus. An unreadable or mixed entry is dropped
// and the fields are shown again from the record.
void FieldLeft(HWND page, const SetupPage& p, int field) {
  SectionFormat& e = p.edited();
  if (e.columns == 0) return;
  int32_t value = 0;
  if (ReadSetupLength(page, p, field, &value) == 0 || value == kMixedLength) {
    RefreshFields(page, p);
    return;
  }
  const bool width = field < kColumnGap1;
  // Turns the field into a column index from 0: with column 3 first in view, the second width
  // field gives 2 + 1 = 3, the fourth column.
  const int index = p.data->first_column - 1 + (field - (width ? kColumnWidth1 : kColumnGap1));
  const int32_t tw = TextWidth(p);
  // Equal columns change as a set, so index is unused there; otherwise only the one width or gap
  // is set.
  if ((e.flags & kColumnsEqual) != 0 && width) {
    SetEqualColumnWidth(&e, value, tw);
  } else if ((e.flags & kColumnsEqual) != 0) {
    SetEqualColumnGap(&e, value, tw);
  } else if (width) {
    SetColumnWidthAt(&e, index, value, tw);
  } else {
    SetColumnGapAt(&e, index, value);
  }
  RefreshPage(page, p, kPreset | kFields);
}

void Scrolled(HWND page, const SetupPage& p, WPARAM wparam) {
  const int n = p.edited().columns;
  int first = p.data->first_column;
  switch (LOWORD(wparam)) {
    case SB_LINEUP:
      first -= 1;
      break;
    case SB_LINEDOWN:
      first += 1;
      break;
    case SB_PAGEUP:
      first -= kVisible;
      break;
    case SB_PAGEDOWN:
      first += kVisible;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // The message carries only 16 bits of position, which is enough for typed counts, as they
      // stop at 1000.
      first = static_cast<int>(HIWORD(wparam));
      break;
    case SB_TOP:
      first = 1;
      break;
    case SB_BOTTOM:
      first = n - 2;
      break;
    default:
      return;
  }
  // Keeps three columns in view: five columns allow 1 to 3, and fewer than four always give 1.
  // This also catches n - 2 falling below 1 in the SB_BOTTOM case.
  first = std::clamp(first, 1, std::max(1, n - 2));
  p.data->first_column = first;
  SendDlgItemMessageW(page, kColumnScroll, SBM_SETPOS, static_cast<WPARAM>(first), TRUE);
  RefreshFields(page, p);
}

// Puts a failing column first in view (with four or more) and answers its width field.
int FieldOfColumn(HWND page, const SetupPage& p, int j) {
  const int n = p.edited().columns;
  if (n >= 4) {
    // j counts from 0. For the last of five columns, clamp(5, 1, 3) puts column 3 first, and the
    // answer is the third width field.
    p.data->first_column = std::clamp(j + 1, 1, n - 2);
    SendDlgItemMessageW(page, kColumnScroll, SBM_SETPOS, static_cast<WPARAM>(p.data->first_column), TRUE);
    RefreshFields(page, p);
  }
  return kColumnWidth1 + j - (p.data->first_column - 1);
}

// Checks the columns and then the line, stopping at the first refusal with the field to correct. A
// mixed count skips the width checks.
bool Store(HWND page, const SetupPage& p) {
  SectionFormat& e = p.edited();
  const int n = e.columns;
  const int32_t tw = TextWidth(p), smallest = p.record().smallest_text_width;
  if (n != 0) {
    // Must come before the checks below, which read the values as fitted here.
    if (!FitColumnsToTextWidth(&e, tw, smallest)) return RefuseSetupPage(page, p, 168, kColumnWidth1);
    const int32_t* v = ColumnValues(&e);
    int64_t sum = 0;
    for (int j = 0; v != nullptr && j < n; ++j) {
      if (v[j] == kMixedLength) continue;
      if (v[j] < smallest) return RefuseSetupPage(page, p, 168, FieldOfColumn(page, p, j));
      if (v[j] > tw) return RefuseSetupPage(page, p, 167, FieldOfColumn(page, p, j));
    }
    // Adds n widths and n - 1 gaps, five entries for three columns: 3 * 2640 + 2 * 720 = 9360 just
    // fits a text width of 9360. The 64-bit sum cannot overflow with many columns.
    for (int i = 0; v != nullptr && i < 2 * n - 1; ++i) sum += v[i] != kMixedLength ? v[i] : 0;
    if (sum > tw) return RefuseSetupPage(page, p, 169, kColumnWidth1);
  }
  const int line = ComboSelection(page, kColumnLine);
  if (line == 0) e.separator_width = 0;
  if (line == 1) {
    int32_t width = 0;
    // The line width is always given in points, so it is read through a copy of the page state
    // with that unit, matching the spin set up in Load.
    if (ReadSetupLength(page, SetupPage{p.data, kUnitPoints, p.header, p.hosted, p.resolution}, kColumnLineWidth,
                        &width) == 0) {
      return RefuseSetupPage(page, p, 19, kColumnLineWidth);
    }
    if (const int32_t* v = ColumnValues(&e); v != nullptr && width != kMixedLength) {
      int32_t widest = 0;
      for (int k = 0; k < n - 1; ++k) widest = std::max(widest, v[n + k]);
      if (widest < width) return RefuseSetupPage(page, p, 170, kColumnLineWidth);
    }
    // The record keeps 16 bits, so larger widths are capped; anything negative becomes -1, which
    // Load shows as an empty field.
    e.separator_width = static_cast<int16_t>(std::clamp<int32_t>(width, -1, 0x7FFF));
    const auto index = SendDlgItemMessageW(page, kColumnLineColour, CB_GETCURSEL, 0, 0);
    if (index >= 0) {
      e.separator_color = static_cast<uint32_t>(
          SendDlgItemMessageW(page, kColumnLineColour, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    }
  }
  return true;
}

bool Command(HWND page, const SetupPage& p, int id, UINT code) {
  switch (id) {
    case kColumnsScope:
      // The controls must be loaded again because edited() now refers to another scope's record.
      if (code == CBN_SELCHANGE && SetupScopeChosen(page, p, kColumnsScope)) Load(page, p);
      return true;
    case kColumnCount:
      // RefreshPage also writes this field and so raises EN_CHANGE; the focus test keeps such
      // writes from being taken as typing when the focus is elsewhere.
      if (code == EN_CHANGE && GetFocus() == GetDlgItem(page, id)) CountTyped(page, p);
      return true;
    case kEqualColumns:
      if (code == BN_CLICKED) EqualClicked(page, p);
      return true;
    // The record's colour is not written here; Store takes it from the combo's selected item on
    // OK.
    case kColumnLineOther: {
      COLORREF colour = p.edited().separator_color;
      HWND notify = GetParent(page) != nullptr ? GetParent(page) : page;
      (void)OpenColorChooserFromCombo(page, notify, kColumnLineColour, id, &colour, &p.data->request,
                                      GetSysColor(COLOR_WINDOWTEXT), &p.data->choosers[0], p.header,
                                      kColumnLineCaption);
      return true;
    }
    case kColumnsOne:
    case kColumnsTwo:
    case kColumnsThree:
    case kColumnsLeft:
    case kColumnsRight:
      // The presets act when they take the focus, by a click or by the keyboard.
      if (code == BN_SETFOCUS) PresetFocused(page, p, id);
      return true;
    default:
      // Covers six consecutive ids, three widths and then three gaps; FieldLeft depends on that
      // order to tell them apart.
      if (id >= kColumnWidth1 && id < kColumnWidth1 + 2 * kVisible && code == EN_KILLFOCUS) {
        FieldLeft(page, p, id);
        return true;
      }
      return false;
  }
}

}  // namespace

// The page state is looked up anew for each message, and until it exists only default answers are
// given. Up-down and drawing messages for this page's own controls are handled before the shared
// handler, which receives Store as the page's way to save.
INT_PTR CALLBACK SectTab3Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  SetupPage p{};
  const bool has = SetupPageOf(page, &p);
  INT_PTR answer = FALSE;
  if (has && message == WM_NOTIFY) {
    auto* change = reinterpret_cast<NMUPDOWN*>(lparam);
    if (change != nullptr && change->hdr.code == UDN_DELTAPOS) {
      const int id = static_cast<int>(change->hdr.idFrom);
      if (id == kLineUpDown) {
        StepMeasureSpin(page, id, change, kUnitPoints, 0);
        return TRUE;
      }
      if (id == kCountUpDown) {
        StepMeasureSpin(page, id, change, kUnitWholeNumbers, 0);
        // Called directly because the arrows can be used while the count field lacks the focus,
        // and Command would then ignore the change.
        CountTyped(page, p);
        return TRUE;
      }
    }
  }
  if (has && message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    const int id = item != nullptr ? static_cast<int>(item->CtlID) : 0;
    if (id >= kColumnsOne && id <= kColumnsRight) {
      // Each preset's label has the picture's id plus 20, which is why the next range is shifted
      // by the same amount.
      DrawPicturePreset(page, id + 20, *item, p.data->column_preset == id, p.resolution);
      return TRUE;
    }
    if (id >= kColumnsOne + 20 && id <= kColumnsRight + 20) {
      DrawPresetLabel(page, id, *item);
      return TRUE;
    }
    if (id == kColumnLineColour) {
      DrawColorComboItem(*item, GetSysColor(COLOR_WINDOWTEXT), p.resolution);
      return TRUE;
    }
  }
  if (AnswerSetupPageMessage(page, message, wparam, lparam, has, p, Store, &answer)) return answer;
  switch (message) {
    case WM_INITDIALOG:
      if (has) Start(page, p);
      return FALSE;  // the host places the focus: a picture button must not act on its own
    case WM_MEASUREITEM:
      return has && MeasureColorComboItem(lparam, kColumnLineColour, kColumnLineColour, p.resolution) ? TRUE : FALSE;
    case WM_VSCROLL:
      // Up-down controls send WM_VSCROLL too, so the sender is compared with the column scroll
      // bar.
      if (has && reinterpret_cast<HWND>(lparam) == GetDlgItem(page, kColumnScroll)) Scrolled(page, p, wparam);
      return TRUE;
    case WM_COMMAND:
      if (!has) return FALSE;
      return Command(page, p, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

}  // namespace qd
