// The error codes of the text store, as its operations return them (0 for success).
//
// Codes are 16-bit: class (4 bits), area (6 bits), number (6 bits). kTextRange is the store's
// own addition: an edit whose range does not fit the block is refused and changes nothing.
#pragma once

#include "core/errors.h"

namespace qd::store_errors {

// Blocks (creation and the growable array).
constexpr ErrorCode kBlockRecord = 0x19C0;
constexpr ErrorCode kEmptyRuns = 0x19D0;
constexpr ErrorCode kEmptyText = 0x19D1;
constexpr ErrorCode kEmptyParagraphs = 0x19D2;
constexpr ErrorCode kEmptyLines = 0x19D3;
constexpr ErrorCode kEmptySections = 0x19E1;
constexpr ErrorCode kEmptyProofing = 0x19E4;
constexpr ErrorCode kGrowableNoItems = 0x2E41;
constexpr ErrorCode kGrowableInUse = 0x2E43;
constexpr ErrorCode kGrowableRemoveInUse = 0x2E46;
constexpr ErrorCode kGrowableRemoveTooMany = 0xAE44;
constexpr ErrorCode kGrowableEmptied = 0xAE45;
constexpr ErrorCode kTableEmpty = 0x3E50;
constexpr ErrorCode kReleaseEmpty = 0x3E53;
constexpr ErrorCode kReleaseUnknownId = 0x3E54;

// The insert/delete primitive.
constexpr ErrorCode kNoText = 0x3081;
constexpr ErrorCode kTextGrow = 0x1082;
constexpr ErrorCode kTextLockInsert = 0x2083;
constexpr ErrorCode kParagraphMarks = 0x1084;
constexpr ErrorCode kTextLockDelete = 0x2085;
constexpr ErrorCode kTextRange = 0x2086;  // QDERR_TEXT_RANGE
constexpr ErrorCode kSectionShift = 0x1087;
constexpr ErrorCode kTrackedDeletion = 0x1088;  // a tracked deletion could not be recorded

// Runs.
constexpr ErrorCode kRunGrow = 0x1040;
constexpr ErrorCode kRunFormat = 0x305D;
constexpr ErrorCode kNoFont = 0x105E;
constexpr ErrorCode kTypingFormat = 0x305F;
constexpr ErrorCode kSplitRunsLock = 0x1060;
constexpr ErrorCode kSplitRuns = 0x3061;
constexpr ErrorCode kRangeAttributes = 0x3062;
constexpr ErrorCode kDeleteRuns = 0x3063;

// Paragraph entries.
constexpr ErrorCode kParagraphGrow = 0x14C0;

// Shared id tables.
constexpr ErrorCode kIdNoRecord = 0x3340;
constexpr ErrorCode kIdAlloc = 0x1341;
constexpr ErrorCode kIdLockNew = 0x2342;
constexpr ErrorCode kIdLock = 0x2343;
constexpr ErrorCode kIdGrow = 0x1344;
constexpr ErrorCode kIdLockGrown = 0x2345;
constexpr ErrorCode kIdAbsent = 0x3346;
constexpr ErrorCode kIdNoStore = 0x3347;
constexpr ErrorCode kIdLockRelease = 0x2348;

// Fonts.
constexpr ErrorCode kFontCreate = 0x1144;
constexpr ErrorCode kFontIntern = 0x1142;

// Sections.
constexpr ErrorCode kSectionSync = 0x1E00;
constexpr ErrorCode kSectionInsert = 0x1E01;
constexpr ErrorCode kSectionMerge = 0x1E02;
constexpr ErrorCode kSectionTextArea = 0x3E09;

// Splitting and merging.
constexpr ErrorCode kSplitNoAcceptableMark = 0xE9E7;
constexpr ErrorCode kSplitNoPosition = 0xE9C1;
constexpr ErrorCode kSplitLock = 0x39C4;
constexpr ErrorCode kSplitText = 0x19C5;
constexpr ErrorCode kSplitRunArray = 0x19C6;
constexpr ErrorCode kSplitParagraphs = 0x19C7;
constexpr ErrorCode kSplitLines = 0x19C8;
constexpr ErrorCode kSplitLockNew = 0x39C9;
constexpr ErrorCode kSplitAnchors = 0x19D5;
constexpr ErrorCode kSplitCells = 0x19DA;
constexpr ErrorCode kSplitElements = 0x19DF;
constexpr ErrorCode kSplitSections = 0x19E2;
constexpr ErrorCode kSplitProofing = 0x19E6;
constexpr ErrorCode kMergeNotNext = 0x39C2;
constexpr ErrorCode kMergeTooLong = 0x39C3;
constexpr ErrorCode kMergeText = 0x19CA;
constexpr ErrorCode kMergeLines = 0x19CB;
constexpr ErrorCode kMergeRuns = 0x19CC;
constexpr ErrorCode kMergeParagraphs = 0x19CD;
constexpr ErrorCode kMergeAnchors = 0x19D7;
constexpr ErrorCode kMergeCells = 0x19DC;
constexpr ErrorCode kMergeSections = 0x19E3;
constexpr ErrorCode kMergeProofing = 0x19E5;

// Line table (subsystem 3 codes that the store passes on).
constexpr ErrorCode kLineGrow = 0x13C0;
constexpr ErrorCode kLineLock = 0x23C1;
constexpr ErrorCode kLineRemoveLock = 0x23C2;

}  // namespace qd::store_errors
