// HandleInputMessage: the keyboard and mouse messages of an editor window and the two private
// input messages. Keys arrive translated (edit/key_translation.cpp); the handler decides who
// owns each event (a header or footer, fields, lists, tables, XML editing or the text) and
// turns keys and clicks into caret commands and typed strings into insertions.
//
// Every branch ends by passing the error part of its helpers' result to ReportError and
// answering the status.
#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/hosted_mode.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "core/window_dc.h"
#include "core/behaviour_bits.h"
#include "core/focus_change.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/symbol_dialog.h"
#include "edit/caret_goal.h"
#include "edit/dialog_keyboard_hook.h"
#include "edit/edit_bits.h"
#include "edit/edit_timers.h"
#include "edit/header_footer_clicks.h"
#include "edit/ime_composition.h"
#include "edit/input_caret_commands.h"
#include "edit/typing.h"
#include "exchange/drag_session.h"
#include "edit/edit_positions.h"
#include "edit/selection.h"
#include "edit/selection_bits.h"
#include "edit/selection_ends.h"
#include "edit/selection_popup.h"
#include "fields/footnote_area.h"
#include "fields/edit_permissions.h"
#include "fields/field_click.h"
#include "fields/range_field_entries.h"
#include "fields/range_field_list.h"
#include "fields/field_services.h"
#include "fields/typing_field_services.h"
#include "format/default_font.h"
#include "format/list_change.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "objects/header_object_routing.h"
#include "objects/object_activation.h"
#include "objects/selected_object.h"
#include "objects/text_frame_focus.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "store/char_runs.h"
#include "store/font_table.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "tables/column_resize.h"
#include "tables/typing_table_services.h"
#include "undo/undo_data.h"
#include "xml/xml_edit_keys.h"
#include "xml/xml_selection_rules.h"

namespace qd {
namespace {

constexpr int kXmlBackspaceKey = 8;
constexpr int kXmlTabKey = 9;
constexpr int kXmlParagraphKey = 10;
constexpr uint32_t kRedrawAfterKey = 0x200000 | kRequestOpenFieldPopup | kRequestScrollCaretIntoView;
constexpr uint32_t kRedrawAfterMouseMove = 0x200000 | kRequestOpenFieldPopup;
constexpr uint32_t kRedrawPageUp = 0x800000;
constexpr uint32_t kRedrawPageDown = 0x400000;
constexpr uint32_t kXmlTookKey = 0x10000;
constexpr uint16_t kHostModeOwnerDraws = 4;
constexpr UINT_PTR kAutoScrollTimer = 3;
constexpr int kEditableRegionList = 1;

bool IsReadOnly(const CEditorInstance* instance) {
  return (instance->behaviour_options & selection_bits::kBehaviourReadOnlyControl) != 0;
}

bool InXmlMode(const CEditorInstance* instance) { return instance->xml_state != nullptr; }

// The key handlers of lists, form fields, tables and XML editing, asked by the first typed
// character; 0 when none takes it.
uint32_t OfferTypedKey(HWND window, CEditorInstance* instance, const WCHAR* typed, uint16_t modifiers) {
  const bool in_table = instance->caret.block != nullptr && instance->caret.block->cell_count() > 0;
  uint32_t answer = 0;
  switch (typed[0]) {
    case 8:
      if (InXmlMode(instance)) answer = HandleXmlEditKey(window, instance, kXmlBackspaceKey);
      if (answer == 0) answer = static_cast<uint32_t>(ChangeListLevelByKey(window, typed, modifiers, instance));
      return answer;
    case 9:
      answer = HandleFormFieldKey(window, instance, typed, modifiers);
      if (answer == 0 && InXmlMode(instance)) answer = HandleXmlEditKey(window, instance, kXmlTabKey, modifiers);
      if (answer == 0) answer = static_cast<uint32_t>(ChangeListLevelByKey(window, typed, modifiers, instance));
      if (answer == 0 && in_table) answer = HandleTableNavKey(window, instance, typed, modifiers);
      return answer;
    case 10:
      if (InXmlMode(instance)) answer = HandleXmlEditKey(window, instance, kXmlParagraphKey);
      if (answer == 0 && in_table) answer = HandleTableNavKey(window, instance, typed, modifiers);
      return answer;
    case 32:
      return HandleFormFieldKey(window, instance, typed, modifiers);
    default:
      return 0;
  }
}

// The layout, the host's notice and the field repairs after typed text changed the document.
void AfterTyping(HWND window, CEditorInstance* instance, uint16_t old_field) {
  instance->layout_request_bits |= kRequestOpenFieldPopup | kRequestScrollCaretIntoView;
  (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  if (instance->field_count > 0) UpdateFieldHighlight(window, instance, old_field);
  // A region typed over survived its deletion to take the typed text; one still empty goes.
  (void)PurgeMarkedRangeFields(instance->range_fields[kEditableRegionList], instance);
}

// A key that a list, field, table or XML handler changed goes on as a change; the open undo
// record of a typed key is told, so that it replays the key through QDM_TYPETEXT.
uint32_t TypedString(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                     uint16_t old_field) {
  const auto* typed = reinterpret_cast<const WCHAR*>(lparam);
  if (typed == nullptr || typed[0] == 0) return 0;
  const uint32_t claimed = OfferTypedKey(window, instance, typed, static_cast<uint16_t>(wparam & 0xFFFF));
  if (claimed != 0 && message == WM_CHAR) AttachUndoData(window, WM_CHAR, 0, nullptr, instance);
  uint32_t result = claimed;
  if (claimed == 0) {
    CaretGoalX() = kNoCaretGoalX;
    result = InsertTypedText(window, typed, instance, typing_flags::kTyped);
  } else if (StatusOf(claimed) != kStatusChanged || (claimed & kXmlTookKey)) {
    // XML editing's answer carries its own bit above the status; it is no error.
    return (claimed & kXmlTookKey) ? StatusOf(claimed) : claimed;
  }
  if (StatusOf(result) != kStatusChanged) return result;
  AfterTyping(window, instance, old_field);
  return EditResult(ErrorOf(result), kStatusChanged);
}

uint32_t KeyDown(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance, uint16_t old_field) {
  const auto key = static_cast<UINT>(wparam & 0xFFFF);
  if (key != VK_PRIOR && key != VK_NEXT && key != VK_UP && key != VK_DOWN) CaretGoalX() = kNoCaretGoalX;
  if (key == VK_PRIOR) instance->layout_request_bits |= kRedrawPageUp;
  if (key == VK_NEXT) instance->layout_request_bits |= kRedrawPageDown;
  // In XML mode a Shift selection stays inside the element it started in.
  const bool shift = ((wparam >> 16) & QDMOD_SHIFT) != 0;
  uint32_t xml_element = 0;
  if (shift && !BeginXmlShiftKey(instance, &xml_element)) return 0;
  int status = 0;
  {
    WindowDc dc(window);
    if (dc.get() != nullptr) (void)SetTwipsMapping(dc.get(), instance->scroll_x, instance->zoom, 1, instance);
    status = MapInputToCaretCommand(window, WM_KEYDOWN, wparam, lparam, dc.get(), instance);
  }
  if (shift) ConfineXmlSelection(window, instance, xml_element);
  if (status != 2) return static_cast<uint32_t>(status);
  RunCaretMovedEpilogue(window, instance, kRedrawAfterKey, old_field);
  return kStatusChanged;
}

uint32_t MouseMove(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance, uint16_t old_field) {
  if (!IsFocusedWindow(window, instance) || !HasMouseCapture(instance) || (wparam & MK_LBUTTON) == 0 ||
      IsReadOnly(instance)) {
    return 0;
  }
  if (TrackColumnBorderDrag(window, instance, lparam)) return 0;
  WindowDc dc(window);
  if (dc.get() != nullptr) (void)SetTwipsMapping(dc.get(), instance->scroll_x, instance->zoom, 1, instance);
  const uint32_t xml_element = XmlElementBeforeExtension(instance);
  const int status = MapInputToCaretCommand(window, WM_MOUSEMOVE, wparam, lparam, dc.get(), instance);
  ConfineXmlSelection(window, instance, xml_element);
  if (status == 2) {
    instance->layout_request_bits |= kRedrawAfterMouseMove;
    (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatLocateCaret);
  }
  const POINT point{static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
  if (instance->host_mode != kHostModeOwnerDraws) (void)CheckAutoScrollStart(window, instance, dc.get(), point);
  if (IsEditTimerRunning(kAutoScrollTimer)) RememberEditTimerPoint(point);
  if (instance->field_count > 0) UpdateFieldHighlight(window, instance, old_field);
  return static_cast<uint32_t>(status);
}

void FocusUnlessFocused(HWND window, CEditorInstance* instance) {
  if (!IsFocusedWindow(window, instance)) SetControlFocus(window, instance);
}

// Fields and marked ranges see presses also in a read-only control (a link still works there).
bool FieldTakesClick(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  const RangeFieldList* marked = instance->range_fields[0];
  if (instance->field_count == 0 && (marked == nullptr || marked->count == 0)) return false;
  return HandleFieldClick(window, message, instance, wparam, lparam) == 1;
}

uint32_t LeftButtonDown(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  (void)CompleteImeComposition(window, 1);
  // A press in the owner's own text ends the editing in a text frame.
  (void)LeaveTextFrame(window, instance);
  if (!IsReadOnly(instance)) FocusUnlessFocused(window, instance);
  if (FieldTakesClick(window, WM_LBUTTONDOWN, wparam, lparam, instance)) return 0;
  if (IsReadOnly(instance) || !IsFocusedWindow(window, instance)) return 0;
  // A press in the text ends the object selection and an in-place activation.
  if (instance->behaviour_options & selection_bits::kBehaviourObjectIsSelected) EndObjectSelection(window, instance, nullptr);
  (void)DeactivateObject(window, instance);
  (void)SetControlCapture(window, instance);
  CaretGoalX() = kNoCaretGoalX;
  if (StartColumnBorderDrag(window, instance, wparam, lparam)) return 0;
  if (BeginDragDelay(window, instance, wparam, lparam)) return 0;
  return static_cast<uint32_t>(HandleMouseSelection(window, WM_LBUTTONDOWN, instance, wparam, lparam));
}

uint32_t LeftButtonUp(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  const bool captured = HasMouseCapture(instance);
  if (EndColumnBorderDrag(window, instance, lparam)) {
    ReleaseControlCapture(window, instance);
    return 0;
  }
  // A release before the drag delay ran out is a plain press at the release point.
  if (CancelDragDelay(window, instance)) (void)HandleMouseSelection(window, WM_LBUTTONDOWN, instance, wparam, lparam);
  ReleaseControlCapture(window, instance);
  // The host may offer a pop-up over what the mouse just selected.
  if ((instance->behaviour_options2 & kOptionPopupAfterMouseSelection) != 0 && captured && !IsSelectionEmpty(instance)) {
    const uint32_t permissions = GetSelectionPermissions(instance);
    if ((permissions & (kPermissionStyles | kPermissionCharacter)) != 0) {
      const POINT point{static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
      NotifySelectionPopup(window, instance, window, point, kPopupAfterMouseSelection);
    }
  }
  instance->style_options &= ~selection_bits::kStyleMouseSelectModes;
  return 0;
}

uint32_t LeftButtonDoubleClick(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (FieldTakesClick(window, WM_LBUTTONDBLCLK, wparam, lparam, instance)) return 0;
  if (IsReadOnly(instance) || (wparam & MK_SHIFT)) return 0;
  (void)SetControlCapture(window, instance);
  CaretGoalX() = kNoCaretGoalX;
  return static_cast<uint32_t>(HandleMouseSelection(window, WM_LBUTTONDBLCLK, instance, wparam, lparam));
}

uint32_t RightButtonDown(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (instance->active_header_footer != nullptr) {
    (void)SendMessageW(instance->active_header_footer, WM_RBUTTONDOWN, wparam, lparam);
    return 0;
  }
  uint32_t status = 0;
  if (!IsReadOnly(instance)) {
    (void)LeaveTextFrame(window, instance);
    FocusUnlessFocused(window, instance);
    status = static_cast<uint32_t>(HandleMouseSelection(window, WM_RBUTTONDOWN, instance, wparam, lparam));
  }
  if (IsFocusedWindow(window, instance) && instance->active_object_window == nullptr) {
    QueueNotification(instance, QDN_RBUTTONDOWN, 0, 1);
  }
  return status;
}

LRESULT RightButtonUp(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (instance->active_header_footer != nullptr) {
    (void)SendMessageW(instance->active_header_footer, WM_RBUTTONUP, wparam, lparam);
    return 0;
  }
  return DefWindowProcW(window, WM_RBUTTONUP, wparam, lparam);  // makes the WM_CONTEXTMENU
}

constexpr int kFaceNameLimit = 31;

// The font of the first selected character (of the caret's run for an empty selection).
bool FontAtSelectionStart(const CEditorInstance* instance, LOGFONTW* font) {
  SelectionRange range;
  (void)GetOrderedSelection(instance, &range, 0);
  const CTextBlock* block = range.block_a;
  if (block == nullptr || block->run_count() == 0) return false;
  const int position = IsSelectionEmpty(instance) ? range.offset_a : range.offset_a + 1;
  const uint16_t run = FindRunAtPos(block->runs.data(), position, block->run_count(), 0);
  return GetFontDescription(block->Run(run).font_id, font, nullptr, nullptr) != 0;
}

// The font as the typing format at the caret.
ErrorCode SetTypingFont(CEditorInstance* instance, const LOGFONTW& font) {
  CharAttributes change;
  InitCharAttributes(&change, nullptr);
  uint16_t index = 1;
  return ApplyCharFormatAtPos(instance->caret.block, instance->caret.offset, &index, &font,
                              instance->formatting_device, &change, kTypingPlain);
}

// The symbol dialog of the process, opened for this window at the selection's first
// character (U+00B7 in "Symbol" for an empty selection); an open one takes the focus.
LRESULT OpenSymbolDialogFor(HWND window, CEditorInstance* instance) {
  HWND open = GetModelessDialog(ModelessDialog::kSymbol);
  if (open != nullptr && IsWindow(open)) {
    SetFocus(open);
    return 0;
  }
  SymbolDialogValues values{};
  FillDialogHeader(window, instance, true, 0, &values.header);
  values.header.resolution = instance->resolution_override;
  values.character = 0x00B7;
  const WCHAR* face = u"Symbol";
  LOGFONTW font{};
  if (!IsSelectionEmpty(instance) && FontAtSelectionStart(instance, &font)) {
    SelectionRange range;
    (void)GetOrderedSelection(instance, &range, 0);
    if (range.block_a != nullptr) {
      values.character = static_cast<uint16_t>(range.block_a->chars()[range.offset_a]);
    }
    face = font.lfFaceName;
  }
  for (int i = 0; i < kFaceNameLimit && face[i] != 0; ++i) values.font.lfFaceName[i] = face[i];
  values.insert_mode = 1;
  HWND focus = GetFocus();
  instance->behaviour_options |= kBehaviourFocusRedirected;
  auto* dialog = reinterpret_cast<HWND>(OpenDialog(instance, QDDLG_SYMBOL, 0, &values));
  instance->behaviour_options &= ~kBehaviourFocusRedirected;
  if (values.header.hosted == 0 && focus != nullptr && IsWindow(focus) && IsWindowVisible(focus)) SetFocus(focus);
  if (dialog == nullptr) return 0;
  SetModelessDialog(ModelessDialog::kSymbol, dialog);
  const bool hosted_display = (instance->behaviour_options & kBehaviourHostedDisplay) != 0 && instance->host_mode != 4;
  if (!hosted_display) {
    PlaceDialogBesideOwner(dialog, window);
    InstallDialogHook(window);
  }
  return reinterpret_cast<LRESULT>(dialog);
}

// One character typed with overwriting off, in the face given (the run's own font for none).
uint32_t InsertSymbol(HWND window, CEditorInstance* instance, WCHAR character, const WCHAR* face) {
  if (!IsSelectionEditable(instance) && !CanEditCurrentFormField(instance)) return 0;
  if (character == 0) return 0;  // the dialog's road answers a window, not a status
  LOGFONTW saved{};
  const bool with_face = face != nullptr && face[0] != 0 && FontAtSelectionStart(instance, &saved);
  if (with_face) {
    LOGFONTW symbol = saved;
    int i = 0;
    for (; i < kFaceNameLimit && face[i] != 0; ++i) symbol.lfFaceName[i] = face[i];
    symbol.lfFaceName[i] = 0;
    symbol.lfCharSet = DEFAULT_CHARSET;
    ErrorCode code = kOk;
    (void)ValidateLogFonts(instance, 1, &symbol, &code);
    if (code != kOk) return EditResult(code, kStatusRefused);
    const ErrorCode rc = SetTypingFont(instance, symbol);
    if (rc != kOk) return EditResult(rc, kStatusRefused);
  }
  const uint32_t overwrite = instance->style_options & style_bits::kOverwrite;
  instance->style_options &= ~style_bits::kOverwrite;
  const WCHAR text[2] = {character, 0};
  uint32_t result = InsertTypedText(window, text, instance, typing_flags::kSymbol);
  instance->style_options |= overwrite;
  if (with_face) {
    const ErrorCode rc = SetTypingFont(instance, saved);
    if (rc != kOk && ErrorOf(result) == kOk) result = EditResult(rc, StatusOf(result));
  }
  if (StatusOf(result) == kStatusChanged) {
    instance->layout_request_bits |= kRequestScrollCaretIntoView;
    (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  }
  return result;
}

uint32_t Dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  const uint16_t old_field = instance->current_field_id;
  // The hosted drag loop takes the pointer and Escape while it runs.
  if (IsHostedDragRunning(instance)) {
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONUP) {
      return static_cast<uint32_t>(HandleDragMessage(window, message, wparam, lparam));
    }
    if (message == WM_KEYDOWN && (wparam & 0xFFFF) == VK_ESCAPE) {
      return static_cast<uint32_t>(HandleDragMessage(window, QDM_HOSTKEYDOWN, VK_ESCAPE, 0));
    }
  }
  switch (message) {
    case WM_KEYDOWN:
      return KeyDown(window, wparam, lparam, instance, old_field);
    case WM_CHAR:
    case QDM_TYPETEXT:
      return TypedString(window, message, wparam, lparam, instance, old_field);
    case WM_MOUSEMOVE:
      return MouseMove(window, wparam, lparam, instance, old_field);
    case WM_LBUTTONDOWN:
      return LeftButtonDown(window, wparam, lparam, instance);
    case WM_LBUTTONUP:
      return LeftButtonUp(window, wparam, lparam, instance);
    case WM_LBUTTONDBLCLK:
      return LeftButtonDoubleClick(window, wparam, lparam, instance);
    case WM_RBUTTONDOWN:
      return RightButtonDown(window, wparam, lparam, instance);
    case QDM_INSERTSYMBOL:
      return InsertSymbol(window, instance, static_cast<WCHAR>(wparam & 0xFFFF), reinterpret_cast<const WCHAR*>(lparam));
    default:
      return 0;
  }
}

}  // namespace

LRESULT HandleInputMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  LRESULT result = 0;
  // The objects of an active header or footer take the presses over them.
  if (instance->active_header_footer != nullptr &&
      (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN)) {
    const POINT point{static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
    if (RouteMouseToObjectWindow(window, instance->active_header_footer, message, wparam, point, &result)) return 0;
  }
  // A press into a page's footnote area opens the footnote editor there.
  if (message == WM_LBUTTONDOWN && TakeFootnoteAreaClick(window, lparam, instance)) return 0;
  // A press or double click may first go to a header or footer in page view.
  if (RouteHeaderFooterClick(window, message, lparam, instance, &result)) {
    if (result != 0) return result;
    if (instance->active_header_footer != nullptr) return 0;  // the active one keeps the click
  }
  if (message == WM_RBUTTONUP) return RightButtonUp(window, wparam, lparam, instance);
  // Character 0 opens the symbol dialog (or focuses the open one) and answers its window.
  if (message == QDM_INSERTSYMBOL && (wparam & 0xFFFF) == 0) {
    if (!IsSelectionEditable(instance) && !CanEditCurrentFormField(instance)) return 0;
    return OpenSymbolDialogFor(window, instance);
  }
  const uint32_t answer = Dispatch(window, message, wparam, lparam, instance);
  ReportError(window, ErrorOf(answer));
  return StatusOf(answer);
}

}  // namespace qd
