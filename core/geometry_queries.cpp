// The geometry answers: caret point and box, character boxes, the line, paragraph and
// character under a point, line boxes, baselines, pages and the text extent.
//
// Nothing here changes the document or the layout; a line measured again for a box or a hit
// test is measured into its block's own position buffer, which the next pass refills anyway.
#include "core/geometry_queries.h"

#include <algorithm>

#include "core/document_queries.h"
#include "core/errors.h"
#include "core/window_dc.h"
#include "format/section_geometry.h"
#include "layout/document_extent.h"
#include "layout/formatting_ic_cache.h"
#include "layout/layout_pass.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_measuring.h"
#include "layout/line_position_map.h"
#include "layout/line_table.h"
#include "layout/text_flow.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "store/block_tops.h"
#include "store/char_run.h"
#include "store/font_table.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

// Answers where the caret, characters and lines stand and what lies under a point. Two
// dispatchers, one for settings and one for queries, turn messages into calls of small handlers
// that return 0 or -1 when there is no answer. Hit tests map client pixels to document twips with
// ClientToDocument and then search for the block and line; queries by index go through
// LineOfIndex. Line boxes and pages come straight from the stored line entries, while a
// character's box needs its line locked and measured again by MeasuredLine. Sums are mostly formed
// in 64 bits and saturated, so that far positions do not wrap.
constexpr int32_t kPackedLimit = 65535;
constexpr uint16_t kViewPageView = 0x100;
constexpr uint16_t kFixedPageSize = 0x3FFF;  // view mode words above it fix the page size
constexpr uint8_t kFieldOwnCaretWidth = 0x20;

// The DC a caller gave, or the window's own for the span of a scope.
class GivenOrWindowDc {
 public:
  // window_ doubles as the ownership mark: it stays null when the caller gave a DC, so the
  // destructor releases just a DC taken here. GetDC can fail, so get() may still be null and
  // callers must check it.
  GivenOrWindowDc(HWND window, HDC given) : window_(given != nullptr ? nullptr : window), dc_(given) {
    if (dc_ == nullptr && window_ != nullptr) dc_ = GetDC(window_);
  }
  ~GivenOrWindowDc() {
    if (window_ != nullptr && dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  // A copy would release the same DC a second time.
  GivenOrWindowDc(const GivenOrWindowDc&) = delete;
  GivenOrWindowDc& operator=(const GivenOrWindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

int ZoomOf(const CEditorInstance* instance) { return instance->zoom != 0 ? instance->zoom : 100; }

// The resolution comes from the DC if it gives a positive one, then from the instance's
// screen_resolution, and at last from 96, so the result can be used as a divisor even without a
// DC.
int DpiOf(HDC dc, const CEditorInstance* instance, int index) {
  const int dpi = dc != nullptr ? GetEffectiveDpi(dc, instance, index) : 0;
  if (dpi > 0) return dpi;
  return instance->screen_resolution != 0 ? instance->screen_resolution : 96;
}

uint32_t ClampPacked(int32_t value) {
  return static_cast<uint32_t>(std::clamp<int32_t>(value, 0, kPackedLimit));
}

int CaretWidthPixels(const CEditorInstance* instance) {
  // The width for fields applies only while the caret stands in a field that carries the flag;
  // elsewhere the general width is used.
  const bool in_own_width_field =
      instance->caret_field_id != 0 && (instance->caret_field_flags & kFieldOwnCaretWidth) != 0;
  const int width = in_own_width_field ? instance->caret_width_in_fields : instance->caret_width;
  return width > 0 ? width : 1;  // 0 asks for the system's caret, one pixel wide
}

// Layout x values to client pixels under the screen mapping (origin at the horizontal
// scroll position), or back; the DC's own mapping is kept.
void MapLayoutX(HDC dc, const CEditorInstance* instance, POINT* points, int count, bool to_device) {
  // The DC may belong to the caller, so its mapping is saved before the twips mapping replaces it
  // and put back once the points are converted.
  MappingState saved{};
  SaveMapping(dc, &saved);
  (void)SetTwipsMapping(dc, instance->scroll_x, ZoomOf(instance), 2, instance);
  if (to_device) {
    LPtoDP(dc, points, count);
  } else {
    DPtoLP(dc, points, count);
  }
  RestoreMapping(dc, saved);
}

POINT ClientToDocument(HDC dc, const CEditorInstance* instance, POINT point) {
  // DPtoLP converts both coordinates of the point, but the mapping is given only the horizontal
  // scroll position. The vertical one is therefore added afterwards, when y is already in twips.
  MapLayoutX(dc, instance, &point, 1, false);
  point.y = SaturateToInt32(int64_t{point.y} + instance->scroll_y);
  return point;
}

POINT DocumentToClient(HDC dc, const CEditorInstance* instance, POINT point) {
  // The reverse order of ClientToDocument: scroll_y is in twips and has to be taken off before the
  // mapping turns y into pixels.
  point.y = SaturateToInt32(int64_t{point.y} - instance->scroll_y);
  MapLayoutX(dc, instance, &point, 1, true);
  return point;
}

// A client point in pixels read from a message's lParam.
bool ReadPoint(LPARAM lparam, POINT* point) {
  // lParam holds a pointer to a POINT here, not coordinates packed into its two words.
  const auto* given = reinterpret_cast<const POINT*>(lparam);
  if (given == nullptr) return false;
  *point = *given;
  return true;
}

// The block and line under a client point; null when the document has no lines.
CTextBlock* LineAtClientPoint(HWND window, const CEditorInstance* instance, POINT client, POINT* document,
                              int32_t* line) {
  // An empty line table is ruled out before the search, so callers can read the line entry they
  // get back once they have checked that the line is at least 1.
  if (instance->first_block == nullptr || instance->first_block->lines.empty()) return nullptr;
  WindowDc dc(window);
  if (dc.get() == nullptr) return nullptr;
  *document = ClientToDocument(dc.get(), instance, client);
  return FindBlockLineAtPoint(instance, *document, line, 1);
}

bool LineBoxHolds(const CEditorInstance* instance, const CTextBlock* block, int32_t line, POINT point) {
  const LineEntry& entry = block->Line(static_cast<uint32_t>(line));
  // A line entry's top counts from its block, so the block's own top is added to compare it with a
  // document point.
  const int64_t top = int64_t{BlockTop(instance, block)} + entry.top;
  // The box includes its left and top edges and excludes the right and bottom ones, so adjoining
  // boxes do not both hold a point: a box at 100 with width 50 holds x from 100 to 149.
  return point.x >= entry.box_left && int64_t{point.x} < int64_t{entry.box_left} + entry.box_width &&
         point.y >= top && point.y < top + entry.height;
}

LRESULT LineFromPoint(HWND window, WPARAM wparam, LPARAM lparam, const CEditorInstance* instance) {
  POINT client{};
  POINT document{};
  int32_t line = 0;
  if (!ReadPoint(lparam, &client)) return 0;
  const CTextBlock* block = LineAtClientPoint(window, instance, client, &document, &line);
  if (block == nullptr || line < 1) return 0;
  // With wParam 1 the point must lie inside the line's box. With other values the line found by
  // the search counts even if the point is beside it.
  if (wparam == 1 && !LineBoxHolds(instance, block, line, document)) return 0;
  return GetDocLineNumber(instance, block, line);
}

LRESULT ParagraphFromPoint(HWND window, LPARAM lparam, const CEditorInstance* instance) {
  POINT client{};
  POINT document{};
  int32_t line = 0;
  if (!ReadPoint(lparam, &client)) return 0;
  const CTextBlock* block = LineAtClientPoint(window, instance, client, &document, &line);
  if (block == nullptr || line < 1) return 0;
  return GetDocParagraphNumber(instance, block, block->Line(static_cast<uint32_t>(line)).paragraph);
}

LRESULT CaretSize(HWND window, const CEditorInstance* instance) {
  WindowDc dc(window);
  const int32_t height = TwipsToPixels(instance->caret_height, DpiOf(dc.get(), instance, LOGPIXELSY), ZoomOf(instance));
  // Height goes into the high word and width into the low one: 16 pixels high and 1 wide gives
  // 0x00100001.
  return static_cast<LRESULT>((ClampPacked(height) << 16) | static_cast<uint32_t>(CaretWidthPixels(instance)));
}

LRESULT CaretRect(HWND window, LPARAM lparam, const CEditorInstance* instance) {
  auto* rect = reinterpret_cast<RECT*>(lparam);
  // The answer is 1 whether or not a rectangle was given.
  if (rect == nullptr) return 1;
  WindowDc dc(window);
  const int dpi = DpiOf(dc.get(), instance, LOGPIXELSX);
  // The caret width is set in pixels and does not grow with the zoom, so its size in twips shrinks
  // as the zoom rises: 2 pixels at 96 dpi are 30 twips at zoom 100 and 15 at zoom 200.
  const int32_t width = PixelsToTwips(CaretWidthPixels(instance), dpi, ZoomOf(instance));
  const int32_t top = SaturateToInt32(int64_t{instance->caret.y} + instance->caret_top_offset);
  *rect = RECT{instance->caret.x, top, SaturateToInt32(int64_t{instance->caret.x} + width),
               SaturateToInt32(int64_t{top} + instance->caret_height)};
  return 1;
}

LRESULT CharRect(HWND window, LPARAM lparam, CEditorInstance* instance) {
  auto* request = reinterpret_cast<CharRectRequest*>(lparam);
  if (request == nullptr) return 0;
  ErrorCode status = kOk;
  RECT box{};
  const int32_t y = GetCharRectAtPos(window, nullptr, instance, request->position, &box, &status);
  // On failure the caller's box keeps its old content, because the result is copied only after the
  // status check.
  if (status != kOk) return 0;
  request->box = box;
  return y;
}

LRESULT CharFromPoint(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  POINT point{};
  if (!ReadPoint(lparam, &point)) return -1;
  ErrorCode status = kOk;
  // A low word of 1 says the point is already in document twips; otherwise it is taken as client
  // pixels.
  const bool in_twips = (wparam & 0xFFFF) == 1;
  const int32_t position = GetCharPosAtPoint(window, nullptr, instance, point, in_twips, nullptr, &status);
  // A measuring failure is reported; the answer stays "no character" rather than a position.
  if (status != kOk) ReportError(window, status);
  return position;
}

// Width and height the text needs in pixels, each plus 1: from the laid-out lines, or for an
// empty document from one line of the largest font in use.
LRESULT TextExtent(HWND window, const CEditorInstance* instance) {
  if (instance->view_mode > kFixedPageSize) return 0;
  const CTextBlock* first = instance->first_block;
  if (first == nullptr) return 0;
  WindowDc dc(window);
  const int dpi_x = DpiOf(dc.get(), instance, LOGPIXELSX);
  const int dpi_y = DpiOf(dc.get(), instance, LOGPIXELSY);
  // An empty first block is taken as an empty document, whose size then comes from the largest
  // character box instead of the laid-out lines.
  const bool empty = first->length == 0;
  const int32_t width_twips = empty ? instance->max_char_width : GetDocumentExtent(instance, '%');
  const int32_t height_twips = empty ? instance->max_line_height : GetDocumentExtent(instance, '&');
  // The extra pixel is added in 64 bits, so a saturated extent cannot overflow.
  const int32_t width = SaturateToInt32(int64_t{TwipsToPixels(width_twips, dpi_x, ZoomOf(instance))} + 1);
  const int32_t height = SaturateToInt32(int64_t{TwipsToPixels(height_twips, dpi_y, ZoomOf(instance))} + 1);
  return static_cast<LRESULT>((ClampPacked(height) << 16) | ClampPacked(width));
}

// The line entry of a 0-based document line index; null when there is no such line.
const LineEntry* LineOfIndex(const CEditorInstance* instance, int64_t index, const CTextBlock** block_out) {
  // INT32_MAX itself is refused because the next step adds 1 to get a line number counted from 1.
  if (index < 0 || index >= INT32_MAX || instance->first_block == nullptr) return nullptr;
  int32_t local = static_cast<int32_t>(index) + 1;
  // FindBlockOfLine takes the document line number in local and leaves the line's number within
  // the found block there, which is why the range check follows the call.
  const CTextBlock* block = FindBlockOfLine(instance, &local);
  if (block == nullptr || local < 1 || local > block->line_count || block->lines.empty()) return nullptr;
  *block_out = block;
  return &block->Line(static_cast<uint32_t>(local));
}

int64_t LineIndexArgument(WPARAM wparam, LPARAM lparam) {
  return wparam != 0 ? static_cast<int64_t>(wparam) : static_cast<int64_t>(lparam);
}

LRESULT LineRect(LPARAM lparam, const CEditorInstance* instance) {
  auto* rect = reinterpret_cast<RECT*>(lparam);
  if (rect == nullptr) return 0;
  const CTextBlock* block = nullptr;
  // The rectangle is input as well as output: left carries the 0-based line index and must be read
  // before the box overwrites it.
  const LineEntry* line = LineOfIndex(instance, rect->left, &block);
  if (line == nullptr) {
    *rect = RECT{};
    return 0;
  }
  *rect = RECT{line->text_start, line->text_top, line->text_end, line->text_top + line->text_height};
  // The box's top and bottom count from the top of the line; the answer supplies the line's
  // document y, which a caller adds to place the box in the document.
  return SaturateToInt32(int64_t{BlockTop(instance, block)} + line->top);
}

LRESULT LineBaseline(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance) {
  const CTextBlock* block = nullptr;
  const LineEntry* line = LineOfIndex(instance, LineIndexArgument(wparam, lparam), &block);
  if (line == nullptr) return 0;
  // The baseline is summed from nested offsets: block top 1440, line top 300, text top 20 and
  // ascent 200 give 1960.
  return SaturateToInt32(int64_t{BlockTop(instance, block)} + line->top + line->ascent + line->text_top);
}

LRESULT PageOfLine(const CEditorInstance* instance, const LineEntry* line) {
  if (line == nullptr) return 0;
  // Page numbers stored in the lines count only in page view; in other views an existing line is
  // on page 1.
  return (instance->view_mode & kViewPageView) != 0 ? line->page : 1;
}

LRESULT PageFromLine(LPARAM lparam, const CEditorInstance* instance) {
  const CTextBlock* block = nullptr;
  return PageOfLine(instance, LineOfIndex(instance, static_cast<int64_t>(lparam), &block));
}

LRESULT PageFromChar(LPARAM lparam, const CEditorInstance* instance) {
  const int32_t number = LineFromPosition(instance, static_cast<int32_t>(lparam));
  const CTextBlock* block = nullptr;
  // LineFromPosition counts lines from 1 and LineOfIndex from 0, hence the subtraction. A number
  // of 0 becomes -1, which LineOfIndex refuses.
  return PageOfLine(instance, LineOfIndex(instance, int64_t{number} - 1, &block));
}

// A line loaded and measured for reading character positions; unlocks itself.
class MeasuredLine {
 public:
  // The constructor does the whole job, and a caller must test ok() before reading record() or
  // map(). If the lock fails, nothing else runs and the destructor has nothing to undo.
  MeasuredLine(HWND window, HDC display_dc, CEditorInstance* instance, CTextBlock* block, int32_t line)
      : block_(block) {
    locked_ = LockTextBlock(block, &access_, true) == kOk;
    if (!locked_) return;
    // The line number has to be in the record before LoadLineState, which receives it through the
    // record.
    record_.line_index = static_cast<uint32_t>(line);
    SectionGeometry geometry{};
    LoadLineState(&access_, &record_, block, instance, &geometry);
    // The flow rectangles are gathered only when the instance has positioned objects, and before
    // measuring, since MeasureLine works on the same record and access.
    if (instance->positioned_object_count != 0) (void)CollectTextFlowRects(window, instance, block, &record_, &access_);
    // The position buffer has to hold the line's shown characters before MeasureLine fills it; the
    // && skips the measuring when the buffer cannot grow.
    measured_ = GrowPositionBuffer(&access_, ShownCount(record_)) == kOk &&
                MeasureLine(display_dc, nullptr, &record_, instance, block, &access_) == kOk;
  }
  ~MeasuredLine() {
    if (!locked_) return;
    // The rectangles belong to the access, so they are freed before the block is unlocked with it.
    // This also runs when measuring failed, as long as the lock was taken.
    FreeTextFlowRects(&access_);
    UnlockTextBlock(block_, &access_);
  }
  // A copy would unlock the block twice.
  MeasuredLine(const MeasuredLine&) = delete;
  MeasuredLine& operator=(const MeasuredLine&) = delete;

  bool ok() const { return locked_ && measured_; }
  const LineFormatRecord& record() const { return record_; }
  const int32_t* map() const { return access_.positions; }

 private:
  CTextBlock* block_;
  TextBlockAccess access_{};
  LineFormatRecord record_{};
  bool locked_ = false;
  bool measured_ = false;
};

// Left and right of the character at line position k (0..n; n is the end mark), from the
// line's text start.
void CharSpan(const int32_t* map, int n, int k, int32_t* left, int32_t* right) {
  // The end mark has its left edge at boundary n + 1, and its width is the entry at index n of the
  // advances, just after those of the n characters.
  if (k >= n) {
    *left = CharIndexToX(map, n, n + 1);
    *right = *left + LogicalAdvances(map, n)[n];
    return;
  }
  // k counts from 0 but the span call counts characters from 1, so k = 0 asks for character 1.
  GetVisualSpanX(map, n, k + 1, k + 1, left, right);
  // The two edges can come back in either order; callers rely on left not exceeding right.
  if (*left > *right) std::swap(*left, *right);
}

// The character's vertical extent from its run's font: top and bottom relative to the top of
// the line; false when the font cannot be read.
bool CharVerticalExtent(const CEditorInstance* instance, const CTextBlock* block, const LineFormatRecord& record,
                        int offset, int32_t* top, int32_t* bottom) {
  if (block->runs.empty()) return false;
  // Offsets count from 0 in the block and the run lookup counts from 1, hence offset + 1.
  const CharRun& run = block->Run(FindRunAtPos(block->runs.data(), offset + 1, block->run_count(), 1));
  HFONT font = GetFontHandle(run.font_id);
  // The context is requested only when there is a font, so the early return below has none to give
  // back.
  HDC ic = font != nullptr ? GetFormattingIC(instance) : nullptr;
  if (ic == nullptr) return false;
  HGDIOBJ previous = SelectObject(ic, font);
  TEXTMETRICW metrics{};
  const BOOL read = GetTextMetricsW(ic, &metrics);
  // The former font is selected again before the context is released, so our font does not stay
  // selected in it.
  if (previous != nullptr) SelectObject(ic, previous);
  ReleaseFormattingIC(ic);
  if (!read) return false;
  // Unlike a line entry, the record keeps text_top in the same coordinates as top, so top is
  // subtracted. With top 1000, text_top 1020 and ascent 200 the baseline is 220; a run raised by
  // 60 moves it to 160, and font metrics of 150 and 40 then give a box from 10 to 200.
  const int64_t baseline =
      int64_t{record.text_top} - record.top + record.ascent - run.baseline_shift - run.script_offset;
  *top = SaturateToInt32(baseline - metrics.tmAscent);
  *bottom = SaturateToInt32(baseline + metrics.tmDescent);
  return true;
}

}  // namespace

uint32_t GetCaretClientPoint(HWND window, const CEditorInstance* instance, HDC dc, bool to_screen) {
  GivenOrWindowDc own(window, dc);
  HDC use = own.get();
  const int32_t caret_x = instance->caret.x;
  const int32_t caret_y = instance->caret.y;
  // A negative caret x counts as 0. The point's y is only a placeholder: it passes through the
  // mapping and is replaced below.
  POINT point{std::max(caret_x, 0), 0};
  if (use != nullptr) MapLayoutX(use, instance, &point, 1, true);
  const int dpi = DpiOf(use, instance, LOGPIXELSY);
  const int zoom = ZoomOf(instance);
  const int64_t caret_top = int64_t{std::max(caret_y, 0)} + instance->caret_top_offset;
  // Caret top and scroll position are converted to pixels separately and then subtracted, so y
  // does not depend on the DC's mapping and can be found even without a DC.
  point.y = SaturateToInt32(int64_t{TwipsToPixels(SaturateToInt32(caret_top), dpi, zoom)} -
                            TwipsToPixels(instance->scroll_y, dpi, zoom));
  // Conversion to the screen comes before packing, because the packed form cannot hold negative
  // values.
  if (to_screen) ClientToScreen(window, &point);
  // A caret scrolled out above or to the left is reported at 0. The point (10, 20) packs to 20 *
  // 65536 + 10 = 1310730.
  return (ClampPacked(point.y) << 16) | ClampPacked(point.x);
}

int32_t GetCharRectAtPos(HWND window, HDC dc, CEditorInstance* instance, int32_t position, RECT* box,
                         ErrorCode* status) {
  *status = kErrorLineNotMeasured;
  // The status starts as an error and becomes kOk just before the final return, so each early
  // return below already reports failure.
  if (instance->first_block == nullptr || position < 0) return 0;
  const int32_t number = LineFromPosition(instance, position);
  int32_t local = number;
  CTextBlock* block = FindBlockOfLine(instance, &local);
  if (block == nullptr || local < 1 || local > block->line_count || block->lines.empty()) return 0;
  // The position is made relative to its block. An offset equal to the block's length is allowed,
  // because a box can be asked for the end mark too.
  const int32_t offset = position - GetBlockStartPos(instance, block);
  if (offset < 0 || offset > block->length) return 0;

  // The formatting device's own advances: the display DC is not used for the box.
  (void)dc;
  MeasuredLine line(window, nullptr, instance, block, local);
  if (!line.ok()) return 0;
  const LineFormatRecord& record = line.record();
  const int n = ShownCount(record);
  // Offsets ahead of the first shown character take that character's box, and those past the last
  // one take the end mark: with first_shown 10 and n 5, offset 12 gives k = 2 and offset 20 gives
  // k = 5.
  const int k = std::clamp(offset - record.first_shown, 0, n);
  int32_t left = 0;
  int32_t right = 0;
  CharSpan(line.map(), n, k, &left, &right);
  int32_t top = 0;
  int32_t bottom = 0;
  // A font that cannot be read also counts as failure, and the box is not written.
  if (!CharVerticalExtent(instance, block, record, offset, &top, &bottom)) return 0;
  *box = RECT{SaturateToInt32(int64_t{record.text_start} + left), top,
              SaturateToInt32(int64_t{record.text_start} + right), bottom};
  *status = kOk;
  // The box's top and bottom are relative to this value, the line's top.
  return record.top;
}

int32_t GetCharPosAtPoint(HWND window, HDC dc, CEditorInstance* instance, POINT point, bool in_twips, RECT* box,
                          ErrorCode* status) {
  *status = kOk;
  // Here the status starts as kOk: finding no character is an ordinary answer of -1, and
  // CharFromPoint reports an error only when measuring sets one.
  if (instance->first_block == nullptr || instance->first_block->lines.empty()) return -1;
  GivenOrWindowDc own(window, dc);
  HDC use = own.get();
  // Pixels cannot be converted without a DC, whereas a point in twips can still be looked up
  // without one.
  if (!in_twips) {
    if (use == nullptr) return -1;
    point = ClientToDocument(use, instance, point);
  }
  int32_t line = 0;
  CTextBlock* block = FindBlockLineAtPoint(instance, point, &line, 1);
  if (block == nullptr) return -1;
  int32_t x = 0;
  // The line number is passed by address, so the box below uses the number as it stands after this
  // call.
  const int32_t offset = CharIndexAtPoint(window, point, use, instance, block, &line, &x, status);
  if (offset < 0) return -1;
  // Without a DC the caller's box stays untouched, though the position is still answered.
  if (box != nullptr && use != nullptr) {
    const LineEntry& entry = block->Line(static_cast<uint32_t>(line));
    const int32_t text_top = SaturateToInt32(int64_t{BlockTop(instance, block)} + entry.top + entry.text_top);
    // The mark's top and bottom are mapped separately, so both follow the zoom and scroll
    // position, while its width is the caret's in pixels.
    const POINT top_left = DocumentToClient(use, instance, POINT{x, text_top});
    const int32_t text_bottom = SaturateToInt32(int64_t{text_top} + entry.text_height);
    const POINT bottom = DocumentToClient(use, instance, POINT{x, text_bottom});
    *box = RECT{top_left.x, top_left.y, top_left.x + CaretWidthPixels(instance), bottom.y};
  }
  // The offset counts from the block, so the block's start turns it into a document position.
  return SaturateToInt32(int64_t{GetBlockStartPos(instance, block)} + offset);
}

bool HandleGeometrySetting(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                           LRESULT* result) {
  // A false return leaves *result untouched, so the caller can offer the message to another
  // handler.
  switch (message) {
    case QDM_GETCARETSIZE: *result = CaretSize(window, instance); return true;
    // A null DC makes GetCaretClientPoint borrow the window's own, and the point is answered in
    // screen pixels.
    case QDM_GETCARETPOS: *result = GetCaretClientPoint(window, instance, nullptr, true); return true;
    case QDM_GETTEXTEXTENT: *result = TextExtent(window, instance); return true;
    case QDM_LINEFROMPOINT: *result = LineFromPoint(window, wparam, lparam, instance); return true;
    case QDM_GETCHARRECT: *result = CharRect(window, lparam, instance); return true;
    case QDM_CHARFROMPOINT: *result = CharFromPoint(window, wparam, lparam, instance); return true;
    case QDM_PARAGRAPHFROMPOINT: *result = ParagraphFromPoint(window, lparam, instance); return true;
    case QDM_GETCARETRECT: *result = CaretRect(window, lparam, instance); return true;
    default: return false;
  }
}

// These answers come from the laid-out lines alone and are in layout units or page numbers, so no
// window or DC is needed. As in HandleGeometrySetting, false means the message was not handled.
bool HandleGeometryQuery(HWND /*window*/, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                         LRESULT* result, ErrorCode* /*error*/) {
  switch (message) {
    case QDM_GETLINERECT: *result = LineRect(lparam, instance); return true;
    case QDM_GETLINEBASELINE: *result = LineBaseline(wparam, lparam, instance); return true;
    case QDM_PAGEFROMLINE: *result = PageFromLine(lparam, instance); return true;
    case QDM_PAGEFROMCHAR: *result = PageFromChar(lparam, instance); return true;
    // The extent is answered in twips as the layout holds it, without the conversion to pixels and
    // the extra 1 that TextExtent applies.
    case QDM_GETTEXTWIDTH: *result = GetDocumentExtent(instance, '%'); return true;
    case QDM_GETTEXTHEIGHT: *result = GetDocumentExtent(instance, '&'); return true;
    default: return false;
  }
}

}  // namespace qd
