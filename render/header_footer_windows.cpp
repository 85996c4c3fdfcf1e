// Header and footer windows: creation, destruction, sharing, measuring, areas and lookups.
#include "render/header_footer_windows.h"

#include <algorithm>
#include <cstdlib>

#include "core/editor_window.h"
#include "core/instance_access.h"
#include "core/notifications.h"
#include "format/section_geometry.h"
#include "format/section_ops.h"
#include "format/style_references.h"
#include "format/style_sheet.h"
#include "io/native_header_footer.h"
#include "layout/document_extent.h"
#include "layout/reformat_driver.h"
#include "layout/layout_requests.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "qdwin/windows.h"
#include "render/header_footer_placement.h"
#include "store/section_format_table.h"
#include "store/text_block.h"

namespace qd {
namespace {

// Bits that CopyControlSettings withholds from the plain copy: 0x8 is the frame bit, which
// SetUpNewWindow decides for the child, and 0x400000 and 0x800000 go to it by message.
constexpr uint32_t kStyleNotCopied = 0x8 | 0x20000 | 0x400000 | 0x800000;
constexpr uint32_t kStyleChildAlways = 0x40;
constexpr uint32_t kStyleFitToContent = 0x800;
constexpr uint32_t kBehaviour2Copied = 0x500FD;
constexpr uint16_t kStateCompositionBits = 0x1 | 0x2 | 0x4;
// Either bit alone keeps the frame off.
constexpr uint16_t kOptionNoFrame = 0x0800 | 0x1000;
constexpr uint16_t kOptionPlainFrame = 0x2000;
constexpr WPARAM kAutoSizeOptions = 0x1 | 0x4 | 0x10;

HeaderFooterRegistry* Registry() { return ProcessHeaderFooterRegistry(); }

bool HasFrame(HWND window) {
  LockedInstance child(window);
  return child && (child->style_options & kStyleHeaderFooterFrame) != 0;
}

// The starting rectangle: outside the visible area, 32000 twips wide at zoom 100.
RECT CreationRect(HWND parent, const CEditorInstance* instance) {
  HDC dc = GetDC(parent);
  const int64_t dpi = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  ReleaseDC(parent, dc);
  // 144000 is 1440 twips per inch times 100 for the zoom: at 96 dpi the result is 2133 pixels, so
  // the left edge is -2133. The edge is held at -32000 when the width is larger than that.
  const int64_t width = dpi * 3200000 / 144000;
  return RECT{width > 32000 ? -32000 : static_cast<LONG>(-width), -32000, -100, -100};
}

// A copy link of 0, or one the registry doesn't hold, is no error: the new window just stays
// empty.
ErrorCode FillNewContent(HWND child, uint16_t copy) {
  if (copy == 0) return kOk;
  HeaderFooterWindowRecord source{};
  if (Registry()->Find(copy, &source) == 0 || source.window == nullptr) return kOk;
  const ErrorCode rc = CopyDocumentContent(source.window, child);
  if (rc != kOk) return rc;
  LockedInstance instance(child);
  if (instance) (void)ReformatAndDisplay(child, nullptr, nullptr, instance.get(), kReformatFormatOnly);
  return kOk;
}

ErrorCode SetUpNewWindow(HWND parent, HWND child, CEditorInstance* parent_instance, uint16_t copy) {
  {
    LockedInstance instance(child);
    if (!instance) return kErrorCreateHeaderFooter;
    // The copy assigns style_options and state_bits as a whole, so it must run before the frame,
    // hatched and grey bits are set. It also precedes the content, which is then laid out with the
    // parent's zoom and formatting device.
    CopyControlSettings(child, instance.get(), parent_instance);
    const uint16_t options = parent_instance->header_footer_options;
    if ((options & kOptionNoFrame) == 0) instance->style_options |= kStyleHeaderFooterFrame;
    if ((options & kOptionPlainFrame) == 0) instance->state_bits |= kStateHeaderFooterHatched;
    instance->state_bits |= kStateHeaderFooterGrey;
  }
  (void)parent;
  const ErrorCode rc = FillNewContent(child, copy);
  if (rc != kOk) return rc;
  SendMessageW(child, QDM_SETAUTOSIZE, kAutoSizeOptions, 0);
  return kOk;
}

// Visits every section entry in document order with its document-wide 1-based number; the
// visitor answers false to stop. kErrorNoSectionArray when a block has none.
template <typename Visit>
ErrorCode ForEachSectionEntry(const CEditorInstance* instance, Visit visit) {
  int number = 0;
  for (CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    if (block->sections.items == nullptr) return kErrorNoSectionArray;
    InUseScope<SectionEntry> in_use(block->sections);
    for (uint16_t i = 0; i < block->sections.count; ++i) {
      // A section running on into the next block has an entry there too, so entry 0 of a later
      // block keeps the current number. Two blocks of two entries each give 1, 2 and then 2, 3.
      if (i > 0 || block == instance->first_block) ++number;
      if (!visit(block, i, number)) return kOk;
    }
  }
  return kOk;
}

bool FormatOfEntry(const SectionEntry& entry, SectionFormat* format) {
  CSectionFormatTable* table = ProcessSectionFormatTable();
  return table != nullptr && table->GetSectionFormat(entry.format_id, format) != 0;
}

// Sizes the child to its content without laying it out again: the keep-layout bit is on
// only for this resize, so later sizes (activation, placement) lay the child out as usual.
void FitToContent(HWND window, int width, int height) {
  // The bit's earlier value is put back afterwards, so a child that already had it on keeps it.
  // The lock is dropped around SetWindowPos, which sends messages to the child, and the instance
  // is looked up again because the child may be gone by then.
  uint32_t kept = 0;
  {
    LockedInstance child(window);
    if (!child) return;
    kept = child->style_options & kStyleFitToContent;
    child->style_options |= kStyleFitToContent;
  }
  SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
  LockedInstance child(window);
  if (child) child->style_options = (child->style_options & ~kStyleFitToContent) | kept;
}

// The width a window measured at the text width right - left has, in pixels.
int MeasuredWidth(HWND window, const CEditorInstance* parent, int32_t left, int32_t right) {
  HDC dc = GetDC(window);
  const int dpi_x = GetEffectiveDpi(dc, parent, LOGPIXELSX);
  ReleaseDC(window, dc);
  const int border = HasFrame(window) ? 2 * GetSystemMetrics(SM_CXBORDER) : 0;
  // Each edge is converted by itself and the border added, exactly as MeasureHeaderFooter sizes
  // the window. The two must stay alike, since HeaderFooterHeightFromLayout compares this result
  // with the window's real width.
  return TwipsToPixels(right, dpi_x, parent->zoom) - TwipsToPixels(left, dpi_x, parent->zoom) + border;
}

// Kinds 1 and 4 fall back to 0, kinds 3 and 5 to 2. The plain kind's own link may be 0 as well, so
// the caller still tests the link it gets.
int FallbackKind(const SectionEntry& entry, int kind) {
  if (entry.links[kind] != 0) return kind;
  if (kind == 1 || kind == 4) return 0;
  if (kind == 3 || kind == 5) return 2;
  return kind;
}

}  // namespace

int GetHeaderFooterKindFromId(int id) { return id - static_cast<int>(kHeaderFooterFirstId); }

uint32_t GetHeaderFooterKindBit(int kind) {
  if (kind < 0 || kind >= kHeaderFooterKinds) return 0;
  return kHeaderFooterKindBits[kind];
}

int GetHeaderFooterKindIndex(uint32_t mask) {
  for (int k = 0; k < kHeaderFooterKinds; ++k) {
    if ((mask & kHeaderFooterKindBits[k]) != 0) return k;
  }
  return -1;
}

bool IsHeaderFooterWindowOf(HWND parent, HWND window) {
  if (window == nullptr || !IsWindow(window) || GetParent(window) != parent) return false;
  const int kind = GetHeaderFooterKindFromId(GetDlgCtrlID(window));
  return kind >= 0 && kind < kHeaderFooterKinds;
}

ErrorCode CreateHeaderFooter(HWND parent, CEditorInstance* parent_instance, int kind, uint16_t copy, uint16_t* link) {
  *link = 0;
  if (Registry() == nullptr || kind < 0 || kind >= kHeaderFooterKinds) return kErrorCreateHeaderFooter;
  HWND child = nullptr;
  ErrorCode rc = CreateChildControl(parent, parent_instance, kHeaderFooterFirstId + static_cast<UINT>(kind),
                                    CreationRect(parent, parent_instance), &child);
  if (rc != kOk) return rc;
  uint16_t id = 0;
  // The measured width starts at 0, which differs from a real text width, so the first area
  // request measures the window and the height of 400 twips is only provisional.
  rc = Registry()->Add(HeaderFooterWindowRecord{child, kUnmeasuredHeight, 0, nullptr}, &id);
  if (rc != kOk) {
    // The window isn't registered here, so it is destroyed directly. Once Add has succeeded, a
    // failed set-up drops the only reference instead, which destroys the window through
    // DestroyHeaderFooterWindow.
    DestroyControlWindow(child);
    return rc;
  }
  rc = SetUpNewWindow(parent, child, parent_instance, copy);
  if (rc != kOk) {
    (void)Registry()->Release(id, false);
    return rc;
  }
  QueueNotification(parent_instance, QDN_HEADERFOOTERCREATED, 0, 0);
  *link = id;
  return kOk;
}

void DestroyHeaderFooterWindow(const HeaderFooterLink& entry) {
  HWND window = entry.record.window;
  // Windows destroys children along with their parent, so a link can outlive its window; there is
  // nothing left to do then.
  if (window == nullptr || !IsWindow(window)) return;
  HWND parent = GetParent(window);
  {
    LockedInstance instance(parent);
    if (instance) {
      // The window being edited goes (a section took over the previous one's link): the
      // editor leaves it as a deactivation does, not greyed with its undo record open.
      if (instance->active_header_footer == window) {
        // Focus is asked for before the deactivation, so a change of focus made there can't hide
        // that the dying window had it.
        const bool focused = GetFocus() == window;
        (void)DeactivateHeaderFooter(parent, instance.get(), false);
        if (focused) SetFocus(parent);
      }
      // Routed messages must never reach a destroyed (and maybe reused) handle.
      if (instance->header_footer_target == window) instance->header_footer_target = nullptr;
      QueueNotification(instance.get(), QDN_HEADERFOOTERDESTROYED, 0, 0);
    }
  }
  // The window is destroyed only after the block above has released the parent's lock, since
  // destroying a window sends messages.
  DestroyControlWindow(window);
}

void CopyControlSettings(HWND child, CEditorInstance* c, const CEditorInstance* p) {
  c->style_options = (p->style_options & ~kStyleNotCopied) | kStyleChildAlways;
  c->behaviour_options = p->behaviour_options;
  // Only the three composition bits come over; every other state bit of the child is cleared here.
  c->state_bits = static_cast<uint16_t>(p->state_bits & kStateCompositionBits);
  c->zoom = p->zoom;
  c->background_color = p->background_color;
  c->language_code = p->language_code;
  c->caret_width = p->caret_width;
  c->caret_width_in_fields = p->caret_width_in_fields;
  c->host_mode = p->host_mode;
  c->top_control_window = p->top_control_window;
  c->formatting_device = p->formatting_device;
  c->allowed_operations = p->allowed_operations;
  c->dialog_unit = p->dialog_unit;
  c->resolution_override = p->resolution_override;
  c->screen_resolution = p->screen_resolution;
  c->owner_callback = p->owner_callback;
  c->behaviour_options2 = p->behaviour_options2 & kBehaviour2Copied;
  const uint32_t deferred = p->style_options & (0x400000 | 0x800000);
  if (deferred != 0 && p->host_mode != 4) SendMessageW(child, QDM_SETSTYLEOPTIONS, deferred, 0);
  // The child borrows the parent's sheet (the sheet's owner stays the parent, so only the
  // parent frees it); style changes reach the child through BroadcastToHeaderFooters.
  if (p->style_sheet != nullptr) {
    // The child's own sheet is let go first, because overwriting the pointer would lose it. The
    // style references are then reset to suit the borrowed sheet.
    FreeStyleSheet(child, c);
    c->style_sheet = p->style_sheet;
    ResetStyleReferences(c);
  }
}

// Walks the entries in order, carrying the links of the entry before. If kind 0 is linked 5, 7, 9
// and only the second section has the bit, the links become 5, 5, 9: link 5 gains a reference and
// link 7 loses one.
ErrorCode ApplySameAsPreviousLinks(CEditorInstance* instance) {
  uint16_t previous[kHeaderFooterKinds] = {};
  bool seeded = false;
  ErrorCode error = kOk;
  // The sections of a document mostly share their format, and the walk changes links only:
  // the flags of the format asked for last answer for the next entry of the same format.
  bool asked = false;
  int16_t asked_id = 0;
  uint32_t asked_flags = 0;
  const ErrorCode walk = ForEachSectionEntry(instance, [&](CTextBlock* block, uint16_t i, int) {
    SectionEntry& entry = block->sections[i];
    if (!seeded) {
      std::copy(entry.links, entry.links + kHeaderFooterKinds, previous);
      seeded = true;
      return true;
    }
    if (!asked || entry.format_id != asked_id) {
      SectionFormat format{};
      asked_flags = FormatOfEntry(entry, &format) ? format.flags : 0;
      asked_id = entry.format_id;
      asked = true;
    }
    const uint32_t flags = asked_flags;
    for (int k = 0; k < kHeaderFooterKinds; ++k) {
      if ((flags & SameAsPreviousBit(k)) != 0 && entry.links[k] != previous[k]) {
        uint16_t shared = previous[k];
        if (shared != 0) {
          // The new reference is taken before the old one is given up, so a failure leaves this
          // link as it was. AddRef sets shared to 0 when the id isn't held, and the section then
          // ends up without a link rather than with a dead one.
          error = Registry() != nullptr ? Registry()->AddRef(&shared) : kErrorRegistryEmpty;
          if (error != kOk) return false;
        }
        const uint16_t old = entry.links[k];
        // Written before the release, because releasing the last reference destroys the window,
        // and the entry must not name it while that runs.
        entry.links[k] = shared;
        if (old != 0) {
          error = Registry()->Release(old, false);
          if (error != kOk) return false;
        }
      }
      // Taking the entry's final link lets a run of sections with the bit set all share the link
      // of the section before the run.
      previous[k] = entry.links[k];
    }
    return true;
  });
  // A visitor that stops ends the walk with kOk, so its own failure has to come back through
  // `error`.
  return walk != kOk ? walk : error;
}

// Gives the window the text width, lays it out, reads the document height and then fits the window
// to it. An active window has its screen rectangle kept first: without `measured` its old size is
// restored, with `measured` the rectangle is handed to the caller.
int32_t MeasureHeaderFooter(CEditorInstance* parent, HWND window, uint16_t link, int32_t left, int32_t right,
                            int32_t text_height, RECT* measured) {
  HDC dc = GetDC(window);
  const int dpi_x = GetEffectiveDpi(dc, parent, LOGPIXELSX);
  const int dpi_y = GetEffectiveDpi(dc, parent, LOGPIXELSY);
  ReleaseDC(window, dc);
  const bool frame = HasFrame(window);
  const int border_x = frame ? 2 * GetSystemMetrics(SM_CXBORDER) : 0;
  const int border_y = frame ? 2 * GetSystemMetrics(SM_CYBORDER) : 0;
  const int width = TwipsToPixels(right, dpi_x, parent->zoom) - TwipsToPixels(left, dpi_x, parent->zoom) + border_x;
  const int height = TwipsToPixels(text_height, dpi_y, parent->zoom);
  const bool active = parent->active_header_footer == window;
  RECT remembered{};
  if (active) GetWindowRect(window, &remembered);
  constexpr UINT kResizeOnly = SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE;
  SetWindowPos(window, nullptr, 0, 0, width, height, kResizeOnly);
  int32_t document_height = 0;
  {
    LockedInstance child(window);
    if (!child) return kUnmeasuredHeight;
    // The child lays itself out at the new width before its height is read.
    (void)ReformatAndDisplay(window, nullptr, nullptr, child.get(), kReformatFormatOnly);
    document_height = GetDocumentExtent(child.get(), '&');
  }
  // This way out skips SetMeasured as well, so a stale width stays stale and the next area request
  // measures again.
  if (active && measured == nullptr) {
    SetWindowPos(window, nullptr, 0, 0, remembered.right - remembered.left, remembered.bottom - remembered.top,
                 kResizeOnly);
    return document_height + kHeaderFooterSpacing;
  }
  // 600 twips at 96 dpi and zoom 100 are 40 pixels, so an unframed window becomes 41 high, while
  // the returned height is 630 twips.
  const int fitted = TwipsToPixels(document_height, dpi_y, parent->zoom) + 1 + border_y;
  FitToContent(window, width, fitted);
  if (Registry() != nullptr) Registry()->SetMeasured(link, document_height + kHeaderFooterSpacing, right - left);
  if (measured != nullptr && active) *measured = remembered;
  return document_height + kHeaderFooterSpacing;
}

// `measured` is written only when the window is active and had to be measured, so callers should
// initialise it. A kind without a link gives null with kOk; a format that can't be found gives
// null with kErrorAreaFormat.
HWND GetHeaderFooterArea(const SectionEntry& entry, int kind, const SectionFormat* given, CEditorInstance* instance,
                         RECT* area, RECT* measured, ErrorCode* error) {
  *area = RECT{};
  if (error != nullptr) *error = kOk;
  if (kind < 0 || kind >= kHeaderFooterKinds) return nullptr;
  // The kind found here decides the position too: kind 1 without its own link uses
  // header_distance, not first_header_distance.
  kind = FallbackKind(entry, kind);
  const uint16_t link = entry.links[kind];
  HeaderFooterWindowRecord record{};
  if (link == 0 || Registry() == nullptr || Registry()->Find(link, &record) == 0) return nullptr;
  SectionFormat format{};
  if (given != nullptr) {
    format = *given;
  } else if (!FormatOfEntry(entry, &format)) {
    if (error != nullptr) *error = kErrorAreaFormat;
    return nullptr;
  }
  const int32_t left = format.margins[kMarginLeft];
  int32_t height = record.measured_height;
  // The stored height holds only for the width it was measured at. With the width unchanged but
  // the height cleared, the present layout is tried first because it needs no resize and no
  // reformat.
  if (record.measured_width != format.text_width ||
      (record.height_cleared &&
       !HeaderFooterHeightFromLayout(instance, record.window, left, left + format.text_width, &height))) {
    height = MeasureHeaderFooter(instance, record.window, link, left, left + format.text_width, format.text_height,
                                 measured);
  }
  const int32_t page_height = PageHeight(format);
  int32_t top = format.header_distance;
  if (kind == 1) top = format.first_header_distance;
  // Footers hang from the page bottom: page height 15840, distance 720 and height 330 give a top
  // of 14790, so a taller footer grows upwards. Kinds 0 and 4 keep header_distance.
  if (kind == 2 || kind == 5) top = page_height - format.footer_distance - height;
  if (kind == 3) top = page_height - format.first_footer_distance - height;
  *area = RECT{left, top, left + format.text_width, top + height};
  return record.window;
}

// A kind with no link gives kOk with an empty rectangle.
ErrorCode GetSectionHeaderFooterRect(CEditorInstance* instance, int kind, int section, RECT* area) {
  *area = RECT{};
  uint16_t index = 0;
  int start = 0;
  ErrorCode error = kOk;
  CTextBlock* block = FindSection(instance, section, &index, &start, &error);
  if (block == nullptr) return error != kOk ? error : kErrorNoSectionArray;
  if (block->sections.items == nullptr) return kErrorNoSectionArray;
  const SectionEntry entry = block->sections[index];  // FindSection answers a 0-based index
  (void)GetHeaderFooterArea(entry, kind, nullptr, instance, area, nullptr, &error);
  return error;
}

int FindHeaderFooterSection(const CEditorInstance* instance, HWND window, uint32_t mask, ErrorCode* error) {
  if (error != nullptr) *error = kOk;
  // Entries store link ids, not handles, so the window is turned into its id first; an
  // unregistered window gives 0 with no error.
  const uint16_t link = Registry() != nullptr ? Registry()->FindWindow(window) : 0;
  if (link == 0) return 0;
  int found = 0;
  const ErrorCode rc = ForEachSectionEntry(instance, [&](CTextBlock* block, uint16_t i, int number) {
    const SectionEntry& entry = block->sections[i];
    for (int k = 0; k < kHeaderFooterKinds; ++k) {
      if ((mask & kHeaderFooterKindBits[k]) != 0 && entry.links[k] == link) {
        // Sections can share a link, so several may match; stopping here gives the first.
        found = number;
        return false;
      }
    }
    return true;
  });
  if (rc != kOk && error != nullptr) *error = rc;
  return found;
}

HWND GetHeaderFooterWindow(CEditorInstance* instance, int section, uint32_t mask, RECT* area, ErrorCode* error) {
  if (error != nullptr) *error = kOk;
  if (area != nullptr) *area = RECT{};
  const int kind = GetHeaderFooterKindIndex(mask);
  if (kind < 0) return nullptr;
  SectionEntry entry{};
  bool found = false;
  const ErrorCode rc = ForEachSectionEntry(instance, [&](CTextBlock* block, uint16_t i, int number) {
    if (number != section) return true;
    entry = block->sections[i];
    found = true;
    return false;
  });
  if (rc != kOk) {
    if (error != nullptr) *error = rc;
    return nullptr;
  }
  if (!found) return nullptr;
  // With an area asked for, the kind may fall back to the plain one; without it only the exact
  // kind's link counts and nothing is measured.
  if (area != nullptr) return GetHeaderFooterArea(entry, kind, nullptr, instance, area, nullptr, error);
  HeaderFooterWindowRecord record{};
  if (entry.links[kind] == 0 || Registry() == nullptr || Registry()->Find(entry.links[kind], &record) == 0) {
    return nullptr;
  }
  return record.window;
}

HWND GetHeaderFooterWindow(HWND /*window*/, CEditorInstance* instance, uint16_t section, uint16_t kind_bit) {
  return GetHeaderFooterWindow(instance, section, kind_bit, nullptr, nullptr);
}

namespace {

// The registered windows of a parent, copied first: a message may change the registry.
template <typename Visit>
void ForEachChildWindow(HWND parent, Visit visit) {
  // The registry serves the whole process, so windows of other parents have to be filtered out.
  HeaderFooterRegistry* registry = Registry();
  if (registry == nullptr) return;
  std::vector<HWND> windows;
  for (uint16_t i = 0; i < registry->count(); ++i) {
    HWND w = registry->at(i).record.window;
    if (w != nullptr && IsWindow(w) && GetParent(w) == parent) windows.push_back(w);
  }
  for (HWND w : windows) {
    // An earlier visit may have destroyed this window.
    if (IsWindow(w)) visit(w);
  }
}

}  // namespace

void BroadcastToHeaderFooters(HWND window, CEditorInstance* /*instance*/, UINT message, WPARAM wparam, LPARAM lparam) {
  ForEachChildWindow(window, [&](HWND child) { SendMessageW(child, message, wparam, lparam); });
}

void SetHeaderFooterSuspendFlags(HWND parent, uint32_t bits) {
  ForEachChildWindow(parent, [&](HWND child) {
    LockedInstance instance(child);
    // Both suspend bits are replaced, not added, so passing 0 clears them; other bits in the
    // argument are dropped.
    if (instance) instance->style_options = (instance->style_options & ~kStyleSuspendBits) | (bits & kStyleSuspendBits);
  });
}

void SetHeaderFooterGreyFlags(HWND parent, bool on) {
  ForEachChildWindow(parent, [&](HWND child) {
    LockedInstance instance(child);
    if (!instance) return;
    if (on) {
      instance->state_bits |= kStateHeaderFooterGrey;
    } else {
      // The complement is taken as an int, so the cast brings 0xFFFFFFEF back to 0xFFEF.
      instance->state_bits &= static_cast<uint16_t>(~kStateHeaderFooterGrey);
    }
  });
}

void InvalidateHeaderFooterHeight(HWND window) {
  if (Registry() != nullptr) Registry()->InvalidateHeight(window);
}

// Neither resizes nor reformats the window; the result is stored through SetMeasured, which also
// takes back height_cleared.
bool HeaderFooterHeightFromLayout(CEditorInstance* parent, HWND window, int32_t left, int32_t right,
                                  int32_t* height) {
  const uint16_t link = Registry() != nullptr ? Registry()->FindWindow(window) : 0;
  if (link == 0) return false;
  RECT r{};
  GetWindowRect(window, &r);
  // Activation places the window by its area's corners, which may round one pixel apart.
  if (std::abs(static_cast<int>(r.right - r.left) - MeasuredWidth(window, parent, left, right)) > 1) return false;
  LockedInstance child(window);
  if (!child) return false;
  *height = GetDocumentExtent(child.get(), '&') + kHeaderFooterSpacing;
  Registry()->SetMeasured(link, *height, right - left);
  return true;
}

void ClearHeaderFooterHeight(HWND window) {
  if (Registry() != nullptr) Registry()->ClearHeight(window);
}

void ResizeHeaderFooterKeepingLayout(HWND window, int width, int height) { FitToContent(window, width, height); }

}  // namespace qd
