// OpenDialog: the road by which message handlers open the built-in dialogs.
//
// A handler fills a value record that starts with a DialogHeader and names the dialog kind;
// OpenDialog builds the dialog's own record, runs the dialog modally or creates it hosted,
// and after a modal OK copies the edited values back. Modal answers: 0 failed (no record, no
// memory, a kind that opens nothing or cannot run this way), 1 cancelled, 2 confirmed; the
// document-part kind answers 2 or 0. A hosted dialog answers its window (0 when none).
// Kinds whose dialogs are not built yet open nothing and answer 0.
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

// The value record of the font dialog (kind 3): the start page in the header, the values
// below; face, size and attributes travel in the window's scratch font list.
struct FontDialogValues {
  DialogHeader header;
  int16_t baseline;    // twips, 0x8000 mixed
  uint32_t colors[2];  // text and background, 0x80000000 mixed
  int32_t effects;
  int16_t spacing;     // twips, 0x8000 mixed
  uint16_t scaling;    // percent, 0xFFFF mixed
};
static_assert(sizeof(FontDialogValues) == 58);

// The value record of the colour dialog (kind 31): the colour in and out (0x80000000 mixed;
// 0x40000000 automatic and 0x50000000 the background beneath, both ways) and the target.
struct ColorDialogValues {
  DialogHeader header;
  uint32_t color;
  uint16_t target;
};
static_assert(sizeof(ColorDialogValues) == 46);
#pragma pack(pop)

constexpr int QDDLG_FONT = 3;
constexpr int QDDLG_PARAGRAPH = 6;
constexpr int QDDLG_BULLETS = 21;
constexpr int QDDLG_TABS = 22;
constexpr int QDDLG_STYLES = 23;
constexpr int QDDLG_PAGESETUP = 25;
constexpr int QDDLG_LANGUAGE = 28;
constexpr int QDDLG_TABLEATTRIBUTES = 13;
constexpr int QDDLG_OBJECTATTRIBUTES = 24;
constexpr int QDDLG_PAGENUMBER = 26;
constexpr int QDDLG_INSERTTABLE = 27;
constexpr int QDDLG_FINDREPLACE = 30;
constexpr int QDDLG_COLOR = 31;
constexpr int QDDLG_SYMBOL = 32;
constexpr int QDDLG_DOCPARTSELECTION = 36;
constexpr int QDDLG_TOCINSERT = 37;
constexpr int QDDLG_FORMFIELD = 38;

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
