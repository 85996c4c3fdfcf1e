// CheckNativeData and DebugQDFormat's check: validation of a native image without changing
// it, stopping at the first fault with its code and byte offset.
//
// Every read is bounded by the image's size (GlobalSize of the block), so a damaged count or
// length is reported as a fault, never followed outside the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

namespace check_error {
inline constexpr ErrorCode kVersionTooOld = 47423;
inline constexpr ErrorCode kNotLocked = 51457;
inline constexpr ErrorCode kBadCharacter = 51460;
inline constexpr ErrorCode kNotTerminated = 51461;
inline constexpr ErrorCode kRecordTooShort = 51462;
inline constexpr ErrorCode kRecordLength = 51464;
inline constexpr ErrorCode kRunStart = 51465;
inline constexpr ErrorCode kRunLength = 51466;
inline constexpr ErrorCode kRunFont = 51467;
inline constexpr ErrorCode kRunContiguity = 51468;
inline constexpr ErrorCode kRunsBothEmpty = 51469;
inline constexpr ErrorCode kRunOrder = 51470;
inline constexpr ErrorCode kRunEnd = 51471;
inline constexpr ErrorCode kParagraphCount = 51472;
inline constexpr ErrorCode kParagraphStart = 51473;
inline constexpr ErrorCode kParagraphEnd = 51474;
inline constexpr ErrorCode kParagraphFormat = 51475;
inline constexpr ErrorCode kParagraphMark = 51476;
inline constexpr ErrorCode kParagraphContinuity = 51477;
inline constexpr ErrorCode kParagraphLastEnd = 51478;
inline constexpr ErrorCode kCellFirst = 51481;
inline constexpr ErrorCode kCellLast = 51482;
inline constexpr ErrorCode kCellFormat = 51483;
inline constexpr ErrorCode kCellEndMark = 51484;
inline constexpr ErrorCode kCellContinuity = 51485;
inline constexpr ErrorCode kCellAbutting = 51486;
inline constexpr ErrorCode kFieldDataTooFew = 51487;
inline constexpr ErrorCode kFieldDataUnknown = 51488;
inline constexpr ErrorCode kFieldDataEmpty = 51489;
inline constexpr ErrorCode kCellParents = 51492;
inline constexpr ErrorCode kEqualStarts = 51493;
inline constexpr ErrorCode kNestedTooWide = 51494;
inline constexpr ErrorCode kCellArray = 51495;
inline constexpr ErrorCode kCellOrder = 51496;
inline constexpr ErrorCode kCellParagraph = 51497;
inline constexpr ErrorCode kTableNoBreak = 51498;
inline constexpr ErrorCode kStyleTable = 51499;
inline constexpr ErrorCode kRunStyle = 51500;
inline constexpr ErrorCode kParagraphStyle = 51501;
inline constexpr ErrorCode kNestedEndsAfter = 51502;
inline constexpr ErrorCode kCellBackwards = 51503;
inline constexpr ErrorCode kParagraphFormatBits = 51505;
inline constexpr ErrorCode kObjectCount = 51506;
inline constexpr ErrorCode kSectionCount = 51507;
inline constexpr ErrorCode kSectionIndex = 51508;
inline constexpr ErrorCode kSectionStart = 51509;
inline constexpr ErrorCode kSectionEnd = 51510;
inline constexpr ErrorCode kSectionMark = 51511;
inline constexpr ErrorCode kSectionContinuity = 51512;
inline constexpr ErrorCode kSectionLastEnd = 51513;
inline constexpr ErrorCode kSectionPart = 51514;
inline constexpr ErrorCode kSectionHeadSize = 51515;
inline constexpr ErrorCode kListStringId = 51516;
inline constexpr ErrorCode kSectionNotContinued = 51517;
inline constexpr ErrorCode kCoveredCellNotEmpty = 51518;
inline constexpr ErrorCode kGridExtensionsAlone = 53120;
inline constexpr ErrorCode kParagraphFormatLevel = 53125;
inline constexpr ErrorCode kTooManyGridCells = 53138;
}  // namespace check_error

// What the check learns from a piece's text. A writer that scans each piece's text while it
// is at hand hands these on, so that the check of the whole image need not read every text
// again; the answer is the same either way.
struct PieceTextCounts {
  uint32_t marks = 0;         // paragraph marks
  uint32_t placeholders = 0;  // object placeholders (1)
};
// A piece the writer checked as soon as it was written, while its bytes were in the cache.
// Style numbers and section indexes are bounded by the finished image only: that check lets
// any through and keeps the largest of each, which the image's check compares with its limits.
struct WrittenPieceCheck {
  uint64_t size = 0;           // the piece's bytes
  uint32_t style_number = 0;   // the largest run or paragraph style number
  uint16_t section_index = 0;  // the largest section index
  uint16_t last_section = 0;   // the section index carried on to the next piece
};
struct PieceTextScan {
  std::vector<PieceTextCounts> pieces;  // one per piece, in image order
  bool complete = true;                 // false once a piece was not counted
  // Pieces checked as written (CheckWrittenPiece), in image order, for images of this version.
  std::vector<WrittenPieceCheck> checked;
  bool checked_complete = true;  // false once a piece was not checked or held a fault
  uint16_t version = 0;
  uint16_t last_section = 0;  // carried from piece to piece as the image's check does
};

// Scans length units (unit bytes each) of a piece's text as the check does: false when it
// holds a character the format does not allow.
[[nodiscard]] bool ScanPieceText(const uint8_t* text, uint16_t length, uint32_t unit, PieceTextCounts* counts);
// Copies length units of wide text to `to` (all of them, whatever they hold) and scans them as
// ScanPieceText does, reading the text once.
[[nodiscard]] bool CopyAndScanWideText(uint8_t* to, const uint8_t* from, uint16_t length, PieceTextCounts* counts);

// Checks the image in the block. size_out: on success the image's size (see the note on
// CheckNativeBytes), on a fault its offset, 0 when the block cannot be locked or the version
// is too old. version_out: the image's version, 1800 when the block cannot be locked.
[[nodiscard]] ErrorCode CheckNativeData(HGLOBAL image, uint64_t* size_out, uint16_t* version_out,
                                        const PieceTextScan* known = nullptr);
// The same over bytes: with sections the offset behind the section part, without them 14
// plus the size of the pieces.
// known: the counts of every piece's text, taken when complete and one per piece; pieces it
// holds as checked while written are passed when within the image's limits.
[[nodiscard]] ErrorCode CheckNativeBytes(const uint8_t* data, size_t size, uint64_t* size_out, uint16_t* version_out,
                                         const PieceTextScan* known = nullptr);

// Checks the piece just written at data (its counts the last of scan->pieces) as the check of
// the image will, but for the limits the finished image sets (see WrittenPieceCheck), and adds
// it to scan->checked. A piece with a fault is not added and ends the writer's checks: the
// image's check then reads the piece itself and reports its code and offset.
void CheckWrittenPiece(uint16_t version, const uint8_t* data, size_t size, PieceTextScan* scan);

// CheckWrittenPiece in two halves, for pieces checked side by side. The first checks one piece
// on its own, taking the section index carried into it as given (counts: its text's counts);
// the second, called for every piece in image order, adds the answer to scan where it is the
// answer CheckWrittenPiece would give there, and otherwise checks the piece again that way.
struct WrittenPieceAnswer {
  bool passed = false;
  uint16_t section_in = 0;  // the carried section index the piece was checked with
  WrittenPieceCheck seen;
};
void CheckPieceAlone(uint16_t version, const uint8_t* data, size_t size, const PieceTextCounts& counts,
                     uint16_t section_in, WrittenPieceAnswer* answer);
// answer: null when the piece was not checked alone.
void AddWrittenPiece(uint16_t version, const uint8_t* data, size_t size, const WrittenPieceAnswer* answer,
                     PieceTextScan* scan);

// One piece at data (bounded by size); last_section carries the index from piece to piece
// (null: none). *consumed gets the piece's size, *fault the fault's offset from data.
[[nodiscard]] ErrorCode CheckNativePiece(uint16_t version, const uint8_t* data, size_t size, uint32_t style_count,
                                         uint32_t section_count, uint16_t* last_section, uint64_t* consumed,
                                         uint64_t* fault, const PieceTextCounts* known = nullptr);

// DebugQDFormat's packing of a checker code: 0x10000 | area << 8 | number.
uint32_t PackCheckerCode(ErrorCode code);

}  // namespace qd
