// The launcher. The rules that hold for every kind come first (a record is needed, kinds
// outside the table open nothing, modeless-only kinds need the hosted flag, the document part
// dialog never runs hosted); then each built kind builds its record and runs.
#include "dialogs/open_dialog.h"

#include <algorithm>
#include <cstring>

#include "core/editor_instance.h"
#include "core/module_state.h"
#include "dialogs/bullets_dialog.h"
#include "dialogs/colour_chooser.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/document_part_dialog.h"
#include "dialogs/find_replace_dialog.h"
#include "dialogs/font_dialog.h"
#include "dialogs/form_field_dialog.h"
#include "dialogs/insert_table_dialog.h"
#include "dialogs/language_dialog.h"
#include "dialogs/object_attributes_dialog.h"
#include "dialogs/page_number_dialog.h"
#include "dialogs/page_setup_dialog.h"
#include "dialogs/paragraph_dialog.h"
#include "dialogs/password_dialogs.h"
#include "dialogs/styles_dialog.h"
#include "dialogs/symbol_dialog.h"
#include "dialogs/table_attributes_dialog.h"
#include "dialogs/tabs_dialog.h"
#include "dialogs/toc_dialog.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

// Template and string ids. The captions of the other colour targets follow the text colour's
// without a gap.
constexpr UINT kColourTemplate = 26;
constexpr UINT kTextColourCaption = 198;
constexpr UINT kTabsTemplate = 6;

// kModalOrHosted leaves the choice to the hosted flag in the record, kModelessOnly demands that it
// is set and kModalOnly that it is clear.
enum class Runs { kNothing, kModalOrHosted, kModelessOnly, kModalOnly };

// How a kind may run; kinds 3 to 38 outside the table open nothing.
Runs HowKindRuns(int kind) {
  // A new kind needs a case here as well as in the switch of OpenDialog; with only one of them it
  // still ends in kDialogFailed.
  switch (kind) {
    case QDDLG_FONT:
    case QDDLG_PARAGRAPH:
    case QDDLG_TABLEATTRIBUTES:
    case QDDLG_BULLETS:
    case QDDLG_TABS:
    case QDDLG_STYLES:
    case QDDLG_OBJECTATTRIBUTES:
    case QDDLG_PAGESETUP:
    case QDDLG_PAGENUMBER:
    case QDDLG_INSERTTABLE:
    case QDDLG_LANGUAGE:
    case QDDLG_COLOR:
    case 34:  // new password
    case 35:  // confirm password
    case QDDLG_TOCINSERT:
    case QDDLG_FORMFIELD:
      return Runs::kModalOrHosted;
    case QDDLG_FINDREPLACE:
    case QDDLG_SYMBOL:
      return Runs::kModelessOnly;
    case QDDLG_DOCPARTSELECTION:
      return Runs::kModalOnly;
    default:
      return Runs::kNothing;
  }
}

// The five targets map to the string ids 198 to 202; an unknown target gives 0.
UINT CaptionForTarget(uint16_t target) {
  switch (target) {
    case kTargetTextColour: return kTextColourCaption;
    case kTargetTextBackground: return kTextColourCaption + 1;
    case kTargetFrameLine: return kTextColourCaption + 2;
    case kTargetBackground: return kTextColourCaption + 3;
    case kTargetPage: return kTextColourCaption + 4;
    default: return 0;
  }
}

COLORREF AutomaticFor(uint16_t target) {
  // Text and frame lines take the window text colour; every other target, known or not, takes the
  // window colour.
  return GetSysColor(target == kTargetTextColour || target == kTargetFrameLine ? COLOR_WINDOWTEXT : COLOR_WINDOW);
}

// The colour beneath the text: the window's background, or the window colour when that is
// automatic or not set.
COLORREF BackgroundBeneath(const CEditorInstance* instance) {
  const COLORREF background = instance != nullptr ? instance->background_color : kAutoColour;
  // A plain RGB value has a zero high byte. Anything set there marks a special value, which cannot
  // be painted as it stands.
  if ((background & 0xFF000000u) != 0) return GetSysColor(COLOR_WINDOW);
  return background;
}

LRESULT OpenColourDialog(CEditorInstance* instance, ColorDialogValues* values) {
  // A fixed block's handle is its address, which allows the cast below. Zeroed memory leaves the
  // members of the record and its CHOOSECOLORW that are not set here at 0.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(ColorDialogRecord));
  if (block == nullptr) return kDialogFailed;
  auto* record = static_cast<ColorDialogRecord*>(block);
  record->header = values->header;
  record->target = values->target;
  record->automatic = AutomaticFor(values->target);
  record->background = BackgroundBeneath(instance);
  record->caption_id = CaptionForTarget(values->target);
  CHOOSECOLORW& request = record->embedded;
  request.lStructSize = sizeof(CHOOSECOLORW);
  request.hwndOwner = values->header.owner;
  request.lpCustColors = ProcessCustomColours();
  const uint32_t given = values->color;
  // The chooser works on real colours, so automatic and beneath are resolved here and turned back
  // into their special values after a confirmed run.
  request.rgbResult = given == kAutoColour     ? record->automatic
                      : given == kBeneathColour ? record->background
                                                : given;
  // A mixed value is no starting colour. It stays in rgbResult without CC_RGBINIT, so that it can
  // be recognised after the dialog.
  if (given != kMixedColour) request.Flags = CC_RGBINIT;
  // Points into the same block, so the record may not be copied or moved while it is in use.
  record->request = &record->embedded;
  const auto language = values->header.language;
  HANDLE module = values->header.string_module;
  if (values->header.hosted != 0) {
    // A hosted run returns the window and not a result code, and values->color is not written on
    // this path.
    HWND dialog = CreateHostedDialog(ChooseColorDlg, kColourTemplate, language, module, values->header.owner,
                                     static_cast<UINT>(values->header.resolution), record);
    // With no window made, the block is still ours to free, and the caller gets 0.
    if (dialog == nullptr) {
      GlobalFree(block);
      return 0;
    }
    // The block is not freed here, because the open dialog goes on using the record.
    return reinterpret_cast<LRESULT>(dialog);
  }
  // Returns only after the dialog has closed, so the record can be read and freed below.
  const INT_PTR ended = RunModalDialog(ChooseColorDlg, kColourTemplate, language, module, values->header.owner, record);
  if (ended == 1) {
    const COLORREF chosen = request.rgbResult;
    // The order of the tests matters. For a background target on a white window, beneath and
    // automatic can both be 0xFFFFFF, and beneath wins. A text or line target skips that test, so
    // the background's colour is not turned into beneath for it.
    const bool background_target = values->target == kTargetTextBackground || values->target == kTargetBackground;
    if (chosen == kMixedColour) values->color = kMixedColour;  // opened mixed and left alone
    else if (background_target && chosen == record->background) values->color = kBeneathColour;
    else if (chosen == record->automatic) values->color = kAutoColour;
    else values->color = chosen;
  }
  // request refers to memory inside the block, so the chosen colour has to be taken out before
  // this.
  GlobalFree(block);
  // Every end value other than 1 is reported as cancelled, and values->color then stays as the
  // caller gave it.
  return ended == 1 ? kDialogConfirmed : kDialogCancelled;
}

// The window's measurement unit, else the system's.
int32_t DialogUnitOf(const CEditorInstance* instance) {
  // A unit of 0 means that the window has none of its own. A null instance is allowed and also
  // takes the system's.
  if (instance != nullptr && instance->dialog_unit != 0) return instance->dialog_unit;
  return GetModuleState().measurement_system;
}

// Follows the same course as the colour dialog: the dialog works on a private record, and the
// caller's tabs change only after a confirmed modal run.
LRESULT OpenTabsDialog(CEditorInstance* instance, TabsDialogValues* values) {
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(TabsDialogRecord));
  if (block == nullptr) return kDialogFailed;
  auto* record = static_cast<TabsDialogRecord*>(block);
  record->header = values->header;
  // Sized by the record's array here and by the caller's on the way back, so the two arrays must
  // be equally large.
  std::memcpy(record->tabs, values->tabs, sizeof(record->tabs));
  // The field has 16 bits: a width of 40000 becomes 32767, where a bare cast would turn it
  // negative. A negative width becomes 0.
  record->largest_position = static_cast<int16_t>(std::clamp<int32_t>(values->text_width, 0, 0x7FFF));
  record->unit = DialogUnitOf(instance);
  const auto language = values->header.language;
  HANDLE module = values->header.string_module;
  if (values->header.hosted != 0) {
    HWND dialog = CreateHostedDialog(TabDlg, kTabsTemplate, language, module, values->header.owner,
                                     static_cast<UINT>(values->header.resolution), record);
    // A dialog that was made owns the record from now on.
    if (dialog == nullptr) GlobalFree(block);
    return reinterpret_cast<LRESULT>(dialog);
  }
  // The hosted case has returned above, so the record is still owned here and is freed on every
  // end of the modal run.
  const INT_PTR ended = RunModalDialog(TabDlg, kTabsTemplate, language, module, values->header.owner, record);
  // Must come before GlobalFree, as record->tabs lies in the block.
  if (ended == 1) std::memcpy(values->tabs, record->tabs, sizeof(values->tabs));
  GlobalFree(block);
  return ended == 1 ? kDialogConfirmed : kDialogCancelled;
}

}  // namespace

// values must point to the record type that belongs to kind, because each case casts it unchecked.
// For the colour and tab dialogs the result is a window when hosted, else one of the kDialog
// codes.
LRESULT OpenDialog(CEditorInstance* instance, int kind, int reserved, void* values) {
  if (values == nullptr) return kDialogFailed;
  const Runs runs = HowKindRuns(kind);
  // The list change record keeps the compact header of the list messages.
  const bool hosted = kind == QDDLG_BULLETS ? static_cast<const ListChangeRecord*>(values)->header.hosted != 0
                                            : static_cast<const DialogHeader*>(values)->hosted != 0;
  if (runs == Runs::kNothing) return kDialogFailed;
  // These two tests turn a mismatch between kind and flag into kDialogFailed before anything is
  // created.
  if (runs == Runs::kModelessOnly && !hosted) return kDialogFailed;
  if (runs == Runs::kModalOnly && hosted) return kDialogFailed;
  switch (kind) {
    case QDDLG_COLOR: return OpenColourDialog(instance, static_cast<ColorDialogValues*>(values));
    case QDDLG_FONT: return OpenFontDialog(instance, static_cast<FontDialogValues*>(values));
    case QDDLG_PARAGRAPH:
      return OpenParagraphDialog(instance, static_cast<ParagraphAttributes*>(values), DialogUnitOf(instance));
    case QDDLG_TABS: return OpenTabsDialog(instance, static_cast<TabsDialogValues*>(values));
    case QDDLG_PAGESETUP:  // reserved: the sections a hosted section-scope OK applies to
      // Only this kind uses reserved, and only its low 16 bits arrive.
      return OpenPageSetupDialog(instance, static_cast<PageSetupDialogRecord*>(values), static_cast<uint16_t>(reserved));
    case QDDLG_LANGUAGE: return OpenLanguageDialog(static_cast<LanguageDialogValues*>(values));
    case QDDLG_PAGENUMBER: return OpenPageNumberDialog(static_cast<PageNumberDialogValues*>(values));
    case QDDLG_DOCPARTSELECTION: return OpenDocumentPartDialog(static_cast<DocumentPartDialogValues*>(values));
    case QDDLG_NEWPASSWORD: return OpenNewPasswordDialog(static_cast<NewPasswordDialogValues*>(values));
    case QDDLG_CONFIRMPASSWORD:
      return OpenConfirmPasswordDialog(static_cast<ConfirmPasswordDialogValues*>(values));
    case QDDLG_FINDREPLACE: return OpenFindReplaceDialog(static_cast<FindReplaceDialogValues*>(values));
    case QDDLG_TOCINSERT: return OpenTocDialog(static_cast<TocDialogValues*>(values));
    case QDDLG_FORMFIELD: return StartFormFieldDialog(static_cast<FormFieldDialogValues*>(values));
    case QDDLG_BULLETS: return OpenBulletsDialog(instance, static_cast<ListChangeRecord*>(values));
    case QDDLG_SYMBOL: return OpenSymbolDialog(instance, static_cast<SymbolDialogValues*>(values));
    case QDDLG_STYLES: return OpenStylesDialog(instance, static_cast<StylesDialogValues*>(values));
    case QDDLG_OBJECTATTRIBUTES:
      // The unit is settled here, so this dialog and the paragraph dialog receive the fallback
      // already applied.
      return OpenObjectAttributesDialog(static_cast<ObjectDialogRecord*>(values), DialogUnitOf(instance));
    case QDDLG_TABLEATTRIBUTES:
      return OpenTableAttributesDialog(static_cast<TableAttributesDialogRecord*>(values));
    case QDDLG_INSERTTABLE: return OpenInsertTableDialog(static_cast<InsertTableDialogRecord*>(values));
    default: return kDialogFailed;  // the dialogs of the other kinds are not built yet
  }
}

// Unlike DialogUnitOf, this needs a real instance; a null one is dereferenced at once.
void FillDialogHeader(HWND owner, const CEditorInstance* instance, bool hosted, int32_t first_page,
                      DialogHeader* header) {
  // Clears everything first, so that header members not set below are 0 and not leftovers of the
  // caller's memory.
  std::memset(static_cast<void*>(header), 0, sizeof(*header));
  // Narrowed to 16 bits, the form in which the dialogs compare it with kHostTextLanguage.
  header->language = static_cast<int16_t>(instance->language_code);
  header->string_module = instance->string_module;
  header->owner = owner;
  header->hosted = hosted ? 1 : 0;
  header->host_setting = instance->host_mode;
  // An override of 0 means none, and the header then gets 96, the standard Windows resolution in
  // dots per inch.
  header->resolution = instance->resolution_override != 0 ? instance->resolution_override : 96;
  header->first_page = first_page;
}

}  // namespace qd
