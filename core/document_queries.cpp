/*
 * Answers the document query messages: HandleDocumentQuery picks the helper for a message, unpacks
 * its parameters and stores the answer in *result. Most position queries run the same path:
 * FindBlockAtPos turns a document position into a block and an offset, LineIndexInBlock finds the
 * line in that block's table, and GetDocLineNumber turns it into a document line. The way back
 * goes through FindBlockOfLine or FindBlockOfParagraph, which turn a document number into a number
 * local to one block. Line and paragraph numbers inside a block start at 1, and a line's length
 * comes from the record after it, so the table is also read at line_count + 1.
 */
#include "core/document_queries.h"

#include <vector>

#include "core/edit_area.h"
#include "core/focus_change.h"
#include "edit/selection_positions.h"
#include "format/list_labels.h"
#include "format/list_numbering.h"
#include "io/plain_text.h"
#include "qd34.h"
#include "qdwin/oleauto.h"
#include "qdwin/windows.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "store/word_scanner.h"

namespace qd {
namespace {

// Positions from this value on are packed as 0xFFFF, the most a 16-bit half can hold.
constexpr int32_t kPackedLimit = 65535;
constexpr uint32_t kStyleMainTextEnd = 0x40000000;
constexpr uint16_t kViewPageView = 0x100;

// WPARAM can be wider than int32_t; without the cap a huge capacity could turn negative in the
// cast.
int32_t ClampCapacity(WPARAM wparam) { return wparam > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(wparam); }

// Two answer forms: with a pointer, caret and anchor are stored in full and the result is 1;
// without one they are packed, caret in the low half and anchor in the high half. Caret 5 and
// anchor 12 give 0x000C0005. A half of 0xFFFF means "65535 or more", so long documents need the
// pointer form.
LRESULT GetSelection(LPARAM lparam, const CEditorInstance* instance) {
  SelectionPositions positions = {};
  GetSelectionPositions(instance, &positions);
  if (lparam != 0) {
    auto* pair = reinterpret_cast<int32_t*>(lparam);
    pair[0] = positions.caret;
    pair[1] = positions.anchor;
    return 1;
  }
  const uint32_t caret = positions.caret >= kPackedLimit ? 0xFFFF : static_cast<uint32_t>(positions.caret);
  const uint32_t anchor = positions.anchor >= kPackedLimit ? 0xFFFF : static_cast<uint32_t>(positions.anchor);
  return static_cast<LRESULT>((anchor << 16) | caret);
}

LRESULT GetCharAt(LPARAM lparam, const CEditorInstance* instance) {
  const auto position = static_cast<int32_t>(lparam);
  // The end position itself holds no character, so it answers 0 like a position outside the
  // document.
  if (position < 0 || position >= GetBlockEndPos(instance, nullptr)) return 0;
  uint16_t offset = 0;
  const CTextBlock* block = FindBlockAtPos(instance, position, &offset);
  return block && offset < block->length ? block->chars()[offset] : 0;
}

LRESULT GetTextAnsi(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance) {
  auto* buffer = reinterpret_cast<char*>(lparam);
  if (wparam == 0 || !buffer) return 0;
  const int32_t length = GetPlainTextLength(instance);
  // One unit more than the text length, for the terminator GetPlainText is given room for.
  std::vector<WCHAR> wide(static_cast<size_t>(length) + 1);
  const int32_t copied = GetPlainText(instance, wide.data(), length + 1);
  const int capacity = ClampCapacity(wparam);
  int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), copied, buffer, capacity - 1, nullptr, nullptr);
  if (bytes < 0) bytes = 0;
  // WideCharToMultiByte answers 0 when the output does not fit, but also for empty input; copied >
  // 0 tells the two apart.
  if (bytes == 0 && copied > 0) {
    // The text needs more room than the buffer has: convert into a scratch buffer and cut.
    const int needed = WideCharToMultiByte(CP_ACP, 0, wide.data(), copied, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return 0;
    std::vector<char> scratch(static_cast<size_t>(needed));
    (void)WideCharToMultiByte(CP_ACP, 0, wide.data(), copied, scratch.data(), needed, nullptr, nullptr);
    // The cut counts bytes, not characters: with 10 bytes needed and a capacity of 6, 5 bytes are
    // copied and the terminator follows them.
    bytes = needed < capacity - 1 ? needed : capacity - 1;
    std::copy(scratch.begin(), scratch.begin() + bytes, buffer);
  }
  buffer[bytes] = 0;
  return 1;
}

// The last line that starts at or before the offset; a line that starts where the line
// before it starts (a table not laid out yet) never takes the position from it.
int32_t LineIndexInBlock(const CTextBlock* block, uint16_t offset) {
  int32_t found = 1;
  for (int32_t i = 2; i <= block->line_count; ++i) {
    const uint16_t first = block->Line(static_cast<uint32_t>(i)).first_char;
    if (first > offset) break;
    if (first > block->Line(static_cast<uint32_t>(i) - 1).first_char) found = i;
  }
  return found;
}

// The 0-based line index comes from wparam, or from lparam when wparam is 0. A missing line
// answers 0, the same as the start of the document.
LRESULT GetLineStart(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance) {
  const int32_t index = wparam != 0 ? static_cast<int32_t>(wparam) : static_cast<int32_t>(lparam);
  const int32_t start = LineStartPosition(instance, index);
  return start < 0 ? 0 : start;
}

LRESULT ParagraphFromPosition(LPARAM lparam, const CEditorInstance* instance) {
  uint16_t offset = 0;
  const CTextBlock* block = FindBlockAtPos(instance, static_cast<int32_t>(lparam), &offset);
  if (!block) return 0;
  return GetDocParagraphNumber(instance, block, FindParagraphAtPosInBlock(block, offset));
}

// Each block adds one less than its own count, so the last paragraph of a block and the first of
// the next count as one. Blocks with 3 and 2 paragraphs give 1 + 2 + 1 = 4; no blocks at all give
// 1.
LRESULT GetParagraphCount(const CEditorInstance* instance) {
  int32_t count = 1;
  for (const CTextBlock* b = instance->first_block; b; b = b->next) count += b->paragraph_count() - 1;
  return count;
}

// The block of a 1-based document paragraph and its local number; null when there is none.
const CTextBlock* FindParagraph(const CEditorInstance* instance, int32_t number, int32_t* local) {
  if (number < 1) return nullptr;
  *local = number;
  // *local goes in as the document number and comes back as the number inside the found block,
  // which is why the range is checked only afterwards.
  const CTextBlock* block = FindBlockOfParagraph(instance, local);
  if (!block || *local < 1 || *local > block->paragraph_count()) return nullptr;
  return block;
}

LRESULT GetParagraphRange(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance) {
  auto* out = reinterpret_cast<int32_t*>(lparam);
  int32_t local = 0;
  const CTextBlock* block = FindParagraph(instance, static_cast<int32_t>(wparam), &local);
  if (!block || !out) return 0;
  int32_t first_line = 0;
  int32_t after = block->line_count + 1;  // the first line record after the paragraph's lines
  for (int32_t i = 1; i <= block->line_count; ++i) {
    const uint16_t paragraph = block->Line(i).paragraph;
    if (first_line == 0 && paragraph == local) first_line = i;
    if (first_line != 0 && paragraph != local) {
      after = i;
      break;
    }
  }
  if (first_line == 0) return 0;
  int32_t first_char = block->Line(first_line).first_char + 1;
  int32_t last_char = block->Line(after).first_char;
  // At the very end of the document the last stored character is left out of the range.
  if (!block->next && after == block->line_count + 1) last_char -= 1;
  const int32_t before = GetBlockStartPos(instance, block);
  const int32_t lines_before = GetDocLineNumber(instance, block, 1) - 1;
  out[0] = first_char + before;
  out[1] = last_char + before;
  out[2] = first_line + lines_before;
  out[3] = after - 1 + lines_before;
  return 1;
}

LRESULT GetListNumber(WPARAM wparam, CEditorInstance* instance) {
  // Checked before narrowing, so a number above 32 bits cannot wrap round to some other paragraph.
  if (wparam == 0 || wparam > 0xFFFFFFFFu) return 0;
  return GetParagraphListNumber(instance, static_cast<uint32_t>(wparam));
}

// A new string the host frees; null for a paragraph without a list number.
LRESULT GetListNumberTextMessage(WPARAM wparam, CEditorInstance* instance) {
  std::u16string text;
  if (wparam == 0 || !GetParagraphListLabel(instance, static_cast<uint32_t>(wparam), &text)) return 0;
  // SysAllocString makes its own copy, so the local string may go out of scope; the receiver
  // releases the copy with SysFreeString.
  return reinterpret_cast<LRESULT>(SysAllocString(text.c_str()));
}

// values[0] is the position to look at, -1 for the caret, and is left unchanged; the start goes to
// values[1] and the end to values[2]. Bit 0x2 of wparam asks for the previous word's start instead
// of this word's, and bit 0x1 for the next word's start instead of this word's end.
LRESULT GetWordBounds(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance) {
  auto* values = reinterpret_cast<int32_t*>(lparam);
  if (!values) return 0;
  int32_t position = values[0];
  if (position == -1) {
    SelectionPositions positions = {};
    GetSelectionPositions(instance, &positions);
    position = positions.caret;
  }
  values[1] = (wparam & 0x2) ? FindPrevWordStartAtPos(instance, position) : FindWordStartAtPos(instance, position, true);
  values[2] = (wparam & 0x1) ? FindNextWordStartAtPos(instance, position) : FindWordEndAtPos(instance, position, true);
  return 1;
}

// 0 inside the line's visible characters, 1 at its hidden edges, 2 where no line holds it.
int ClassifyLineEdge(const CEditorInstance* instance, int32_t position) {
  if ((instance->style_options & kStyleMainTextEnd) != 0) {
    // The end of the main text is the document's end until the layout marks another.
    if (position > GetBlockEndPos(instance, nullptr)) return 2;
  }
  const int32_t length = GetBlockEndPos(instance, nullptr);
  // A negative position stands for the end of the document.
  if (position < 0) position = length;
  if (position > length) return 2;
  uint16_t offset = 0;
  const CTextBlock* block = FindBlockAtPos(instance, position, &offset);
  if (!block) return 2;
  const int32_t line = LineIndexInBlock(block, offset);
  const LineEntry& entry = block->Line(static_cast<uint32_t>(line));
  // The low 12 bits are a count and the top two choose where it applies. As computed below, 0x4000
  // applies it at the line's start, 0x8000 at both start and end, and any other combination at the
  // end alone. With 0x8002 on a line from 10 up to a next line at 30, offsets 10, 11, 28 and 29
  // answer 1 and 12 to 27 answer 0.
  const uint16_t hidden = entry.hidden_chars;
  const int c = hidden & 0xFFF;
  const bool start_only = (hidden & 0xC000) == 0x4000;
  const bool end_only = (hidden & 0xC000) == 0x8000;
  const int lead = start_only || end_only ? c : 0;
  const int trail = start_only ? 0 : c;
  const int next_first = block->Line(static_cast<uint32_t>(line) + 1).first_char;
  return offset < entry.first_char + lead || offset > next_first - trail - 1 ? 1 : 0;
}

LRESULT TestLineEdgesMessage(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance) {
  int32_t a = 0;
  int32_t b = 0;
  // The packed form carries two 16-bit positions, so it reaches 65535 at most and cannot pass a
  // negative one; the pointer form takes full values.
  if (wparam == 0) {
    a = static_cast<int32_t>(lparam & 0xFFFF);
    b = static_cast<int32_t>((lparam >> 16) & 0xFFFF);
  } else {
    const auto* pair = reinterpret_cast<const int32_t*>(lparam);
    if (!pair) return 0;
    a = pair[0];
    b = pair[1];
  }
  return TestLineEdges(instance, a, b);
}

LRESULT GetCaretLocation(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance) {
  const CaretPosition caret = instance->caret;
  const CTextBlock* block = caret.block;
  if (!block) return 0;
  const int32_t line_in_block = LineIndexInBlock(block, caret.offset);
  const LineEntry& entry = block->Line(static_cast<uint32_t>(line_in_block));
  const int32_t line = GetDocLineNumber(instance, block, line_in_block) - 1;
  const int32_t column = caret.offset - entry.first_char;
  if (lparam == 0) {
    return static_cast<LRESULT>((static_cast<uint32_t>(column & 0xFFFF) << 16) | static_cast<uint32_t>(line & 0xFFFF));
  }
  auto* values = reinterpret_cast<int32_t*>(lparam);
  // Sections and pages come from the layout; before it every value beyond the line and the
  // column reads as the first page of the first section.
  const int32_t known[9] = {line, column, 1, 1, 1, entry.page_in_section, 1, 1, entry.column};
  // wparam is the number of values the buffer can take; those past the ninth are left untouched.
  for (WPARAM i = 0; i < wparam && i < 9; ++i) values[i] = known[i];
  return entry.page;
}

// Takes page, line and column; the page is read only in page view, where the line is counted from
// the page's first. The column is 0-based but the line is 1-based, unlike the line
// GetCaretLocation gives. Any failure leaves the selection alone and sets *error, except a null
// pointer, which just answers 0.
LRESULT SetCaretLocation(HWND window, LPARAM lparam, CEditorInstance* instance, ErrorCode* error) {
  const auto* values = reinterpret_cast<const int32_t*>(lparam);
  if (!values) return 0;
  int32_t number = values[1];
  if (instance->view_mode & kViewPageView) {
    int32_t first = 0;
    if (!FindBlockOfPage(instance, static_cast<uint16_t>(values[0]), &first)) {
      *error = QDERR_CARET_PAGE_EMPTY;
      return 0;
    }
    number += first;
  }
  int32_t local = number;
  const CTextBlock* block = number >= 1 ? FindBlockOfLine(instance, &local) : nullptr;
  if (!block || local < 1 || local > block->line_count) {
    *error = QDERR_CARET_LINE_MISSING;
    return 0;
  }
  const int32_t first_char = block->Line(static_cast<uint32_t>(local)).first_char;
  const int32_t length = block->Line(static_cast<uint32_t>(local) + 1).first_char - first_char;
  // The column must fall on a character of the line: if it starts at 40 and the next at 52, 0 to
  // 11 are accepted.
  if (values[2] < 0 || values[2] >= length) {
    *error = QDERR_CARET_COLUMN_OUTSIDE;
    return 0;
  }
  const int32_t position = GetBlockStartPos(instance, block) + first_char + values[2];
  (void)SetSelectionRange(window, instance, position, position);
  return 1;
}

LRESULT IsEditChild(HWND window, LPARAM lparam) {
  HWND child = reinterpret_cast<HWND>(lparam);
  if (!child || !IsWindow(child)) return 0;
  const int id = GetDlgCtrlID(child);
  // A header or footer control counts only as a direct child of this window; the other kinds are
  // recognised by control id alone.
  if (IsHeaderFooterControlId(id)) return GetParent(child) == window ? 1 : 0;
  return id == static_cast<int>(kTextFrameControlId) || id == static_cast<int>(kCommentPopupControlId) ||
                 id == static_cast<int>(kFootnoteEditorControlId)
             ? 1
             : 0;
}

}  // namespace

// Counts like GetParagraphCount: lines meeting at a block boundary count once, so blocks of 10 and
// 5 lines give 14.
int32_t GetDocumentLineCount(const CEditorInstance* instance) {
  int32_t count = 1;
  for (const CTextBlock* b = instance->first_block; b; b = b->next) count += b->line_count - 1;
  return count;
}

int32_t LineFromPosition(const CEditorInstance* instance, int32_t position) {
  uint16_t offset = 0;
  const CTextBlock* block = FindBlockAtPos(instance, position < 0 ? 0 : position, &offset);
  if (!block) return 1;
  return GetDocLineNumber(instance, block, LineIndexInBlock(block, offset));
}

// The -1 lets callers tell a missing line from one that starts at position 0. FindBlockOfLine
// rewrites local from a document line to a line of the block.
int32_t LineStartPosition(const CEditorInstance* instance, int32_t line_index) {
  if (line_index < 0) return -1;
  int32_t local = line_index + 1;
  const CTextBlock* block = FindBlockOfLine(instance, &local);
  if (!block || local < 1 || local > block->line_count) return -1;
  return GetBlockStartPos(instance, block) + block->Line(static_cast<uint32_t>(local)).first_char;
}

uint32_t TestLineEdges(const CEditorInstance* instance, int32_t a, int32_t b) {
  const int class_a = ClassifyLineEdge(instance, a);
  const int class_b = ClassifyLineEdge(instance, b);
  // Base 3 turns the two classes into one case number. In the answer, 0x1 means a is inside the
  // visible characters, 0x2 that b is, and 0x10000 that both lie on some line. For a visible and b
  // at a hidden edge, 0 * 3 + 1 gives 0x10001.
  switch (class_a * 3 + class_b) {
    case 0: return 0x10003;
    case 1: return 0x10001;
    case 2: return 1;
    case 3: return 0x10002;
    case 4: return 0x10000;
    case 6: return 2;
    default: return 0;
  }
}

int32_t GetRawText(const CEditorInstance* instance, WCHAR* buffer, int32_t capacity) {
  if (capacity <= 0 || !buffer) return GetBlockEndPos(instance, nullptr) + 1;
  int32_t copied = 0;
  // One unit stays reserved for the terminator: capacity 8 with blocks of 5 and 6 characters
  // copies 5, then 2, and ends at index 7.
  for (const CTextBlock* b = instance->first_block; b && copied < capacity - 1; b = b->next) {
    const int32_t room = capacity - 1 - copied;
    const int32_t n = b->length < room ? b->length : room;
    std::copy(b->chars(), b->chars() + n, buffer + copied);
    copied += n;
  }
  buffer[copied] = 0;
  return copied;
}

// *result is written only for a handled message, and *error only when SetCaretLocation fails, so
// the caller must set *error beforehand.
bool HandleDocumentQuery(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                         LRESULT* result, ErrorCode* error) {
  switch (message) {
    case WM_GETTEXT:
      *result = wparam == 0 ? 0 : GetPlainText(instance, reinterpret_cast<WCHAR*>(lparam), ClampCapacity(wparam));
      return true;
    case WM_GETTEXTLENGTH:
    case QDM_GETTEXTLENGTHA:
      *result = GetPlainTextLength(instance);
      return true;
    case QDM_GETTEXTA:
      *result = GetTextAnsi(wparam, lparam, instance);
      return true;
    // Unlike WM_GETTEXT, a zero wparam is passed on, because GetRawText answers it with the size
    // needed.
    case QDM_GETRAWTEXT:
      *result = GetRawText(instance, reinterpret_cast<WCHAR*>(lparam), ClampCapacity(wparam));
      return true;
    case QDM_GETCHARAT:
      *result = GetCharAt(lparam, instance);
      return true;
    case QDM_GETDOCUMENTLENGTH:
      *result = GetBlockEndPos(instance, nullptr);
      return true;
    case QDM_GETSEL:
      *result = GetSelection(lparam, instance);
      return true;
    case QDM_GETCARETLOCATION:
      *result = GetCaretLocation(wparam, lparam, instance);
      return true;
    case QDM_SETCARETLOCATION:
      *result = SetCaretLocation(window, lparam, instance, error);
      return true;
    case QDM_GETWORDBOUNDS:
      *result = GetWordBounds(wparam, lparam, instance);
      return true;
    case QDM_TESTLINEEDGES:
      *result = TestLineEdgesMessage(wparam, lparam, instance);
      return true;
    case QDM_GETLINECOUNT:
      *result = GetDocumentLineCount(instance);
      return true;
    case QDM_GETLINESTART:
      *result = GetLineStart(wparam, lparam, instance);
      return true;
    case QDM_LINEFROMCHAR:
      *result = LineFromPosition(instance, static_cast<int32_t>(lparam));
      return true;
    case QDM_GETPARAGRAPHCOUNT:
      *result = GetParagraphCount(instance);
      return true;
    case QDM_PARAGRAPHFROMCHAR:
      *result = ParagraphFromPosition(lparam, instance);
      return true;
    case QDM_GETPARAGRAPHRANGE:
      *result = GetParagraphRange(wparam, lparam, instance);
      return true;
    case QDM_GETLISTNUMBER:
      *result = GetListNumber(wparam, instance);
      return true;
    case QDM_GETLISTNUMBERTEXT:
      *result = GetListNumberTextMessage(wparam, instance);
      return true;
    case QDM_ISEDITCHILD:
      *result = IsEditChild(window, lparam);
      return true;
    case QDM_GETEDITAREA:
      *result = GetEditArea(window, lparam, instance);
      return true;
    default:
      return false;
  }
}

}  // namespace qd
