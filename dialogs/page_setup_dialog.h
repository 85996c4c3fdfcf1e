// The page setup dialog: four pages of the tabbed host (templates 18 to 21) over a copy of
// the caller's 1128-byte record. Each page edits the section record of the chosen scope:
// margins and paper, headers and footers, columns, page frames.
//
// The six section blocks are the caller's in modal use: after OK and after Cancel alike the
// record is copied back, so the caller holds the current pointers (the columns page may move
// an edited block when it grows). Hosted, OpenDialog clears them in the caller's record and
// the host frees all six when it is destroyed; its OK sends QDM_SETSECTIONFORMAT to the owner.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dialogs/border_preview.h"
#include "dialogs/open_dialog.h"
#include "dialogs/tabbed_dialog.h"
#include "format/section_format.h"
#include "qdwin/windows.h"

namespace qd {

inline constexpr int kSetupDeviceLength = 256;
inline constexpr int kScopeDocument = 0;
inline constexpr int kScopeSection = 1;
inline constexpr UINT kPageSetupFirstTemplate = 18;

#pragma pack(push, 1)
// The value record. The section blocks hold the public section record (page width and height
// at offsets 4 and 8) and, with more than one column, the 2n - 1 column values behind it.
// Slot 0 of each pair is the section scope's, slot 1 the whole document's.
struct PageSetupDialogRecord {
  DialogHeader header;
  int32_t unit;   // 1 mm, 2 inches, otherwise cm
  int32_t scope;  // 0 whole document, 1 the section
  SectionFormat* edited[2];
  SectionFormat* reference[2];         // the first section of the scope, never mixed
  SectionFormat* margin_reference[2];  // the margins the size checks fall back on
  int32_t smallest_text_width;         // also the smallest column width
  int32_t smallest_text_height;
  WCHAR device[kSetupDeviceLength];  // empty: the display formats
  WCHAR port[kSetupDeviceLength];
};
#pragma pack(pop)
static_assert(sizeof(PageSetupDialogRecord) == 1128);
static_assert(offsetof(PageSetupDialogRecord, unit) == 40 && offsetof(PageSetupDialogRecord, scope) == 44);
static_assert(offsetof(PageSetupDialogRecord, edited) == 48 && offsetof(PageSetupDialogRecord, reference) == 64);
static_assert(offsetof(PageSetupDialogRecord, margin_reference) == 80);
static_assert(offsetof(PageSetupDialogRecord, smallest_text_width) == 96);
static_assert(offsetof(PageSetupDialogRecord, device) == 104 && offsetof(PageSetupDialogRecord, port) == 616);

// The slot of a scope's blocks in the record's pairs.
constexpr int ScopeSlot(int32_t scope) { return scope == kScopeSection ? 0 : 1; }

// The pages' data block: the record copy and the working state of the pages.
struct PageSetupPageData {
  PageSetupDialogRecord record;
  uint16_t selector;      // the sections the section scope stands for
  int32_t orientation;    // the orientation button shown as chosen: 211, 212 or 0
  int32_t paper_count;    // paper formats in the list, "Custom size" not counted
  int32_t column_preset;  // 213 to 217, or 0
  int32_t first_column;   // the first visible column, from 1
  int32_t frame_preset;   // 207 to 210, or 0
  BorderPreviewState frame;
  CHOOSECOLORW request;  // of the Other buttons
  HWND choosers[2];      // nested hosted choosers: column line, frame line
};

// Controls of the margins and paper page.
enum MarginsPageControl : int {
  kPaperList = 11,
  kSectionStartBox = 12,
  kMarginsScope = 13,
  kSetupTop = 21,
  kSetupBottom = 22,
  kSetupLeft = 23,
  kSetupRight = 24,
  kSetupWidth = 25,
  kSetupHeight = 26,
  kPortraitButton = 211,
  kLandscapeButton = 212,
};

// Controls of the headers and footers page.
enum HeadersPageControl : int {
  kHeaderKind = 11,
  kFirstHeaderKind = 12,
  kFooterKind = 13,
  kFirstFooterKind = 14,
  kHeadersScope = 15,
  kHeaderDistance = 21,
  kFirstHeaderDistance = 22,
  kFooterDistance = 23,
  kFirstFooterDistance = 24,
  kEvenHeaders = 45,
  kEvenFooters = 46,
};

// Controls of the columns page.
enum ColumnsPageControl : int {
  kColumnLine = 11,
  kColumnLineColour = 12,
  kColumnsScope = 13,
  kColumnWidth1 = 21,
  kColumnGap1 = 24,
  kColumnLineWidth = 27,
  kColumnCount = 28,
  kEqualColumns = 49,
  kColumnLineOther = 51,
  kColumnScroll = 78,
  kColumnsOne = 213,
  kColumnsTwo = 214,
  kColumnsThree = 215,
  kColumnsLeft = 216,
  kColumnsRight = 217,
};

// Controls of the frames page.
enum FramesPageControl : int {
  kPageFrameColour = 11,
  kPageFrameMeasure = 12,
  kPageFramePages = 13,
  kPageFrameScope = 14,
  kPageFrameWidth = 21,
  kPageFrameTop = 22,
  kPageFrameBottom = 23,
  kPageFrameLeft = 24,
  kPageFrameRight = 25,
  kPageFrameHeader = 46,
  kPageFrameFooter = 47,
  kPageFrameOther = 51,
  kPageFramePreview = 71,
  kPageFrameNone = 207,
  kPageFrameTopOnly = 208,
  kPageFrameBottomOnly = 209,
  kPageFrameBox = 210,
};

// `selector` is what the section scope applies to when a hosted OK sends the record.
LRESULT OpenPageSetupDialog(CEditorInstance* instance, PageSetupDialogRecord* values, uint16_t selector);

INT_PTR CALLBACK SectTab1Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK SectTab2Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK SectTab3Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK SectTab4Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// The hosted apply: the chosen scope's record to the owner.
void SendPageSetupFormat(HWND owner, const PageSetupPageData& data);
// Frees the six blocks and closes the nested choosers (hosted destruction).
void ReleasePageSetupData(PageSetupPageData* data);

}  // namespace qd
