// Section format operations: the merged reading of the sections a selector names, the change
// records applied to them, the whole public record, and section breaks.
//
// What stays true: a section's format is never changed in place; a changed copy is interned
// and its id swapped into every entry of the section. A change is prepared for every entry
// first and committed only when all of them passed their checks, so a refused change leaves
// every section as it was. Both pieces of a section that crosses a block change together.
#pragma once

#include <cstdint>
#include <vector>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "format/section_format.h"
#include "store/section_entry.h"

namespace qd {

struct CTextBlock;

// Section selectors.
constexpr uint16_t kAllSections = 0;
constexpr uint16_t kSelectedSections = 0xFFFF;

// Change codes.
constexpr uint32_t kChangeHeaderFooterAdd = 1285;
constexpr uint32_t kChangeDistances = 1288;
constexpr uint32_t kChangeHeaderFooterRemove = 1289;
constexpr uint32_t kChangeWholeRecord = 1894;

constexpr ErrorCode kErrorApplySection = 0x1E0B;     // unexpected failure of a walk
constexpr ErrorCode kErrorEntryFormat = 0x1E0C;      // an entry's format is absent
constexpr ErrorCode kErrorCommonSection = 0x1E10;    // unexpected failure of a reading
constexpr ErrorCode kErrorColumnMismatch = 0x1E18;   // QDERR_COLUMN_COUNT_MISMATCH
constexpr ErrorCode kErrorChangeSection = 0x1E1A;    // unexpected failure of one change
constexpr ErrorCode kErrorSectionMessage = 0x1E1B;   // unexpected failure of a record message
constexpr ErrorCode kErrorMergeFormat = 0x1E1C;      // a merged format is absent
constexpr ErrorCode kErrorTextTooNarrow = 0xAE0D;
constexpr ErrorCode kErrorTextTooLow = 0xAE0E;
constexpr ErrorCode kErrorHeaderDistance = 0xAE0F;
constexpr ErrorCode kErrorColumnsTooNarrow = 0xAE16;
constexpr ErrorCode kErrorColumnsTooWide = 0xAE17;

constexpr uint32_t kSectionLandscape = 0x40000000;
constexpr uint32_t kSectionPortrait = 0x80000000;
constexpr uint32_t kSectionOrientation = kSectionLandscape | kSectionPortrait;
constexpr uint32_t kSectionFlagQueryMask = 0xC0000F60;
constexpr uint32_t kBorderFlagBits = 0x1F;
constexpr uint32_t kUnsetColor = 0x80000000;

// The public kind bits of header/footer kinds 0..5; same-as-previous and remove bits.
constexpr uint32_t kHeaderFooterKindBits[kHeaderFooterKinds] = {0x1, 0x2, 0x4, 0x8, 0x80, 0x8000};
constexpr uint32_t SameAsPreviousBit(int kind) { return 0x10000u << kind; }
constexpr uint32_t RemoveKindBit(int kind) { return 0x1000000u << kind; }

// A section format with its own column values: a working copy, a change record or an answer.
// In change records and in page-size answers offsets 4 and 8 hold the page size. The
// format's column_array pointer stays null; the values live in `columns`.
struct SectionValues {
  SectionFormat format;
  std::vector<int32_t> columns;
};

// A change record in which every field leaves the format unchanged.
void InitSectionChange(SectionValues* change);
// Gives a record its own copy of the 2n - 1 values of an array.
void CopyColumnArray(SectionValues* record, const int32_t* source, int columns);

// The smallest text area the document's content needs (twips).
struct ContentExtent {
  int32_t width;
  int32_t height;
};
ContentExtent GetContentExtent(const CEditorInstance* instance);

// Changes a working copy (text sizes at offsets 4 and 8) by a change code; an error leaves
// *target undefined. Explicit columns without values get equal ones afterwards.
[[nodiscard]] ErrorCode ChangeSectionValues(uint32_t code, const SectionValues& change, const ContentExtent& minimum,
                                            SectionValues* target);

// One entry merged into an answer; `first` copies instead of merging. An answer that carries
// column values (2n - 1 of them) gets the format's; another column count is an error.
[[nodiscard]] ErrorCode MergeSectionFormat(const SectionEntry& entry, bool first, bool text_size,
                                           SectionValues* answer, SectionFormat* minimum, SectionFormat* maximum);
// The merged format of the sections the selector names; minimum and maximum may be null.
[[nodiscard]] ErrorCode GetCommonSectionFormat(const CEditorInstance* instance, uint16_t selector, SectionValues* answer,
                                               SectionFormat* minimum, SectionFormat* maximum, bool text_size);

// Applies the change to every entry the selector names; *changed 1 when any entry changed.
// range gets the position of the first character walked and the one after the last.
[[nodiscard]] ErrorCode ApplySectionFormat(CEditorInstance* instance, uint16_t selector, uint32_t code,
                                           const SectionValues& change, int32_t range[2], int* changed);

// The whole public record (page size at 4 and 8): checked in full, then applied; layout and
// notices follow a change. *changed 1 when any section changed.
[[nodiscard]] ErrorCode ApplySectionRecord(HWND window, CEditorInstance* instance, uint16_t selector,
                                           const SectionValues& record, int* changed);

// A new section at the position (-1 the caret; others clamped to the document length).
[[nodiscard]] ErrorCode InsertSectionBreak(HWND window, CEditorInstance* instance, uint32_t start_flags,
                                           int32_t position);

// Every section entry the selector names, in document order (for a single section n, only
// its first entry when first_only).
struct SectionEntryPlace {
  CTextBlock* block;
  uint16_t index;  // 1-based
};
std::vector<SectionEntryPlace> CollectSectionEntries(const CEditorInstance* instance, uint16_t selector,
                                                     bool first_only);
int CountSections(const CEditorInstance* instance);

}  // namespace qd
