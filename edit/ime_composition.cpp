/*
 * Keeps the unfinished text of an input method in the document as ordinary characters that are
 * deleted and inserted again on each change. A start stores the caret's font, colours and position
 * in the shared state; updates use the stored start and length to find the old text, and the end
 * removes what is left and clears the state. The deletion counts back from the caret, so the caret
 * must stand behind the composition text before it runs. Results travel as an error in the high
 * word and a status in the low word.
 */
#include "edit/ime_composition.h"

#include <cstring>
#include <initializer_list>

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "edit/deleting.h"
#include "edit/edit_bits.h"
#include "edit/edit_positions.h"
#include "edit/input_language.h"
#include "edit/plain_text_insert.h"
#include "edit/selection_positions.h"
#include "fields/field_services.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "store/char_runs.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint32_t kDeleteForComposition = 0x8008000;
constexpr uint32_t kImeTextFlags = 0x8000000;
constexpr uint8_t kClauseUnderline = 128;
constexpr uint32_t kTargetTextColor = 0xFFFFFF;
constexpr uint32_t kTargetBackground = 0xFF0000;
constexpr uint32_t kRedrawAfterUpdate = 0x280;
constexpr uint32_t kFormatsChanged = 0x400;
constexpr int kTwipsPerPixelAtZoom = 144000;
constexpr UINT kDefaultResolution = 96;

int32_t Length(const CEditorInstance* instance) { return GetBlockEndPos(instance, instance->last_block); }

int32_t CaretDocumentPosition(const CEditorInstance* instance) {
  return PositionInDocument(instance, instance->caret.block, instance->caret.offset);
}

// A zero-filled fixed block, freed when it goes out of scope.
class ImeBlock {
 public:
  ImeBlock() = default;
  ImeBlock(const ImeBlock&) = delete;
  ImeBlock& operator=(const ImeBlock&) = delete;
  ~ImeBlock() {
    if (handle_ != nullptr) (void)GlobalFree(handle_);
  }
  // GMEM_FIXED makes the handle the memory's own address, which is why data() can return it
  // without GlobalLock. The old handle is overwritten, so allocate once per block.
  bool Allocate(SIZE_T bytes) {
    handle_ = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
    return handle_ != nullptr;
  }
  void* data() const { return handle_; }
  bool empty() const { return handle_ == nullptr; }

 private:
  HGLOBAL handle_ = nullptr;
};

// What the input context holds under the index, zero-terminated; an empty block for none.
ErrorCode GetImeString(HWND window, DWORD index, ImeBlock* out, LONG* bytes) {
  HIMC context = ImmGetContext(window);
  // With no buffer the call answers the size in bytes, and a negative value is an error. Zero is
  // not one: the block then stays empty and the result is kOk, which callers test with empty().
  const LONG size = ImmGetCompositionStringW(context, index, nullptr, 0);
  ErrorCode rc = kOk;
  *bytes = 0;
  if (size < 0) {
    rc = QDERR_IMESTRING;
  } else if (size > 0) {
    // Two extra zero bytes end the wide string: three characters are 6 bytes, so 8 are allocated.
    // The second read must give the same size as the first, otherwise the string counts as
    // unreadable.
    if (!out->Allocate(static_cast<SIZE_T>(size) + 2)) {
      rc = QDERR_IMENOMEMORY;
    } else if (ImmGetCompositionStringW(context, index, out->data(), static_cast<DWORD>(size)) != size) {
      rc = QDERR_IMESTRING;
    } else {
      *bytes = size;
    }
  }
  (void)ImmReleaseContext(window, context);
  return rc;
}

void SetImeCompositionFont(HWND window, const CEditorInstance* instance, LOGFONTW font) {
  const UINT resolution = instance->screen_resolution != 0 ? instance->screen_resolution : kDefaultResolution;
  const int zoom = instance->zoom != 0 ? instance->zoom : 100;
  // The height goes from twips to pixels at the zoom; 144000 is 1440 twips per inch times 100 per
  // cent. A height of -240 at 96 dpi and zoom 100 gives -240 * 9600 / 144000 = -16.
  font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(resolution) * zoom, kTwipsPerPixelAtZoom);
  HIMC context = ImmGetContext(window);
  (void)ImmSetCompositionFontW(context, &font);
  (void)ImmReleaseContext(window, context);
}

// The composition characters before the caret, deleted as a range.
uint32_t DeleteImeText(HWND window, CEditorInstance* instance) {
  CompositionState& state = ImeComposition();
  if (state.length == 0) return 0;
  const int32_t end = CaretDocumentPosition(instance);
  // With the caret at 12 and a length of 5, the range is 7 to 12. The start is held at 0 if the
  // length reaches further back than the document does.
  const int32_t start = end - state.length < 0 ? 0 : end - state.length;
  (void)SetSelectionNoRedraw(instance, start, end - start);
  // Reset before the deletion, so the same characters are not counted again even when deleting
  // fails.
  state.length = 0;
  return DeleteSelectedText(window, nullptr, instance, kImeTextFlags);
}

// The attributes' target clause: the first run of attribute 3, else of attribute 1.
bool FindTargetClause(const BYTE* attributes, int count, int* first, int* last) {
  // The whole array is searched for the first value before the second is tried. For the attributes
  // 0 0 1 1 2 no 3 is found, so the run of 1 answers first 2 and last 3. Without a target clause
  // the outputs stay untouched.
  for (BYTE wanted : {BYTE{ATTR_TARGET_NOTCONVERTED}, BYTE{ATTR_TARGET_CONVERTED}}) {
    for (int i = 0; i < count; ++i) {
      if (attributes[i] != wanted) continue;
      int j = i;
      while (j + 1 < count && attributes[j + 1] == wanted) ++j;
      *first = i;
      *last = j;
      return true;
    }
  }
  return false;
}

// The string at the caret, in the remembered font and colours while a composition is open.
uint32_t InsertImeText(HWND window, CEditorInstance* instance, const WCHAR* text, const BYTE* attributes,
                       int attribute_count, int32_t* inserted) {
  *inserted = 0;
  uint32_t result = InsertPlainText(window, instance, text, kPlainTextWide, 0, kImeTextFlags, inserted);
  CompositionState& state = ImeComposition();
  // Without an open composition, or with nothing inserted, there is nothing to format and the
  // plain insertion's result stands.
  if (StatusOf(result) != kStatusChanged || !state.active || *inserted <= 0) return result;
  CTextBlock* block = instance->caret.block;
  const int last = instance->caret.offset;
  // Positions count from 1 and the caret stands behind the new text: 3 characters inserted with
  // the caret at offset 8 cover 6 to 8. If more was inserted than the offset, the range starts at
  // 1 and stays in the caret's block.
  const int first = last - *inserted + 1 < 1 ? 1 : last - *inserted + 1;
  LOGFONTW font = state.font;
  if (attributes != nullptr) font.lfUnderline = kClauseUnderline;
  uint16_t index = 1;
  const uint32_t colors[2] = {state.text_color, state.background_color};
  ErrorCode rc = SetRangeCharAttributes(first, last, block, &index, 1, &font, instance->formatting_device, kNotSet16,
                                        colors, nullptr, kNotSetSmall, 0, kNotSet16, kNotSetSmall, true);
  int target_first = 0;
  int target_last = 0;
  // The attribute count is cut to the characters really inserted, so the target clause cannot
  // reach past the new text. This pass must come second, as the first one colours the whole range.
  if (rc == kOk && attributes != nullptr &&
      FindTargetClause(attributes, attribute_count < *inserted ? attribute_count : *inserted, &target_first,
                       &target_last)) {
    const uint32_t target[2] = {kTargetTextColor, kTargetBackground};
    rc = SetRangeCharAttributes(first + target_first, first + target_last, block, nullptr, 0, nullptr,
                                instance->formatting_device, kNotSet16, target, nullptr, kNotSetSmall, 0, kNotSet16,
                                kNotSetSmall, true);
    if (rc == kOk) instance->state_bits |= composition_bits::kTargetHighlighted;
  }
  // A formatting error keeps the insertion's status, because the text is already in the document.
  return rc == kOk ? result : EditResult(rc, StatusOf(result));
}

// The composition string with its attributes and cursor, in place of the old one. The
// strings are read before the old text goes, so a failed read leaves it as it was.
uint32_t ReplaceComposition(HWND window, CEditorInstance* instance, LPARAM flags) {
  CompositionState& state = ImeComposition();
  ImeBlock text;
  LONG bytes = 0;
  ErrorCode rc = GetImeString(window, GCS_COMPSTR, &text, &bytes);
  ImeBlock attributes;
  LONG attribute_bytes = 0;
  if (rc == kOk && (flags & GCS_COMPATTR)) rc = GetImeString(window, GCS_COMPATTR, &attributes, &attribute_bytes);
  if (rc != kOk) return EditResult(rc, 0);
  uint32_t result = DeleteImeText(window, instance);
  // An empty composition string ends here: the old text is gone and the length is already 0.
  if (text.empty() || ErrorOf(result) != kOk) return result;
  int32_t inserted = 0;
  result = InsertImeText(window, instance, static_cast<const WCHAR*>(text.data()),
                         attributes.empty() ? nullptr : static_cast<const BYTE*>(attributes.data()),
                         static_cast<int>(attribute_bytes), &inserted);
  // Stored even if the insertion reported an error, since the next deletion removes exactly this
  // many characters.
  state.length = static_cast<uint16_t>(inserted);
  if (flags & GCS_CURSORPOS) {
    HIMC context = ImmGetContext(window);
    // For this index the return value is the cursor itself, in characters from the start of the
    // composition; negative values are errors. With the start at 20 and a cursor of 2 the caret
    // goes to 22, inside the text, so the next update has to move it back to the end before
    // deleting.
    const LONG cursor = ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0);
    (void)ImmReleaseContext(window, context);
    if (cursor >= 0 && cursor <= inserted) (void)SetSelectionNoRedraw(instance, state.start + cursor, 0);
  }
  return result;
}

// The result string stays in the document; the next composition starts behind it.
uint32_t TakeResult(HWND window, CEditorInstance* instance, bool* arrived) {
  CompositionState& state = ImeComposition();
  ImeBlock text;
  LONG bytes = 0;
  const ErrorCode rc = GetImeString(window, GCS_RESULTSTR, &text, &bytes);
  if (rc != kOk) return EditResult(rc, 0);
  uint32_t result = DeleteImeText(window, instance);
  if (!text.empty() && ErrorOf(result) == kOk) {
    int32_t inserted = 0;
    // The composition is still active here, so the result gets the remembered font and colours;
    // passing no attributes leaves out the clause underline and the target colours.
    result = InsertImeText(window, instance, static_cast<const WCHAR*>(text.data()), nullptr, 0, &inserted);
    *arrived = inserted > 0;
  }
  // With length 0 the result no longer belongs to the composition, and later updates or the end
  // will not delete it.
  state.length = 0;
  state.start = CaretDocumentPosition(instance);
  return result;
}

}  // namespace

CompositionState& ImeComposition() {
  static CompositionState state{};
  return state;
}

uint32_t StartImeComposition(HWND window, CEditorInstance* instance) {
  // Cleared first: a refused start must not find an older composition still marked open.
  CompositionState& state = ImeComposition();
  std::memset(&state, 0, sizeof state);
  if (!IsSelectionEditable(instance) && !CanEditCurrentFormField(instance)) return 0;
  const uint32_t deleted = DeleteSelectionForInsert(window, instance, kDeleteForComposition);
  if (StatusOf(deleted) == kStatusRefused) return deleted;
  // Must run before the font is read, so that the remembered font already has the charset of the
  // keyboard's language.
  const uint32_t applied = ApplyInputLanguage(window, instance, 0, 0, input_language_flags::kFromKeyboard);
  if (ErrorOf(applied) != kOk) return EditResult(ErrorOf(applied), 0);
  ErrorCode error = kOk;
  uint32_t colors[2] = {};
  (void)GetCaretFont(instance, &state.font, colors, &error);
  if (error != kOk) return EditResult(error, 0);
  state.text_color = colors[0];
  state.background_color = colors[1];
  SetImeCompositionFont(window, instance, state.font);
  state.length = 0;
  state.start = CaretDocumentPosition(instance);
  // Set last: each early return above leaves it 0, and updates then do nothing.
  state.active = 1;
  instance->state_bits |= composition_bits::kComposing;
  return 0;
}

uint32_t UpdateImeComposition(HWND window, CEditorInstance* instance, LPARAM flags) {
  CompositionState& state = ImeComposition();
  // The composition runs in the input method alone where its start was refused: nothing of
  // it, not even its result, goes into text that may not be edited.
  if (!state.active) return 0;
  const int32_t length = Length(instance);
  // The document may have become shorter since the last update, so the stored range is cut to it.
  // With a document length of 30, start 28 and length 5 become 28 and 2; a start of 35 becomes 30
  // with length 0.
  if (length < state.start) {
    state.start = length;
    state.length = 0;
  }
  if (state.start + state.length > length) state.length = static_cast<uint16_t>(length - state.start);
  (void)SetSelectionNoRedraw(instance, state.start + state.length, 0);
  instance->state_bits &= static_cast<uint16_t>(~composition_bits::kTargetHighlighted);
  uint32_t result = 0;
  bool result_arrived = false;
  // A message without flags means the composition was emptied, so its text is taken out.
  if (flags == 0) result = DeleteImeText(window, instance);
  // The result goes first because one message can carry both strings. With the start at 10 and a
  // result of 4 characters, the start moves to 14 and the new composition is inserted there.
  if (ErrorOf(result) == kOk && (flags & GCS_RESULTSTR)) result = TakeResult(window, instance, &result_arrived);
  if (ErrorOf(result) == kOk && (flags & GCS_COMPSTR)) result = ReplaceComposition(window, instance, flags);
  if (ErrorOf(result) != kOk) return EditResult(ErrorOf(result), 0);
  instance->behaviour_options |= kFormatsChanged;
  instance->layout_request_bits |= kRedrawAfterUpdate;
  (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
  // Text still being composed is not announced here, only an inserted result.
  if (result_arrived) QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return 0;
}

uint32_t EndImeComposition(HWND window, CEditorInstance* instance) {
  CompositionState& state = ImeComposition();
  ErrorCode rc = kOk;
  // After a result the length is 0, so accepted text stays. If the document no longer reaches the
  // stored end, nothing is deleted, as the range could cover other text.
  if (state.active && state.length > 0) {
    const int32_t length = Length(instance);
    if (state.start + state.length <= length) {
      (void)SetSelectionNoRedraw(instance, state.start + state.length, 0);
      rc = ErrorOf(DeleteImeText(window, instance));
      instance->layout_request_bits |= kRedrawAfterUpdate;
      (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
    }
  }
  // Deleting the text can leave the caret in another format, so the remembered font is set again
  // for typing. An empty face name means there is no font to restore.
  if (state.active && state.font.lfFaceName[0] != 0 && rc == kOk) {
    rc = ApplyTypingFont(window, instance, nullptr, state.font, kLanguageUnchanged);
  }
  // The composition's runs are gone; what it split apart is one run again.
  if (instance->caret.block != nullptr) MergeEqualRuns(instance->caret.block);
  // Comes after the last use of the remembered font. The state and the instance's bits are cleared
  // on error too, so keys are not refused for good.
  std::memset(&state, 0, sizeof state);
  instance->state_bits &= static_cast<uint16_t>(~composition_bits::kAll);
  return EditResult(rc, 0);
}

// The document is not touched here: the input method answers the request with composition
// messages, and those change the text. A missing or closed context gives 0.
int CompleteImeComposition(HWND window, int complete) {
  HIMC context = ImmGetContext(window);
  int done = 0;
  if (context != nullptr && ImmGetOpenStatus(context)) {
    done = ImmNotifyIME(context, NI_COMPOSITIONSTR, complete ? CPS_COMPLETE : CPS_CANCEL, 0) ? 1 : 0;
  }
  (void)ImmReleaseContext(window, context);
  return done;
}

}  // namespace qd
