// The layout request bits and the reformat reasons: the words through which every operation
// tells the next layout pass what to do. Each bit and each reason has exactly one meaning,
// and every subsystem that sets them takes them from here.
//
// The request word is 0x8000 after every pass (kLayoutRequestsAfterPass).
#pragma once

#include <cstdint>

namespace qd {

// Layout request bits of CEditorInstance::layout_request_bits.
enum LayoutRequest : uint32_t {
  kRequestPrintInColour = 0x2,           // without it printed text is black on white
  kRequestRowContinues = 0x4,            // the painted table row continues from an earlier page or column
  kRequestOverflowMark = 0x8,            // the overflow mark is to be drawn (toggled by drawing it)
  kRequestSnapSelectionToCells = 0x10,   // after a caret-only pass make a cross-cell selection a cell selection
  kRequestTextOverwritten = 0x20,        // characters were copied over the text in place
  kRequestNoAutoSize = 0x40,             // suppress automatic sizing for this pass
  kRequestScrollCaretIntoView = 0x80,    // scroll the caret into view after the pass
  // The caret may lie outside the formatted or shown text: a caret the pass does not find
  // moves to the end of the main text (no trimming), one among hidden characters to the
  // nearest shown one.
  kRequestSettleCaret = 0x100,
  kRequestFromLineAbove = 0x200,         // start one line above the caret's; queue QDN_CHARFORMATCHANGED
  kRequestFromPreviousParagraph = 0x400, // start at the previous paragraph's last line; queue QDN_PARAFORMATCHANGED
  kRequestIntoNextBlock = 0x800,         // extend reasons 1 and 3 into the block after the last one
  kRequestScreenMarks = 0x1000,          // selection highlight and edit marks also off the screen
  kRequestWordSelectionStart = 0x2000,   // word-wise selection extents (with 0x4000)
  kRequestWordSelectionEnd = 0x4000,
  kRequestLocateCaret = 0x8000,          // locate the caret during this pass
  kRequestWholeDocument = 0x10000,       // the reason becomes 6, the parameter is ignored
  kRequestOpenFieldPopup = 0x20000,      // open a drop-down or date field's pop-up when the caret enters it
  kRequestRenumberLists = 0x40000,       // renumber the lists and redraw the whole control first
  kRequestRecordLineExcess = 0x80000,    // record the widest line excess (the window grows)
  kRequestRepaintBelowEnd = 0x100000,    // repaint below the document end even when it did not move up
  kRequestFromSectionStart = 0x1000000,  // reasons 1, 3, 11 and 12 start at their section's beginning
  kRequestShiftFollowingBlocks = 0x2000000,  // shift and repaint the blocks behind even at equal height
  kRequestNoFieldPopups = 0x8000000,     // do not open form-field pop-ups
  kRequestExportMarkers = 0x10000000,    // export marker option (export flag 0x10)
  kRequestStructureMarkers = 0x20000000, // structure markers (export flag 0x400)
};

constexpr uint32_t kRequestWordSelection = kRequestWordSelectionStart | kRequestWordSelectionEnd;
constexpr uint32_t kLayoutRequestsAfterPass = kRequestLocateCaret;

// The reason codes of ReformatAndDisplay; 5 and 10 are not assigned.
enum ReformatReason : int32_t {
  kReformatLocateCaret = 0,     // the caret's line only
  kReformatChanged = 1,         // format and paint around caret and anchor
  kReformatPaint = 2,           // paint the lines of a client RECT (WM_PAINT)
  kReformatFormatChanged = 3,   // as 1 without painting
  kReformatPrintBand = 4,       // paint a printed band; the result is the band's bottom
  kReformatAll = 6,             // format and paint the whole document
  kReformatFormatOnly = 7,      // as 6 without painting
  kReformatYRange = 8,          // format and paint between two document y (objects moved)
  kReformatPageMetafile = 9,    // paint a page export record into a metafile
  kReformatRange = 11,          // format and paint a character range
  kReformatFormatRange = 12,    // as 11 without painting
  kReformatFormatYRange = 13,   // as 8 without painting
  kReformatPaintRangeToDc = 14, // paint a character range into a DC the caller prepared
  kReformatPaintRange = 15,     // paint a character range on the screen
  kReformatPageSvg = 16,        // paint a page export record into an SVG document
};

}  // namespace qd
