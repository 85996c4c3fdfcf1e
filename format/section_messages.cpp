// The section and page messages: margins, page size, orientation and section start, the
// whole section record, columns and their separator line, page borders, section breaks,
// section counts and ranges, the paper list and the page setup dialog.
//
// Reading merges the sections the selector names (page sizes at offsets 4 and 8); writing
// builds a change record in which every other field is "unchanged". Every failure is
// reported and answers 0; a refused change leaves every section as it was.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/errors.h"
#include "core/message_families.h"
#include "core/module_state.h"
#include "core/notifications.h"
#include "core/window_dc.h"
#include "dialogs/open_dialog.h"
#include "dialogs/page_setup_dialog.h"
#include "format/paper_sizes.h"
#include "format/section_geometry.h"
#include "format/section_ops.h"
#include "layout/pages.h"
#include "layout/reformat_driver.h"
#include "layout/scrolling.h"
#include "layout/twips_mapping.h"
#include "layout/update_area.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "render/header_footer_placement.h"
#include "store/section_entries.h"
#include "store/text_block.h"
#include "undo/undo_data.h"

namespace qd {
namespace {

// Hosts pass this record by address, so its layout is fixed here. Offset 18 for the colors is no
// multiple of four, which means the record is packed and the arrays are copied bytewise with
// memcpy.
static_assert(sizeof(QDPAGEBORDERS) == 44);
static_assert(offsetof(QDPAGEBORDERS, colors) == 18 && offsetof(QDPAGEBORDERS, flags) == 34);
static_assert(offsetof(QDPAGEBORDERS, reserved2) == 42);

constexpr uint32_t kBehaviourDialogOpen = 0x100;
// As the low word of the dialog message's wparam, this asks for the remembered page instead of
// naming one.
constexpr uint16_t kLastShownPage = 255;
// SetPageMargins lays out at once only when the low word of wparam has this value.
constexpr WPARAM kLayOutNow = 2;

// The page the page setup dialog ended on, shared by every window of the process; used only
// on the editor thread inside the message road's critical section.
int32_t g_last_page_setup_page = 0;

// Which half holds the section selector differs by message: the high word for setting margins and
// for the column count messages, the low word for the other section getters and setters. The
// dialog takes it from lparam.
uint16_t Lo(WPARAM w) { return static_cast<uint16_t>(w & 0xFFFF); }
uint16_t Hi(WPARAM w) { return static_cast<uint16_t>((w >> 16) & 0xFFFF); }

// A zero lparam becomes a null pointer, so a handler has to test for null before it reads or
// writes through the result.
template <typename T>
T* Buffer(LPARAM lparam) {
  return reinterpret_cast<T*>(lparam);
}

// Throws on failure, so a handler that reads before it touches the host's buffer leaves that
// buffer as it was. The column array must have its size before the call; with columns 0 it stays
// empty.
SectionValues ReadCommon(const CEditorInstance* instance, uint16_t selector, int columns = 0) {
  SectionValues answer{};
  if (columns > 0) answer.columns.assign(static_cast<size_t>(ColumnArrayLength(columns)), 0);
  ThrowIfError(GetCommonSectionFormat(instance, selector, &answer, nullptr, nullptr, false));
  return answer;
}

// Setters start from this record and overwrite only the fields they mean to change, because Apply
// hands over the whole record.
SectionValues NewChange() {
  SectionValues change;
  InitSectionChange(&change);
  return change;
}

// The range is read only when `ranged` is true; otherwise the whole document is laid out again.
// The result of the reformat is dropped, so a failing layout does not turn an applied change into
// a refused one.
void Relayout(HWND window, CEditorInstance* instance, bool ranged, const int32_t range[2]) {
  // Added to the requests already pending, and before the reformat call, so that the call sees
  // them.
  instance->layout_request_bits |= kRequestFromPreviousParagraph | kRequestSettleCaret;
  (void)ReformatAndDisplay(window, nullptr, ranged ? range : nullptr, instance, ranged ? kReformatRange : kReformatAll);
  // The header or footer being edited sits over its page, which may have moved.
  PlaceActiveHeaderFooter(window, instance, nullptr);
}

// Call this after any layout, so that the redraw shows the new positions; the two notifications
// are queued behind it.
void NotifyChanged(HWND window, CEditorInstance* instance) {
  (void)RedrawControl(window, nullptr, instance);
  QueueNotification(instance, QDN_HEADERFOOTERPOSCHANGED, 0, 0);
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 0);
}

// What one change did: `changed` is 0 when no section differed from the request, and `range` is
// handed on to Relayout, which uses it for the selected sections only.
struct Applied {
  int changed;
  int32_t range[2];
};

// Returns only on success; an error leaves as an exception, so no caller lays out or notifies
// after a refused change.
Applied Apply(CEditorInstance* instance, uint16_t selector, const SectionValues& change) {
  Applied applied{};
  ThrowIfError(ApplySectionFormat(instance, selector, kChangeWholeRecord, change, applied.range, &applied.changed));
  return applied;
}

// The page width is the scroll width of the page view: the extent follows a new page size.
void UpdateExtentFromClient(HWND window, CEditorInstance* instance) {
  // The device context may be missing; then the mapping is skipped and null is passed on to the
  // extent update.
  WindowDc dc(window);
  // A zoom of 0 means none is set and is read as 100.
  const int zoom = instance->zoom != 0 ? instance->zoom : 100;
  // The mapping has to be in place before the extent is worked out with the same device context.
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), instance->scroll_x, zoom, 2, instance);
  UpdateDocumentExtentFromClient(window, dc.get(), instance, false);
}

// Page size and flags ask for kRecomputed; the two column setters ask for kKept, since they leave
// the page width alone.
enum class Extent { kKept, kRecomputed };

// Page size, flags and columns: lay out what changed (page size and flags also give the view
// its new extent), redraw and tell the host.
LRESULT ApplyAndLayOut(HWND window, CEditorInstance* instance, uint16_t selector, const SectionValues& change,
                       Extent extent) {
  const Applied applied = Apply(instance, selector, change);
  // The host can tell the outcomes apart: 1 for nothing to change, with no layout and no
  // notification, 2 for a change carried out, and 0 for a refusal.
  if (applied.changed == 0) return 1;
  Relayout(window, instance, selector == kSelectedSections, applied.range);
  // Comes after the layout and before the redraw in NotifyChanged, so the view is drawn with its
  // new extent.
  if (extent == Extent::kRecomputed) UpdateExtentFromClient(window, instance);
  NotifyChanged(window, instance);
  return 2;
}

// ---- reading ----

LRESULT GetPageMargins(const CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  const SectionValues answer = ReadCommon(instance, Lo(wparam));
  // The buffer is optional; without one the answer below still tells the view mode.
  if (RECT* rect = Buffer<RECT>(lparam)) {
    *rect = RECT{answer.format.margins[kMarginLeft], answer.format.margins[kMarginTop],
                 answer.format.margins[kMarginRight], answer.format.margins[kMarginBottom]};
  }
  // The answer is about the view, not the margins: 2 in page view, 1 in any other.
  return (instance->view_mode & kViewPage) != 0 ? 2 : 1;
}

LRESULT GetPageSize(const CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  const SectionValues answer = ReadCommon(instance, Lo(wparam));
  if (auto* size = Buffer<int32_t>(lparam)) {
    // Width first, then height, the same order and the same two fields that SetPageSize writes.
    size[0] = answer.format.text_width;
    size[1] = answer.format.text_height;
  }
  return 1;
}

LRESULT GetSectionColumns(const CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  const int n = Lo(wparam);
  auto* out = Buffer<int32_t>(lparam);
  // The array is sized from the host's n, not from the section's own count, so the host's buffer
  // must hold ColumnArrayLength(n) values. With n 0 or no buffer only the count is answered, which
  // lets a host ask for the count first.
  const SectionValues answer = ReadCommon(instance, Hi(wparam), out != nullptr ? n : 0);
  if (n > 0 && out != nullptr) std::memcpy(out, answer.columns.data(), answer.columns.size() * sizeof(int32_t));
  return answer.format.columns;
}

LRESULT GetColumnLine(const CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  const SectionValues answer = ReadCommon(instance, Lo(wparam));
  if (auto* out = Buffer<int32_t>(lparam)) {
    out[0] = answer.format.separator_width;
    // The cast keeps the bits, so a color with its top bit set reads as a negative number.
    out[1] = static_cast<int32_t>(answer.format.separator_color);
  }
  return 1;
}

LRESULT GetPageBorders(const CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  auto* record = Buffer<QDPAGEBORDERS>(lparam);
  // The host must fill in `size` (44) before sending; a null or wrongly sized record answers 0
  // before anything is read from the document or written to the record.
  if (record == nullptr || record->size != sizeof(QDPAGEBORDERS)) return 0;
  const SectionValues answer = ReadCommon(instance, Lo(wparam));
  std::memcpy(record->widths, answer.format.border_widths, sizeof(record->widths));
  std::memcpy(record->distances, answer.format.border_distances, sizeof(record->distances));
  std::memcpy(record->colors, answer.format.border_colors, sizeof(record->colors));
  record->flags = answer.format.border_flags;
  // Both reserved fields are cleared, so the host does not get back what its buffer happened to
  // hold.
  record->reserved = 0;
  record->reserved2 = 0;
  return 1;
}

// ---- changing ----

LRESULT SetPageMargins(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  const RECT* rect = Buffer<const RECT>(lparam);
  if (rect == nullptr) return 0;
  SectionValues change = NewChange();
  // The values go into margins in RECT order, so kMarginLeft, kMarginTop, kMarginRight and
  // kMarginBottom must stay 0 to 3 for GetPageMargins to read back what was set.
  const int32_t margins[4] = {rect->left, rect->top, rect->right, rect->bottom};
  std::memcpy(change.format.margins, margins, sizeof(margins));
  const uint16_t selector = Hi(wparam);
  const Applied applied = Apply(instance, selector, change);
  if (applied.changed == 0) return 1;
  // With another low word the margins are stored, the view redrawn and the host told, but the
  // layout is left to a later pass. That lets a host make several changes and pay for one layout.
  if (Lo(wparam) == kLayOutNow) Relayout(window, instance, selector == kSelectedSections, applied.range);
  NotifyChanged(window, instance);
  return 2;
}

LRESULT SetPageSize(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  const auto* size = Buffer<const int32_t>(lparam);
  if (size == nullptr) return 0;
  SectionValues change = NewChange();
  change.format.text_width = size[0];
  change.format.text_height = size[1];
  return ApplyAndLayOut(window, instance, Lo(wparam), change, Extent::kRecomputed);
}

LRESULT SetSectionFlags(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  SectionValues change = NewChange();
  // The mask used for QDM_GETSECTIONFLAGS applies here too: bits outside it are dropped silently.
  change.format.flags = static_cast<uint32_t>(lparam) & kSectionFlagQueryMask;
  return ApplyAndLayOut(window, instance, Lo(wparam), change, Extent::kRecomputed);
}

LRESULT SetSectionColumns(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  const int n = Lo(wparam);
  SectionValues change = NewChange();
  change.format.columns = static_cast<uint16_t>(n);
  // One column has no widths to give, so lparam may be null for n 0 or 1, and the flags then stay
  // marked as unchanged.
  if (n > 1) {
    // Refused before Apply runs, so no section has taken the new count without its widths.
    if (lparam == 0) return 0;
    CopyColumnArray(&change, Buffer<const int32_t>(lparam), n);
    // Goes with the copied widths: it marks the columns as explicitly sized, where SetEqualColumns
    // sets the equal-width flag.
    change.format.flags = kSectionExplicitColumns;
  }
  return ApplyAndLayOut(window, instance, Hi(wparam), change, Extent::kKept);
}

LRESULT SetEqualColumns(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  SectionValues change = NewChange();
  change.format.columns = Lo(wparam);
  // Here lparam is the gap itself, not a pointer, so 0 is a valid gap.
  change.format.column_gap = static_cast<int32_t>(lparam);
  change.format.flags = kSectionEqualColumns;
  return ApplyAndLayOut(window, instance, Hi(wparam), change, Extent::kKept);
}

LRESULT SetColumnLine(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  const auto* values = Buffer<const int32_t>(lparam);
  if (values == nullptr) return 0;
  SectionValues change = NewChange();
  // Only the low 16 bits count: 0x10014 is stored as 20.
  change.format.separator_width = static_cast<int16_t>(values[0] & 0xFFFF);
  change.format.separator_color = static_cast<uint32_t>(values[1]);
  (void)Apply(instance, Lo(wparam), change);
  (void)RedrawControl(window, nullptr, instance);
  // Answers 1 whether or not a section changed. The line is only redrawn: there is no new layout
  // and no notification.
  return 1;
}

LRESULT SetPageBorders(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  const auto* record = Buffer<const QDPAGEBORDERS>(lparam);
  if (record == nullptr || record->size != sizeof(QDPAGEBORDERS)) return 0;
  SectionValues change = NewChange();
  std::memcpy(change.format.border_widths, record->widths, sizeof(record->widths));
  std::memcpy(change.format.border_distances, record->distances, sizeof(record->distances));
  std::memcpy(change.format.border_colors, record->colors, sizeof(record->colors));
  change.format.border_flags = record->flags;
  // Borders are redrawn without a new layout, but unlike the column line they do notify the host.
  if (Apply(instance, Lo(wparam), change).changed == 0) return 1;
  NotifyChanged(window, instance);
  return 2;
}

LRESULT SetSectionFormat(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  const auto* record = Buffer<const SectionFormat>(lparam);
  if (record == nullptr) return 0;
  SectionValues values;
  // The cast to void* lets the record be copied as raw bytes; the pointer that comes along is
  // cleared on the next line.
  std::memcpy(static_cast<void*>(&values.format), record, sizeof(SectionFormat));
  values.format.column_array = nullptr;  // the pointer field is not ours to follow
  if (values.format.columns > 1) {
    // The column values must follow the record directly in the host's memory, the layout
    // RecordBlock also builds. With 0 or 1 columns nothing behind the record is read.
    CopyColumnArray(&values, reinterpret_cast<const int32_t*>(lparam + static_cast<LPARAM>(sizeof(SectionFormat))),
                    values.format.columns);
  }
  int changed = 0;
  ThrowIfError(ApplySectionRecord(window, instance, Lo(wparam), values, &changed));
  // `changed` is not looked at: a record applied without error answers 2.
  return 2;
}

LRESULT InsertBreak(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  ThrowIfError(InsertSectionBreak(window, instance, static_cast<uint32_t>(wparam), static_cast<int32_t>(lparam)));
  return 1;
}

LRESULT GetSectionRangeMessage(const CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  // Starts at zero because the copy to the host below happens whatever the lookup answers.
  int32_t range[2] = {0, 0};
  const int found = GetSectionRange(instance, Lo(wparam), range);
  if (auto* out = Buffer<int32_t>(lparam)) std::memcpy(out, range, sizeof(range));
  return found;
}

LRESULT CurrentSection(const CEditorInstance* instance) {
  // Without a caret block there is no position to look up, so the answer is 0.
  if (instance->caret.block == nullptr) return 0;
  return GetSectionNumberAtPos(instance, instance->caret.block, instance->caret.offset);
}

// ---- the page setup dialog ----

// A section record in a fixed global block of its own, the column values behind it.
SectionFormat* RecordBlock(const SectionValues& values) {
  const SIZE_T size = sizeof(SectionFormat) + values.columns.size() * sizeof(int32_t);
  // GPTR gives fixed, zeroed memory, so the result is used directly as a pointer without locking.
  auto* block = static_cast<SectionFormat*>(GlobalAlloc(GPTR, size));
  if (block == nullptr) ThrowError(0x1E19);
  std::memcpy(static_cast<void*>(block), &values.format, sizeof(SectionFormat));
  // The values are found at block + 1, and a copied pointer would refer to memory the block does
  // not own.
  block->column_array = nullptr;
  if (!values.columns.empty()) std::memcpy(block + 1, values.columns.data(), values.columns.size() * sizeof(int32_t));
  return block;
}

// Frees the dialog's six blocks however the dialog ends; a hosted dialog took them over and
// left the record's pointers null.
struct PageSetupBlocks {
  // Not owned: the record must outlive this guard, which is why PageSetupDialog declares the
  // record first.
  PageSetupDialogRecord* values;
  ~PageSetupBlocks() {
    for (SectionFormat** pair : {values->edited, values->reference, values->margin_reference}) {
      for (int slot = 0; slot < 2; ++slot) {
        // A null slot is skipped, which covers both a hosted dialog and a failure after only some
        // of the blocks were allocated.
        if (pair[slot] != nullptr) GlobalFree(GlobalHandle(pair[slot]));
        pair[slot] = nullptr;
      }
    }
  }
};

// The common format of the sections, mixed values where they differ, with the column values.
SectionValues CommonWithColumns(const CEditorInstance* instance, uint16_t selector) {
  SectionValues answer{};
  ThrowIfError(GetCommonSectionFormat(instance, selector, &answer, nullptr, nullptr, false));
  // The first call serves to learn the column count; only then can the array be sized, and the
  // second call fills it.
  if (answer.format.columns > 1) {
    answer.columns.assign(static_cast<size_t>(ColumnArrayLength(answer.format.columns)), 0);
    ThrowIfError(GetCommonSectionFormat(instance, selector, &answer, nullptr, nullptr, false));
  }
  return answer;
}

// The format of the first section the selector names: never mixed.
SectionValues FirstSectionOf(const CEditorInstance* instance, uint16_t selector) {
  const std::vector<SectionEntryPlace> places = CollectSectionEntries(instance, selector, true);
  // front() on an empty list is undefined, so a selector that names no section ends here with an
  // error.
  if (places.empty()) ThrowError(kErrorCommonSection);
  SectionValues answer{};
  // The place holds a 1-based index, the section array counts from 0: index 1 is sections[0].
  const SectionEntry& entry = places.front().block->sections[static_cast<uint16_t>(places.front().index - 1)];
  ThrowIfError(MergeSectionFormat(entry, true, false, &answer, nullptr, nullptr));
  answer.format.column_array = nullptr;
  return answer;
}

void ReadDialogRecords(const CEditorInstance* instance, uint16_t selector, PageSetupDialogRecord* values) {
  const uint16_t selectors[2] = {selector, kAllSections};  // the slots: section scope, whole document
  for (int slot = 0; slot < 2; ++slot) {
    values->edited[slot] = RecordBlock(CommonWithColumns(instance, selectors[slot]));
    const SectionValues first = FirstSectionOf(instance, selectors[slot]);
    // Two blocks with equal contents rather than one shared, because each slot is freed on its
    // own.
    values->reference[slot] = RecordBlock(first);
    values->margin_reference[slot] = RecordBlock(first);
  }
}

int32_t DialogUnit(const CEditorInstance* instance) {
  // The instance's own unit wins; 0 means none is set and falls back to the module's.
  return instance->dialog_unit != 0 ? instance->dialog_unit : GetModuleState().measurement_system;
}

LRESULT PageSetupDialog(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam) {
  const bool hosted = Hi(wparam) == 1;
  const bool reopen_last = Lo(wparam) == kLastShownPage;
  // An lparam of 0 means the selected sections, so a host that passes nothing gets the usual
  // scope.
  const uint16_t selector = lparam == 0 ? kSelectedSections : static_cast<uint16_t>(lparam);
  auto values = std::make_unique<PageSetupDialogRecord>();
  // Stands before the first block is allocated, so an exception in ReadDialogRecords still frees
  // those already made.
  PageSetupBlocks blocks{values.get()};
  FillDialogHeader(window, instance, hosted, reopen_last ? g_last_page_setup_page : Lo(wparam), &values->header);
  values->unit = DialogUnit(instance);
  const bool several = CountSections(instance) > 1;
  // With a single section there is nothing to tell apart, so the dialog starts on the whole
  // document.
  values->scope = several ? kScopeSection : kScopeDocument;
  ReadDialogRecords(instance, selector, values.get());
  const ContentExtent minimum = GetContentExtent(instance);
  values->smallest_text_width = minimum.width;
  values->smallest_text_height = minimum.height;
  GetFormattingDevicePrinter(instance, values->device, values->port);
  // Remembered before the dialog opens, since opening it can move the focus.
  HWND focus = GetFocus();
  // The bit is set just for the duration of the OpenDialog call.
  instance->behaviour_options |= kBehaviourDialogOpen;
  const LRESULT result = OpenDialog(instance, QDDLG_PAGESETUP, selector, values.get());
  instance->behaviour_options &= ~kBehaviourDialogOpen;
  // A hosted dialog manages its own focus, and a window hidden in the meantime must not receive
  // it.
  if (!hosted && focus != nullptr && IsWindowVisible(focus)) SetFocus(focus);
  // Updated only when the caller asked for the remembered page; a dialog opened on a named page
  // leaves the memory alone.
  if (reopen_last) g_last_page_setup_page = values->header.first_page;
  // A hosted dialog has taken the blocks, so the code below, which reads `edited`, must not run
  // for it.
  if (hosted || result != kDialogConfirmed) return result;
  // The scope the user chose decides: the whole document applies to every section.
  const bool section = values->scope == kScopeSection;
  const uint16_t target = section ? selector : kAllSections;
  // The slot matches the order in ReadDialogRecords: the section scope's block or the whole
  // document's, each with the user's edits.
  const SectionFormat* chosen = values->edited[ScopeSlot(values->scope)];
  // Must come before the record is applied, while `chosen` still points to a live block.
  AttachUndoData(window, QDM_PAGESETUPDIALOG, target, chosen, instance);
  SectionValues record;
  std::memcpy(static_cast<void*>(&record.format), chosen, sizeof(SectionFormat));
  record.format.column_array = nullptr;
  if (record.format.columns > 1) {
    // The step of one whole SectionFormat lands on the column values that RecordBlock placed
    // behind the record.
    CopyColumnArray(&record, reinterpret_cast<const int32_t*>(chosen + 1), record.format.columns);
  }
  int changed = 0;
  ThrowIfError(ApplySectionRecord(window, instance, target, record, &changed));
  return result;
}

// Each handler's return value is the message's answer; errors leave as exceptions and are turned
// into 0 by HandleSectionMessage.
LRESULT SectionMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  switch (message) {
    case QDM_GETPAGEMARGINS: return GetPageMargins(instance, wparam, lparam);
    case QDM_SETPAGEMARGINS: return SetPageMargins(window, instance, wparam, lparam);
    case QDM_INSERTSECTIONBREAK: return InsertBreak(window, instance, wparam, lparam);
    case QDM_PAGESETUPDIALOG: return PageSetupDialog(window, instance, wparam, lparam);
    case QDM_GETPAGESIZE: return GetPageSize(instance, wparam, lparam);
    case QDM_SETPAGESIZE: return SetPageSize(window, instance, wparam, lparam);
    case QDM_SETSECTIONFORMAT: return SetSectionFormat(window, instance, wparam, lparam);
    case QDM_GETSECTIONCOUNT: return CountSections(instance);
    case QDM_GETCURRENTSECTION: return CurrentSection(instance);
    case QDM_GETSECTIONRANGE: return GetSectionRangeMessage(instance, wparam, lparam);
    case QDM_GETSECTIONFLAGS: return ReadCommon(instance, Lo(wparam)).format.flags & kSectionFlagQueryMask;
    case QDM_SETSECTIONFLAGS: return SetSectionFlags(window, instance, wparam, lparam);
    case QDM_GETSECTIONCOLUMNS: return GetSectionColumns(instance, wparam, lparam);
    case QDM_SETSECTIONCOLUMNS: return SetSectionColumns(window, instance, wparam, lparam);
    case QDM_SETEQUALCOLUMNS: return SetEqualColumns(window, instance, wparam, lparam);
    case QDM_GETCOLUMNLINE: return GetColumnLine(instance, wparam, lparam);
    case QDM_SETCOLUMNLINE: return SetColumnLine(window, instance, wparam, lparam);
    case QDM_GETPAGEBORDERS: return GetPageBorders(instance, wparam, lparam);
    case QDM_SETPAGEBORDERS: return SetPageBorders(window, instance, wparam, lparam);
    // The list's address itself is the answer, cast to LRESULT.
    case QDM_GETPAPERSIZES: return reinterpret_cast<LRESULT>(GetFormattingDevicePaperList(instance));
    case QDM_GETPAGETOP: return GetPageTop(instance, static_cast<int32_t>(wparam));
    case QDM_GETPAGEINFO:
      return GetPageInfo(instance, static_cast<int32_t>(wparam), reinterpret_cast<PageInfoRecord*>(lparam));
    default: return 0;
  }
}

}  // namespace

// The boundary for the exceptions thrown above: error codes and failed allocations are reported to
// the window here and answered with 0 instead of passing on to the caller.
LRESULT HandleSectionMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  try {
    return SectionMessage(window, message, wparam, lparam, instance);
  } catch (const ErrorException& e) {
    ReportError(window, e.code);
    return 0;
  } catch (const std::bad_alloc&) {
    // Running out of memory in the dialog reports the same code that RecordBlock throws when
    // GlobalAlloc fails; the other messages share one general code.
    ReportError(window, message == QDM_PAGESETUPDIALOG ? 0x1E19 : kErrorSectionMessage);
    return 0;
  }
}

}  // namespace qd
