// The modeless find and replace dialog (templates 27 and 28): it writes the texts straight
// into the buffers of the find/replace structure it is given and sends that structure to the
// structure's owner with QDM_FINDREPLACEEVENT for every button, and once with FR_DIALOGTERM
// when it goes, whichever way it goes.
#pragma once

#include <cstdint>

#include "dialogs/open_dialog.h"
#include "edit/find_dialog_record.h"
#include "qdwin/windows.h"

namespace qd {

// The standard flags the dialog reads besides the events and options.
constexpr uint32_t FR_SHOWHELP = 0x80;
constexpr uint32_t FR_ENABLEHOOK = 0x100;
constexpr uint32_t FR_ENABLETEMPLATE = 0x200;
constexpr uint32_t FR_NOUPDOWN = 0x400;
constexpr uint32_t FR_NOMATCHCASE = 0x800;
constexpr uint32_t FR_NOWHOLEWORD = 0x1000;
constexpr uint32_t FR_ENABLETEMPLATEHANDLE = 0x2000;
constexpr uint32_t FR_HIDEUPDOWN = 0x4000;
constexpr uint32_t FR_HIDEMATCHCASE = 0x8000;
constexpr uint32_t FR_HIDEWHOLEWORD = 0x10000;

enum FindReplaceControl : int {
  kFindText = 21,
  kReplaceText = 22,
  kFindMatchCase = 41,
  kFindWholeWord = 42,
  kFindSearchUp = 43,
  kFindMainText = 44,
  kFindTextFrames = 45,
  kFindHeadersFooters = 46,
  kFindFootnotes = 47,
  kFindReplaceOne = 51,
  kFindReplaceAll = 52,
};

#pragma pack(push, 1)
// The value record: the common header, then the structure the dialog edits.
struct FindReplaceDialogValues {
  DialogHeader header;
  FindReplaceFields* record;
};
static_assert(sizeof(FindReplaceDialogValues) == 48);
#pragma pack(pop)

INT_PTR CALLBACK FindReplaceDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// 1 when the dialog can run on the structure, else 0.
int InitFindReplaceDialog(HWND dialog, FindReplaceFields* record);
// The flags from the controls and the event, sent to the owner; the owner's answer.
LRESULT NotifyFindReplace(HWND dialog, FindReplaceFields* record, uint32_t event);
// The dialog window (hosted: off-screen until placed), or 0.
LRESULT OpenFindReplaceDialog(FindReplaceDialogValues* values);

}  // namespace qd
