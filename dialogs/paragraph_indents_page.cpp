// Page 1 of the paragraph dialog: alignment, structure level, line spacing, direction,
// indents and distances. Empty fields, unselected lists and unchecked radio pairs stand for
// mixed values and give the record's markers back on OK.
#include <cstdlib>
#include <string>

#include "core/localized_strings.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/dialog_units.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/paragraph_dialog.h"

namespace qd {
namespace {

// The marker is the positive number 32768 in the 32-bit lengths. In a 16-bit field the same bits
// read as -32768, which is why the alignment test casts it first.
constexpr int32_t kMixed = 0x8000;
constexpr UINT kHostTextBase = 2700;
const int kHostTextIds[] = {240, 81, 90, 82, 241, 83, 84, 85, 242, 87, 88, 89, kParaLeftToRight, kParaRightToLeft};
constexpr int kUnitLabels[] = {72, 73, 74, 75, 76};
// These are list positions and must match the order in which Start fills the spacing list.
// PointsSelected and the test for values below kMultiple in Command depend on that order too.
constexpr int kSingle = 0, kOneAndHalf = 1, kDouble = 2, kMultiple = 3, kAtLeast = 4, kExactly = 5;
constexpr int kSpecialNone = 0, kSpecialFirstLine = 1, kSpecialHanging = 2;
// In hundredths of a line.
constexpr int kThreeLines = 300;
// In twips, 20 to the point.
constexpr int kTwelvePoints = 240;
// In twips: 1440 to the inch, so 2 / 2.54 * 1440 is about 1134.
constexpr int kTwoCentimetres = 1134;

struct Page {
  ParagraphAttributes* record;
  int unit;
  const DialogHeader* header;
  bool hosted;
};

// Leaves *out untouched and returns false while there is no descriptor or page data, so the
// pointers may be used only after a true result.
bool PageOf(HWND page, Page* out) {
  TabbedDialogDescriptor* d = DescriptorOfPage(page);
  if (d == nullptr || d->page_data == nullptr) return false;
  out->record = &static_cast<ParagraphPageData*>(d->page_data)->record;
  out->unit = d->unit;
  out->header = &d->header;
  out->hosted = d->header.hosted != 0;
  return true;
}

int Width(const ParagraphAttributes& r) { return r.text_area.right - r.text_area.left; }
int Height(const ParagraphAttributes& r) { return r.text_area.bottom - r.text_area.top; }

// Entries are appended in the order of the ids, which is what ties the list positions to the index
// constants. The temporary string lives until SendDlgItemMessageW has returned.
void Fill(HWND page, int list, std::initializer_list<UINT> ids, const DialogHeader* header) {
  for (UINT id : ids) SendDlgItemMessageW(page, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadDialogText(id, header).c_str()));
}

int Selection(HWND page, int list) { return static_cast<int>(SendDlgItemMessageW(page, list, CB_GETCURSEL, 0, 0)); }
void Select(HWND page, int list, int index) {
  SendDlgItemMessageW(page, list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void SetSpacingLabel(HWND page, const Page& p, bool points) {
  SetDlgItemTextW(page, kParaSpacingLabel, LoadDialogText(points ? 134 : 1, p.header).c_str());
}

// The amount in lines (hundredths) or points (twips); `show` false leaves the field empty.
void SetSpacingAmount(HWND page, const Page& p, bool points, int value, bool show) {
  const int height = Height(*p.record);
  if (points) {
    InitMeasureSpin(page, kParaSpacingUpDown, kParaSpacingAmount, value, 0, height, kUnitPoints, show ? 0 : kShowEmpty);
  } else {
    // The limits are 0.01 and 100 lines, the same that Store enforces for typed text. An amount in
    // points is limited by the height of the text area instead.
    InitMeasureSpin(page, kParaSpacingUpDown, kParaSpacingAmount, value, 1, 10000, kUnitHundredths,
                    show ? 0 : kShowEmpty);
  }
  SetSpacingLabel(page, p, points);
}

// Tells the spin control which unit the amount is in, since one field serves both lines and
// points.
bool PointsSelected(HWND page) {
  const int s = Selection(page, kParaSpacingList);
  return s == kAtLeast || s == kExactly;
}

// For a mixed value the field is left empty and `start` is handed over in place of the marker, so
// that 32768 is not taken for a length.
void InitLength(HWND page, const Page& p, int field, int updown, int value, int start, int maximum) {
  const bool mixed = value == kMixed;
  InitMeasureSpin(page, updown, field, mixed ? start : value, 0, maximum, p.unit, mixed ? kShowEmpty : 0);
}

// Fills the lists before selecting in them, then shows the record. Whatever is mixed or out of
// range is left unselected, unchecked or empty, and Store relies on that to recognise it.
void Start(HWND page, const Page& p) {
  const ParagraphAttributes& r = *p.record;
  if (p.header->language == kHostTextLanguage) {
    SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(p.header->string_module), page, kHostTextIds,
                           static_cast<int>(std::size(kHostTextIds)), kHostTextBase, false);
  }
  const UINT unit_name = p.unit == kUnitMillimetres ? 8 : p.unit == kUnitInches ? 25 : 219;
  for (int id : kUnitLabels) SetDlgItemTextW(page, id, LoadDialogText(unit_name, p.header).c_str());
  Fill(page, kParaAlignment, {120, 121, 122, 123}, p.header);
  Fill(page, kParaSpacingList, {128, 129, 130, 131, 132, 133}, p.header);
  Fill(page, kParaSpecialList, {125, 126, 127}, p.header);
  // This entry takes position 0 and the ten levels follow as 1 to 10, so the list position is the
  // structure level itself.
  Fill(page, kParaLevelList, {221}, p.header);
  const std::u16string level = LoadDialogText(220, p.header);
  for (int i = 1; i <= 10; ++i) {
    // Adding to '0' yields one digit only, so ten is spelled out.
    const std::u16string entry = level + (i == 10 ? u"10" : std::u16string(1, static_cast<char16_t>(u'0' + i)));
    SendDlgItemMessageW(page, kParaLevelList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  }
  if (r.alignment != static_cast<int16_t>(kMixed) && r.alignment >= 0 && r.alignment <= 3) {
    Select(page, kParaAlignment, r.alignment);
  }

  // The top bit tells a fixed height in twips from a multiple in hundredths of a line: 0x80F0 is
  // 240 twips or 12 points, while 150 is one and a half lines. If the lower 15 bits are 0, nothing
  // is selected.
  const int spacing = static_cast<uint16_t>(r.line_spacing);
  const int d = spacing & 0x7FFF;
  if (d != 0 && (spacing & 0x8000) != 0) {
    // A fixed spacing with the exactness pair mixed (both or neither) selects nothing.
    const bool at_least = (r.paragraph_flags & 0x20000) != 0, exactly = (r.paragraph_flags & 0x2) != 0;
    if (at_least != exactly) Select(page, kParaSpacingList, at_least ? kAtLeast : kExactly);
    SetSpacingAmount(page, p, true, d, true);
  } else {
    if (d == 100) Select(page, kParaSpacingList, kSingle);
    else if (d == 150) Select(page, kParaSpacingList, kOneAndHalf);
    else if (d == 200) Select(page, kParaSpacingList, kDouble);
    else if (d != 0) Select(page, kParaSpacingList, kMultiple);
    // The selection made just above is read back: only a multiple shows its number. For the other
    // choices the field stays empty with three lines as its prepared value.
    const bool multiple = Selection(page, kParaSpacingList) == kMultiple;
    SetSpacingAmount(page, p, false, multiple ? d : kThreeLines, multiple);
  }

  // With neither direction bit set both buttons stay unchecked, and Store then leaves the bits
  // alone.
  if ((r.paragraph_flags & 0x1000000) != 0) CheckRadioButton(page, kParaLeftToRight, kParaRightToLeft, kParaLeftToRight);
  else if ((r.paragraph_flags & 0x100) != 0) CheckRadioButton(page, kParaLeftToRight, kParaRightToLeft, kParaRightToLeft);

  const int width = Width(r);
  const bool first_mixed = r.first_line_indent == kMixed;
  const int first = first_mixed ? r.largest_first_line_indent : r.first_line_indent;
  const int left_start = r.left_indent == kMixed ? r.largest_left_indent : r.left_indent;
  // Before text is where the first line starts for a hanging indent; with the first-line
  // indent mixed it stays the plain left indent, so that OK moves no paragraph.
  int before_text = r.left_indent;
  // A left indent of 1134 with a first line of -567 is shown as 567 before the text and a hanging
  // indent of 567. Store adds the two again to get back 1134.
  if (before_text != kMixed && !first_mixed && first < 0) before_text += first;
  InitLength(page, p, kParaBeforeText, 42, before_text, !first_mixed && first < 0 ? left_start + first : left_start, width);
  InitLength(page, p, kParaAfterText, 43, r.right_indent, r.largest_right_indent, width);
  // The sign of the first-line indent picks the entry, since the amount field shows only its size.
  // A mixed indent selects nothing.
  if (!first_mixed) Select(page, kParaSpecialList, first == 0 ? kSpecialNone : first > 0 ? kSpecialFirstLine : kSpecialHanging);
  const bool empty_amount = first_mixed || first == 0;
  InitMeasureSpin(page, 44, kParaSpecialAmount, std::abs(first), 0, width, p.unit, empty_amount ? kShowEmpty : 0);
  InitLength(page, p, kParaSpaceBefore, 45, r.space_before, r.largest_space_before, Height(r));
  InitLength(page, p, kParaSpaceAfter, 46, r.space_after, r.largest_space_after, Height(r));
  if (r.structure_level >= 0 && r.structure_level <= 10) Select(page, kParaLevelList, r.structure_level);
}

// A new choice replaces the amount, because a number of lines means nothing as points and the
// reverse. Fixed heights start at 12 points and a multiple at three lines; the plain spacings
// empty the field.
void SpacingChosen(HWND page, const Page& p) {
  const int s = Selection(page, kParaSpacingList);
  if (s == kAtLeast || s == kExactly) SetSpacingAmount(page, p, true, kTwelvePoints, true);
  else if (s >= 0) SetSpacingAmount(page, p, false, kThreeLines, s == kMultiple);
}

void SpecialChosen(HWND page, const Page& p) {
  const int s = Selection(page, kParaSpecialList);
  if (s == kSpecialNone) InitMeasureSpin(page, 44, kParaSpecialAmount, 0, 0, Width(*p.record), p.unit, kShowEmpty);
  else if (s > 0) InitMeasureSpin(page, 44, kParaSpecialAmount, kTwoCentimetres, 0, Width(*p.record), p.unit, 0);
}

bool Refuse(HWND page, const Page& p, UINT string_id, int field) {
  ShowDialogMessageById(page, string_id, field, p.header, p.hosted);
  return false;
}

// Validates and stores the page; false when it refused.
bool Store(HWND page, const Page& p) {
  ParagraphAttributes& r = *p.record;
  // A list without a selection stands for a mixed value, so the record keeps what it had.
  if (const int a = Selection(page, kParaAlignment); a >= 0) r.alignment = static_cast<int16_t>(a);

  const int s = Selection(page, kParaSpacingList);
  if (s == kSingle || s == kOneAndHalf || s == kDouble) {
    r.line_spacing = static_cast<int16_t>(s == kSingle ? 100 : s == kOneAndHalf ? 150 : 200);
  } else if (s == kMultiple) {
    int value = 0;
    if (ReadMeasureField(page, kParaSpacingAmount, &value, kUnitHundredths, 0) == 0) return Refuse(page, p, 19, kParaSpacingAmount);
    if (value < 1 || value > 10000) return Refuse(page, p, 10, kParaSpacingAmount);
    r.line_spacing = static_cast<int16_t>(value);
  } else if (s == kAtLeast || s == kExactly) {
    int value = 0;
    if (ReadMeasureField(page, kParaSpacingAmount, &value, kUnitPoints, 0) == 0) {
      ShowDialogMessageById(page, 19, kParaSpacingAmount, p.header, p.hosted);
      value = 0;
    }
    // The limits are 1 and 1600 points. The upper one also keeps the value below 0x8000, the bit
    // added next to mark a fixed height: 240 becomes 0x80F0.
    if (value < 20 || value > 32000) return Refuse(page, p, 9, kParaSpacingAmount);
    r.line_spacing = static_cast<int16_t>(static_cast<uint16_t>(value | 0x8000));
    // Both bits are dropped before one is set, because Start selects an entry only when exactly
    // one of the pair is present.
    r.paragraph_flags &= ~(0x2u | 0x20000u);
    r.paragraph_flags |= s == kExactly ? 0x2u : 0x20000u;
  }

  if (IsDlgButtonChecked(page, kParaLeftToRight) == BST_CHECKED) r.paragraph_flags = (r.paragraph_flags & ~0x100u) | 0x1000000u;
  else if (IsDlgButtonChecked(page, kParaRightToLeft) == BST_CHECKED) r.paragraph_flags = (r.paragraph_flags & ~0x1000000u) | 0x100u;

  // The positions in this table are the indexes into `values` below, so the two must change
  // together.
  constexpr int fields[] = {kParaBeforeText, kParaAfterText, kParaSpecialAmount, kParaSpaceBefore, kParaSpaceAfter};
  int values[5];
  for (int i = 0; i < 5; ++i) {
    int v = 0;
    if (ReadMeasureField(page, fields[i], &v, p.unit, kAllowEmpty) == 0) return Refuse(page, p, 19, fields[i]);
    // An empty field reads as a negative number and becomes the mixed marker.
    values[i] = v < 0 ? kMixed : v;
  }
  int left = values[0];
  int first = values[2];
  const int special = Selection(page, kParaSpecialList);
  // Undoes what Start did for display. No special indent means 0 even though its field is empty.
  // For a hanging indent, 567 before the text and an amount of 567 give a left indent of 1134 and
  // a first line of -567. Markers are passed over, since arithmetic would turn them into ordinary
  // lengths.
  if (special == kSpecialNone) {
    first = 0;
  } else if (special == kSpecialHanging && first != kMixed) {
    if (left != kMixed) left += first;
    first = -first;
  }
  const int right = values[1];
  const int before = values[3];
  const int after = values[4];
  // A mixed value is checked through the largest one in the record, so the marker itself does not
  // enter the sums below.
  const auto or_reference = [](int value, int reference) { return value == kMixed ? reference : value; };
  const int L = or_reference(left, r.largest_left_indent);
  const int R = or_reference(right, r.largest_right_indent);
  const int F = or_reference(first, r.largest_first_line_indent);
  const int B = or_reference(before, r.largest_space_before);
  const int A = or_reference(after, r.largest_space_after);
  const int W = Width(r), H = Height(r);
  // Single values are tested before sums so that the message names the nearest cause. In a width
  // of 9000, a left indent of 5000, a right one of 3000 and a first line of 1500 pass each test
  // until the last sum, 9500, is refused.
  if (L > W) return Refuse(page, p, 12, kParaBeforeText);
  if (R > W) return Refuse(page, p, 13, kParaAfterText);
  if (L + R > W) return Refuse(page, p, 14, kParaAfterText);
  if (L + F > W) return Refuse(page, p, 15, kParaSpecialAmount);
  if (L + F < 0) return Refuse(page, p, 16, kParaSpecialAmount);
  if (L + F + R > W) return Refuse(page, p, 17, kParaSpecialAmount);
  if (B > H) return Refuse(page, p, 18, kParaSpaceBefore);
  if (A > H) return Refuse(page, p, 18, kParaSpaceAfter);
  r.left_indent = left;
  r.right_indent = right;
  r.first_line_indent = first;
  r.space_before = before;
  r.space_after = after;
  if (const int level = Selection(page, kParaLevelList); level >= 0) r.structure_level = static_cast<int16_t>(level);
  return true;
}

bool Command(HWND page, const Page& p, int id, UINT code) {
  switch (id) {
    case kParaSpacingList:
      if (code == CBN_SELCHANGE) SpacingChosen(page, p);
      return true;
    case kParaSpacingAmount:
      // Setting the text from code also raises EN_CHANGE. The focus test lets only typing through;
      // without it, choosing single spacing would empty the field and so switch the list to a
      // multiple.
      if (code == EN_CHANGE && GetFocus() == GetDlgItem(page, id)) {
        const int s = Selection(page, kParaSpacingList);
        // Covers the three plain spacings and also an empty selection, which is -1. Only the label
        // is renewed, so the typed text stays.
        if (s < kMultiple) {
          Select(page, kParaSpacingList, kMultiple);
          SetSpacingLabel(page, p, false);
        }
      }
      return true;
    case kParaSpecialList:
      if (code == CBN_SELCHANGE) SpecialChosen(page, p);
      return true;
    case kParaSpecialAmount:
      // Typing an amount while no special indent is chosen turns it into a first-line indent.
      // CB_SETCURSEL raises no CBN_SELCHANGE, so SpecialChosen does not overwrite the typed text.
      if (code == EN_CHANGE && GetFocus() == GetDlgItem(page, id) && Selection(page, kParaSpecialList) == kSpecialNone) {
        Select(page, kParaSpecialList, kSpecialFirstLine);
      }
      return true;
    default: return false;
  }
}

}  // namespace

// Fetches the page record for each message and lets the common page handling answer first.
// Commands go to Store for IDOK and to Command otherwise, and spin steps go to the field's own
// unit.
INT_PTR CALLBACK ParagraphTab1Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  Page p{};
  const bool has = PageOf(page, &p);
  INT_PTR answer = FALSE;
  if (AnswerCommonPageMessage(page, message, wparam, lparam, has, has ? static_cast<UINT>(p.header->resolution) : 0,
                              &answer)) {
    return answer;
  }
  switch (message) {
    case WM_INITDIALOG:
      if (has) Start(page, p);  // the descriptor is the host's while the page is created
      return TRUE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!has || item == nullptr || item->CtlID < 240 || item->CtlID > 242) return FALSE;
      if ((item->itemAction & ODA_DRAWENTIRE) != 0) {
        DrawTitleRule(page, static_cast<int>(item->CtlID), *item,
                      PictureResolution(page, static_cast<UINT>(p.header->resolution)));
      }
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* change = reinterpret_cast<NMUPDOWN*>(lparam);
      if (!has || change == nullptr || change->hdr.code != UDN_DELTAPOS) return FALSE;
      const int id = static_cast<int>(change->hdr.idFrom);
      // The amount steps in the unit of the chosen spacing, while the other spins use the user's
      // unit.
      if (id == kParaSpacingUpDown) {
        StepMeasureSpin(page, id, change, PointsSelected(page) ? kUnitPoints : kUnitHundredths, 0);
      } else {
        StepMeasureSpin(page, id, change, p.unit, 0);
      }
      return TRUE;
    }
    case WM_COMMAND: {
      if (!has) return FALSE;
      if (p.hosted && GetParent(page) != nullptr) SendMessageW(GetParent(page), kPageCommandReport, wparam, lparam);
      if (LOWORD(wparam) == IDOK) {
        // 0 reports a stored page and 1 a refused one to the sender of IDOK; the return value only
        // says the message was handled.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, Store(page, p) ? 0 : 1);
        return TRUE;
      }
      return Command(page, p, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace qd
