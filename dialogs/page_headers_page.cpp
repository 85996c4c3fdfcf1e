// The headers and footers page: for the header, the first page's header, the footer and the
// first page's footer whether the scope has none, continues the previous section's or has its
// own; different odd and even pages; the four distances from the page edge. Each kind has
// three bits of which at most one is set; none set is mixed and shows no selection.
#include "dialogs/dialog_units.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/page_setup_pages.h"

namespace qd {
namespace {

constexpr UINT kHostTextBase = 3000;
const int kHostTextIds[] = {240, 81, 82, 83, 84, 241, 85, 86, 87, 88, 242, kEvenHeaders, kEvenFooters};
constexpr int kUnitLabels[] = {71, 72, 73, 74};
constexpr int kKindBoxes[4] = {kHeaderKind, kFirstHeaderKind, kFooterKind, kFirstFooterKind};
constexpr int kDistanceFields[4] = {kHeaderDistance, kFirstHeaderDistance, kFooterDistance, kFirstFooterDistance};
constexpr int kDistanceUpDowns[4] = {41, 42, 43, 44};
// Six strings follow from each base: three for the header and footer, the next three for the
// first-page kinds, so 145 to 150 and 151 to 156.
constexpr UINT kDocumentStrings = 145, kSectionStrings = 151;
// The complement of 0x3F3F808F, which joins the kind and even-page bits below. The orientation and
// section start bits of the margins page share this word and survive.
constexpr uint32_t kKeptBits = 0xC0C07F70;  // everything but the kind bits
constexpr uint32_t kEvenHeaderOwn = 0x80, kEvenHeaderContinued = 0x100000, kEvenHeaderNone = 0x10000000;
constexpr uint32_t kEvenFooterOwn = 0x8000, kEvenFooterContinued = 0x200000, kEvenFooterNone = 0x20000000;
constexpr int kEntryNone = 0, kEntryContinued = 1, kEntryOwn = 2;

// The kind is an index into kKindBoxes: for the footer, kind 2, the three bits are 0x4, 0x40000
// and 0x4000000.
constexpr uint32_t OwnBit(int kind) { return 1u << kind; }
constexpr uint32_t ContinuedBit(int kind) { return 0x10000u << kind; }
constexpr uint32_t NoneBit(int kind) { return 0x1000000u << kind; }

// The four distances lie one after another in the record, starting at header_distance, in the
// order of kDistanceFields. Index 2 is the footer's; a field put between them would shift the
// rest.
int32_t* Distances(SectionFormat& r) { return &r.header_distance; }
const int32_t* Distances(const SectionFormat& r) { return &r.header_distance; }

void ShowEvenBox(HWND page, int box, uint32_t flags, uint32_t checked, uint32_t unchecked) {
  const UINT state = (flags & checked) != 0     ? BST_CHECKED
                     : (flags & unchecked) != 0 ? BST_UNCHECKED
                                                : BST_INDETERMINATE;
  CheckDlgButton(page, box, state);
}

// Entry 0 of the header or footer box leaves nothing to differ on even pages.
void KindChosen(HWND page, int box) {
  const int even = box == kHeaderKind ? kEvenHeaders : kEvenFooters;
  const bool none = ComboSelection(page, box) == kEntryNone;
  // A cleared box makes EvenBits store the none bit. Choosing another entry later enables the box
  // but does not check it again.
  if (none) CheckDlgButton(page, even, BST_UNCHECKED);
  EnableWindow(GetDlgItem(page, even), none ? FALSE : TRUE);
}

void Load(HWND page, const SetupPage& p) {
  const SectionFormat& e = p.edited();
  const SectionFormat& ref = p.reference();
  // The texts differ between section and document scope, so the lists are emptied and filled again
  // on each load, before an entry is selected.
  const UINT base = p.record().scope == kScopeSection ? kSectionStrings : kDocumentStrings;
  for (int kind = 0; kind < 4; ++kind) {
    const int box = kKindBoxes[kind];
    SendDlgItemMessageW(page, box, CB_RESETCONTENT, 0, 0);
    AddDialogStrings(page, box, base + ((kind & 1) != 0 ? 3 : 0), 3, p.header);
    const int entry = (e.flags & NoneBit(kind)) != 0        ? kEntryNone
                      : (e.flags & ContinuedBit(kind)) != 0 ? kEntryContinued
                      : (e.flags & OwnBit(kind)) != 0       ? kEntryOwn
                                                            : -1;
    SelectCombo(page, box, entry);
  }
  ShowEvenBox(page, kEvenHeaders, e.flags, kEvenHeaderOwn | kEvenHeaderContinued, kEvenHeaderNone);
  ShowEvenBox(page, kEvenFooters, e.flags, kEvenFooterOwn | kEvenFooterContinued, kEvenFooterNone);
  // Unlike KindChosen this sets only the enabled state, so loading does not alter what the boxes
  // show.
  for (int box : {kHeaderKind, kFooterKind}) {
    const int even = box == kHeaderKind ? kEvenHeaders : kEvenFooters;
    EnableWindow(GetDlgItem(page, even), ComboSelection(page, box) == kEntryNone ? FALSE : TRUE);
  }
  for (int k = 0; k < 4; ++k) {
    ShowSetupLength(page, p, kDistanceFields[k], kDistanceUpDowns[k], Distances(e)[k], Distances(ref)[k],
                    ref.text_height);
  }
}

void Start(HWND page, const SetupPage& p) {
  StartSetupPage(page, p, kHostTextIds, static_cast<int>(std::size(kHostTextIds)), kHostTextBase, kUnitLabels,
                 static_cast<int>(std::size(kUnitLabels)), kHeadersScope);
  Load(page, p);
}

// Gives at most one bit: 0 for a mixed box, the none bit for an unchecked one. A checked box
// follows the kind list: own if that shows own, otherwise continued.
uint32_t EvenBits(HWND page, int box, int kind_box, uint32_t own, uint32_t continued, uint32_t none) {
  const UINT state = IsDlgButtonChecked(page, box);
  if (state == BST_INDETERMINATE) return 0;
  if (state == BST_UNCHECKED) return none;
  return ComboSelection(page, kind_box) == kEntryOwn ? own : continued;
}

// Bits and distances are collected first and the record is written at the end, so a refusal leaves
// it untouched.
bool Store(HWND page, const SetupPage& p) {
  SectionFormat& e = p.edited();
  uint32_t bits = 0;
  for (int kind = 0; kind < 4; ++kind) {
    switch (ComboSelection(page, kKindBoxes[kind])) {
      case kEntryNone:
        bits |= NoneBit(kind);
        break;
      case kEntryContinued:
        bits |= ContinuedBit(kind);
        break;
      case kEntryOwn:
        bits |= OwnBit(kind);
        break;
      default:
        break;  // mixed: each section keeps its own
    }
  }
  bits |= EvenBits(page, kEvenHeaders, kHeaderKind, kEvenHeaderOwn, kEvenHeaderContinued, kEvenHeaderNone);
  bits |= EvenBits(page, kEvenFooters, kFooterKind, kEvenFooterOwn, kEvenFooterContinued, kEvenFooterNone);
  // Without a known page height the reference's height sets the limit. A distance may take up to
  // half the page: for a height of 16838 the largest one accepted is 8419.
  const int32_t height = e.text_height > 0 ? e.text_height : p.reference().text_height;
  int32_t distances[4] = {};
  for (int k = 0; k < 4; ++k) {
    if (ReadSetupLength(page, p, kDistanceFields[k], &distances[k]) == 0) {
      return RefuseSetupPage(page, p, 19, kDistanceFields[k]);
    }
    if (distances[k] > height / 2) return RefuseSetupPage(page, p, 160, kDistanceFields[k]);
  }
  // A kind without a selection contributed no bit, so clearing its three bits here leaves it
  // mixed.
  e.flags = (e.flags & kKeptBits) | bits;
  for (int k = 0; k < 4; ++k) Distances(e)[k] = distances[k];
  return true;
}

}  // namespace

// Clicks on the even-page boxes need no handling, as Store reads their state. The first-page lists
// need none either, because no other control on the page depends on them.
INT_PTR CALLBACK SectTab2Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  SetupPage p{};
  const bool has = SetupPageOf(page, &p);
  INT_PTR answer = FALSE;
  if (AnswerSetupPageMessage(page, message, wparam, lparam, has, p, Store, &answer)) return answer;
  switch (message) {
    case WM_INITDIALOG:
      if (has) Start(page, p);
      return FALSE;  // the host places the focus: a picture button must not act on its own
    case WM_COMMAND: {
      if (!has || HIWORD(wparam) != CBN_SELCHANGE) return FALSE;
      const int id = LOWORD(wparam);
      if (id == kHeadersScope) {
        if (SetupScopeChosen(page, p, kHeadersScope)) Load(page, p);
        return TRUE;
      }
      if (id == kHeaderKind || id == kFooterKind) {
        KindChosen(page, id);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace qd
