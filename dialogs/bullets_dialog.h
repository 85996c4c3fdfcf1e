// The bullets and numbering dialog (template 4): the list kind of the selected paragraphs
// (none, bullets, numbers, outline) with previews, and the edited level's positions,
// separator, level, bullet and numbering. Modal it ends with 1 (OK) or 0; hosted it applies
// the level with QDM_SETLISTATTRIBUTES, or, nested, reports its result to the opener.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/open_dialog.h"
#include "format/list_dialog.h"
#include "qdwin/windows.h"

namespace qd {

enum BulletsControl : int {
  kBulletSize = 11,
  kNumberStyle = 12,
  kNumberPrefix = 13,
  kNumberSuffix = 14,
  kSeparatorList = 15,
  kLevelList = 16,
  kStartAt = 21,
  kNumberPosition = 22,
  kTextPosition = 23,
  kRestartRadio = 34,
  kContinueRadio = 35,
  kNumberPositionSpin = 42,
  kTextPositionSpin = 43,
  kBulletOther = 51,
  kNumberPositionUnit = 79,
  kTextPositionUnit = 80,
  kKindNone = 200,
  kKindBullets = 201,
  kKindNumbers = 202,
  kKindOutline = 203,
  kFirstBulletButton = 204,
  kCustomBulletButton = 208,
};

inline constexpr UINT kBulletsTemplate = 4;
inline constexpr int kPresetBullets = 5;
inline constexpr uint16_t kPresetBulletCharacters[kPresetBullets] = {183, 45, 42, 168, 174};

// The dialog's record, zero-filled global memory: the header as every dialog reads it, the
// caller's values, then the working fields.
struct BulletsDialogRecord {
  DialogHeader header;
  ListChangeRecord values;
  uint16_t formatting_device;
  uint16_t font_options;
  int kind_button;  // 200 to 203, 0 none
  uint16_t bullets[kPresetBullets];
  int bullet_button;  // 204 to 208, 0 none
  WCHAR custom_face[32];
  HWND symbol_dialog;  // a nested hosted symbol dialog
  uint32_t opener_button;
  uint32_t result;  // 1 OK, 2 Cancel
  HWND opener_window;
};

INT_PTR CALLBACK ListParaDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// A new record for the values (their header becomes the dialog's), or null.
BulletsDialogRecord* NewBulletsDialogRecord(const ListChangeRecord& values, uint16_t device, uint16_t font_options);
// Modal: the EndDialog value; hosted: the window, or null (the record is then freed).
INT_PTR RunBulletsDialog(BulletsDialogRecord* record);
// OpenDialog's kind 21: 2, 1 or 0 modal (the kind and the edited level copied back on OK),
// the window hosted.
LRESULT OpenBulletsDialog(CEditorInstance* instance, ListChangeRecord* values);

// Owner drawing of the kind buttons (previews) and the bullet buttons.
void DrawBulletsItem(HWND dialog, const BulletsDialogRecord& record, const DRAWITEMSTRUCT& item, UINT resolution);

}  // namespace qd

namespace qd {

// What the previews show: the three labels of the numbered list, and the rows of the
// outline (3 to 6, each row's label following the one above).
std::u16string NumberPreviewLabel(const ListChangeRecord& values, int row);
std::vector<std::u16string> OutlinePreviewRows(const ListChangeRecord& values);

}  // namespace qd
