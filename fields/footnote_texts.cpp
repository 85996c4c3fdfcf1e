/*
 * Keeps the footnote texts in a hidden text window and manages the second window in which they are
 * edited. Positions are not stored here: each operation asks the text window for its count, length
 * and reference ranges, selects a stretch and then loads, clears or saves it. The windows are
 * driven by synchronous messages, so every step sees the result of the one before. This rests on
 * the layout of the text window's document, where each text starts at its reference and one
 * paragraph mark parts it from the next.
 */
#include "fields/footnote_texts.h"

#include <cstring>

#include "core/editor_instance.h"
#include "core/editor_window.h"
#include "core/instance_access.h"
#include "fields/range_field_list.h"
#include "io/native_piece_load.h"
#include "format/list_labels.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/windows.h"
#include "render/header_footer_windows.h"

namespace qd {
namespace {

constexpr WCHAR kParagraphMark = 10;
constexpr uint32_t kStyleTracksChanges = 0x40;
constexpr WPARAM kAutoSizeBits = 0x1500;
constexpr uint16_t kEditorDisplayExtra = 0x40;

LRESULT Send(HWND w, UINT message, WPARAM wparam, LPARAM lparam) { return SendMessageW(w, message, wparam, lparam); }
template <typename T>
LRESULT Send(HWND w, UINT message, WPARAM wparam, T* lparam) {
  return SendMessageW(w, message, wparam, reinterpret_cast<LPARAM>(lparam));
}

// The message takes the caret first and the anchor second.
void Select(HWND w, int32_t caret, int32_t anchor) {
  INT pair[2] = {caret, anchor};
  (void)Send(w, QDM_SETSEL, 1, pair);
}

// SendMessageW returns only once the window has handled the load, so the request on the stack and
// the caller's string live long enough.
bool LoadAtSelection(HWND w, const std::u16string& text) {
  LoadSaveRequest request{};
  request.caller_version = 3405;
  request.file = ~0ull;
  request.memory = reinterpret_cast<ULONGLONG>(text.c_str());
  request.format = 9;
  request.flags = 0x201;
  return Send(w, QDM_LOAD, 0, &request) != 0;
}

int32_t Length(HWND w) { return static_cast<int32_t>(Send(w, QDM_GETDOCUMENTLENGTH, 0, 0)); }
int Count(HWND w) { return static_cast<int>(Send(w, QDM_GETRANGEFIELDCOUNT, kFootnoteRangeKind, 0)); }

// False when n lies outside 1 to the window's footnote count.
bool ReferenceRange(HWND w, int n, int32_t range[2]) {
  return Send(w, QDM_GETFOOTNOTERANGE, static_cast<WPARAM>(n), range) != 0;
}

// A hidden footnote window under the owner with the owner's settings.
HWND MakeFootnoteWindow(HWND owner, const CEditorInstance* owner_instance, bool editor) {
  const RECT rect{-1000, -32000, 0, 0};
  HWND child = nullptr;
  if (CreateChildControl(owner, owner_instance, kFootnoteWindowId, rect, &child) != kOk || child == nullptr) {
    return nullptr;
  }
  ShowWindow(child, SW_HIDE);
  {
    // The lock lasts only for this inner block; the messages further down are sent after it has
    // ended.
    LockedInstance instance(child);
    if (!instance) {
      DestroyControlWindow(child);
      return nullptr;
    }
    CopyControlSettings(child, instance.get(), owner_instance);
    const RangeFieldList* own = owner_instance->range_fields[kFootnoteRangeKind];
    RangeFieldList* list = instance->range_fields[kFootnoteRangeKind];
    // The window numbers its own references, so it needs the owner's start and format to show the
    // same numbers.
    if (own != nullptr && list != nullptr) {
      list->default_display = static_cast<uint16_t>(own->default_display | (editor ? kEditorDisplayExtra : 0));
      list->start_number = own->start_number;
      list->number_format = own->number_format;
    }
    if (!editor) instance->style_options &= ~kStyleTracksChanges;
  }
  // The editor sizes itself to its text. The text window is only a store, so it keeps no undo
  // steps and sends no notices.
  if (editor) {
    (void)Send(child, QDM_SETAUTOSIZE, kAutoSizeBits, 0);
  } else {
    (void)Send(child, QDM_ENABLEUNDO, 0, 0);
    (void)Send(child, QDM_SUPPRESSNOTIFICATIONS, 1, 0);
  }
  return child;
}

}  // namespace

std::u16string FootnoteNumberText(const RangeFieldList& list, int n) {
  std::u16string text;
  // With start number 5, the third footnote is formatted as 7.
  FormatListNumber(list.start_number + n - 1, list.number_format, &text);
  return text;
}

// Each window is made only when it is missing, so a call after a partial failure adds just the one
// that is not there.
int CreateFootnoteWindows(RangeFieldList* list, HWND window, CEditorInstance* instance, bool apply_text_style) {
  if (list->text_window == nullptr) {
    list->text_window = MakeFootnoteWindow(window, instance, false);
    if (list->text_window != nullptr && apply_text_style) (void)Send(list->text_window, QDM_APPLYSTYLE, 0, u"FN_Text");
  }
  if (list->edit_window == nullptr) {
    list->edit_window = MakeFootnoteWindow(window, instance, true);
    if (list->edit_window != nullptr && apply_text_style) (void)Send(list->edit_window, QDM_APPLYSTYLE, 0, u"FN_Text");
  }
  return list->text_window != nullptr && list->edit_window != nullptr ? 1 : 0;
}

void DestroyFootnoteWindowsOf(RangeFieldList* list) {
  for (HWND* w : {&list->edit_window, &list->text_window}) {
    // A child window dies with its parent, so the handle may be stale. It is cleared in either
    // case, which lets the windows be made anew.
    if (*w != nullptr && IsWindow(*w)) DestroyControlWindow(*w);
    *w = nullptr;
  }
  list->text_width = 0;
}

void ResetFootnoteNumbering(RangeFieldList* list) {
  list->start_number = 1;
  list->number_format = 3;
  list->edit_page = 0;
  list->edit_section = 0;
  list->edit_first = list->edit_last = 0;
  list->anchor_x = list->anchor_y = -1;
}

// Works in a fixed order: separator, text, then the reference in front of both. For a plain text
// behind two footnotes in a document of length 20, mark and space go in at 20, the text at 22 and
// the reference at 21. For one that goes in front of a reference at 10, space and mark go in at
// 10, the text at 11 between them, and the reference at 10.
int InsertFootnoteText(RangeFieldList* list, int k, const void* native, size_t native_size, const WCHAR* plain,
                       const NativeReadContext* read) {
  HWND w = list->text_window;
  if (w == nullptr) return 0;
  const int c = Count(w);
  const int32_t e = Length(w);
  int32_t p = 0;
  // Behind the last footnote the place is the document's end; otherwise it is the start of the
  // reference that will follow, or 0 for the first. A k above the count fails in ReferenceRange.
  if (k == c) {
    p = e;
  } else if (k > 0) {
    int32_t range[2] = {0, 0};
    if (!ReferenceRange(w, k + 1, range)) return 0;
    p = range[0];
  }
  const bool appending = k == c && k > 0;
  std::u16string separator;
  // An appended text needs its mark in front, an inserted one behind it. A plain text also gets
  // the space that follows the reference; a native piece gets none here.
  if (appending) {
    separator = native != nullptr ? std::u16string(1, kParagraphMark) : std::u16string{kParagraphMark, u' '};
  } else if (native == nullptr) {
    separator = e > 0 ? std::u16string{u' ', kParagraphMark} : std::u16string(u" ");
  } else if (e > 0) {
    separator = std::u16string(1, kParagraphMark);
  }
  if (e > 0) Select(w, p, p);
  if (!separator.empty()) {
    (void)Send(w, QDM_APPLYFIELDEDGE, 2, 0);
    if (!LoadAtSelection(w, separator)) return 0;
    // Selects just the space and mark loaded in front of an existing text, so the style message
    // reaches these two and not the neighbour.
    if (native == nullptr && e > 0 && p < e) {
      Select(w, p + 2, p);
      if (Send(w, QDM_APPLYSTYLE, 2, 0) == 0) return 0;
    }
  }
  // Steps over the mark, so that p is the start of the new text in both cases.
  if (appending) ++p;
  if (native != nullptr) {
    // The pieces of the text's image, one after the other behind the separator.
    NativeCursor cursor = MakeNativeCursor(native, native_size);
    // A piece does not tell its length in the document, so the next position comes from how much
    // the document grew.
    int32_t at = p;
    while (cursor.remaining() > 0) {
      const int32_t before = Length(w);
      const size_t from = cursor.position;
      // A piece that does not move the cursor on would keep the loop running for ever.
      if (LoadNativePieceIntoWindow(w, &cursor, at, read) != kOk || cursor.position <= from) return 0;
      at += Length(w) - before;
    }
  } else if (plain != nullptr && plain[0] != 0) {
    Select(w, p + 1, p + 1);
    if (!LoadAtSelection(w, plain)) return 0;
  }
  // Back in front of the space: the reference goes in last and pushes the finished text behind it.
  Select(w, p, p);
  if (native == nullptr) (void)Send(w, QDM_APPLYSTYLE, 0, u"FN_Text");
  (void)Send(w, QDM_INSERTFOOTNOTE, 0, 0);
  return 1;
}

void DeleteFootnoteText(RangeFieldList* list, int n) {
  // Zero means that nothing is waiting; otherwise the lowest number wins. With 5 waiting, deleting
  // 3 sets 3 and deleting 7 leaves 5. This comes before the window checks, since the references
  // need new numbers even without a text window.
  if (list->renumber_from == 0 || n < list->renumber_from) list->renumber_from = static_cast<uint16_t>(n);
  HWND w = list->text_window;
  if (w == nullptr || !IsWindow(w)) return;
  const int c = Count(w);
  if (n < 1 || n > c) return;
  int32_t range[2] = {0, 0};
  if (!ReferenceRange(w, n, range)) return;
  // The last text takes the mark in front of it along, so none is left at the document's end: with
  // its reference at 30 the selection starts at 29. Any other text goes up to the next reference,
  // which includes the mark behind it.
  if (n == c) {
    Select(w, Length(w), range[0] > 0 ? range[0] - 1 : 0);
  } else {
    int32_t next[2] = {0, 0};
    if (!ReferenceRange(w, n + 1, next)) return;
    Select(w, next[0], range[0]);
  }
  // wParam 1: the hidden window clears without having the focus.
  (void)Send(w, WM_CLEAR, 1, 0);
  if (c == 1) (void)Send(w, QDM_APPLYSTYLE, 2, 0);
}

// Use range only when the answer is 1; its first half may be written before a later step fails.
int GetFootnoteTextRange(HWND w, int n, int m, int32_t range[2]) {
  if (w == nullptr) return 0;
  const int c = Count(w);
  if (n < 1 || m < n || m > c) return 0;
  int32_t first[2] = {0, 0};
  if (!ReferenceRange(w, n, first)) return 0;
  range[0] = first[0];
  if (m == c) {
    range[1] = Length(w);
  } else {
    int32_t next[2] = {0, 0};
    if (!ReferenceRange(w, m + 1, next)) return 0;
    // Leaves out the separating mark: when the next reference starts at 10, the range ends at 9.
    range[1] = next[0] - 1;
  }
  return 1;
}

LRESULT SetFootnoteTexts(RangeFieldList* list, int first, int last, HGLOBAL image) {
  HWND w = list->text_window;
  int32_t range[2] = {0, 0};
  if (w == nullptr || image == nullptr || !GetFootnoteTextRange(w, first, last, range)) return 0;
  // The selected stretch is what the load replaces. It excludes the mark behind footnote last, so
  // the following text stays separate.
  Select(w, range[1], range[0]);
  LoadSaveRequest request{};
  request.caller_version = 3405;
  request.file = ~0ull;
  // The image is read where it lies: a movable block is locked for the load.
  const void* bytes = GlobalLock(image);
  if (bytes == nullptr) return 0;
  request.memory = reinterpret_cast<ULONGLONG>(bytes);
  request.format = 10;
  request.flags = 0x1;
  const LRESULT loaded = Send(w, QDM_LOAD, 0, &request);
  GlobalUnlock(image);
  return loaded;
}

HGLOBAL GetFootnoteTextData(RangeFieldList* list, int n, size_t* bytes) {
  *bytes = 0;
  HWND w = list->text_window;
  int32_t range[2] = {0, 0};
  int32_t reference[2] = {0, 0};
  if (w == nullptr || !GetFootnoteTextRange(w, n, n, range) || !ReferenceRange(w, n, reference)) return nullptr;
  // The text behind the reference and its space.
  const int32_t from = reference[1] + 1;
  // An empty text gives a block with one zero character, so that null is left to mean failure.
  if (range[1] <= from) {
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(WCHAR));
    if (empty != nullptr) *bytes = sizeof(WCHAR);
    return empty;
  }
  Select(w, range[1], from);
  LoadSaveRequest request{};
  request.caller_version = 3405;
  request.file = ~0ull;
  request.format = 9;
  request.flags = QDLS_INSERT;
  if (Send(w, QDM_SAVE, 0, &request) == 0 || request.result == 0) return nullptr;
  // The caller receives the handle, which is neither kept nor freed here. GlobalSize can be larger
  // than the size asked for, so take the byte count as an upper limit.
  auto* block = reinterpret_cast<HGLOBAL>(request.result);
  *bytes = GlobalSize(block);
  return block;
}

LRESULT SendToFootnoteWindows(RangeFieldList* list, UINT message, WPARAM wparam, LPARAM lparam) {
  if (list->edit_window != nullptr) (void)Send(list->edit_window, message, wparam, lparam);
  if (list->text_window == nullptr) return 0;
  // Only the text window's copy loses this bit; the editing window has already had the full value.
  if (message == QDM_SETBEHAVIOROPTIONS) lparam &= ~static_cast<LPARAM>(0x40);
  return Send(list->text_window, message, wparam, lparam);
}

}  // namespace qd
