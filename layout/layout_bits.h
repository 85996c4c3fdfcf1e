// Instance bits that the reformat driver and the line loop read, named once.
#pragma once

#include <cstdint>

#include "layout/update_area.h"

namespace qd::layout_bits {

// View mode word.
constexpr uint16_t kViewPageView = 0x100;
constexpr uint16_t kViewEraseRightOfLines = 0x200;
constexpr uint16_t kViewScrollsVertically = 0x4000;

// Style option bits.
constexpr uint32_t kStyleOwnBackground = 0x1;
constexpr uint32_t kStyleShowControls = 0x10;
constexpr uint32_t kStyleAutoSize = 0x40;
constexpr uint32_t kStyleResizing = 0x800;
constexpr uint32_t kStyleTextDoesNotFit = 0x40000000;

// Behaviour option bits.
constexpr uint32_t kBehaviourProtected = 0x8;
constexpr uint32_t kBehaviourNoBeep = 0x40000;
constexpr uint32_t kBehaviourCaretSubstitute = 0x800000;
constexpr uint32_t kBehaviourFormFieldsChanged = 0x2000000;
constexpr uint32_t kBehaviourFormFieldFlushRuns = 0x4000000;
constexpr uint32_t kBehaviourFormFieldNotice = 0x8000000;
constexpr uint32_t kBehaviour2CollectUpdateRect = 0x4000;

// Control-character display bits.
constexpr uint16_t kControlAnchorMark = 0x10;
constexpr uint16_t kControlBreakLines = 0x20;
constexpr uint16_t kControlSectionEnds = 0x40;
constexpr uint16_t kControlOverflowMark = 0x800;

// Auto-size part of the state bits.
constexpr uint16_t kStateCommentPopup = 0x8;
constexpr uint16_t kAutoResizeRedraw = 0x100;
constexpr uint16_t kAutoGrowWidth = 0x200;
constexpr uint16_t kAutoGrowHeight = 0x400;
constexpr uint16_t kAutoFitWidth = 0x800;
constexpr uint16_t kAutoFitHeight = 0x1000;
constexpr uint16_t kAutoHostSizes = 0x2000;
constexpr uint16_t kAutoNoNotices = 0x4000;

// The control id of a text frame's nested editor window.
constexpr int kTextFrameControlId = 32775;

}  // namespace qd::layout_bits
