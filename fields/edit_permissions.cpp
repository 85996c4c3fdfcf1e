/*
 * Decides what the user may do at a position or selection. Three layers are asked in order: the
 * read-only flag, the protected flag with the allowed_operations bits, and the editable regions,
 * which count only while their bit is set. CheckEditableRegions is the core, and the range,
 * position, cell and selection questions convert their arguments to document positions and mask
 * its answer. CanEditFormFieldAt is a separate route that allows filling form fields under
 * protection without asking the regions. GetSelectionPermissions joins the answers into one word.
 */
#include "fields/edit_permissions.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "core/user_names.h"
#include "edit/edit_positions.h"
#include "edit/selection_positions.h"
#include "fields/caret_field.h"
#include "fields/field_lookup.h"
#include "fields/field_services.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "tables/cell_navigation.h"
#include "tables/table_queries.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourReadOnly = 0x1;
constexpr uint32_t kBehaviourProtected = 0x8;
// Bits of allowed_operations. They matter only while the document is protected; read-only and
// unprotected documents are decided without them.
constexpr uint16_t kFormatting = 0x0001;
constexpr uint16_t kSecondFormatting = 0x0002;
constexpr uint16_t kCopying = 0x0004;
constexpr uint16_t kFurther = 0x0008;
constexpr uint16_t kRegionsInForce = 0x0010;
constexpr uint16_t kFormFilling = 0x0800;
constexpr int kRegionKind = 1;
// The numbers from 14 to 17 are tested as one range of fillable types; the three named here also
// have rules of their own.
constexpr uint8_t kFieldCheckBox = 14;
constexpr uint8_t kFieldDropDown = 15;
constexpr uint8_t kFieldDate = 17;
constexpr uint8_t kExtraNotFillable = 0x4;
constexpr uint8_t kFieldNotDeletable = 0x2;
constexpr uint32_t kRequestForward = 1;
constexpr uint32_t kRequestBackward = 2;
constexpr uint32_t kRequestTabOrSpace = 4;

bool IsReadOnly(const CEditorInstance* instance) { return (instance->behaviour_options & kBehaviourReadOnly) != 0; }
bool IsProtected(const CEditorInstance* instance) { return (instance->behaviour_options & kBehaviourProtected) != 0; }

// A region without a name is open to everyone; a named one counts only when the name is among the
// instance's user names.
bool BelongsToUser(const CEditorInstance* instance, const RangeFieldEntry& region) {
  return region.name == nullptr || *region.name == 0 || IsListedUserName(instance, region.name);
}

// The document positions of the start of a's paragraph and of b's paragraph mark.
bool ParagraphSpan(const CEditorInstance* instance, int32_t a, int32_t b, int32_t* start, int32_t* mark) {
  // Paragraph numbers, starts and ends count from 1, so a number of 0 means none was found, and 1
  // is subtracted to get block offsets: a paragraph with start 1 and end 6 gives offsets 0 and 5.
  uint16_t offset = 0;
  const CTextBlock* first = FindBlockAtPos(instance, a, &offset);
  if (first == nullptr || first->paragraph_count() == 0) return false;
  const uint16_t i = FindParagraphAtPosInBlock(first, offset);
  if (i == 0) return false;
  *start = PositionInDocument(instance, first, first->Paragraph(i).start - 1);
  const CTextBlock* last = FindBlockAtPos(instance, b, &offset);
  if (last == nullptr || last->paragraph_count() == 0) return false;
  const uint16_t j = FindParagraphAtPosInBlock(last, offset);
  if (j == 0) return false;
  *mark = PositionInDocument(instance, last, last->Paragraph(j).end - 1);
  return true;
}

// The whole table holding the position (all its parts): its first cell's start and the
// position just behind its last cell's end mark.
bool TableSpan(const CEditorInstance* instance, int32_t a, int32_t* start, int32_t* end) {
  uint16_t offset = 0;
  const CTextBlock* block = FindBlockAtPos(instance, a, &offset);
  if (block == nullptr || block->cell_count() == 0 || GetCellAtPos(offset, block) == 0) return false;
  *start = a;
  *end = a;
  // Widens the empty span at the position in place. If it is still empty afterwards the function
  // fails, and the table check cannot pass.
  WidenToTable(instance, start, end);
  return *end > *start;
}

SelectionPositions Selection(const CEditorInstance* instance) {
  SelectionPositions selection{};
  GetSelectionPositions(instance, &selection);
  return selection;
}

}  // namespace

// Each requested check is tested against the user's regions that cover the lower position, and the
// bits that pass are collected. Different regions may supply different bits, but each bit needs
// one region that spans its whole extent; two adjoining regions do not add up.
int CheckEditableRegions(const CEditorInstance* instance, int32_t a, int32_t b, int checks) {
  if (IsReadOnly(instance)) return 0;
  // Without regions in force all requested checks pass: 7 is the three check bits together, so a
  // request for 5 answers 5.
  if (!IsProtected(instance) || (instance->allowed_operations & kRegionsInForce) == 0) return 7 & checks;
  const RangeFieldList* regions = instance->range_fields[kRegionKind];
  // Regions in force but none defined means that nothing is editable, the reverse of the case
  // above.
  if (regions == nullptr || regions->count == 0 || regions->entries == nullptr || a < 0 || b < 0) return 0;
  const int32_t low = std::min(a, b);
  const int32_t high = std::max(a, b);
  int32_t paragraph_start = 0;
  int32_t paragraph_mark = 0;
  // The paragraph span runs from the paragraph of the lower position to that of the higher one,
  // whereas the table below is looked up from the lower position alone.
  const bool paragraphs = (checks & kRegionCheckParagraphs) != 0 &&
                          ParagraphSpan(instance, low, high, &paragraph_start, &paragraph_mark);
  int32_t table_start = 0;
  int32_t table_end = 0;
  const bool table = (checks & kRegionCheckCell) != 0 && TableSpan(instance, low, &table_start, &table_end);
  int passed = 0;
  // Ending at the first region that starts behind the lower position relies on the entries being
  // ordered by start.
  for (int i = 0; i < regions->count && regions->entries[i].start <= low; ++i) {
    const RangeFieldEntry& region = regions->entries[i];
    if (!RangeFieldCovers(*regions, region, low) || !BelongsToUser(instance, region)) continue;
    // For a region from 10 to 50 and a selection from 20 to 30 whose paragraph starts at 5, the
    // text check passes and the paragraph check does not.
    if ((checks & kRegionCheckText) != 0 && region.end >= high) passed |= kRegionCheckText;
    if (paragraphs && region.start <= paragraph_start && region.end >= paragraph_mark) passed |= kRegionCheckParagraphs;
    if (table && region.start <= table_start && region.end >= table_end) passed |= kRegionCheckCell;
  }
  return passed;
}

int IsRangeEditable(const CEditorInstance* instance, int32_t start, int32_t end) {
  // This pair must be caught here, because CheckEditableRegions answers 0 for negative positions
  // once regions are in force.
  if (start == -1 && end == -1) {
    if (IsReadOnly(instance)) return 0;
    return !IsProtected(instance) || (instance->allowed_operations & kRegionsInForce) == 0 ? 1 : 0;
  }
  return CheckEditableRegions(instance, start, end, kRegionCheckText) & kRegionCheckText;
}

int IsNodeRangeEditable(const CEditorInstance* instance, const CTextBlock* block_a, int offset_a,
                        const CTextBlock* block_b, int offset_b) {
  return IsRangeEditable(instance, PositionInDocument(instance, block_a, offset_a),
                         PositionInDocument(instance, block_b, offset_b));
}

int IsPositionEditable(const CEditorInstance* instance, int32_t position) {
  if (IsRangeEditable(instance, -1, -1) != 0) return 1;
  return CheckEditableRegions(instance, position, position, kRegionCheckText) & kRegionCheckText;
}

// Formatting permission is needed in addition to the region check. Without regions in force that
// check passes for any offset, so the caller must know that the offset lies in a cell.
int IsTableCellEditable(const CEditorInstance* instance, const CTextBlock* block, int offset) {
  if (IsReadOnly(instance)) return 0;
  if (IsProtected(instance) && (instance->allowed_operations & kFormatting) == 0) return 0;
  const int32_t position = PositionInDocument(instance, block, offset);
  return (CheckEditableRegions(instance, position, position, kRegionCheckCell) & kRegionCheckCell) != 0 ? 1 : 0;
}

int IsSelectionEditable(const CEditorInstance* instance) {
  const SelectionPositions selection = Selection(instance);
  return CheckEditableRegions(instance, selection.caret, selection.anchor, kRegionCheckText) & kRegionCheckText;
}

// Regions play no part: copying is allowed or refused for the document as a whole.
int CanCopySelection(const CEditorInstance* instance) {
  if (IsReadOnly(instance)) return 0;
  return IsProtected(instance) && (instance->allowed_operations & kCopying) == 0 ? 0 : 1;
}

// A request of 0 asks about the selection as it stands; the forward and backward bits ask about
// the position next to the caret, and the third bit marks a tab or space key.
bool CanEditFormFieldAt(const CEditorInstance* instance, uint32_t request) {
  if (IsReadOnly(instance)) return false;
  if (!IsProtected(instance)) return true;
  if ((instance->allowed_operations & kFormFilling) == 0) return false;
  uint8_t flags = 0;
  uint8_t extra = 0;
  uint8_t type = 0;
  const uint16_t id = GetCaretFieldId(instance, &flags, &extra, &type);
  if (id == 0 || type < kFieldCheckBox || type > kFieldDate || (extra & kExtraNotFillable) != 0) return false;
  const bool key = (request & kRequestTabOrSpace) != 0;
  // A check box has no text to type into, so only the tab or space key is let through.
  if (type == kFieldCheckBox && !key) return false;
  if ((type == kFieldDropDown || type == kFieldDate) && (flags & kFieldNotDeletable) != 0 && !key) return false;
  const SelectionPositions selection = Selection(instance);
  // A bare caret needs no bounds test, since the field was found at the caret itself.
  if (selection.caret == selection.anchor && (request & (kRequestForward | kRequestBackward)) == 0) return true;
  FieldLocator where{};
  if (!FindField(instance, id, &where, nullptr)) return false;
  // The bounds are caret positions, both included: a doc_start of 11 and a doc_end of 15 admit 10
  // to 15. A forward request at 15 tests 16 and is refused, as is a backward one at 10, which
  // tests 9.
  const int32_t start = where.doc_start - 1;
  const int32_t end = where.doc_end;
  int32_t other = selection.anchor;
  if ((request & kRequestForward) != 0) other = selection.caret + 1;
  if ((request & kRequestBackward) != 0) other = selection.caret - 1;
  auto inside = [&](int32_t p) { return p >= start && p <= end; };
  return inside(selection.caret) && inside(other);
}

bool CanEditCurrentFormField(const CEditorInstance* instance) { return CanEditFormFieldAt(instance, 0); }

// The order of the returns matters: a read-only document ends with 0x0018 and an unprotected one
// with 0x0F0F, and only a protected one goes on to the region checks.
uint16_t GetSelectionPermissions(const CEditorInstance* instance) {
  const bool a = CanEditCurrentFormField(instance);
  const uint16_t w = instance->allowed_operations;
  const bool b = IsReadOnly(instance) || !IsProtected(instance) || (w & kFurther) != 0;
  const bool c = CanCopySelection(instance) != 0;
  uint16_t word = static_cast<uint16_t>((b ? 0x0008 : 0) | (a ? 0x0800 : 0));
  if (IsReadOnly(instance)) return static_cast<uint16_t>(word | 0x0010);
  if (!IsProtected(instance)) return static_cast<uint16_t>(word | 0x0F07);
  const SelectionPositions selection = Selection(instance);
  const int r = CheckEditableRegions(instance, selection.caret, selection.anchor,
                                     kRegionCheckText | kRegionCheckParagraphs | kRegionCheckCell);
  // This bit stands for formatting without regard to regions, so it is withheld while they are in
  // force; the bits from 0x0100 to 0x0400 then tell what the selection allows.
  if ((w & kFormatting) != 0 && (w & kRegionsInForce) == 0) word |= 0x0001;
  if (c) word |= 0x0004;
  if ((r & kRegionCheckText) != 0 && (w & kFormatting) != 0) word |= 0x0100;
  if ((w & kFormatting) != 0) {
    if ((r & kRegionCheckParagraphs) != 0) word |= 0x0200;
    if ((r & kRegionCheckCell) != 0) word |= 0x0400;
  }
  // With allowed_operations of 0x0015 and a selection inside the user's region that spans neither
  // its whole paragraph nor a table, the word is 0x0104: copying and character formatting.
  if ((w & kSecondFormatting) != 0 && (r & kRegionCheckText) != 0) word |= 0x0002;
  if ((r & kRegionCheckText) == 0) word |= 0x0010;
  return word;
}

}  // namespace qd
