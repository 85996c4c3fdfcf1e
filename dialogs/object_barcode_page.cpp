// The type and colour page of a barcode: background and barcode colours, transparency, the
// alignment of the code in its box, the rotation, the encoding and the text. The host
// proposes a text for a newly chosen type and checks the text on confirmation
// (QDN_BARCODETEXT); a rejected text keeps the page open with the host's message.
#include <algorithm>
#include <vector>

#include "core/owner_road.h"
#include "dialogs/colour_combo.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_units.h"
#include "dialogs/object_pages.h"
#include "qdwin/oleauto.h"

namespace qd {
namespace {

constexpr UINT kHostTextBase = 3500;
const int kHostTextIds[] = {240, 81, kColourOtherBackground, 82, 241, 84, kColourOtherLine, 85, 86, 87, 242, 89, 90};
constexpr int kTransparencyUpDown = 41, kRotationUpDown = 42;
constexpr UINT kHorizontalTexts = 120;  // "Left", "Right", "Centered"
constexpr UINT kVerticalTexts = 65;     // "Top", "Centered", "Bottom"
constexpr UINT kBackgroundCaption = 201;
constexpr uint16_t kBarcodeKind = 8;
// The first two are whole values the page sends in the request field; the last is a single bit it
// looks for in that same field after the host has answered.
constexpr DWORD kProposeText = 1, kCheckText = 2, kRejected = 0x10000;
constexpr int32_t kLargestRotation = 359;

// Box entries: horizontal 0 left, 1 right, 2 centred; vertical 0 top, 1 centred, 2 bottom.
struct Placement {
  int horizontal;
  int vertical;
};
// By alignment code 1 to 9.
constexpr Placement kPlacements[9] = {{0, 0}, {2, 0}, {1, 0}, {0, 1}, {2, 1}, {1, 1}, {2, 2}, {0, 2}, {1, 2}};

// Searches the table that Load reads by index, so both directions agree. The nine pairs are
// distinct and cover the 3 by 3 grid: centred (2) with bottom (2) is entry 6 and gives code 7.
// Zero comes back only for a pair outside the grid.
int CodeOf(int horizontal, int vertical) {
  for (int i = 0; i < 9; ++i) {
    if (kPlacements[i].horizontal == horizontal && kPlacements[i].vertical == vertical) return i + 1;
  }
  return 0;
}

// Expects names one after another, each ended by a zero, with an empty name closing the list. The
// position in the box gives the type number: entry 0 is type 1. The box is emptied first, so null
// or unlockable memory leaves it empty.
void FillTypes(HWND page, const ObjectDialogRecord& r) {
  HWND list = GetDlgItem(page, kBarcodeType);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  if (r.barcode_data == nullptr) return;
  const auto* names = static_cast<const WCHAR*>(GlobalLock(r.barcode_data));
  if (names == nullptr) return;
  // The size of the memory block bounds both loops, so a list without its closing zero is not read
  // past the end of the block.
  const size_t length = GlobalSize(r.barcode_data) / sizeof(WCHAR);
  size_t at = 0;
  while (at < length && names[at] != 0) {
    size_t end = at;
    while (end < length && names[end] != 0) ++end;
    if (end >= length) break;  // an unterminated name ends the list
    std::vector<WCHAR> name(names + at, names + end);
    name.push_back(0);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.data()));
    at = end + 1;
  }
  GlobalUnlock(r.barcode_data);
}

// Fills the size, object id and kind; the caller sets the rest beforehand. The host answers in the
// same structure, so callers read request and text after the call.
LRESULT AskHost(const ObjectPage& p, BarcodeTextRequest* request) {
  request->size = sizeof(BarcodeTextRequest);
  request->id = p.record().id;
  request->kind = kBarcodeKind;
  return NotifyOwnerOfWindow(p.header->owner, QDN_BARCODETEXT, 0, reinterpret_cast<LPARAM>(request));
}

void Load(HWND page, const ObjectPage& p) {
  const ObjectDialogRecord& r = p.record();
  FillColorCombo(page, kColourBackground, r.back_colour, p.header->language, p.header->string_module);
  FillColorCombo(page, kColourLine, r.barcode_value, p.header->language, p.header->string_module);
  ShowTransparency(page, p, kTransparencyUpDown, kBarcodeTransparency);
  AddDialogStrings(page, kBarcodeHorizontal, kHorizontalTexts, 3, p.header);
  AddDialogStrings(page, kBarcodeVertical, kVerticalTexts, 3, p.header);
  // Codes count from 1, the table from 0: code 5 reads entry 4, centred both ways. A code outside
  // 1 to 9 shows as left and top, and Store then writes code 1 if the boxes are left alone.
  const Placement placement =
      r.barcode_option >= 1 && r.barcode_option <= 9 ? kPlacements[r.barcode_option - 1] : Placement{0, 0};
  SelectObjectCombo(page, kBarcodeHorizontal, placement.horizontal);
  SelectObjectCombo(page, kBarcodeVertical, placement.vertical);
  ShowWholeNumber(page, kRotationUpDown, kBarcodeRotation, std::min<int32_t>(r.option, kLargestRotation), 0,
                  kLargestRotation);
  FillTypes(page, r);
  // Must follow FillTypes, which empties the list. Types count from 1; type 0 becomes -1, which
  // clears the selection.
  SendDlgItemMessageW(page, kBarcodeType, LB_SETCURSEL, static_cast<WPARAM>(r.barcode_type) - 1, 0);
  SetDlgItemTextW(page, kBarcodeText, r.barcode_text != nullptr ? r.barcode_text : u"");
}

void TypeChosen(HWND page, const ObjectPage& p) {
  const auto index = SendDlgItemMessageW(page, kBarcodeType, LB_GETCURSEL, 0, 0);
  if (index < 0) return;
  p.record().barcode_type = static_cast<WORD>(index + 1);
  BarcodeTextRequest request{};
  request.request = kProposeText;
  request.type = static_cast<DWORD>(index + 1);
  if (AskHost(p, &request) == 0) return;
  WCHAR* proposal = request.text;
  if (proposal != nullptr) {
    SetDlgItemTextW(page, kBarcodeText, proposal);
    // The proposal belongs to this page once the host has answered; the control has taken its own
    // copy of the characters by now.
    SysFreeString(proposal);
  }
}

// The new string passes to ReplaceBarcodeText. An empty or absent field asks for a string of
// length zero, not null. The buffer has one extra place because the limit of GetWindowTextW
// includes the closing zero.
WCHAR* FieldText(HWND page) {
  HWND field = GetDlgItem(page, kBarcodeText);
  const int length = field != nullptr ? GetWindowTextLengthW(field) : 0;
  std::vector<WCHAR> text(static_cast<size_t>(std::max(length, 0)) + 1, 0);
  const int n = length > 0 ? GetWindowTextW(field, text.data(), length + 1) : 0;
  return SysAllocStringLen(text.data(), static_cast<UINT>(std::max(n, 0)));
}

// Writes the copy as it goes, before the host has judged the text. After a refusal the colours,
// rotation and type already hold the page's values; only the text is taken back.
bool Store(HWND page, const ObjectPage& p) {
  ObjectDialogRecord& r = p.record();
  if (COLORREF colour = 0; ChosenColour(page, kColourBackground, &colour)) r.back_colour = colour;
  StoreTransparency(page, p, kBarcodeTransparency);
  if (COLORREF colour = 0; ChosenColour(page, kColourLine, &colour)) r.barcode_value = colour;
  const int horizontal = ObjectComboSelection(page, kBarcodeHorizontal);
  const int vertical = ObjectComboSelection(page, kBarcodeVertical);
  if (horizontal >= 0 && vertical >= 0) r.barcode_option = static_cast<WORD>(CodeOf(horizontal, vertical));
  if (int32_t rotation = 0; ReadWholeNumber(page, kBarcodeRotation, &rotation)) {
    r.option = static_cast<WORD>(std::min(rotation, kLargestRotation));
  }
  if (const auto type = SendDlgItemMessageW(page, kBarcodeType, LB_GETCURSEL, 0, 0); type >= 0) {
    r.barcode_type = static_cast<WORD>(type + 1);
  }
  ReplaceBarcodeText(p.data, FieldText(page));
  BarcodeTextRequest request{};
  request.request = kCheckText;
  request.type = r.barcode_type;
  request.text = r.barcode_text;
  (void)AskHost(p, &request);
  // The verdict is in request, not in the return value. It went out as 2, so a host that leaves it
  // alone accepts the text: 2 has no 0x10000 bit.
  const DWORD answer = request.request;
  if ((answer & kRejected) == 0) return true;
  WCHAR* message = request.text;
  ShowDialogMessage(page, message != nullptr ? message : u"", kBarcodeText, p.hosted);
  // If the host left text alone, message is still the record's own string, which the next call
  // deals with; freeing it here too would free it twice. The comparison has to come before
  // ReplaceBarcodeText changes the record.
  if (message != nullptr && message != r.barcode_text) SysFreeString(message);
  // Drops the refused string from the copy. The field keeps what was typed, and the next Store
  // builds a new string from it.
  ReplaceBarcodeText(p.data, nullptr);
  return false;
}

int UnitOf(const ObjectPage&, int, UINT* flags) {
  *flags = 0;
  return kUnitWholeNumbers;
}

bool Command(HWND page, const ObjectPage& p, int id, UINT code) {
  switch (id) {
    case kBarcodeType:
      if (code == LBN_SELCHANGE) TypeChosen(page, p);
      return true;
    case kColourOtherBackground:
      if (code == BN_CLICKED) ChooseOtherColour(page, p, kColourBackground, id, 0, kBackgroundCaption);
      return true;
    case kColourOtherLine:
      if (code == BN_CLICKED) ChooseOtherColour(page, p, kColourLine, id, 1, 0);
      return true;
    default:
      return false;
  }
}

}  // namespace

// The shared handler comes first; start-up and commands are left for the switch. has tells whether
// p was filled, and the cases below use p only when it is true.
INT_PTR CALLBACK ObjAttrTab5Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  ObjectPage p{};
  const bool has = ObjectPageOf(page, &p);
  INT_PTR answer = FALSE;
  if (AnswerObjectPageMessage(page, message, wparam, lparam, has, p, Store, UnitOf, &answer)) return answer;
  switch (message) {
    case WM_INITDIALOG:
      if (has) {
        StartObjectPage(page, p, kHostTextIds, static_cast<int>(std::size(kHostTextIds)), kHostTextBase, nullptr, 0);
        Load(page, p);
      }
      return FALSE;
    case WM_COMMAND:
      if (!has) return FALSE;
      return Command(page, p, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

}  // namespace qd
