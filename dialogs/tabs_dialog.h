// The tabs dialog (template 6): up to fourteen tab stops in an owner-drawn list, each with a
// position, an alignment and a leader, and an optional right-most tab. The list is the working
// state; OK writes it into the record's set. Modal it ends with 1 (OK) or 0; hosted it applies
// the set with QDM_SETTABSTOPS, or, nested, reports its result to the opener.
#pragma once

#include <cstdint>

#include "dialogs/open_dialog.h"
#include "qdwin/windows.h"

namespace qd {

// Controls of template 6.
enum TabsControl : int {
  kTabPositionBox = 11,
  kTabLeaderList = 12,
  kTabLeftRadio = 31,
  kTabCentredRadio = 32,
  kTabRightRadio = 33,
  kTabDecimalRadio = 34,
  kTabRightMostCheck = 41,
  kTabAdd = 51,
  kTabDelete = 52,
  kTabDeleteAll = 53,
  kTabUnitName = 71,
};

// The dialog's record, zero-filled global memory: its owner frees it (OpenDialog after a modal
// run, the dialog itself when hosted).
struct TabsDialogRecord {
  DialogHeader header;
  TabStop tabs[kTabStopCount];
  int16_t largest_position;
  int32_t unit;
  uint32_t opener_button;
  uint32_t result;  // 1 OK, 2 Cancel
  HWND opener_window;
};

// An entry's item value: position (low 16 bits), type (bits 16 to 23), leader (bits 24 to 31,
// 15: none chosen).
constexpr uint32_t TabItemValue(const TabStop& stop) {
  return static_cast<uint16_t>(stop.position) | static_cast<uint32_t>(stop.type) << 16 |
         static_cast<uint32_t>(stop.leader) << 24;
}

INT_PTR CALLBACK TabDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Draws one entry of the stop list (on a DC, or on SVG with the owner-draw mark).
void DrawTabListItem(const DRAWITEMSTRUCT& item, UINT resolution);

}  // namespace qd
