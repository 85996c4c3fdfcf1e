/*
 * Runs the table of contents dialog on one record. OpenTocDialog either shows it modally on the
 * caller's own record or gives a hosted window a global-memory copy that also takes over the
 * title. Start fills the controls from the record, and End reads them back on OK. A hosted dialog
 * then sends the choices to the owner itself and is destroyed, its WM_DESTROY freeing title and
 * copy; a modal one leaves the choices to its caller.
 */
#include "dialogs/toc_dialog.h"

#include <cstring>
#include <string>

#include "core/localized_strings.h"
#include "core/window_helpers.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/single_dialog.h"
#include "qd34.h"

namespace qd {
namespace {

constexpr UINT kTemplate = 34;
constexpr UINT kHostTextBase = 4600;
constexpr UINT kLevelText = 220;
constexpr UINT kLeaderNone = 125;
constexpr UINT kNoEntries = 223;
constexpr int kLevels = 10;
constexpr int kLevelTextLimit = 40;
constexpr int kTitleLimit = 259;
constexpr uint16_t kTocKind = 4;
constexpr uint16_t kRangeFieldSize = 105;
constexpr uint16_t kTocSettingsSize = 54;
constexpr uint8_t kTocPercent = 60;
constexpr LRESULT kNoHeadings = 1;
const int kHostTextIds[] = {240, 81, 82, 41, 42, 83, 241, 43, 84, 1, 2};
const char16_t* const kLeaderPatterns[] = {u"..........", u"\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7",
                                           u"----------", u"__________"};

TocDialogValues* RecordOf(HWND dialog) { return DialogRecord<TocDialogValues>(dialog); }

// The buffer holds 128 characters and limit + 1 is passed to the loader, so a limit must stay
// below 128; the callers use 40 and 80. A count of 0 or less becomes an empty string.
std::u16string Text(UINT id, const TocDialogValues* record, int limit) {
  WCHAR text[128] = {};
  const int n = LoadLocalizedString(id, text, limit + 1, static_cast<uint16_t>(record->header.language),
                                    record->header.string_module);
  return std::u16string(text, static_cast<size_t>(n > 0 ? n : 0));
}

void SetLeaderEnabled(HWND dialog, const TocDialogValues* record, bool on) {
  // An edited table keeps its leader: its list stays empty and unused.
  EnableDialogItem(dialog, kTocLeader, on && record->id == 0);
}

void Start(HWND dialog, TocDialogValues* record) {
  StartSingleDialog(dialog, &record->header, kHostTextIds, static_cast<int>(std::size(kHostTextIds)), kHostTextBase);
  const std::u16string level = Text(kLevelText, record, kLevelTextLimit);
  for (const int id : {kTocFirstLevel, kTocLastLevel}) {
    HWND list = GetDlgItem(dialog, id);
    for (int i = 1; i <= kLevels; ++i) {
      const std::string number = std::to_string(i);
      const std::u16string item = level + std::u16string(number.begin(), number.end());
      SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
  }
  // Levels count from 1 and list indexes from 0: level 3 selects index 2, and Read adds the 1
  // back.
  SendDlgItemMessageW(dialog, kTocFirstLevel, CB_SETCURSEL, static_cast<WPARAM>(record->first_level - 1), 0);
  SendDlgItemMessageW(dialog, kTocLastLevel, CB_SETCURSEL, static_cast<WPARAM>(record->last_level - 1), 0);
  const bool numbers = (record->options & kTocPageNumberOption) != 0;
  const bool right = (record->options & kTocRightAlignOption) != 0;
  CheckDlgButton(dialog, kTocPageNumbers, numbers ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kTocRightAligned, right ? BST_CHECKED : BST_UNCHECKED);
  EnableDialogItem(dialog, kTocRightAligned, numbers);
  // "No leader" goes in first, then the patterns in array order, so a list index equals the
  // record's leader value, as 3 for hyphens. This relies on the list not sorting its items.
  if (record->id == 0) {
    HWND leaders = GetDlgItem(dialog, kTocLeader);
    const std::u16string none = Text(kLeaderNone, record, 80);
    SendMessageW(leaders, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none.c_str()));
    for (const char16_t* pattern : kLeaderPatterns) SendMessageW(leaders, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pattern));
    SendMessageW(leaders, CB_SETCURSEL, record->leader, 0);
  }
  SetLeaderEnabled(dialog, record, numbers && right);
  CheckDlgButton(dialog, kTocHyperlinks, (record->options & kTocHyperlinkOption) != 0 ? BST_CHECKED : BST_UNCHECKED);
  SendDlgItemMessageW(dialog, kTocTitle, EM_SETLIMITTEXT, kTitleLimit, 0);
  SetDlgItemTextW(dialog, kTocTitle, record->title != nullptr ? record->title : u"");
}

// Overwrites the record from the controls, so End calls it while the window still exists. A list
// without a selection answers CB_ERR (-1), and the level already in the record then stays.
void Read(HWND dialog, TocDialogValues* record) {
  const auto first = static_cast<int>(SendDlgItemMessageW(dialog, kTocFirstLevel, CB_GETCURSEL, 0, 0));
  const auto last = static_cast<int>(SendDlgItemMessageW(dialog, kTocLastLevel, CB_GETCURSEL, 0, 0));
  if (first >= 0) record->first_level = static_cast<uint16_t>(first + 1);
  if (last >= 0) record->last_level = static_cast<uint16_t>(last + 1);
  // The options are rebuilt from zero, so a bit other than the three tested here does not survive
  // OK.
  uint16_t options = 0;
  if (IsChecked(dialog, kTocPageNumbers)) options |= kTocPageNumberOption;
  if (IsChecked(dialog, kTocHyperlinks)) options |= kTocHyperlinkOption;
  // A disabled box keeps its tick, so the enabled state is asked too: right alignment counts only
  // while page numbers are on.
  if (IsDialogItemEnabled(dialog, kTocRightAligned) && IsChecked(dialog, kTocRightAligned)) options |= kTocRightAlignOption;
  record->options = options;
  const auto leader = static_cast<int>(SendDlgItemMessageW(dialog, kTocLeader, CB_GETCURSEL, 0, 0));
  if (IsDialogItemEnabled(dialog, kTocLeader) && leader >= 0) record->leader = static_cast<uint8_t>(leader);
  const std::u16string title = DialogItemText(dialog, kTocTitle, kTitleLimit);
  // The new string is stored before the old one is freed. SysFreeString accepts the null title a
  // record may start with.
  BSTR old = record->title;
  record->title = SysAllocString(title.c_str());
  SysFreeString(old);
}

// Runs for hosted dialogs, after Read. A nonzero id changes that existing table, zero inserts a
// new one. The structures can live on the stack because SendMessageW returns after the owner has
// handled them.
void Apply(HWND dialog, TocDialogValues* record) {
  HWND owner = record->header.owner;
  if (record->id != 0) {
    RangeFieldInfo info{};
    info.size = kRangeFieldSize;
    info.kind = kTocKind;
    info.id = record->id;
    // Options go into the high word, the last level into bits 8 to 15 and the first level into the
    // low byte: levels 1 to 3 give 0x0301 in the low word. The leader is not sent.
    info.extra = static_cast<DWORD>(record->options) << 16 | static_cast<DWORD>(record->last_level) << 8 | record->first_level;
    info.second = record->title;
    info.user_value = -1;
    info.color = 0x80000000u;
    SendMessageW(owner, QDM_SETRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info));
    return;
  }
  TocSettings settings{};
  settings.size = kTocSettingsSize;
  settings.first_level = record->first_level;
  settings.last_level = record->last_level;
  settings.leader = record->leader;
  settings.options = record->options;
  settings.entry_flags = 1;
  settings.percent = kTocPercent;
  settings.title = record->title;
  if (SendMessageW(owner, QDM_INSERTTOC, 0, reinterpret_cast<LPARAM>(&settings)) == kNoHeadings) {
    ShowDialogMessageById(dialog, kNoEntries, 0, record, false);
  }
}

void End(HWND dialog, TocDialogValues* record, bool ok) {
  if (ok) Read(dialog, record);
  if (record->header.hosted == 0) {
    // With the slot cleared, the WM_DESTROY that follows finds no record, so the caller's record
    // is left alone.
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    EndDialog(dialog, ok ? 1 : 0);
    return;
  }
  if (ok) Apply(dialog, record);
  // The owner may have destroyed the dialog while handling the message, hence the check.
  // WM_DESTROY frees the hosted record, so record must not be touched after this line.
  if (IsWindow(dialog)) DestroyWindow(dialog);
}

}  // namespace

INT_PTR CALLBACK TOCInsertDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  TocDialogValues* record = RecordOf(dialog);
  INT_PTR answer = FALSE;
  if (AnswerCommonDialogMessage(dialog, message, wparam, lparam, record != nullptr ? &record->header : nullptr,
                                &answer)) {
    return answer;
  }
  switch (message) {
    case WM_INITDIALOG:
      if (lparam != 0) Start(dialog, reinterpret_cast<TocDialogValues*>(lparam));
      return TRUE;
    case WM_COMMAND: {
      if (record == nullptr || HIWORD(wparam) != BN_CLICKED) return FALSE;
      switch (LOWORD(wparam)) {
        case kTocPageNumbers: {
          const bool on = IsChecked(dialog, kTocPageNumbers);
          EnableDialogItem(dialog, kTocRightAligned, on);
          SetLeaderEnabled(dialog, record, on);
          return TRUE;
        }
        case kTocRightAligned: SetLeaderEnabled(dialog, record, IsChecked(dialog, kTocRightAligned)); return TRUE;
        case IDOK: End(dialog, record, true); return TRUE;
        case IDCANCEL: End(dialog, record, false); return TRUE;
        default: return FALSE;
      }
    }
    case WM_DESTROY:
      (void)HandleHostedDialogMessage(dialog, WM_DESTROY, 0, 0, 0);
      // The slot is cleared before the record is freed, so a later message such as WM_NCDESTROY
      // finds no freed pointer.
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      if (record != nullptr && record->header.hosted != 0) {
        SysFreeString(record->title);
        GlobalFree(GlobalHandle(record));
      }
      return FALSE;
    default:
      return FALSE;
  }
}

LRESULT OpenTocDialog(TocDialogValues* values) {
  const DialogHeader& h = values->header;
  if (h.hosted == 0) {
    const INT_PTR ended = RunModalDialog(TOCInsertDlg, kTemplate, h.language, h.string_module, h.owner, values);
    return ended == 1 ? kDialogConfirmed : kDialogCancelled;
  }
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof(TocDialogValues));
  if (block == nullptr) return 0;
  std::memcpy(block, values, sizeof(TocDialogValues));
  values->title = nullptr;  // the dialog's copy owns the title from now on
  HWND dialog = CreateHostedDialog(TOCInsertDlg, kTemplate, h.language, h.string_module, h.owner,
                                   static_cast<UINT>(h.resolution), block);
  // No window means no new owner: the title returns to the caller's record before the block is
  // freed.
  if (dialog == nullptr) {
    values->title = static_cast<TocDialogValues*>(block)->title;
    GlobalFree(block);
  }
  return reinterpret_cast<LRESULT>(dialog);
}

}  // namespace qd
