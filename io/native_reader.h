// The native reader: a whole native image into a freshly cleared document, one piece into
// one text block, and the text of a piece into a block.
//
// Every read goes through a bounded memory cursor: nothing a file or memory image holds can
// make the reader touch bytes outside it, and every count, index and length from the data is
// checked before it is used. A reader returns false on error with the 16-bit code in *error
// and stops at the first error, leaving the document as far as it was read (the finishing
// steps still run, so the styles, sections and selection are consistent with what was read).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/errors.h"
#include "io/native_byte_reader.h"
#include "qdwin/gdi_text.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LoadedStyleTable;
struct StyleNode;

namespace read_error {
inline constexpr ErrorCode kNoSource = 41235;
inline constexpr ErrorCode kVersion = 49424;           // outside 205 .. 3400
inline constexpr ErrorCode kPieceTooLong = 20736;      // the block would pass 65535 characters
inline constexpr ErrorCode kTextLength = 49423;        // inserted length differs from the record's
inline constexpr ErrorCode kOldRecord = 4360;          // an older record that is not converted
inline constexpr ErrorCode kFontArray = 6146;
inline constexpr ErrorCode kNoParagraphs = 14346;
inline constexpr ErrorCode kParagraphFormats = 51211;  // format indexes inconsistent
inline constexpr ErrorCode kParagraphCount = 51212;    // more records than paragraphs
inline constexpr ErrorCode kNoRuns = 14344;
inline constexpr ErrorCode kFontIndexes = 51209;
inline constexpr ErrorCode kFontIntern = 14355;
inline constexpr ErrorCode kSectionsWithoutList = 14349;
inline constexpr ErrorCode kSectionIndex = 14350;      // 0 or above the list's count
inline constexpr ErrorCode kSingleSection = 14351;
inline constexpr ErrorCode kSectionArray = 11841;
inline constexpr ErrorCode kApplySections = 6161;
inline constexpr ErrorCode kApplySingleSection = 6162;
inline constexpr ErrorCode kCodePage = 6149;
inline constexpr ErrorCode kCodePageEmpty = 51206;
inline constexpr ErrorCode kBadCharacter = 51460;      // a control character a block may not hold
inline constexpr ErrorCode kTrailerStart = 49428;      // the trailer's first u32 is not 0
inline constexpr ErrorCode kPieceWithoutMark = 49429;  // a piece followed by another ends without a mark
inline constexpr ErrorCode kHeaderFooterLink = 12571;
inline constexpr ErrorCode kColumnWidths = 4383;
inline constexpr ErrorCode kSectionPart = 12570;
inline constexpr ErrorCode kStyleTable = 4375;
inline constexpr ErrorCode kNoMemory = 4353;
inline constexpr ErrorCode kNotRead = 4361;            // objects, not read yet
}  // namespace read_error

// The status (not an error) of a document that no longer fits its page.
constexpr ErrorCode kStatusDoesNotFit = 10;

// NativeReadOptions: how ReadBlockRecords applies a piece's record.
namespace read_option {
inline constexpr uint32_t kLastParagraphFormat = 0x1;
inline constexpr uint32_t kSkipFootnotes = 0x2;
inline constexpr uint32_t kValidateFonts = 0x8;
inline constexpr uint32_t kNewFieldIds = 0x200;
inline constexpr uint32_t kKeepHostData = 0x10000;
inline constexpr uint32_t kOneMoreCharacter = 0x40000;
inline constexpr uint32_t kSectionsFromList = 0x800000;
inline constexpr uint32_t kPiece = kLastParagraphFormat | kValidateFonts | kSectionsFromList;  // 0x800009
}  // namespace read_option

// The fonts of the last piece as they went into the installed-font check and came out: the
// pieces of one image mostly share their fonts, and the check asks the font catalogue.
struct ValidatedFonts {
  std::vector<LOGFONTW> given;
  std::vector<LOGFONTW> validated;
  bool replaced = false;
  // The last piece's font records as stored and as unpacked: unpacking an 8-bit face name
  // converts it through the system code page.
  std::vector<uint8_t> stored;
  std::vector<LOGFONTW> unpacked;
};

// What one whole read carries from piece to piece.
struct NativeReadContext {
  HWND window;
  HDC dc;  // in layout mapping; may be null
  CEditorInstance* instance;
  uint16_t version;
  LoadedStyleTable* styles;  // the image's style records, null before version 900
  StyleNode* root_style;     // the style sheet's first root, null without a sheet
  int32_t* extent;           // two i32 for the page-fit test, or null
  ValidatedFonts* fonts = nullptr;  // kept across the pieces of the read, or null
};

// Reads a whole image from the cursor into the instance's document, which the caller has
// cleared. settings: a DocumentSettings record (514 bytes) or null. On success *bytes_read
// (when given) is the distance from the cursor's start to the end of the image and the
// cursor stands there. *error receives 0, the status 10 or the first error.
[[nodiscard]] bool ReadNativeDocument(HWND window, HDC dc, CEditorInstance* instance, NativeCursor* source,
                                      uint8_t* settings, int32_t* extent, uint64_t* bytes_read, ErrorCode* error);

// Reads one piece at the cursor into the block at a 0-based offset (ReadBlockRecords with
// the piece options 0x800009).
[[nodiscard]] bool ReadNativePiece(const NativeReadContext& context, CTextBlock* block, uint16_t offset,
                                   NativeCursor* source, ErrorCode* error);

// The host's language and checking callbacks over the characters a piece inserted at the
// offset; what they answer does not change what was read.
void RunHostCallbacks(CEditorInstance* instance, CTextBlock* block, uint16_t offset, uint32_t inserted);

// Inserts the text of a piece (length code units of unit bytes, unaligned) at the offset;
// 8-bit text is converted with the code page (0: the system's). *inserted gets the number of
// characters inserted.
[[nodiscard]] ErrorCode InsertNativeTextChunk(CEditorInstance* instance, CTextBlock* block, uint16_t offset,
                                              const uint8_t* text, uint32_t length, uint32_t unit,
                                              uint32_t edit_options, uint32_t code_page, uint32_t* inserted);

// Whether a piece that goes into a fresh block (a load into an empty document) takes the
// bulk road: its text copied and checked in one pass, its paragraph entries and runs built
// straight from the records. The results are those of the ordinary road, which a test may
// pick to compare.
bool FreshBlockRoadInUse();
namespace read_testing {
void UseFreshBlockRoad(bool use);
}  // namespace read_testing

}  // namespace qd
