// Filling and emptying an editor instance, step by step in the order the window's lifetime
// fixes. Every reference an instance takes (fonts, formats, the device atom, lists) is given
// back by the teardown, which also serves a creation that stopped half-way.
#include "core/instance_lifetime.h"
#include "layout/deferred_placement.h"

#include <cstring>

#include "core/error_codes.h"
#include "core/instance_access.h"
#include "core/message_families.h"
#include "core/module_state.h"
#include "core/notifications.h"
#include "core/record_initializers.h"
#include "core/user_names.h"
#include "core/window_helpers.h"
#include "edit/plain_text_insert.h"
#include "fields/comment_popup.h"
#include "fields/field_services.h"
#include "fields/range_field_lists.h"
#include "format/char_format_ops.h"
#include "format/default_font.h"
#include "format/list_attributes.h"
#include "format/section_format.h"
#include "format/style_sheet.h"
#include "io/section_list.h"
#include "layout/caret.h"
#include "render/visual_theme.h"
#include "layout/formatting_device.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "objects/object_lifetime.h"
#include "qdwin/gdi.h"
#include "tables/recalc_queue.h"
#include "edit/selection_positions.h"
#include "exchange/drag_session.h"
#include "qdwin/windows.h"
#include "store/font_table.h"
#include "store/section_format_table.h"
#include "store/text_block.h"
#include "undo/undo_list.h"
#include "xml/xml_mode.h"

namespace qd {
namespace {

namespace err = core_errors;

constexpr uint32_t kBehaviourRightToLeft = 0x100000;
constexpr uint32_t kBehaviourMeasureExtents = 0x400;
constexpr uint32_t kBehaviourObjectsDeleted = 0x80000000;
constexpr uint32_t kStyleFromSourceMask = 0x1 | 0x8;
constexpr uint32_t kStyleBeingCreated = 0x4000000;
constexpr uint32_t kAutomaticColor = 0x40000000;
constexpr int32_t kAutoSizeTwips = 32000;
constexpr uint16_t kDefaultDevice = 2;
constexpr UINT kLanguageCallback = 20000;

// The references InitInstance holds until the first block takes them over.
struct Pending {
  int16_t font_id = 0;
  int16_t section_id = 0;
};

// An id of 0 means that no reference is held. The tables serve the whole process, so a reference
// not returned here would outlive the window.
void ReleasePending(const Pending& pending) {
  if (pending.font_id != 0 && ProcessFontTable()) (void)ProcessFontTable()->TryRelease(pending.font_id, false);
  if (pending.section_id != 0 && ProcessSectionFormatTable()) {
    (void)ProcessSectionFormatTable()->TryRelease(pending.section_id, false);
  }
}

ErrorCode InternDefaultFont(const LOGFONTW& font, int16_t* id) {
  CFontTable* fonts = ProcessFontTable();
  if (!fonts) return err::kCreateFont;
  // An exception must not leave this function: InitInstance cleans up by return code, and
  // unwinding past it would skip ReleaseDC and the teardown.
  try {
    return fonts->TryInternFont(font, 100, 100, id);
  } catch (...) {
    return err::kCreateFont;
  }
}

ErrorCode InternDefaultSection(int16_t* id) {
  CSectionFormatTable* sections = ProcessSectionFormatTable();
  if (!sections) return err::kCreateCollections;
  SectionFormat format;
  InitDefaultSectionFormat(&format);
  return sections->TryIntern(format, id) == kOk ? kOk : err::kCreateCollections;
}

// Builds the sheet with one root style for paragraphs and one for characters, both from the same
// font. The instance gets a complete sheet or none.
ErrorCode CreateStyleSheet(HWND window, CEditorInstance* instance, const LOGFONTW& font) {
  instance->style_sheet = GlobalAlloc(GHND, sizeof(StyleSheet));
  if (!instance->style_sheet) return err::kCreateDocumentRecord;
  StyleNode* paragraph_root = CreateDefaultStyle(instance, font, 1);
  StyleNode* character_root = CreateDefaultStyle(instance, font, 2);
  auto* sheet = static_cast<StyleSheet*>(GlobalLock(instance->style_sheet));
  // If any of the three parts is missing, all of them go, and the handle is nulled so that the
  // teardown that follows does not meet a freed block.
  if (!sheet || !paragraph_root || !character_root) {
    FreeStyleTree(paragraph_root);
    FreeStyleTree(character_root);
    if (sheet) GlobalUnlock(instance->style_sheet);
    GlobalFree(instance->style_sheet);
    instance->style_sheet = nullptr;
    return err::kCreateDocumentRecord;
  }
  sheet->paragraph_root = paragraph_root;
  sheet->character_root = character_root;
  sheet->owner = window;
  GlobalUnlock(instance->style_sheet);
  return kOk;
}


// These values are the same for a new document and for one created from a source window: nothing
// here is copied from the source. They are set before FillInstance inserts the window text, so
// that insertion already runs under them.
void SetSettingDefaults(CEditorInstance* instance) {
  instance->preferred_block_length = 10000;
  instance->max_length = 0;
  instance->word_break_length = 65535;
  instance->background_color = kAutomaticColor;
  instance->caret_width = 0;
  instance->caret_width_in_fields = 2;
  instance->extra_options = 0x000F;
  instance->control_char_bits = 0x0810;
  instance->allowed_operations = 0x081F;
  instance->remembered_selection = SelectionPositions{-1, -1, 0, 0};
  for (uint32_t& color : instance->view_colors) color = kAutomaticColor;
  instance->dialog_unit = 0;
  instance->border_color = kAutomaticColor;
}

ErrorCode CreateDefaultListRecord(CEditorInstance* instance) {
  instance->default_list_format = GlobalAlloc(GPTR, sizeof(ListAttributes));
  if (!instance->default_list_format) return err::kCreateBulletRecord;
  // GPTR memory is fixed, so the handle is itself the address and needs no GlobalLock.
  GetListAttributes(nullptr, static_cast<ListAttributes*>(instance->default_list_format));
  return kOk;
}

void SetViewGeometry(HWND window, HDC dc, CEditorInstance* instance) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const int dpi_x = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  const int dpi_y = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  // Pixels become twips at 1440 to the inch; the factor 100 stands on both sides and cancels. A
  // window 802 pixels wide with borders of 1 pixel at 96 dpi gives 800 * 144000 / 9600 = 12000
  // twips.
  instance->document_width = MulDiv(width - 2 * GetSystemMetrics(SM_CXBORDER), 144000, dpi_x * 100);
  instance->document_height = MulDiv(height - 2 * GetSystemMetrics(SM_CYBORDER), 144000, dpi_y * 100);
  // 32000 twips are turned into device pixels: at 96 dpi 32000 * 96 / 1440 gives 2133. The cap
  // below takes effect only above 1440 dpi, where the pixel count would exceed 32000.
  int auto_width = MulDiv(kAutoSizeTwips, dpi_x, 1440);
  instance->auto_size_limits[0] = auto_width > kAutoSizeTwips ? kAutoSizeTwips : auto_width;
  instance->auto_size_limits[1] = kAutoSizeTwips;
  instance->auto_size_limits[2] = 0;
  instance->auto_size_limits[3] = 0;
  instance->behaviour_options |= kBehaviourMeasureExtents;
  // The window's rectangle in its parent's client coordinates.
  POINT origin = {rect.left, rect.top};
  ScreenToClient(GetParent(window), &origin);
  instance->window_rect = RECT{origin.x, origin.y, origin.x + width, origin.y + height};
}

// The extents cache starts measured: the widest character and tallest line of the fonts in use.
void MeasureCharExtents(CEditorInstance* instance) {
  ExtentsRecord extents{0, 0};
  (void)GetMaxCharExtents(instance, &extents, nullptr);
}

// Steps 1 to 15; on an error the caller frees what was made.
ErrorCode FillInstance(HWND window, HDC dc, CEditorInstance* instance, const CEditorInstance* source,
                       const CREATESTRUCTW* create, LOGFONTW* font, Pending* pending) {
  // Without a source the font is validated and interned for the first block. With a source that
  // block follows the source's first block, so no font reference is taken and pending->font_id
  // stays 0.
  if (!source) {
    ErrorCode validation = kOk;
    (void)ValidateLogFonts(instance, 1, font, &validation);
    if (validation != kOk) return validation;
    ErrorCode rc = InternDefaultFont(*font, &pending->font_id);
    if (rc != kOk) return rc;
  } else {
    // A nested editor joins the host of its source: with the same top window it shares the
    // emulated focus and offers its input to the same control.
    instance->host_mode = source->host_mode;
    instance->top_control_window = source->top_control_window;
  }
  // The sheet is built from *font in both cases, even when the first block follows a source.
  ErrorCode rc = CreateStyleSheet(window, instance, *font);
  if (rc != kOk) return rc;
  if (!CreateRangeFieldLists(instance)) return err::kCreateCollections;
  rc = InternDefaultSection(&pending->section_id);
  if (rc != kOk) return rc;

  instance->layout_request_bits = 0x8000;
  if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_RIGHT) instance->behaviour_options = kBehaviourRightToLeft;
  instance->view_mode = 0x0800;
  // Only bits 0x1 and 0x8 pass from the source. State bits such as the capture bit 0x8000000 stay
  // behind, so a source that holds the mouse does not make the new window believe it does.
  instance->style_options = source ? source->style_options & kStyleFromSourceMask : 0;

  const CTextBlock* template_block = source ? source->first_block : nullptr;
  // Until this call succeeds the two references belong to `pending`. An early return before the
  // reset below leaves them there for ReleasePending.
  rc = InsertTextBlock(instance, nullptr, 0, template_block, source ? 0 : pending->font_id, pending->section_id);
  if (rc != kOk) return rc;
  // The block owns the font and section references now.
  *pending = Pending{};

  PlaceSelectionAtDocumentStart(instance);
  SetSettingDefaults(instance);
  instance->undo_list = CreateUndoList();
  if (!instance->undo_list) return err::kCreateCollections;
  rc = CreateDefaultListRecord(instance);
  if (rc != kOk) return rc;
  SetViewGeometry(window, dc, instance);
  MeasureCharExtents(instance);
  // The window text goes in last, when the block, selection, settings and undo list exist. A null
  // or empty title leaves the document as the first block made it.
  if (create && create->lpszName && create->lpszName[0] != 0) {
    rc = InsertPlainText(window, instance, create->lpszName, -1);
    if (rc != kOk) return rc;
  }
  return kOk;
}

// The loop ends only when first_block is null, so DeleteTextBlock must move the head on even when
// it reports an error. Of several errors the last one is kept.
void DeleteAllBlocks(CEditorInstance* instance, ErrorCode* last) {
  while (instance->first_block) {
    ErrorCode rc = DeleteTextBlock(instance, instance->first_block, true);
    if (rc != kOk) *last = rc;
  }
}

// The handle is nulled after the release, so a second pass over the same instance finds nothing to
// free.
void FreeGlobal(HGLOBAL* block) {
  if (*block) GlobalFree(*block);
  *block = nullptr;
}

// Steps 2 to 16 of the teardown: everything the instance owns except its objects.
ErrorCode FreeInstanceContents(HWND window, CEditorInstance* instance) {
  // An error does not stop the teardown: the remaining steps still run, and the last error is
  // returned.
  ErrorCode last = kOk;
  DeleteAllBlocks(instance, &last);
  FreeFieldDataTable(instance);
  // The bit says whether there are such objects to destroy. It is cleared before the call, so code
  // reached from there already sees it off.
  if (instance->behaviour_options & kBehaviourObjectsDeleted) {
    instance->behaviour_options &= ~kBehaviourObjectsDeleted;
    DestroyDeletedObjects(window, instance);
  }
  DestroyUndoList(instance);
  ReleaseDragState(window, instance);
  // A state that only keeps a parse error goes as well.
  if (instance->xml_state != nullptr) CloseXmlDocument(instance, false);
  DropCommentPopupOf(window);
  DestroyFootnoteWindows(window, instance);
  FreeStyleSheet(window, instance);
  FreeGlobal(&instance->default_list_format);
  FreeDirectionalCaretBitmap(instance);
  SyncVisualTheme(window, instance, true);
  FreeGlobal(&instance->protection_password);
  FreeUserNames(instance);
  // With the language code 20000 string_module is not treated as a loaded library, so FreeLibrary
  // must not get it; the field is cleared in either case.
  if (instance->string_module && instance->language_code != kLanguageCallback) {
    FreeLibrary(static_cast<HMODULE>(instance->string_module));
  }
  instance->string_module = nullptr;
  if (instance->formula_module) FreeLibrary(instance->formula_module);
  instance->formula_module = nullptr;
  FreeRecalcQueue(instance);
  // Gives back the reference that InitInstance took with DuplicateDeviceAtom. Setting the field to
  // 0 marks it as returned.
  ReleaseDeviceAtom(instance->formatting_device);
  instance->formatting_device = 0;
  FreeGlobal(&instance->printer_devmode);
  FreeGlobal(&instance->printer_devnames);
  FreeGlobal(&instance->kept_trailer_string);
  FreeRangeFieldLists(instance);
  if (const ErrorCode rc = FreeSectionList(instance); rc != kOk) last = rc;
  ClearNotificationQueue(&instance->notifications);
  return last;
}

}  // namespace

bool IsSourceEditorWindow(HWND window) { return GetInstanceHandle(window) != nullptr; }

// Checks the source window before anything is acquired, so those early returns need no cleanup.
// From the device atom on, each failure must give back what was taken. The caller gets either a
// filled instance or one that owns nothing.
ErrorCode InitInstance(HWND window, CEditorInstance* instance, const CREATESTRUCTW* create) {
  // Gives DeleteAllBlocks a definite end if creation fails before the first block exists.
  instance->first_block = nullptr;
  LOGFONTW font;
  GetDefaultLogFont(window, false, &font);
  const auto* parameters = create ? static_cast<const CreationParameterBlock*>(create->lpCreateParams) : nullptr;
  HWND source_window = parameters ? parameters->source_window : nullptr;
  // A foreign window's data is never read as an instance.
  if (source_window && !IsSourceEditorWindow(source_window)) return err::kBadSourceWindow;
  // With no source window this lock is simply empty, and the null it passes on tells FillInstance
  // to start a fresh document. Otherwise it holds until the function returns, because FillInstance
  // reads the source's first block through it.
  LockedInstance source(source_window);
  if (source_window && !source) return err::kBadSourceWindow;
  // A font given by the creator replaces the default as a whole; the two are not merged.
  if (parameters && parameters->font) font = *parameters->font;

  const uint16_t device = source ? source->formatting_device : GetModuleState().default_formatting_device;
  instance->formatting_device = DuplicateDeviceAtom(device, kDefaultDevice);
  instance->zoom = 100;
  instance->scroll_snap_step = 1;
  instance->language_code = GetModuleState().country_code;
  instance->resolution_override = 0;

  HDC dc = GetDC(window);
  if (!dc) {
    // The atom is the only thing acquired so far, so it is returned here without the full
    // teardown.
    ReleaseDeviceAtom(instance->formatting_device);
    instance->formatting_device = 0;
    return err::kCreateNoDc;
  }
  SetTwipsMapping(dc, 0, 100, 2, instance);
  UINT dpi = GetWindowDpi(window);
  // If the window's dpi comes back as 0, the horizontal resolution of the device context is used
  // instead.
  instance->screen_resolution = static_cast<uint16_t>(dpi != 0 ? dpi : GetDeviceCaps(dc, LOGPIXELSX));

  Pending pending;
  ErrorCode rc = FillInstance(window, dc, instance, source.get(), create, &font, &pending);
  ReleaseDC(window, dc);
  // The two cleanups do not overlap. If interning the section fails, `pending` still holds the
  // font and returns it. If the undo list fails, `pending` is already empty and deleting the first
  // block returns both references.
  if (rc != kOk) {
    ReleasePending(pending);
    (void)FreeInstanceContents(window, instance);
  }
  return rc;
}

ErrorCode DestroyInstance(HWND window, CEditorInstance* instance) {
  DropDeferredPlacement(instance);
  // The objects go first, while the text blocks still exist; FreeInstanceContents then deletes the
  // blocks. If both steps fail, the second error is the one returned.
  ErrorCode last = DestroyWindowObjects(window, instance);
  const ErrorCode rc = FreeInstanceContents(window, instance);
  if (rc != kOk) last = rc;
  const int16_t depth = instance->nesting_depth;
  // Zeroing also clears host_mode and top_control_window, so a message that arrives after
  // WM_DESTROY finds a window in mode 0 with no top control.
  std::memset(static_cast<void*>(instance), 0, sizeof(CEditorInstance));
  instance->nesting_depth = depth;
  return last;
}

// SIF_ALL with a zeroed record writes every value. Because SIF_DISABLENOSCROLL is not set, Windows
// hides a bar with such an empty range instead of greying it.
void ResetScrollBar(HWND window, int bar, BOOL redraw) {
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  SetScrollInfo(window, bar, &info, redraw);
}

namespace {

LRESULT OnCreate(HWND window, const CREATESTRUCTW* create, CEditorInstance* instance) {
  ErrorCode rc = InitInstance(window, instance, create);
  if (rc == kOk) {
    HDC dc = GetDC(window);
    SetTwipsMapping(dc, instance->scroll_x, instance->zoom, 2, instance);
    // The bit is on only across the scroll bar calls. Hiding a bar changes the client area and can
    // bring messages to this window before its first formatting; the bit lets their handlers
    // recognise that moment.
    instance->style_options |= kStyleBeingCreated;
    if (!(instance->view_mode & 0x1)) ResetScrollBar(window, SB_HORZ, FALSE);
    if (!(instance->view_mode & 0x2)) ResetScrollBar(window, SB_VERT, FALSE);
    instance->style_options &= ~kStyleBeingCreated;
    ReformatAndDisplay(window, dc, nullptr, instance, kReformatFormatOnly);
    if (dc) ReleaseDC(window, dc);
  }
  ReportError(window, rc);
  // The answer -1 to WM_CREATE makes Windows destroy the window, and the creating call returns
  // null. InitInstance has already emptied the instance by then.
  return rc == kOk ? 0 : -1;
}

}  // namespace

// Any message other than WM_CREATE takes the destroy path, so the caller must pass nothing here
// but WM_CREATE and WM_DESTROY.
LRESULT OnCreateDestroy(HWND window, UINT message, WPARAM /*wparam*/, LPARAM lparam, CEditorInstance* instance) {
  if (message == WM_CREATE) return OnCreate(window, reinterpret_cast<const CREATESTRUCTW*>(lparam), instance);
  ReportError(window, DestroyInstance(window, instance));
  return 0;
}

}  // namespace qd
