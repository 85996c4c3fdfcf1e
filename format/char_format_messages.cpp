// The character formatting messages: each loads the selection's fonts into the window's font
// list, turns the message into a change of the list and of the run attributes, applies it to
// the selection, lays out, notifies the host and frees the list.
//
// What stays true: the font list and a word selected for the message are undone on every way
// out; a failed message answers 0 and its code goes to ReportError.
#include <algorithm>
#include <cstring>

#include "core/charset_lookup.h"
#include "core/errors.h"
#include "core/record_initializers.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "core/owner_road.h"
#include "dialogs/language_dialog.h"
#include "dialogs/open_dialog.h"
#include "format/format_change.h"
#include "format/char_format_ops.h"
#include "format/char_format_record.h"
#include "format/font_attributes.h"
#include "format/font_list.h"
#include "format/language_dialog_marks.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "layout/update_area.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "store/char_run.h"
#include "store/text_block.h"
#include "store/word_scanner.h"
#include "undo/undo_data.h"

namespace qd {
namespace {

// ValidateDocumentFonts passes this code to HandleCharFormatMessage, so that a check of the fonts
// takes the same load, apply and layout steps as the formatting messages.
constexpr UINT kValidateFontsCode = 1373;
constexpr uint32_t kBehaviour2WordAtCaret = 0x20;
constexpr uint32_t kBehaviourDialogOpen = 0x100;
constexpr int32_t kMaxBaseline = 960;
constexpr WPARAM kMaxPoints = 1600;
constexpr uint16_t kCharFormatRecordSize = 108;
constexpr uint16_t kLastShownPage = 255;

// The page the font dialog ended on, shared by every window of the process; used only on
// the editor thread inside the message road's critical section.
int32_t g_last_font_dialog_page = 0;


// Only messages that change formatting are listed. The two that read it, and the font check, work
// on the selection as it stands, so a bare caret inside a word stays a bare caret for them.
bool FormatsWordAtCaret(UINT message) {
  switch (message) {
    case QDM_SETFONTATTRIBUTES:
    case QDM_SETBASELINE:
    case QDM_SETCHARCOLORS:
    case QDM_STEPFONTSIZE:
    case QDM_FONTDIALOG:
    case QDM_SETFONTNAME:
    case QDM_SETTEXTLANGUAGE:
    case QDM_SETCHAREFFECTS:
    case QDM_SETCHARFORMAT: return true;
    default: return false;
  }
}

// Selects the word at an empty caret for the message and puts everything back on exit,
// together with the window's font list.
class MessageScope {
 public:
  // An early return still completes the construction, so the destructor runs and frees the font
  // list; word_selected_ alone decides whether there is a selection to put back. With the caret at
  // offset 7 in a word from 4 to 9, the anchor goes to 4 and the caret to 9, and the rest of the
  // message sees an ordinary selection.
  MessageScope(CEditorInstance* instance, UINT message) : instance_(instance) {
    const bool empty = instance->anchor.block == nullptr ||
                       (instance->anchor.block == instance->caret.block && instance->anchor.offset == instance->caret.offset);
    if (!empty || (instance->behaviour_options2 & kBehaviour2WordAtCaret) == 0 || !FormatsWordAtCaret(message)) return;
    CTextBlock* block = instance->caret.block;
    if (block == nullptr) return;
    const int start = FindWordStartInBlock(block, instance->caret.offset);
    const int end = FindWordEndInBlock(block, instance->caret.offset);
    if (start == end) return;
    saved_caret_ = instance->caret;
    saved_anchor_ = instance->anchor;
    old_no_display_ = instance->style_options & kStyleNoDisplay;
    instance->anchor = AnchorPosition{block, static_cast<uint16_t>(start), -1, -1, 0};
    instance->caret.offset = static_cast<uint16_t>(end);
    instance->style_options |= kStyleNoDisplay;
    word_selected_ = true;
  }
  ~MessageScope() {
    (void)FontListService(instance_, kFontListFree, 0, nullptr);
    if (!word_selected_) return;
    instance_->caret = saved_caret_;
    instance_->anchor = saved_anchor_;
    instance_->style_options = (instance_->style_options & ~kStyleNoDisplay) | old_no_display_;
  }
  MessageScope(const MessageScope&) = delete;
  MessageScope& operator=(const MessageScope&) = delete;
  bool word_selected() const { return word_selected_; }

 private:
  CEditorInstance* instance_;
  bool word_selected_ = false;
  CaretPosition saved_caret_{};
  AnchorPosition saved_anchor_{};
  uint32_t old_no_display_ = 0;
};

// What preparing a message decided: apply the change, or answer at once.
struct Prepared {
  bool apply = false;
  LRESULT result = 0;
  // Can be set together with apply: PrepareCharFormat records a failed font step here and still
  // has the other attributes applied. CharFormatRoad then turns the answer into 0.
  ErrorCode error = kOk;
  ExtentsRecord* extents = nullptr;
};

Prepared Answer(LRESULT result, ErrorCode error = kOk) { return Prepared{false, result, error, nullptr}; }

// The record is zeroed because CheckTextFitsPage reads a nonzero side as a limit on the size it
// checks; whatever the host left in it must not count.
Prepared ApplyWith(ExtentsRecord* extents) {
  if (extents != nullptr) *extents = ExtentsRecord{0, 0};
  return Prepared{true, 2, kOk, extents};
}

// The flag is set only while OpenDialog runs. Focus goes back only after a dialog that is not
// hosted, and only to a window that still exists and is visible, since the earlier one can be gone
// by then.
LRESULT RunDialog(CEditorInstance* instance, int kind, bool hosted, void* values) {
  HWND focus = GetFocus();
  instance->behaviour_options |= kBehaviourDialogOpen;
  const LRESULT result = OpenDialog(instance, kind, 0, values);
  instance->behaviour_options &= ~kBehaviourDialogOpen;
  if (!hosted && focus != nullptr && IsWindow(focus) && IsWindowVisible(focus)) SetFocus(focus);
  return result;
}

// Three forms of the message meet here. With wparam 0, lparam itself is the text color; with bit
// 0x20 or 0x40 a dialog asks for a color; with the other bits, lparam points to two colors, text
// first and background second.
Prepared PrepareColors(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam, CharChange* change) {
  if (wparam == 0) {
    change->colors[0] = static_cast<uint32_t>(lparam);
    return ApplyWith(nullptr);
  }
  const uint32_t bits = static_cast<uint32_t>(wparam & 0xFFFF);
  if ((bits & (0x20 | 0x40)) == 0) {
    if (lparam == 0) return Answer(0);
    const auto* given = reinterpret_cast<const uint32_t*>(lparam);
    // The later test wins when bits are combined: 0x02 overrides 0x01, and 0x08 overrides both
    // 0x10 and 0x04. So with bits 0x0C the background is given[1], not the automatic color.
    if ((bits & 0x01) != 0) change->colors[0] = kAutomaticColor;
    if ((bits & 0x02) != 0) change->colors[0] = given[0];
    if ((bits & 0x04) != 0) change->colors[1] = kAutomaticColor;
    if ((bits & 0x10) != 0) change->colors[1] = kBackgroundBeneath;
    if ((bits & 0x08) != 0) change->colors[1] = given[1];
    return ApplyWith(nullptr);
  }
  const bool hosted = HIWORD(wparam) == 1;
  const bool text = bits == 0x20;
  CharFormatAnswer current;
  GetSelectionCharFormat(instance, 0, &current);
  ColorDialogValues values;
  FillDialogHeader(window, instance, hosted, 0, &values.header);
  values.color = text ? current.colors[0] : current.colors[1];
  values.target = static_cast<uint16_t>(bits);
  const LRESULT result = RunDialog(instance, QDDLG_COLOR, hosted, &values);
  if (hosted) return Answer(result);
  if (result != kDialogConfirmed) return Answer(result);
  if (values.color == kNotSetColor) return Answer(1);  // the dialog left the mixed colours alone
  // The undo data has the form of the message without a dialog, so that a replay does not open
  // one. Choosing a plain background color gives bits 8 and the color in slot 1; slot 0 holds the
  // current text color, which bits 8 leave alone.
  uint32_t undo_colors[2] = {current.colors[0], current.colors[1]};
  WPARAM undo_bits = 0;
  if (text) {
    change->colors[0] = undo_colors[0] = values.color;
    undo_bits = values.color == kAutomaticColor ? 1 : 2;
  } else {
    change->colors[1] = undo_colors[1] = values.color;
    undo_bits = values.color == kBackgroundBeneath ? 16 : (values.color == kAutomaticColor ? 4 : 8);
  }
  AttachUndoData(window, QDM_SETCHARCOLORS, undo_bits, undo_colors, instance);
  return ApplyWith(nullptr);
}

// The outcome of the dialog is read from two places: baseline, colors, effects, spacing and
// scaling from the values, but face, size and font attributes from the window's font list. That is
// why the change gets no font here; ApplyFontListToSelection copies the list out later.
Prepared PrepareFontDialog(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam, CharChange* change) {
  const bool hosted = HIWORD(wparam) == 1;
  const bool reopen_last = LOWORD(wparam) == kLastShownPage;
  CharFormatAnswer current;
  GetSelectionCharFormat(instance, 0, &current);
  FontDialogValues values;
  FillDialogHeader(window, instance, hosted, reopen_last ? g_last_font_dialog_page : LOWORD(wparam), &values.header);
  values.baseline = current.baseline;
  values.colors[0] = current.colors[0];
  values.colors[1] = current.colors[1];
  values.effects = static_cast<int32_t>(current.effects);
  values.spacing = current.spacing;
  values.scaling = current.scaling;
  const LRESULT result = RunDialog(instance, QDDLG_FONT, hosted, &values);
  // Stored before the result is looked at, so a cancelled dialog also moves the remembered page.
  // Opening with an explicit page number leaves it as it was.
  if (reopen_last) g_last_font_dialog_page = values.header.first_page;
  if (hosted) return Answer(result);
  if (result != kDialogConfirmed) return Answer(result == kDialogCancelled ? 1 : 0);
  CharFormatRecord record;
  (void)InitCharFormatRecord(&record);
  record.font_size = static_cast<uint16_t>(FontListService(instance, kFontListCommonFaceAndSize, 0, record.face_name));
  // Given bits too, so that a replay also takes attributes away.
  const auto answer = static_cast<uint32_t>(FontListService(instance, kFontListReadAttributes, 0, nullptr));
  record.font_attributes = AttributeRequestFromWord(FontAttributesFromReadAnswer(answer));
  record.baseline_offset = values.baseline;
  record.text_color = values.colors[0];
  record.background_color = values.colors[1];
  record.effect_request = values.effects;
  record.character_spacing = values.spacing;
  record.scaling = values.scaling;
  AttachUndoData(window, QDM_FONTDIALOG, 0, &record, instance);
  change->baseline = values.baseline;
  change->colors[0] = values.colors[0];
  change->colors[1] = values.colors[1];
  change->effects = static_cast<uint32_t>(values.effects);
  change->spacing = values.spacing;
  change->scaling = values.scaling;
  return ApplyWith(reinterpret_cast<ExtentsRecord*>(lparam));
}

// The marks and language lists of the language dialog: in host modes 1 and 4 the dialog
// shows them, and the owner supplies the two lists. They belong to the dialog only when a
// hosted dialog window took them; otherwise they are given back here.
class LanguageDialogExtras {
 public:
  LanguageDialogExtras(HWND window, const CEditorInstance* instance, LanguageDialogValues* values) : values_(values) {
    if (instance->host_mode != 1 && instance->host_mode != 4) return;
    LoadLanguageListMarks(LanguageCheckMarkHeight(window, instance), values);
    for (int i = 0; i < 2; ++i) {
      values->lists[i] = reinterpret_cast<HGLOBAL>(NotifyOwner(instance, kOwnerLanguageLists, static_cast<WPARAM>(i), 0));
    }
  }
  ~LanguageDialogExtras() { FreeLanguageDialogExtras(values_); }
  LanguageDialogExtras(const LanguageDialogExtras&) = delete;
  LanguageDialogExtras& operator=(const LanguageDialogExtras&) = delete;

 private:
  // Must outlive this object, because the destructor reaches the marks and lists through it.
  // OpenLanguageDialogFor therefore declares the extras after the values.
  LanguageDialogValues* values_;
};

LRESULT OpenLanguageDialogFor(HWND window, CEditorInstance* instance, bool hosted, uint16_t* language) {
  CharFormatAnswer current;
  GetSelectionCharFormat(instance, 0, &current);
  LanguageDialogValues values;
  // Cleared before anything is filled in: in host modes other than 1 and 4 the extras load
  // nothing, and their destructor must then find zeros.
  std::memset(static_cast<void*>(&values), 0, sizeof(values));
  FillDialogHeader(window, instance, hosted, 0, &values.header);
  values.language = current.language;
  values.has_language_callback = instance->language_callback != nullptr ? 1 : 0;
  LanguageDialogExtras extras(window, instance, &values);
  const LRESULT result = RunDialog(instance, QDDLG_LANGUAGE, hosted, &values);
  // A language left unknown is no change (0xFFFF would open the dialog again).
  if (!hosted && result == kDialogConfirmed && values.language == kLanguageMixed) return kDialogCancelled;
  if (!hosted && result == kDialogConfirmed) {
    CharFormatRecord record;
    (void)InitCharFormatRecord(&record);
    record.language = values.language;
    AttachUndoData(window, QDM_SETTEXTLANGUAGE, 0, &record, instance);
    *language = values.language;
  }
  return result;
}

Prepared PrepareLanguage(HWND window, CEditorInstance* instance, WPARAM wparam, CharChange* change) {
  uint16_t language = LOWORD(wparam);
  if (language == 0xFFFF) {
    const LRESULT result = OpenLanguageDialogFor(window, instance, HIWORD(wparam) == 1, &language);
    if (result != kDialogConfirmed) return Answer(result);
  }
  const uint8_t charset = GetCharsetForLocale(language);
  if (charset == DEFAULT_CHARSET) return Answer(0);
  (void)FontListService(instance, kFontListSetCharset, charset, nullptr);
  // The list has just been asked for fonts of this character set, and its answer is not checked.
  // Whether a run really takes the language is settled run by run in ApplyRangeWithLanguage, from
  // the font the run got.
  change->language = language;
  return ApplyWith(nullptr);
}

Prepared PrepareCharFormat(CEditorInstance* instance, LPARAM lparam, CharChange* change) {
  if (lparam == 0) return Answer(0, QDERR_SETCHARFORMAT_BAD_RECORD);
  // The size field is read first: a record of another size is not read any further.
  uint16_t size = 0;
  std::memcpy(&size, reinterpret_cast<const void*>(lparam), sizeof(size));
  if (size != kCharFormatRecordSize) return Answer(0, QDERR_SETCHARFORMAT_BAD_RECORD);
  CharFormatRecord record;
  std::memcpy(static_cast<void*>(&record), reinterpret_cast<const void*>(lparam), sizeof(record));
  // A name that fills all 32 characters would have no end, and a reader of the string could run
  // past the array.
  record.face_name[LF_FACESIZE - 1] = 0;
  change->baseline = record.baseline_offset;
  change->colors[0] = record.text_color;
  change->colors[1] = record.background_color;
  change->language = record.language;
  change->effects = static_cast<uint32_t>(record.effect_request);
  change->spacing = record.character_spacing;
  change->scaling = record.scaling;
  Prepared prepared = ApplyWith(nullptr);
  if (record.font_size != 0 || record.face_name[0] != 0) {
    const WCHAR* face = record.face_name[0] != 0 ? record.face_name : nullptr;
    // Failure does not end the message: apply stays true, so colors, spacing and the rest still go
    // to the selection, and the code makes the final answer 0.
    if (FontListService(instance, kFontListSetFace, record.font_size, const_cast<WCHAR*>(face)) == 0) {
      prepared.error = QDERR_SETCHARFORMAT_FONT_FAILED;
    }
  }
  // The order of the tests matters. The list call comes before the look at prepared.error, so the
  // attributes are tried even when the face failed, while the code reported stays that of the
  // first failure.
  if (record.font_attributes != 0 &&
      FontListService(instance, kFontListApplyAttributes, static_cast<uint32_t>(record.font_attributes), nullptr) == 0 &&
      prepared.error == kOk) {
    prepared.error = QDERR_SETCHARFORMAT_ATTRIBUTES_FAILED;
  }
  return prepared;
}

Prepared Prepare(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                 CharChange* change, ExtentsRecord* own_extents) {
  switch (message) {
    case QDM_GETFONTATTRIBUTES: {
      const int64_t word = FontListService(instance, kFontListReadAttributes, 0, nullptr);
      return word == 0 ? Answer(0, QDERR_GETFONTATTRIBUTES_FAILED) : Answer(static_cast<LRESULT>(word));
    }
    case QDM_GETFONTNAME: {
      const int64_t size = FontListService(instance, kFontListCommonFaceAndSize, 0, reinterpret_cast<WCHAR*>(lparam));
      return Answer(static_cast<LRESULT>(wparam == 0 ? size / 20 : size));
    }
    case QDM_SETFONTATTRIBUTES:
      if (FontListService(instance, kFontListApplyAttributes, static_cast<int64_t>(wparam), nullptr) == 0) {
        return Answer(0, QDERR_SETFONTATTRIBUTES_FAILED);
      }
      return ApplyWith(reinterpret_cast<ExtentsRecord*>(lparam));
    case QDM_SETBASELINE: {
      // Both ways capped, so that a large negative amount cannot wrap into a raise.
      const int32_t amount = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(lparam), -kMaxBaseline, kMaxBaseline));
      // 2 returns to the baseline, 8 turns the sign round, and other values take lparam as it is.
      // With 8 and 120 the shift is -120; with 0 and 5000 it is capped at 960.
      change->baseline = static_cast<int16_t>(wparam == 2 ? 0 : (wparam == 8 ? -amount : amount));
      return ApplyWith(nullptr);
    }
    case QDM_SETCHARCOLORS: return PrepareColors(window, instance, wparam, lparam, change);
    case QDM_STEPFONTSIZE: {
      const int64_t stepped = FontListService(instance, kFontListStepSize, static_cast<int64_t>(wparam), nullptr);
      if (stepped == 0) return Answer(0, QDERR_STEPFONTSIZE_FAILED);
      if (stepped == 1) return Answer(1);
      return ApplyWith(reinterpret_cast<ExtentsRecord*>(lparam));
    }
    case QDM_FONTDIALOG: return PrepareFontDialog(window, instance, wparam, lparam, change);
    case QDM_SETFONTNAME: {
      // Bit 0x8000 says that the low 15 bits are already twentieths of a point. So 12 becomes 240,
      // and 0x80F5 becomes 245, or 12.25 points, which whole points cannot express.
      const int32_t size = (wparam & 0x8000) != 0 ? static_cast<int32_t>(wparam & 0x7FFF)
                                                   : static_cast<int32_t>(std::min<WPARAM>(wparam, kMaxPoints) * 20);
      if (FontListService(instance, kFontListSetFace, size, reinterpret_cast<WCHAR*>(lparam)) == 0) {
        return Answer(0, QDERR_SETFONTNAME_FAILED);
      }
      return ApplyWith(own_extents);
    }
    case QDM_SETTEXTLANGUAGE: return PrepareLanguage(window, instance, wparam, change);
    case QDM_SETCHAREFFECTS:
      change->effects = static_cast<uint32_t>(wparam);
      // Two halves of lparam: 0x0064FFEC gives a spacing of -20 from the low half, read as signed,
      // and a scaling of 100 from the high half.
      change->spacing = static_cast<int16_t>(lparam & 0xFFFF);
      change->scaling = static_cast<uint16_t>((lparam >> 16) & 0xFFFF);
      return ApplyWith(nullptr);
    case QDM_SETCHARFORMAT: return PrepareCharFormat(instance, lparam, change);
    case kValidateFontsCode:
      if (FontListService(instance, kFontListValidate, 0, nullptr) == 0) return Answer(0, QDERR_VALIDATEFONTS_FAILED);
      return ApplyWith(reinterpret_cast<ExtentsRecord*>(lparam));
    default: return Answer(0);
  }
}

// Carries the prepared change out. Without a window there is no DC, and CheckTextFitsPage then
// reports no lack of room. Layout, display and the notification follow only on 2; after a refusal
// or an error they are left out, and the DC is released either way.
LRESULT ApplyRoad(HWND window, UINT message, CEditorInstance* instance, std::vector<uint16_t>* indexes,
                  const CharChange& change, ExtentsRecord* extents, ErrorCode* code) {
  HDC dc = window != nullptr ? GetDC(window) : nullptr;
  if (dc != nullptr) (void)SetTwipsMapping(dc, instance->scroll_x, instance->zoom, 2, instance);
  LRESULT result = ApplyFontListToSelection(window, instance, dc, indexes, change, extents, code);
  if (result == 2) {
    RequestLayoutAfterFormatChange(instance);
    (void)ReformatAndDisplay(window, dc, nullptr, instance, kReformatChanged);
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
    if (message == QDM_SETFONTNAME && extents != nullptr) {
      // Width in the low word and height in the high word: 150 by 300 is answered as 0x012C0096.
      // Each side is cut to 16 bits, so that the width cannot spill into the height.
      result = static_cast<LRESULT>((static_cast<uint32_t>(extents->x) & 0xFFFF) |
                                    ((static_cast<uint32_t>(extents->y) & 0xFFFF) << 16));
    }
  }
  if (dc != nullptr) ReleaseDC(window, dc);
  return result;
}

LRESULT CharFormatRoad(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                       ErrorCode* error) {
  // Has to come first: the fonts are collected from, and the change is applied to, the selection
  // it may set up. Being the first local, it is also the last to go, after the result has been
  // worked out.
  MessageScope scope(instance, message);
  std::vector<uint16_t> indexes;
  // Baseline and color messages change no font. Their indexes stay empty, which makes
  // ApplyFontListToSelection pass no fonts, and the runs keep theirs.
  if (message != QDM_SETBASELINE && message != QDM_SETCHARCOLORS) {
    *error = LoadSelectionFonts(instance, &indexes);
    if (*error != kOk) return 0;
  }
  CharChange change;
  ExtentsRecord own_extents{0, 0};
  const Prepared prepared = Prepare(window, message, wparam, lparam, instance, &change, &own_extents);
  *error = prepared.error;
  if (!prepared.apply) return prepared.result;
  ErrorCode apply_code = kOk;
  LRESULT result = ApplyRoad(window, message, instance, &indexes, change, prepared.extents, &apply_code);
  // A part of the request that failed is reported, and the message does not answer success.
  if (*error != kOk) {
    result = 0;
  } else {
    *error = apply_code;
  }
  if (scope.word_selected() && result != 0) (void)RedrawControl(window, nullptr, instance);
  return result;
}

}  // namespace

// MessageScope has ended before ReportError runs, after a normal return as after an
// ErrorException, so an error is reported with the caret and anchor already back in place.
LRESULT HandleCharFormatMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  ErrorCode error = kOk;
  LRESULT result = 0;
  try {
    result = CharFormatRoad(window, message, wparam, lparam, instance, &error);
  } catch (const ErrorException& e) {
    error = e.code;
    result = 0;
  }
  if (error != kOk) ReportError(window, error);
  return result;
}

// Sends the font check over the whole text by selecting all of it for a moment. An ErrorException
// does not get past HandleCharFormatMessage, so the restore below is reached after a failed check
// too.
LRESULT ValidateDocumentFonts(HWND window, CEditorInstance* instance, LPARAM extents) {
  const CaretPosition caret = instance->caret;
  const AnchorPosition anchor = instance->anchor;
  const uint32_t no_display = instance->style_options & kStyleNoDisplay;
  CTextBlock* last = instance->last_block != nullptr ? instance->last_block : instance->first_block;
  instance->caret = CaretPosition{instance->first_block, 0, 0, -1, -1, 0};
  instance->anchor = AnchorPosition{last, last != nullptr ? last->length : static_cast<uint16_t>(0), -1, -1, 0};
  instance->style_options |= kStyleNoDisplay;
  const LRESULT result = HandleCharFormatMessage(window, kValidateFontsCode, 0, extents, instance);
  instance->caret = caret;
  instance->anchor = anchor;
  instance->style_options = (instance->style_options & ~kStyleNoDisplay) | no_display;
  if (window != nullptr) (void)RedrawControl(window, nullptr, instance);
  return result;
}

}  // namespace qd
