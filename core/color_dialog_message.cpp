/*
 * Runs the colour dialog for one target and applies the choice. The current colour is read first
 * to preset the dialog, then a confirmed colour goes out through the matching set message. Reading
 * and applying share one order for the frame line and background targets: table cells first, and
 * paragraphs only when the table message answers 0. The window target uses the instance's
 * background colour instead.
 */
#include "core/color_dialog_message.h"

#include <cstring>

#include "core/message_families.h"
#include "core/record_initializers.h"
#include "dialogs/open_dialog.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "tables/table_attribute_record.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourDialogOpen = 0x100;
constexpr uint32_t kNoColor = 0x80000000;
constexpr uint32_t kAutomaticColor = 0x40000000;
constexpr UINT kGetTableAttributes = 1260;  // QDM_GETTABLEATTR
constexpr UINT kSetTableAttributes = 1261;  // QDM_SETTABLEATTR

bool IsCellTarget(uint16_t target) { return target == kColorTargetFrameLine || target == kColorTargetBackground; }

// The colour of the selected cells, else of the selected paragraphs, else of the window.
uint32_t CurrentColor(HWND window, CEditorInstance* instance, uint16_t target) {
  if (!IsCellTarget(target)) return instance->background_color;
  TableAttributeRecord cells{};
  (void)InitTableAttributes(&cells);
  if (HandleTableEditMessage(window, kGetTableAttributes, 0, reinterpret_cast<LPARAM>(&cells), instance) != 0) {
    return target == kColorTargetFrameLine ? cells.frame_color : cells.background_color;
  }
  // Preset to no colour, which is what the dialog shows if the paragraph message fills in nothing.
  uint32_t paragraph[2] = {kNoColor, kNoColor};  // background, frame line
  (void)HandleParagraphGetMessage(window, QDM_GETPARACOLORS, 0, reinterpret_cast<LPARAM>(paragraph), instance);
  return target == kColorTargetFrameLine ? paragraph[1] : paragraph[0];
}

void ApplyColor(HWND window, CEditorInstance* instance, uint16_t target, uint32_t color) {
  // The automatic colour is passed as a flag of 1 in wParam; any other colour goes with 0 there
  // and its value in lParam.
  if (!IsCellTarget(target)) {
    (void)HandleSettingMessage(window, QDM_SETBACKCOLOR, color == kAutomaticColor ? 1 : 0, color, instance);
    return;
  }
  TableAttributeRecord cells{};
  (void)InitTableAttributes(&cells);
  (target == kColorTargetFrameLine ? cells.frame_color : cells.background_color) = color;
  if (HandleTableEditMessage(window, kSetTableAttributes, 0, reinterpret_cast<LPARAM>(&cells), instance) != 0) return;
  uint32_t paragraph[2] = {kNoColor, kNoColor};
  // Only the target's slot gets the colour; the other keeps kNoColor.
  paragraph[target == kColorTargetFrameLine ? 1 : 0] = color;
  (void)HandleParagraphSetMessage(window, QDM_SETPARACOLORS, 0, reinterpret_cast<LPARAM>(paragraph), instance);
}

}  // namespace

LRESULT HandleColorDialog(HWND window, CEditorInstance* instance, WPARAM wparam) {
  const auto target = static_cast<uint16_t>(wparam & 0xFFFF);
  // For example, wParam 0x00010080 has low word 128, the frame line, and high word 1, so nothing
  // is applied.
  const bool only_ask = ((wparam >> 16) & 0xFFFF) == 1;
  if (!IsCellTarget(target) && target != kColorTargetWindow) return 0;
  ColorDialogValues values{};
  FillDialogHeader(window, instance, false, 0, &values.header);
  values.color = CurrentColor(window, instance, target);
  values.target = target;
  HWND focus = GetFocus();
  instance->behaviour_options |= kBehaviourDialogOpen;
  const LRESULT result = OpenDialog(instance, QDDLG_COLOR, 0, &values);
  instance->behaviour_options &= ~kBehaviourDialogOpen;
  // The window that had the focus may have been destroyed or hidden while the dialog ran, so it is
  // checked before it gets the focus back.
  if (focus != nullptr && IsWindow(focus) && IsWindowVisible(focus)) SetFocus(focus);
  if (result == kDialogConfirmed && !only_ask && values.color != kNoColor) ApplyColor(window, instance, target, values.color);
  return result;
}

}  // namespace qd
