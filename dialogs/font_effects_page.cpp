// Page 2 of the font dialog: sub- and superscript, raised or lowered position, character
// spacing, capitals and horizontal scaling. A list left unselected keeps its value (mixed).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "core/localized_strings.h"
#include "dialogs/border_preview.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/dialog_units.h"
#include "dialogs/font_dialog.h"
#include "dialogs/hosted_dialog.h"

namespace qd {
namespace {

constexpr UINT kHostTextBase = 4700;
const int kHostTextIds[] = {240, 81, 82, 83, 84, 85, 86, 87, 241, 88, 89, 90};
constexpr int kFirstTitle = 240, kLastTitle = 241;
// Equals -32768, far outside the offsets of -960 to 960 twips that the page can store, so it
// cannot be mistaken for a real one.
constexpr int16_t kMixed = static_cast<int16_t>(0x8000);
// Likewise above the largest scaling of 1000 that ReadScaling stores.
constexpr uint16_t kMixedScaling = 0xFFFF;
constexpr int kLargestOffset = 960;  // 48 points
// In twips: 3 points for the position and 1 point for the spacing, offered when an offset is first
// switched on.
constexpr int kStartPosition = 60, kStartSpacing = 20;
constexpr UINT kOffsetTooLarge = 11;
// Each mask is the union of its word table below: 0x10000 with bits 1, 2, 4 and 8, and 0x20000
// with 0x10, 0x20 and 0x40. A new word has to be added to its mask as well.
constexpr int32_t kScriptGroup = 0x1000F, kCapitalsGroup = 0x20070;
// The index in these tables is the index in the list box, so their order must match the strings
// that Start adds.
constexpr int32_t kScriptWords[] = {0x10000, 0x1, 0x2, 0x4, 0x8};
constexpr int32_t kCapitalWords[] = {0x20000, 0x10, 0x20, 0x40};
constexpr int kNormal = 0;  // first entry of the position and spacing lists

// Pointers borrowed from the host's descriptor; FontTab2Dlg fetches them anew for each message and
// does not own them.
struct Page {
  FontPageData* data;
  const DialogHeader* header;
  bool hosted;
};

bool PageOf(HWND page, Page* out) {
  TabbedDialogDescriptor* d = DescriptorOfPage(page);
  if (d == nullptr || d->page_data == nullptr) return false;
  out->data = static_cast<FontPageData*>(d->page_data);
  out->header = &d->header;
  out->hosted = d->header.hosted != 0;
  return true;
}

// The order of the ids decides the list index, on which the word tables, kNormal and the sign of
// an offset depend.
void Fill(HWND page, int list, std::initializer_list<UINT> ids, const DialogHeader* header) {
  for (UINT id : ids) {
    WCHAR text[128] = {};
    (void)LoadLocalizedString(id, text, 128, static_cast<uint16_t>(header->language), header->string_module);
    SendDlgItemMessageW(page, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
}

int Selection(HWND page, int list) { return static_cast<int>(SendDlgItemMessageW(page, list, CB_GETCURSEL, 0, 0)); }
void Select(HWND page, int list, int index) {
  SendDlgItemMessageW(page, list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The entry of the first set bit of the group, tested in the order of the words (the
// group's none word first); -1 when no bit of the group is set.
int GroupEntry(int32_t effects, int32_t group, const int32_t* words, int count) {
  if ((effects & group) == 0) return -1;
  for (int i = 1; i < count; ++i) {
    if ((effects & words[i]) != 0) return i;
  }
  // Only the none word is set, which is the first entry: 0x10000 gives 0, whereas 0x10002 would
  // have returned 2 in the loop.
  return 0;
}

// The position or spacing: the list entry from the sign, the amount in points.
void InitOffset(HWND page, int list, int field, int updown, int16_t value) {
  // Disabled first, so that a mixed value leaves the amount locked and the list without a
  // selection, which ReadOffset takes as unchanged.
  EnableWindow(GetDlgItem(page, field), FALSE);
  if (value == kMixed) return;
  const int amount = std::abs(static_cast<int>(value));
  // The amount goes in without its sign, which the list entry carries: -60 twips shows as 3.0 with
  // entry 2 selected. Zero leaves the field blank.
  InitMeasureSpin(page, updown, field, amount, 0, kLargestOffset, kUnitPoints, value == 0 ? kShowEmpty : 0);
  if (value != 0) EnableWindow(GetDlgItem(page, field), TRUE);
  Select(page, list, value == 0 ? 0 : value > 0 ? 1 : 2);
}

void Start(HWND page, const Page& p) {
  const FontPageData& data = *p.data;
  if (p.header->language == kHostTextLanguage) {
    SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(p.header->string_module), page, kHostTextIds,
                           static_cast<int>(std::size(kHostTextIds)), kHostTextBase, false);
  }
  Fill(page, kFontScript, {228, 229, 230, 231, 232}, p.header);
  Fill(page, kFontPosition, {233, 234, 235}, p.header);
  Fill(page, kFontSpacing, {236, 237, 238}, p.header);
  Fill(page, kFontCapitals, {239, 240, 241, 242}, p.header);
  Select(page, kFontScript,
         GroupEntry(data.effects, kScriptGroup, kScriptWords, static_cast<int>(std::size(kScriptWords))));
  InitOffset(page, kFontPosition, kFontPositionAmount, kFontPositionUpDown, data.baseline);
  InitOffset(page, kFontSpacing, kFontSpacingAmount, kFontSpacingUpDown, data.spacing);
  Select(page, kFontCapitals,
         GroupEntry(data.effects, kCapitalsGroup, kCapitalWords, static_cast<int>(std::size(kCapitalWords))));
  HWND updown = GetDlgItem(page, kFontScalingUpDown);
  SendMessageW(updown, UDM_SETRANGE32, 1, 1000);
  UDACCEL step{0, 10};
  SendMessageW(updown, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&step));
  // A mixed scaling leaves the field empty; ReadScaling then refuses the empty text and the mixed
  // value survives.
  if (data.scaling != kMixedScaling) {
    SendMessageW(updown, UDM_SETPOS32, 0, data.scaling);
    SetDlgItemInt(page, kFontScaling, data.scaling, FALSE);
  } else {
    SetDlgItemTextW(page, kFontScaling, u"");
  }
}

void OffsetChosen(HWND page, int list, int field, int updown, int start) {
  const int s = Selection(page, list);
  if (s < 0) return;
  // A disabled field has no amount yet and gets the start value. An enabled one keeps what was
  // typed when the user switches between the two signed entries.
  if (IsWindowEnabled(GetDlgItem(page, field)) == FALSE) {
    InitMeasureSpin(page, updown, field, start, 0, kLargestOffset, kUnitPoints, 0);
  }
  if (s == kNormal) SetDlgItemTextW(page, field, u"");
  EnableWindow(GetDlgItem(page, field), s != kNormal ? TRUE : FALSE);
}

// The offset of the selected entry, or false after the message when the amount is unreadable
// or too large; an unselected list keeps the value.
bool ReadOffset(HWND page, const Page& p, int list, int field, int16_t* value) {
  const int s = Selection(page, list);
  if (s < 0) return true;
  if (s == kNormal) {
    *value = 0;
    return true;
  }
  int amount = 0;
  // The empty field is let through as -1 so that the range test rejects it with the same message
  // as a bad text. A typed minus is invalid here, since the sign comes from the list; 960 twips
  // itself is accepted.
  if (ReadMeasureField(page, field, &amount, kUnitPoints, kAllowEmpty) == 0 || amount < 0 || amount > kLargestOffset) {
    ShowDialogMessageById(page, kOffsetTooLarge, field, p.header, p.hosted);
    return false;
  }
  *value = static_cast<int16_t>(s == 1 ? amount : -amount);
  return true;
}

// The scaling when the field holds an unsigned integer, clamped to 1 .. 1000.
bool ReadScaling(HWND page, uint16_t* scaling) {
  WCHAR text[81] = {};
  GetDlgItemTextW(page, kFontScaling, text, 81);
  if (text[0] == 0) return false;
  int64_t value = 0;
  for (const WCHAR* c = text; *c != 0; ++c) {
    if (*c < u'0' || *c > u'9') return false;
    // Capping at every digit keeps a long number from overflowing; the final clamp then only has
    // to raise 0 to 1.
    value = std::min<int64_t>(value * 10 + (*c - u'0'), 1000);
  }
  *scaling = static_cast<uint16_t>(std::clamp<int64_t>(value, 1, 1000));
  return true;
}

// Writes the controls into the shared page data in turn and stops at the first unreadable offset.
// What was stored before that point stays in the page data. An unreadable scaling does not stop it
// and simply keeps the old value.
bool Store(HWND page, const Page& p) {
  FontPageData& data = *p.data;
  // An unselected list answers -1 and keeps its bits; the upper bound protects the table access.
  if (const int s = Selection(page, kFontScript); s >= 0 && s < static_cast<int>(std::size(kScriptWords))) {
    // The whole group is cleared first, so one word remains: 0x10001 with entry 2 chosen becomes
    // 0x2.
    data.effects = (data.effects & ~kScriptGroup) | kScriptWords[s];
  }
  if (!ReadOffset(page, p, kFontPosition, kFontPositionAmount, &data.baseline)) return false;
  if (!ReadOffset(page, p, kFontSpacing, kFontSpacingAmount, &data.spacing)) return false;
  if (const int s = Selection(page, kFontCapitals); s >= 0 && s < static_cast<int>(std::size(kCapitalWords))) {
    data.effects = (data.effects & ~kCapitalsGroup) | kCapitalWords[s];
  }
  (void)ReadScaling(page, &data.scaling);
  return true;
}

}  // namespace

INT_PTR CALLBACK FontTab2Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  Page p{};
  const bool has = PageOf(page, &p);
  INT_PTR answer = FALSE;
  // Messages common to the pages are settled first; has tells whether the descriptor, and with it
  // the resolution, is available.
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
      if (!has || item == nullptr) return FALSE;
      const int id = static_cast<int>(item->CtlID);
      if (id < kFirstTitle || id > kLastTitle) return FALSE;
      if ((item->itemAction & ODA_DRAWENTIRE) != 0) {
        DrawTitleRule(page, id, *item, PictureResolution(page, static_cast<UINT>(p.header->resolution)));
      }
      return TRUE;
    }
    case WM_NOTIFY: {
      auto* change = reinterpret_cast<NMUPDOWN*>(lparam);
      if (!has || change == nullptr || change->hdr.code != UDN_DELTAPOS) return FALSE;
      const int id = static_cast<int>(change->hdr.idFrom);
      // The scaling up-down is left to its own stepping from the range and step set in Start; only
      // the two offsets hold decimal text.
      if (id != kFontPositionUpDown && id != kFontSpacingUpDown) return FALSE;
      // The unit and the coarse scale must match those given to InitMeasureSpin, or the range and
      // the text would be read in different units.
      StepMeasureSpin(page, id, change, kUnitPoints, 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (!has) return FALSE;
      if (LOWORD(wparam) == IDOK) {
        // The answer to the host travels in DWLP_MSGRESULT: 0 when the values were stored, 1 when
        // an offset was refused.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, Store(page, p) ? 0 : 1);
        return TRUE;
      }
      if (HIWORD(wparam) == CBN_SELCHANGE && LOWORD(wparam) == kFontPosition) {
        OffsetChosen(page, kFontPosition, kFontPositionAmount, kFontPositionUpDown, kStartPosition);
        return TRUE;
      }
      if (HIWORD(wparam) == CBN_SELCHANGE && LOWORD(wparam) == kFontSpacing) {
        OffsetChosen(page, kFontSpacing, kFontSpacingAmount, kFontSpacingUpDown, kStartSpacing);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace qd
