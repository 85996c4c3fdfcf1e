// Page 1 of the font dialog: face, size, text and background colour, and the attribute word
// (Normal, Bold, Italic, Strike out, underline). Mixed attributes show as indeterminate boxes
// and an unselected underline list, and come back with their mixed bits set.
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "core/localized_strings.h"
#include "dialogs/border_preview.h"
#include "dialogs/colour_chooser.h"
#include "dialogs/colour_combo.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/dialog_units.h"
#include "dialogs/font_dialog.h"
#include "dialogs/hosted_dialog.h"
#include "format/font_list.h"
#include "format/font_validation.h"
#include "layout/formatting_ic_cache.h"

namespace qd {
namespace {

// Runs the font page on a FontPageData that the page's descriptor points to. SelectFontDlg looks
// that record up afresh for each message, lets the common page handler answer first, then hands
// set-up to Start, notifications to Command and OK to Store. Colours and the attribute word go
// into the record as the user clicks, while size and face stay in their boxes until Store reads
// them. In the attribute word a bit in the low byte means set, and the same bit shifted up by
// eight means mixed; the check boxes and the underline list both rely on that layout.
constexpr UINT kHostTextBase = 3400;
const int kHostTextIds[] = {81, 82, 240, 87, 51, 88, 52, 241, kFontNormal, kFontBold, kFontItalic, kFontStrike, 84};
constexpr UINT kTextColourCaption = 198, kBackgroundCaption = 199;
constexpr int kFirstTitle = 240, kLastTitle = 241;
constexpr UINT kSizeInvalid = 20, kSizeTooLarge = 21;
// In twips, twentieths of a point: 32000 / 20 makes 1600 points the largest size Store accepts.
constexpr int32_t kLargestSize = 32000;
constexpr uint16_t kNormalBit = 0x1;
constexpr uint16_t kUnderlineBits = 0x8 | 0x20 | 0x40;
// Bits 1 to 6 and their mixed twins 9 to 14: bold, italic, strike out and the underline bits.
// Normal's own bit 0x1 is left out, because SettleNormal uses this mask to decide whether Normal
// may stay.
constexpr uint16_t kNotNormal = 0x7E7E;
constexpr UINT kUnderlineNames[] = {49, 50, 51, 52, 243};
// Indexed by the entry of the underline list, in step with kUnderlineNames and with the numbers
// UnderlineEntry returns, so the three must change together. 0x40 is combined with single or
// double: entry 3 is 0x8 | 0x40 = 0x48, entry 4 is 0x20 | 0x40 = 0x60.
constexpr uint16_t kUnderlineWords[] = {0, 0x8, 0x20, 0x48, 0x60};
constexpr struct {
  int box;
  uint16_t bit;
} kAttributeBoxes[] = {{kFontNormal, 0x1}, {kFontBold, 0x2}, {kFontItalic, 0x4}, {kFontStrike, 0x10}};

// Pointers borrowed from the page's descriptor for the length of one message; nothing here is
// owned or kept.
struct Page {
  FontPageData* data;
  const DialogHeader* header;
  bool hosted;
  UINT resolution;
};

// False when the window has no descriptor or the descriptor has no record. The output is then left
// as it was, so a caller must test the answer before it follows the pointers.
bool PageOf(HWND page, Page* out) {
  TabbedDialogDescriptor* d = DescriptorOfPage(page);
  if (d == nullptr || d->page_data == nullptr) return false;
  out->data = static_cast<FontPageData*>(d->page_data);
  out->header = &d->header;
  out->hosted = d->header.hosted != 0;
  out->resolution = PictureResolution(page, static_cast<UINT>(d->header.resolution));
  return true;
}

std::u16string ItemText(HWND box, int index) {
  const LRESULT n = SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n < 0) return {};
  // The length reported by the list excludes the terminator but the copy writes one, hence one
  // extra character here, which the second resize takes off again.
  std::u16string text(static_cast<size_t>(n) + 1, u'\0');
  SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  return text;
}

int Selection(HWND page, int box) { return static_cast<int>(SendDlgItemMessageW(page, box, CB_GETCURSEL, 0, 0)); }

// The sizes of the face (Arial for none): sorted with the small ones padded, neighbours of
// equal text removed, the padding taken off again.
void FillSizes(HWND page, const WCHAR* face, uint16_t device, uint16_t filter) {
  HWND box = GetDlgItem(page, kFontSize);
  // This also empties the edit part of the combo box, so a caller that wants to keep a typed size
  // must read it before the sizes are filled.
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  HDC dc = AcquireFormattingIC(device);
  FontQuery query = MakeFontQuery('m', filter);
  query.combo = box;
  (void)EnumerateFonts(dc, face != nullptr && face[0] != 0 ? face : u"Arial", DEFAULT_CHARSET, &query);
  (void)ReleaseFormattingIC(dc);
  // Only neighbours are compared, so this has to run while the padded entries are still in sorted
  // order.
  RemoveAdjacentDuplicates(box);
  const int count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::u16string text = ItemText(box, i);
    if (text.empty() || text[0] != u' ') continue;
    text.erase(0, text.find_first_not_of(u' '));
    SendMessageW(box, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
    // Inserting at the index just freed keeps the numeric order, because CB_INSERTSTRING does not
    // sort. CB_ADDSTRING in a sorted box would put "8" after "10" once the padding is gone.
    SendMessageW(box, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.c_str()));
  }
}

void FillFaces(HWND page, uint16_t device, uint16_t filter) {
  HDC dc = AcquireFormattingIC(device);
  HGLOBAL faces = ListInstalledFaceNames(dc, nullptr, filter);
  (void)ReleaseFormattingIC(dc);
  FillComboFromList(page, kFontFace, faces);
  // The list block belongs to this function and is no longer needed once the combo box has been
  // filled from it.
  if (faces != nullptr) GlobalFree(faces);
}

void ShowSize(HWND page, int32_t twips) {
  HWND box = GetDlgItem(page, kFontSize);
  std::u16string text;
  const auto digits = [](int value) {
    std::u16string s;
    for (char c : std::to_string(value)) s.push_back(static_cast<char16_t>(c));
    return s;
  };
  // A size that is not a whole number of points gets one decimal: 210 twips give 105 tenths, shown
  // as 10, the decimal separator and 5. It is written straight into the edit part. A whole size
  // such as 240 becomes "12" and is selected in the list when an entry has exactly that text.
  if (twips % 20 != 0) {
    const int tenths = twips / 2;
    text = digits(tenths / 10) + std::u16string(1, MeasureDecimalSeparator()) + digits(tenths % 10);
  } else {
    text = digits(twips / 20);
    const LRESULT found = SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (found >= 0) {
      SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
      return;
    }
  }
  SetWindowTextW(box, text.c_str());
}

// Set wins over mixed. For bold (0x2), a word of 0x2 gives a checked box, 0x200 an indeterminate
// one and 0 an empty one.
UINT CheckState(uint16_t word, uint16_t bit) {
  if ((word & bit) != 0) return BST_CHECKED;
  return (word & (bit << 8)) != 0 ? BST_INDETERMINATE : BST_UNCHECKED;
}

// Turns the attribute word into an index of the underline list. Entry 0 needs all underline bits,
// set and mixed, to be clear. If only mixed bits are present, as in 0x800, none of the tests for
// set bits match and the answer is -1, which leaves the list without a selection. Single is tested
// before double, so it wins if both are set.
int UnderlineEntry(uint16_t word) {
  constexpr uint16_t kSingle = 0x8, kDouble = 0x20, kWords = 0x40;
  if ((word & (kUnderlineBits | (kUnderlineBits << 8))) == 0) return 0;
  if ((word & kSingle) != 0 && (word & kWords) == 0) return 1;
  if ((word & kDouble) != 0 && (word & kWords) == 0) return 2;
  if ((word & kSingle) != 0 && (word & kWords) != 0) return 3;
  if ((word & kDouble) != 0 && (word & kWords) != 0) return 4;
  return -1;
}

void ShowAttributes(HWND page, uint16_t word) {
  for (const auto& box : kAttributeBoxes) CheckDlgButton(page, box.box, CheckState(word, box.bit));
  SendDlgItemMessageW(page, kFontUnderline, CB_SETCURSEL, static_cast<WPARAM>(UnderlineEntry(word)), 0);
}

void Start(HWND page, const Page& p) {
  FontPageData& data = *p.data;
  if (p.header->language == kHostTextLanguage) {
    SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(p.header->string_module), page, kHostTextIds,
                           static_cast<int>(std::size(kHostTextIds)), kHostTextBase, false);
  }
  const uint16_t filter = data.font_options & kFilterMask;
  // The lists are filled before the face and the size are shown, because both are looked up among
  // the entries, and filling the sizes would wipe a size already shown.
  FillFaces(page, data.formatting_device, filter);
  FillSizes(page, data.face, data.formatting_device, filter);
  data.face[31] = 0;
  if (data.face[0] != 0) {
    // Only an entry equal to the face is selected (any case), so that an untouched OK never
    // turns a face into a longer one that begins with it.
    HWND box = GetDlgItem(page, kFontFace);
    const LRESULT found =
        SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(data.face));
    if (found >= 0) SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
    else SetWindowTextW(box, data.face);
  }
  if (data.size != 0) ShowSize(page, data.size);
  for (UINT id : kUnderlineNames) {
    // The names go in by position and are later selected by index, so the list must keep this
    // order. The loaded text is a temporary that lives until SendMessageW returns, which is long
    // enough for the call.
    SendDlgItemMessageW(page, kFontUnderline, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadDialogText(id, p.header).c_str()));
  }
  ShowAttributes(page, data.attributes);
  // One colour request serves both "other colour" buttons; Command passes it on together with the
  // colour that is to be changed.
  data.request.lStructSize = sizeof(CHOOSECOLORW);
  data.request.hwndOwner = page;
  data.request.lpCustColors = ProcessCustomColours();
  FillColorCombo(page, kFontTextColour, data.text_colour, p.header->language, p.header->string_module);
  FillColorCombo(page, kFontBackground, data.background_colour, p.header->language, p.header->string_module);
}

// The first size entry not smaller than the one selected before (the last when all are).
void FaceChosen(HWND page, const Page& p) {
  HWND faces = GetDlgItem(page, kFontFace);
  HWND sizes = GetDlgItem(page, kFontSize);
  const int face_index = Selection(page, kFontFace);
  if (face_index < 0) return;
  const int size_index = Selection(page, kFontSize);
  // Read before FillSizes, which clears the edit part along with the list.
  WCHAR typed[32] = {};
  GetWindowTextW(sizes, typed, 32);
  // A text typed over the selected entry counts as typed: our combo box keeps its list
  // selection while the user types.
  std::u16string before = size_index >= 0 ? ItemText(sizes, size_index) : std::u16string();
  if (before != typed) before.clear();
  const std::u16string face = ItemText(faces, face_index);
  FillSizes(page, face.c_str(), p.data->formatting_device, 0);
  if (before.empty()) {
    SetWindowTextW(sizes, typed);  // a typed size stays as it was typed
    return;
  }
  // Only the leading whole number is compared. With "12" chosen before and a new list of 10, 14
  // and 18, the entry 14 is selected.
  const int wanted = std::atoi(std::string(before.begin(), before.end()).c_str());
  const int count = static_cast<int>(SendMessageW(sizes, CB_GETCOUNT, 0, 0));
  // Starts at the last entry for the case that all sizes are smaller. An empty list gives -1, and
  // then nothing is selected.
  int chosen = count - 1;
  for (int i = 0; i < count; ++i) {
    const std::u16string t = ItemText(sizes, i);
    if (std::atoi(std::string(t.begin(), t.end()).c_str()) >= wanted) {
      chosen = i;
      break;
    }
  }
  if (chosen >= 0) SendMessageW(sizes, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

// After a box or the underline changed: Normal follows whether anything else is set.
void SettleNormal(HWND page, FontPageData* data) {
  // Normal excludes the rest. Ticking Bold on 0x1 makes 0x3, which becomes 0x2 here; unticking it
  // again leaves 0, which becomes 0x1. A mixed bit counts as something set, so it too switches
  // Normal off.
  if ((data->attributes & kNotNormal) != 0) {
    data->attributes = static_cast<uint16_t>(data->attributes & ~kNormalBit);
    CheckDlgButton(page, kFontNormal, BST_UNCHECKED);
  } else {
    data->attributes = kNormalBit;
    CheckDlgButton(page, kFontNormal, BST_CHECKED);
  }
}

void AttributeClicked(HWND page, FontPageData* data, int box, uint16_t bit) {
  const UINT state = IsDlgButtonChecked(page, box);
  const auto mixed = static_cast<uint16_t>(bit << 8);
  // Both forms of the attribute are cleared before at most one is put back, so set and mixed
  // cannot stand side by side. For italic these are 0x4 and 0x400; an unchecked box leaves both at
  // zero.
  uint16_t word = static_cast<uint16_t>(data->attributes & ~(bit | mixed));
  if (state == BST_CHECKED) word |= bit;
  else if (state == BST_INDETERMINATE) word |= mixed;
  data->attributes = word;
  SettleNormal(page, data);
}

COLORREF ComboColour(HWND page, int combo) {
  const auto index = SendDlgItemMessageW(page, combo, CB_GETCURSEL, 0, 0);
  if (index < 0) return kMixedColour;  // nothing chosen: no colour to take
  return static_cast<COLORREF>(SendDlgItemMessageW(page, combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

bool Command(HWND page, const Page& p, int id, UINT code) {
  FontPageData& data = *p.data;
  switch (id) {
    case kFontFace:
      if (code == CBN_SELCHANGE) FaceChosen(page, p);
      return true;
    case kFontTextColour:
    case kFontBackground:
      if (code == CBN_SELENDOK || code == CBN_SETFOCUS) {
        COLORREF colour = ComboColour(page, id);
        // With no entry chosen, or the mixed entry, the stored colour stays as it is, so merely
        // tabbing through the box does not flatten mixed colours.
        if (colour == kMixedColour) return true;
        if (id == kFontTextColour) {
          data.text_colour = colour;
        } else {
          // The automatic entry has a different meaning for a background, so it is stored as
          // kBeneathColour; the text colour keeps kAutoColour.
          data.background_colour = colour == kAutoColour ? kBeneathColour : colour;
        }
      }
      return true;
    case kFontOtherText:
    case kFontOtherBackground: {
      const bool text = id == kFontOtherText;
      HWND notify = GetParent(page) != nullptr ? GetParent(page) : page;
      // The chooser is given the address of the field inside the record, and each button has its
      // own chooser slot: 0 for text, 1 for background.
      COLORREF* colour = text ? &data.text_colour : &data.background_colour;
      (void)OpenColorChooserFromCombo(page, notify, text ? kFontTextColour : kFontBackground, id, colour,
                                      &data.request, GetSysColor(text ? COLOR_WINDOWTEXT : COLOR_WINDOW),
                                      &data.choosers[text ? 0 : 1], p.header,
                                      text ? kTextColourCaption : kBackgroundCaption);
      return true;
    }
    case kFontNormal:
      // Choosing Normal drops all other attributes, mixed ones included, and redraws the boxes and
      // the underline list from the new word. If Normal is already set there is nothing to drop.
      if (code == BN_CLICKED && (data.attributes & kNormalBit) == 0) {
        data.attributes = kNormalBit;
        ShowAttributes(page, data.attributes);
      }
      return true;
    case kFontBold:
    case kFontItalic:
    case kFontStrike:
      if (code == BN_CLICKED) {
        for (const auto& box : kAttributeBoxes) {
          if (box.box == id) AttributeClicked(page, &data, id, box.bit);
        }
      }
      return true;
    case kFontUnderline:
      if (code == CBN_SELCHANGE) {
        const int s = Selection(page, kFontUnderline);
        // No selection arrives as -1, and the test keeps it from indexing the table.
        if (s < 0 || s >= static_cast<int>(std::size(kUnderlineWords))) return true;
        // Set and mixed underline bits go together, so a choice ends the mixed state. From 0x802,
        // choosing entry 2 leaves bold 0x2 and adds 0x20, giving 0x22.
        data.attributes = static_cast<uint16_t>(data.attributes & ~(kUnderlineBits | (kUnderlineBits << 8)));
        data.attributes |= kUnderlineWords[s];
        SettleNormal(page, &data);
      }
      return true;
    default: return false;
  }
}

// Validates and stores the size and the face; false when it refused.
bool Store(HWND page, const Page& p) {
  FontPageData& data = *p.data;
  // Zero means that no size was given: it stays when the box is empty, and Start shows no size for
  // it.
  data.size = 0;
  WCHAR text[81] = {};
  GetDlgItemTextW(page, kFontSize, text, 81);
  int thousandths = 0;
  const int parsed = ParseMeasure(text, false, &thousandths);
  if (parsed < 0) {
    ShowDialogMessageById(page, kSizeInvalid, kFontSize, p.header, p.hosted);
    return false;
  }
  if (parsed > 0) {
    // The parsed value is in thousandths of a point and a twip is 50 of them: 10.5 points read as
    // 10500 become 210 twips.
    const int twips = thousandths / 50;
    if (twips > kLargestSize) {
      ShowDialogMessageById(page, kSizeTooLarge, kFontSize, p.header, p.hosted);
      return false;
    }
    data.size = twips;
  }
  std::memset(data.face, 0, sizeof(data.face));
  // The count of 32 includes the terminator, so at most 31 characters of a face name are kept.
  GetDlgItemTextW(page, kFontFace, data.face, 32);
  data.face[31] = 0;
  return true;
}

}  // namespace

INT_PTR CALLBACK SelectFontDlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  Page p{};
  const bool has = PageOf(page, &p);
  INT_PTR answer = FALSE;
  // Comes before the switch, so a message the common handler has answered never reaches the cases
  // below. Without a record the resolution is passed as 0, since the header pointer is null then.
  if (AnswerCommonPageMessage(page, message, wparam, lparam, has, has ? static_cast<UINT>(p.header->resolution) : 0,
                              &answer)) {
    return answer;
  }
  switch (message) {
    case WM_INITDIALOG:
      if (has) Start(page, p);  // the descriptor is the host's while the page is created
      return TRUE;
    case WM_MEASUREITEM:
      return has && MeasureColorComboItem(lparam, kFontTextColour, kFontBackground, p.resolution) ? TRUE : FALSE;
    case WM_DPICHANGED_BEFOREPARENT:
      if (has) SetColorComboItemHeights(page, kFontTextColour, kFontBackground, p.resolution);
      return TRUE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (!has || item == nullptr) return FALSE;
      const int id = static_cast<int>(item->CtlID);
      if (id >= kFirstTitle && id <= kLastTitle) {
        // The rule is drawn only when the whole control is to be painted; changes of focus or
        // selection are still reported as handled.
        if ((item->itemAction & ODA_DRAWENTIRE) != 0) DrawTitleRule(page, id, *item, p.resolution);
        return TRUE;
      }
      if (id == kFontTextColour || id == kFontBackground) {
        DrawColorComboItem(*item, GetSysColor(id == kFontTextColour ? COLOR_WINDOWTEXT : COLOR_WINDOW), p.resolution);
        return TRUE;
      }
      return FALSE;
    }
    case WM_COMMAND:
      if (!has) return FALSE;
      if (LOWORD(wparam) == IDOK) {
        // A dialog procedure returns a message's result through DWLP_MSGRESULT, which counts only
        // if the procedure itself returns TRUE. Here 0 means that the values were stored and 1
        // that the page refused them.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, Store(page, p) ? 0 : 1);
        return TRUE;
      }
      return Command(page, p, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

}  // namespace qd
