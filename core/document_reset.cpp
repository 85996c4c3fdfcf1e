#include "core/document_reset.h"

#include "core/document_protection.h"
#include "core/focus_change.h"
#include "core/hosted_mode.h"
#include "core/instance_access.h"
#include "core/message_families.h"
#include "core/style_sheet_reset.h"
#include "dialogs/styles_dialog.h"
#include "fields/field_services.h"
#include "fields/range_field_lists.h"
#include "format/default_font.h"
#include "format/section_format.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "objects/object_lifetime.h"
#include "qd34.h"
#include "edit/selection_positions.h"
#include "qdwin/windows.h"
#include "store/font_table.h"
#include "store/section_format_table.h"
#include "store/text_block.h"
#include "xml/xml_mode.h"

namespace qd {
namespace {

constexpr uint32_t kStyleNotificationsOff = 0x80000000;
constexpr uint32_t kStyleNoDisplay = 0x80;
constexpr uint32_t kStyleResetClears = 0x1000000;
constexpr uint16_t kStateHeaderFooterActive = 0x10;
constexpr uint32_t kBehaviourReadOnly = 0x1;
constexpr uint16_t kAllOperations = 0x081F;
constexpr uint32_t kLayoutWholeDocument = 0x80;
constexpr int32_t kReasonFormatAll = 7;
constexpr WPARAM kApplyParagraphRoot = 1;

// Keeps the first error; later steps may run but never clear it.
void Keep(ErrorCode* first, ErrorCode rc) {
  if (*first == kOk && rc != kOk) *first = rc;
}

void LeaveHeaderFooter(HWND window, CEditorInstance* instance) {
  HWND active = instance->active_header_footer;
  if (!active) return;
  {
    LockedInstance nested(active);
    if (nested) nested->style_options |= kStyleNotificationsOff | kStyleNoDisplay;
  }
  instance->state_bits &= static_cast<uint16_t>(~kStateHeaderFooterActive);
  instance->active_header_footer = nullptr;
  instance->header_footer_target = nullptr;
  SetControlFocus(window, instance);
}

void LeaveTextFrame(HWND window, CEditorInstance* instance) {
  if (!instance->focused_text_frame && !instance->current_text_frame) return;
  const bool had_focus = instance->focused_text_frame != nullptr;
  instance->focused_text_frame = nullptr;
  instance->current_text_frame = nullptr;
  if (had_focus) SetControlFocus(window, instance);
}

// The old first font gets one more reference, which the new block takes over. An empty
// document (after an earlier failure) falls back to the window's default font.
ErrorCode KeepFirstFont(HWND window, const CEditorInstance* instance, int16_t* id) {
  // An empty table is no reason to refuse: the default font is interned into it, so that a
  // failed reset that gave back the document's last font still ends with a document.
  CFontTable* fonts = ProcessFontTable();
  if (!fonts) return QDERR_RESET_NO_FONT;
  const CTextBlock* first = instance->first_block;
  if (first && first->run_count() > 0) {
    int16_t kept = first->Run(1).font_id;
    if (fonts->TryAddRef(&kept) == kOk) {
      *id = kept;
      return kOk;
    }
  }
  LOGFONTW font;
  GetDefaultLogFont(window, false, &font);
  return fonts->TryInternFont(font, 100, 100, id);
}

ErrorCode InternDefaultSection(int16_t* id) {
  CSectionFormatTable* sections = ProcessSectionFormatTable();
  if (!sections) return QDERR_RESET_FAILED;
  SectionFormat format;
  InitDefaultSectionFormat(&format);
  return sections->TryIntern(format, id);
}

void ReleaseReferences(int16_t font_id, int16_t section_id) {
  if (font_id != 0 && ProcessFontTable()) (void)ProcessFontTable()->TryRelease(font_id, false);
  if (section_id != 0 && ProcessSectionFormatTable()) (void)ProcessSectionFormatTable()->TryRelease(section_id, false);
}

// Every block goes, even past a failure: a half-deleted list is never left behind.
ErrorCode DeleteAllBlocks(CEditorInstance* instance) {
  ErrorCode first = kOk;
  while (instance->first_block) Keep(&first, DeleteTextBlock(instance, instance->first_block, true));
  instance->last_block = nullptr;
  instance->block_count = 0;
  instance->document_length = 0;
  return first;
}

void ResetSelectionAndView(CEditorInstance* instance) {
  PlaceSelectionAtDocumentStart(instance);
  // The trailer's kept string belongs to the document that brought it.
  if (instance->kept_trailer_string != nullptr) GlobalFree(instance->kept_trailer_string);
  instance->kept_trailer_string = nullptr;
  instance->kept_trailer_string_bytes = 0;
  instance->current_field_id = 0;
  instance->field_count = 0;
  instance->current_text_frame = nullptr;
  instance->style_options &= ~kStyleResetClears;
  instance->scroll_x = 0;
  instance->scroll_y = 0;
}

void ResetFields(HWND window, CEditorInstance* instance, ErrorCode* first) {
  FreeFieldDataTable(instance);
  DestroyFootnoteWindows(window, instance);
  FreeRangeFieldLists(instance);
  if (!CreateRangeFieldLists(instance)) Keep(first, QDERR_RESET_FAILED);
}

void LiftProtection(HWND window, CEditorInstance* instance) {
  if (instance->behaviour_options & kBehaviourReadOnly) return;
  if (GetDlgCtrlID(window) == static_cast<int>(kFootnoteEditorControlId)) return;
  instance->allowed_operations = kAllOperations;
  // No password check: the new document brings its own protection, if any.
  (void)SetDocumentProtection(window, instance, kProtectLift, nullptr, true, false);
  if (instance->protection_password) {  // a password kept without protection
    GlobalFree(instance->protection_password);
    instance->protection_password = nullptr;
  }
}

// The steps up to the new block; returns the first error.
ErrorCode ReplaceDocument(HWND window, CEditorInstance* instance) {
  ErrorCode first = kOk;
  LeaveTextFrame(window, instance);
  LeaveHeaderFooter(window, instance);
  // The objects go with the old document; they are destroyed after the message.
  if (instance->object_count > 0) MarkWindowObjectsDeleted(window);
  if (instance->xml_state) CloseXmlDocument(instance, false);

  int16_t font_id = 0;
  int16_t section_id = 0;
  Keep(&first, KeepFirstFont(window, instance, &font_id));
  if (first == kOk) Keep(&first, InternDefaultSection(&section_id));
  if (first != kOk) {
    // Without the references for a new block the old document stays: it is still valid.
    ReleaseReferences(font_id, section_id);
    return first;
  }
  Keep(&first, DeleteAllBlocks(instance));
  Keep(&first, ResetStyleSheet(window, instance));
  const ErrorCode rc = InsertTextBlock(instance, nullptr, 0, nullptr, font_id, section_id);
  if (rc != kOk) ReleaseReferences(font_id, section_id);
  Keep(&first, rc);
  return first;
}

// Hosts that draw everything themselves get the paragraph root applied to the empty document.
void ApplyRootStyleWhenHosted(HWND window, CEditorInstance* instance) {
  const uint16_t mode = instance->host_mode;
  if (instance->first_block == nullptr || (mode != 1 && mode != 3 && mode != 4)) return;
  (void)HandleStyleMessage(window, QDM_APPLYSTYLE, kApplyParagraphRoot, 0, instance);
}

// The mend: when an earlier step left no block, one more try with fresh references, so the
// window never stays without a document.
void EnsureOneEmptyBlock(HWND window, CEditorInstance* instance) {
  if (instance->first_block) return;
  int16_t font_id = 0;
  int16_t section_id = 0;
  if (KeepFirstFont(window, instance, &font_id) != kOk || InternDefaultSection(&section_id) != kOk ||
      InsertTextBlock(instance, nullptr, 0, nullptr, font_id, section_id) != kOk) {
    ReleaseReferences(font_id, section_id);
  }
}

}  // namespace

ErrorCode ResetDocument(HWND window, CEditorInstance* instance) {
  // An open hosted styles dialog points into the style tree that is replaced here.
  (void)DiscardHostedStylesDialog(window);
  HDC dc = GetDC(window);
  if (dc) SetTwipsMapping(dc, 0, instance->zoom, 2, instance);
  ErrorCode first = ReplaceDocument(window, instance);
  EnsureOneEmptyBlock(window, instance);
  ResetSelectionAndView(instance);
  ResetFields(window, instance, &first);
  ApplyRootStyleWhenHosted(window, instance);
  LiftProtection(window, instance);
  instance->layout_request_bits |= kLayoutWholeDocument;
  if (instance->first_block) (void)ReformatAndDisplay(window, dc, nullptr, instance, kReasonFormatAll);
  if (dc) ReleaseDC(window, dc);
  return first;
}

}  // namespace qd
