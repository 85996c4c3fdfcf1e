// Text blocks: creation, linking, freeing, document positions and the invariant walk.
#include "store/text_block.h"

#include <cassert>
#include <cstring>

#include "core/editor_instance.h"
#include "format/paragraph_format.h"
#include "objects/object_anchor_edit.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "render/header_footer_links.h"
#include "store/block_position_cache.h"
#include "store/block_split.h"
#include "layout/deferred_placement.h"
#include "store/block_tops.h"
#include "store/font_table.h"
#include "store/paragraph_format_pool.h"
#include "store/position_lookup.h"
#include "store/section_entries.h"
#include "store/section_format_table.h"
#include "store/section_number_cache.h"
#include "store/shared_id_table.h"
#include "store/store_errors.h"
#include "tables/cell_array.h"

namespace qd {
namespace {

namespace err = store_errors;

// Bit of the instance's behaviour_options that InsertTextBlock tests. It reaches only the default
// paragraph format, so a new block whose template has a paragraph takes no direction from it.
constexpr uint32_t kBehaviourRightToLeft = 0x100000;

// A later success does not wipe out an earlier error: the codes A, kOk, B, kOk fold to B.
ErrorCode KeepLast(ErrorCode last, ErrorCode next) { return next != kOk ? next : last; }

// The style sheet is not built yet: text starts without a style.
StyleNode* DefaultStyleOf(const CEditorInstance* /*instance*/) { return nullptr; }

// GetKeyboardLayout(0) answers for the calling thread; the low word of the handle it returns is
// the language identifier.
uint16_t KeyboardLanguage() {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)) & 0xFFFF);
}

// The run's length stays 0 from the value initialisation, which with start 1 is how RunsCover
// wants an empty block. The model's font is not copied here, because its reference is counted and
// TemplateFont has already settled which id the new run owns.
CharRun FirstRunFor(const CTextBlock* template_block, int16_t font_id, StyleNode* style) {
  CharRun run{};
  if (template_block != nullptr && !template_block->runs.empty()) {
    const CharRun& model = template_block->runs[0];
    run.baseline_shift = model.baseline_shift;
    run.text_color = model.text_color;
    run.background_color = model.background_color;
    run.language = model.language;
    run.effects = model.effects;
    run.spacing = model.spacing;
    run.script_offset = model.script_offset;
    run.small_caps_percent = model.small_caps_percent;
    run.width_percent = model.width_percent;
  } else {
    run.text_color = kAutomaticColor;
    run.background_color = kBackgroundBeneath;
    run.language = KeyboardLanguage();
    run.width_percent = 100;
  }
  run.font_id = font_id;
  run.start = 1;
  run.style = style;
  return run;
}

// The font of a template's first run with one reference more; an id the table lacks is 0.
int16_t TemplateFont(const CTextBlock* template_block, int16_t font_id) {
  CFontTable* fonts = ProcessFontTable();
  if (template_block == nullptr || template_block->runs.empty() || fonts == nullptr || fonts->count() == 0) {
    // The id goes back with no reference added, so the run takes over the one the caller holds.
    return font_id;
  }
  int16_t id = template_block->runs[0].font_id;
  if (fonts->TryAddRef(&id) != kOk) id = 0;
  return id;
}

// The format comes from the template's first paragraph, or else from a default in the wanted
// direction. The reference obtained belongs to the caller, which releases it when a later step of
// building the block fails.
ErrorCode TemplateParagraphFormat(const CTextBlock* template_block, bool right_to_left, int16_t* id) {
  uint32_t result = 0;
  if (template_block != nullptr && !template_block->paragraphs.empty()) {
    result = InternParagraphFormat(nullptr, static_cast<uint16_t>(template_block->paragraphs[0].format_id));
  } else {
    ParagraphFormat format;
    InitDefaultParagraphFormat(&format, right_to_left);
    result = InternParagraphFormat(&format, kInternByContents);
  }
  // One 32-bit result carries either an id (up to 0xFFFF) or an error in its high part. Ids are
  // stored signed, so 40000 is kept as -25536; the casts to uint16_t elsewhere turn it back into
  // 40000 before it is released.
  if (result > 0xFFFF) return ResultHigh(result);
  *id = static_cast<int16_t>(result);
  return kOk;
}

// A nonzero id is passed through without counting another reference. Zero asks for the format of
// the template's first section, which needs both a filled table and a template with a section.
ErrorCode TemplateSectionFormat(const CTextBlock* template_block, int16_t section_format_id, int16_t* id) {
  *id = section_format_id;
  if (section_format_id != 0) return kOk;
  CSectionFormatTable* table = ProcessSectionFormatTable();
  if (table == nullptr || table->count() == 0) return err::kTableEmpty;
  if (template_block == nullptr || template_block->sections.count == 0) return err::kTableEmpty;
  *id = template_block->sections[0].format_id;
  return table->TryAddRef(id);
}

// Frees storage only: references named by the entries must be given back before, as their ids are
// lost here. A line_count of 0 breaks the rules of a linked block, so this is for blocks that are
// being discarded.
void FreeArrays(CTextBlock* block) {
  block->text.Free();
  block->runs.Free();
  block->paragraphs.Free();
  block->lines.Free();
  block->anchors.Free();
  block->cells.Free();
  block->elements.Free();
  block->sections.Free();
  block->proofing_marks.Free();
  block->length = 0;
  block->line_count = 0;
}

// Each step has its own error code, and nothing is undone on failure: InitEmptyTextBlock then
// frees whatever arrays were already built.
ErrorCode BuildEmptyArrays(CTextBlock* block, const CharRun& run, const ParagraphEntry& paragraph,
                           const SectionEntry& section) {
  if (!block->runs.Insert(0, run)) return err::kEmptyRuns;
  // Text holds length + 1 characters, so even an empty block needs room for the closing 0.
  if (!block->text.Resize(1)) return err::kEmptyText;
  if (!block->paragraphs.Insert(0, paragraph)) return err::kEmptyParagraphs;
  block->sections.kind = kGrowableKindSections;
  if (block->sections.InsertAt(0, section) != kOk) return err::kEmptySections;
  LineEntry trailing{};
  // Two records for one line: the table is line_count + 1 long, and the caller sets line_count to
  // 1.
  if (!block->lines.Insert(0, MakeFreshLine()) || !block->lines.Insert(1, trailing)) return err::kEmptyLines;
  block->proofing_marks.kind = kGrowableKindProofing;
  return kOk;
}

}  // namespace

// Expects a zeroed record, as InsertTextBlock allocates it: the links are not set here, and the
// failure path frees all arrays, including those not reached yet. Formats are obtained before any
// array is built because the first entries are made from their ids.
ErrorCode InitEmptyTextBlock(CTextBlock* block, const CTextBlock* template_block, int16_t font_id,
                             StyleNode* default_style, int16_t section_format_id, bool right_to_left) {
  InitBlockTop(block, 0);
  const int16_t run_font = TemplateFont(template_block, font_id);
  int16_t paragraph_format = 0;
  ErrorCode rc = TemplateParagraphFormat(template_block, right_to_left, &paragraph_format);
  if (rc != kOk) return rc;
  int16_t section_format = 0;
  rc = TemplateSectionFormat(template_block, section_format_id, &section_format);
  if (rc != kOk) {
    (void)ReleaseParagraphFormat(static_cast<uint16_t>(paragraph_format));
    return rc;
  }
  // Start 1 and end 1 cover just the closing position: with length 0 the last end must be length +
  // 1 = 1.
  const ParagraphEntry paragraph{paragraph_format, 1, 1, 0, default_style};
  const SectionEntry section{section_format, 1, 1, {0, 0, 0, 0, 0, 0}};
  rc = BuildEmptyArrays(block, FirstRunFor(template_block, run_font, default_style), paragraph, section);
  if (rc != kOk) {
    FreeArrays(block);
    (void)ReleaseParagraphFormat(static_cast<uint16_t>(paragraph_format));
    return rc;
  }
  block->length = 0;
  block->line_count = 1;
  return kOk;
}

// The block is filled while still outside the list and linked only on success. A nonzero
// split_index needs a block in `after`, and the template, font and section arguments then play no
// part.
ErrorCode InsertTextBlock(CEditorInstance* instance, CTextBlock* after, uint16_t split_index,
                          const CTextBlock* template_block, int16_t font_id, int16_t section_format_id) {
  StyleNode* style = DefaultStyleOf(instance);
  // A block linked among blocks that owe a shift would not know whether it owes.
  FinishPendingPlacement(instance);
  SettleAllBlockTops(instance);
  // GPTR gives fixed, zeroed memory: the handle serves directly as the pointer, and since no
  // constructor runs, the zeros are the initial state of the arrays.
  auto* block = static_cast<CTextBlock*>(GlobalAlloc(GPTR, sizeof(CTextBlock)));
  if (block == nullptr) return err::kBlockRecord;
  const bool right_to_left = (instance->behaviour_options & kBehaviourRightToLeft) != 0;
  const ErrorCode rc = split_index != 0
                           ? SplitTextBlockContents(after, block, split_index)
                           : InitEmptyTextBlock(block, template_block, font_id, style, section_format_id, right_to_left);
  if (rc != kOk) {
    GlobalFree(block);
    // A failed split may still have cut entries (and characters) from the block it split.
    if (after != nullptr) BlockChangedForTail(instance, after);
    BumpSectionLayoutEpoch(instance);
    ForgetBlockPositions(instance);
    return rc;
  }
  // The new block's own links come first, because after->next is read here and overwritten two
  // lines on. In an empty list both neighbours are null, so the block becomes first and last.
  block->prev = after;
  block->next = after != nullptr ? after->next : instance->first_block;
  if (block->prev != nullptr) block->prev->next = block;
  if (block->next != nullptr) block->next->prev = block;
  if (block->prev == nullptr) instance->first_block = block;
  if (block->next == nullptr) instance->last_block = block;
  ++instance->block_count;
  BlockLinkedForTail(instance, block);
  BumpSectionLayoutEpoch(instance);
  ForgetBlockPositions(instance);
  return kOk;
}

// References go back before the arrays are freed, since the ids are read from those arrays.
// Without release only the storage goes, and the counts in the process-wide tables stay as they
// are.
ErrorCode FreeTextBlockContents(CEditorInstance* instance, CTextBlock* block, bool release) {
  ErrorCode last = kOk;
  if (release) {
    for (uint16_t i = 0; i < block->sections.count; ++i) {
      for (uint16_t link : block->sections[i].links) {
        if (link != 0) last = KeepLast(last, ReleaseHeaderFooterLink(link));
      }
    }
    for (const ObjectAnchor& anchor : block->anchors) {
      MarkObjectDeleted(anchor.object_id);
      if (anchor.kind == kAnchorToParagraph && instance->paragraph_anchor_count > 0) {
        --instance->paragraph_anchor_count;
      }
    }
    for (const ParagraphEntry& entry : block->paragraphs) {
      last = KeepLast(last, ReleaseParagraphFormat(static_cast<uint16_t>(entry.format_id)));
    }
    CFontTable* fonts = ProcessFontTable();
    for (const CharRun& run : block->runs) {
      // A missing table counts as an error for each run, but the loop goes on so that the
      // remaining references and arrays are still dealt with.
      last = KeepLast(last, fonts != nullptr ? fonts->TryRelease(run.font_id, false) : err::kReleaseEmpty);
    }
    for (CellRecord& cell : block->cells) ReleaseCellRecord(&cell);
    CSectionFormatTable* sections = ProcessSectionFormatTable();
    for (uint16_t i = 0; i < block->sections.count; ++i) {
      const int16_t id = block->sections[i].format_id;
      last = KeepLast(last, sections != nullptr ? sections->TryRelease(id, false) : err::kReleaseEmpty);
    }
  }
  FreeArrays(block);
  return last;
}

// The block is gone whatever the result: an error reports only a reference that could not be given
// back, so the pointer must not be used again.
ErrorCode DeleteTextBlock(CEditorInstance* instance, CTextBlock* block, bool release) {
  FinishPendingPlacement(instance);
  SettleAllBlockTops(instance);  // the first block that owes may be this one
  // Told while the block still has its neighbours, whereas InsertTextBlock tells of a new block
  // after linking it.
  BlockUnlinkedForTail(instance, block);
  if (block->prev != nullptr) block->prev->next = block->next;
  if (block->next != nullptr) block->next->prev = block->prev;
  if (instance->first_block == block) instance->first_block = block->next;
  if (instance->last_block == block) instance->last_block = block->prev;
  const ErrorCode rc = FreeTextBlockContents(instance, block, release);
  --instance->block_count;
  BumpSectionLayoutEpoch(instance);
  ForgetBlockPositions(instance);
  GlobalFree(block);
  return rc;
}

// Blocks of 5, 3 and 7 characters give 8 for the second, whose start is then 5. A null block never
// stops the walk, which therefore sums the whole list.
int32_t GetBlockEndPos(const CEditorInstance* instance, const CTextBlock* block) {
  const int32_t remembered = RememberedBlockStart(instance, block);
  int32_t end = 0;
#ifdef NDEBUG
  // Zero is a valid remembered start, that of the first block; a negative value means none is
  // known. Builds with assertions walk the list regardless and compare the two answers.
  if (remembered >= 0) return remembered + block->length;
#endif
  for (const CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
    end += b->length;
    if (b == block) break;
  }
  assert(remembered < 0 || remembered + block->length == end);
  return end;
}

int32_t CountAllTableCells(const CEditorInstance* instance) {
  int32_t cells = 0;
  for (const CTextBlock* b = instance->first_block; b != nullptr; b = b->next) cells += b->cell_count();
  return cells;
}

// The result tells whether pointers into the items must be fetched again, not whether the resize
// succeeded.
bool ResizeProofingItems(GrowableArray<ProofingMark>* array, uint16_t new_count) {
  bool reallocated = false;
  (void)array->Resize(new_count, &reallocated);
  return reallocated;
}

namespace {

// Returns false so that a check can report and leave in one statement; `why` may be null.
bool Fail(const char** why, const char* reason) {
  if (why != nullptr) *why = reason;
  return false;
}

bool AllowedChar(WCHAR c) {
  return c >= 32 || c == 2 || c == 9 || c == 10 || c == 11 || c == 12 || c == 14 || c == 31;
}

template <typename Entry>
bool Partitions(const Entry* entries, uint32_t count, uint32_t length) {
  // In a full block of 65535 characters the last end is stored as 0, which EndPosition reads as
  // 65536, the required length + 1.
  if (count == 0 || entries[0].start != 1 || EndPosition(entries[count - 1].end) != length + 1) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // An entry may be empty, its end one below its start: {4,3} passes, {4,2} does not.
    if (EndPosition(entries[i].end) + 1 < entries[i].start) return false;
    if (i > 0 && entries[i].start != entries[i - 1].end + 1u) return false;
  }
  return true;
}

bool RunsCover(const CTextBlock* block) {
  uint32_t next = 1;
  for (const CharRun& run : block->runs) {
    if (run.start != next) return false;
    next += run.length;
  }
  return next == block->length + 1u;
}

// Every mark must close its entry, and one further entry reaches to length + 1. For "ab", mark,
// "cd" the mark at offset 2 ends {1,3} and {4,6} follows: one mark, two entries. The lookup by
// position relies on the entries being in order, so Partitions is checked first.
bool ParagraphMarksEndEntries(const CTextBlock* block) {
  uint32_t marks = 0;
  for (uint32_t i = 0; i < block->length; ++i) {
    if (block->text[i] != 10) continue;
    ++marks;
    const uint16_t p = FindParagraphAtPos(block->paragraphs.data(), static_cast<int>(i), block->paragraph_count());
    if (block->Paragraph(p).end != i + 1) return false;
  }
  return marks + 1 == block->paragraphs.size();
}

}  // namespace

// The text size is compared first, because the checks after it index the text up to length.
bool CheckTextBlock(const CTextBlock* block, bool is_last, const char** why) {
  if (block->text.size() != block->length + 1u || block->text[block->length] != 0) {
    return Fail(why, "text is not length + 1 characters ending in 0");
  }
  for (uint32_t i = 0; i < block->length; ++i) {
    if (!AllowedChar(block->text[i])) return Fail(why, "a control character is in the text");
  }
  // Only the last block may be empty; testing the length first also keeps length - 1 from going
  // below zero.
  if (!is_last && (block->length == 0 || block->text[block->length - 1] != 10)) {
    return Fail(why, "a block with a successor does not end with a paragraph mark");
  }
  if (block->runs.empty() || !RunsCover(block)) return Fail(why, "runs do not cover the text");
  if (!Partitions(block->paragraphs.data(), block->paragraphs.size(), block->length)) {
    return Fail(why, "paragraph entries do not partition the block");
  }
  if (!ParagraphMarksEndEntries(block)) return Fail(why, "a paragraph mark does not end an entry");
  if (!Partitions(block->sections.items, block->sections.count, block->length)) {
    return Fail(why, "section entries do not partition the block");
  }
  // line_count is tested for at least 1 before the cast, so a negative count cannot wrap into a
  // large unsigned one.
  if (block->line_count < 1 || block->lines.size() != static_cast<uint32_t>(block->line_count) + 1) {
    return Fail(why, "the line table is not line count + 1 records");
  }
  if (block->sections.in_use != 0) return Fail(why, "the section array is left in use");
  return true;
}

// Back links are compared during the forward walk, and the totals after it. With an empty list
// last_block must be null and both totals 0.
bool CheckDocument(const CEditorInstance* instance, const char** why) {
  int32_t length = 0;
  uint16_t count = 0;
  const CTextBlock* previous = nullptr;
  for (const CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
    if (b->prev != previous) return Fail(why, "a block's prev link is wrong");
    if (!CheckTextBlock(b, b->next == nullptr, why)) return false;
    length += b->length;
    ++count;
    previous = b;
  }
  if (previous != instance->last_block) return Fail(why, "the last block is wrong");
  if (count != instance->block_count) return Fail(why, "the block count is wrong");
  if (length != instance->document_length) return Fail(why, "the document length is not the sum of the blocks");
  return CheckSectionNumberCache(instance, why);
}

}  // namespace qd
