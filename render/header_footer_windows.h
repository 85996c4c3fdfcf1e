// Header and footer windows: hidden child editor windows of class "QD34" with control ids
// 32778..32783 (kind = id - 32778). Creating, destroying, sharing through the same-as-previous
// bits, measuring at the text width, the area of a kind on a page and lookups by section.
//
// What stays true: every window made here is registered in the process registry while it
// lives; its parent's active header/footer and message target never name it after it went.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "format/section_format.h"
#include "qdwin/types.h"
#include "render/header_footer_registry.h"
#include "store/section_entry.h"

namespace qd {

struct CTextBlock;

constexpr UINT kHeaderFooterFirstId = 32778;
constexpr ErrorCode kErrorCreateHeaderFooter = 0x3310;
constexpr ErrorCode kErrorSameAsPrevious = 0x1306;
constexpr ErrorCode kErrorAreaFormat = 0x3309;
constexpr ErrorCode kErrorHeaderFooterLookup = 0x130B;
constexpr ErrorCode kErrorSectionRect = 0x3311;
constexpr ErrorCode kErrorNoSectionArray = 0x2E41;
constexpr uint16_t kStateHeaderFooterGrey = 0x10;
constexpr uint16_t kStateHeaderFooterHatched = 0x20;
constexpr uint16_t kStateWritingPageNumbers = 0x4000;
constexpr uint32_t kStyleHeaderFooterFrame = 0x8;
constexpr uint32_t kStyleSuspendBits = 0x80000000 | 0x80;

int GetHeaderFooterKindFromId(int id);
uint32_t GetHeaderFooterKindBit(int kind);
// The lowest of the six kinds in the mask, -1 when none.
int GetHeaderFooterKindIndex(uint32_t mask);
// True when the window is a header/footer window whose parent is `parent`.
bool IsHeaderFooterWindowOf(HWND parent, HWND window);

// A new window of the kind, a copy of link `copy` (0: an empty document); its new link id.
[[nodiscard]] ErrorCode CreateHeaderFooter(HWND parent, CEditorInstance* parent_instance, int kind, uint16_t copy,
                                           uint16_t* link);
// The registry's road when a link's last reference went.
void DestroyHeaderFooterWindow(const HeaderFooterLink& entry);
void CopyControlSettings(HWND child, CEditorInstance* child_instance, const CEditorInstance* parent);
[[nodiscard]] ErrorCode ApplySameAsPreviousLinks(CEditorInstance* instance);

// The window's document height + 30 (twips) at the text width right - left.
int32_t MeasureHeaderFooter(CEditorInstance* parent, HWND window, uint16_t link, int32_t left, int32_t right,
                            int32_t text_height, RECT* measured);
// The area of a kind (falling back to the plain kind) in twips from the page's top-left.
HWND GetHeaderFooterArea(const SectionEntry& entry, int kind, const SectionFormat* format, CEditorInstance* instance,
                         RECT* area, RECT* measured, ErrorCode* error);
[[nodiscard]] ErrorCode GetSectionHeaderFooterRect(CEditorInstance* instance, int kind, int section, RECT* area);
// The 1-based section whose entry links the window under a kind of the mask; 0 when none.
int FindHeaderFooterSection(const CEditorInstance* instance, HWND window, uint32_t mask, ErrorCode* error);
HWND GetHeaderFooterWindow(CEditorInstance* instance, int section, uint32_t mask, RECT* area, ErrorCode* error);
// The short road of the message dispatch: section 1-based, one kind bit; null when none.
HWND GetHeaderFooterWindow(HWND window, CEditorInstance* instance, uint16_t section, uint16_t kind_bit);

void BroadcastToHeaderFooters(HWND window, CEditorInstance* instance, UINT message, WPARAM wparam, LPARAM lparam);
void SetHeaderFooterSuspendFlags(HWND parent, uint32_t bits);
void SetHeaderFooterGreyFlags(HWND parent, bool on);
// Measure again at the next read (the text or its width changed).
void InvalidateHeaderFooterHeight(HWND window);
// The next read takes the height from the window's present layout when it is still as wide as
// its area, and measures only when it is not.
void ClearHeaderFooterHeight(HWND window);
// The height (document + 30 twips) of a window at the text width right - left read from its
// own layout, which follows every change of its text, and kept as measured; false (nothing
// read) when the window is not as wide as that text width, which only measuring can tell.
bool HeaderFooterHeightFromLayout(CEditorInstance* parent, HWND window, int32_t left, int32_t right, int32_t* height);
// Sizes the window without moving it or laying it out again (its width is unchanged).
void ResizeHeaderFooterKeepingLayout(HWND window, int width, int height);

}  // namespace qd
