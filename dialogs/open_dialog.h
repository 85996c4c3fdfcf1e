// OpenDialog: the road by which message handlers open the built-in dialogs.
//
// Least form: no dialog window exists yet, so every kind answers 0 ("failed") and leaves the
// value record untouched. Modal answers: 0 failed, 1 cancelled, 2 confirmed (values written
// back); a hosted dialog answers its window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/editor_instance.h"
#include "format/paragraph_format.h"

namespace qd {

#pragma pack(push, 1)
// The leading fields of every dialog value record.
struct DialogHeader {
  int16_t language;
  uint8_t padding[6];
  HANDLE string_module;  // resource module, or the text callback for language 20000
  HWND owner;
  int32_t hosted;
  int32_t host_setting;
  int32_t resolution;
  int32_t first_page;
};
static_assert(sizeof(DialogHeader) == 40);
static_assert(offsetof(DialogHeader, string_module) == 8 && offsetof(DialogHeader, first_page) == 36);

// The value record of the tabs dialog: the common tab set and the text width it may use.
struct TabsDialogValues {
  DialogHeader header;
  TabStop tabs[kTabStopCount];
  int32_t text_width;
};
static_assert(sizeof(TabsDialogValues) == 100);
#pragma pack(pop)

constexpr int QDDLG_FONT = 3;
constexpr int QDDLG_PARAGRAPH = 6;
constexpr int QDDLG_BULLETS = 21;
constexpr int QDDLG_TABS = 22;
constexpr int QDDLG_STYLES = 23;
constexpr int QDDLG_PAGESETUP = 25;
constexpr int QDDLG_LANGUAGE = 28;
constexpr int QDDLG_FINDREPLACE = 30;
constexpr int QDDLG_COLOR = 31;

constexpr LRESULT kDialogFailed = 0;
constexpr LRESULT kDialogCancelled = 1;
constexpr LRESULT kDialogConfirmed = 2;

LRESULT OpenDialog(CEditorInstance* instance, int kind, int reserved, void* values);

// The header every dialog's value record starts with, from the window and its instance: the
// language, the text source, the window as owner, the hosted flag, the host setting, the dialog
// resolution (96 when the window has none of its own) and the page to show first.
void FillDialogHeader(HWND owner, const CEditorInstance* instance, bool hosted, int32_t first_page,
                      DialogHeader* header);

}  // namespace qd
