// Bringing text up to its styles after the text or the styles changed: runs that carry a
// paragraph style follow the style of their paragraph (ReapplyStyles), and runs and
// paragraphs that use a modified style follow the change (ReapplyModifiedStyles), in this
// window and in the child editors that share its sheet.
#include <cstring>

#include "core/editor_instance.h"
#include "format/style_application.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "layout/update_area.h"
#include "objects/object_lifetime.h"
#include "qd34.h"
#include "qdwin/user.h"
#include "qdwin/windows.h"
#include "render/header_footer_windows.h"
#include "store/char_runs.h"
#include "store/paragraph_format_pool.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint16_t kNumberedListTypes = 2;  // list types above this are numbered

bool Modified(const StyleNode* style) { return style && (style->flags & style_flag::kModified) && style->backup; }

// A run's or entry's style, the paragraph root standing in for none.
StyleNode* StyleOr(StyleNode* style, StyleNode* root) { return style ? style : root; }

// The paragraph styles at the starts of a block's runs, in run order. Starts only grow, so
// each answer is found by walking on from the last one: a block of many short paragraphs
// would otherwise be searched from its first paragraph for every run.
class RunParagraphStyles {
 public:
  explicit RunParagraphStyles(const CTextBlock* block) : block_(block) {}
  // As ParagraphStyleAt, for positions that never decrease.
  StyleNode* At(uint32_t position, StyleNode* fallback) {
    if (block_->paragraphs.empty()) return ParagraphRootOf(fallback);
    const uint32_t offset = position > 0 ? position - 1 : 0;
    const uint16_t count = block_->paragraph_count();
    while (index_ < count && EndPosition(block_->Paragraph(index_).end) <= offset) ++index_;
    StyleNode* style = block_->Paragraph(index_).style;
    return style ? style : ParagraphRootOf(fallback);
  }

 private:
  const CTextBlock* block_;
  uint16_t index_ = 1;
};

// As FindRunAtPos (flag 1), searching on from the run `from` when the run before it ends
// before the position (a split behind it may have merged runs: then from the first).
uint16_t RunAtFrom(const CTextBlock* block, uint16_t from, int position) {
  const uint16_t count = block->run_count();
  if (count < 2) return 1;
  if (from > count || (from > 1 && RunLast(block->Run(from - 1)) >= position)) from = 1;
  for (uint16_t k = from; k <= count; ++k) {
    if (RunLast(block->Run(k)) >= position) return k;
  }
  return count;
}

// Splits the run that holds the first character of each paragraph whose style differs from
// the previous paragraph's, so that no run spans two paragraph styles.
ErrorCode SplitAtStyleBoundaries(CTextBlock* block, StyleNode* root, uint16_t device) {
  uint16_t k = 1;
  for (uint16_t p = 2; p <= block->paragraph_count(); ++p) {
    if (StyleOr(block->Paragraph(p).style, root) == StyleOr(block->Paragraph(p - 1).style, root)) continue;
    const int start = block->Paragraph(p).start;
    k = RunAtFrom(block, k, start);
    const CharRun& run = block->Run(k);
    const int last = run.start + run.length - 1;
    if (run.length == 0 || run.start >= start || last < start) continue;
    const ErrorCode rc = SetRangeCharAttributes(start, last, block, nullptr, 0, nullptr, device, kNotSet16, nullptr,
                                                nullptr, kNotSetSmall, 0, kNotSet16, kNotSetSmall, false);
    if (rc != kOk) return rc;
  }
  return kOk;
}

// An empty last paragraph holds no character: its look is the typing format at its start,
// which takes the paragraph's style when the run there carries another paragraph style.
ErrorCode FollowInEmptyTail(CTextBlock* block, StyleNode* root, uint16_t device) {
  const ParagraphEntry& tail = block->Paragraph(block->paragraph_count());
  if (block->runs.empty() || tail.start <= block->length) return kOk;
  StyleNode* paragraph = StyleOr(tail.style, root);
  const CharRun& run = block->Run(FindRunAtPos(block->runs.data(), block->length, block->run_count(), 0));
  StyleNode* style = StyleOr(run.style, paragraph);
  if (paragraph == nullptr || style == paragraph || style->format.kind != style_kind::kParagraph) return kOk;
  CharAttributes change;
  InitCharAttributes(&change, nullptr);
  change.style = paragraph;
  return ApplyCharFormatAtPos(block, block->length, nullptr, nullptr, device, &change, kTypingPlain);
}

bool ReapplyBlock(CTextBlock* block, StyleNode* root, uint16_t device, ErrorCode* error) {
  *error = SplitAtStyleBoundaries(block, root, device);
  if (*error == kOk) *error = FollowInEmptyTail(block, root, device);
  if (*error != kOk) return false;
  bool changed = false;
  RunParagraphStyles paragraphs(block);
  for (uint16_t k = 1; k <= block->run_count(); ++k) {
    CharRun& run = block->Run(k);
    StyleNode* style = StyleOr(run.style, root);
    if (style == nullptr || style->format.kind != style_kind::kParagraph) continue;  // character styles stay
    StyleNode* paragraph = StyleOr(paragraphs.At(run.start, style), root);
    if (paragraph == nullptr || paragraph == style) continue;
    changed |= MergeStyleIntoRun(&run, style->format, paragraph->format, device, false, paragraph->format);
    run.style = paragraph;
  }
  MergeEqualRuns(block);
  return changed;
}

bool NamesAnyStyle(const CTextBlock* block) {
  for (uint16_t i = 1; i <= block->paragraph_count(); ++i) {
    if (block->Paragraph(i).style != nullptr) return true;
  }
  for (uint16_t k = 1; k <= block->run_count(); ++k) {
    if (block->Run(k).style != nullptr) return true;
  }
  return false;
}

// The paragraph root of the document's styles, from the first style any entry names.
StyleNode* FindParagraphRoot(CEditorInstance* instance) {
  for (CTextBlock* b = instance->first_block; b; b = b->next) {
    for (uint16_t i = 1; i <= b->paragraph_count(); ++i) {
      if (StyleNode* root = ParagraphRootOf(b->Paragraph(i).style)) return root;
    }
  }
  return nullptr;
}

bool ReapplyModifiedRuns(CTextBlock* block, StyleNode* root, uint16_t device) {
  bool changed = false;
  RunParagraphStyles paragraphs(block);
  for (uint16_t i = 1; i <= block->run_count(); ++i) {
    CharRun& run = block->Run(i);
    StyleNode* style = StyleOr(run.style, root);
    StyleNode* paragraph = StyleOr(paragraphs.At(run.start, style), root);
    if (style == nullptr || paragraph == nullptr) continue;
    if (Modified(style)) {
      changed |= MergeStyleIntoRun(&run, style->backup->format, style->format, device, false, paragraph->format);
    } else if (style->format.kind == style_kind::kCharacter && Modified(paragraph)) {
      changed |= MergeStyleIntoRun(&run, style->format, style->format, device, false, paragraph->format);
    }
  }
  if (changed) MergeEqualRuns(block);
  return changed;
}

// Paragraphs of a modified style follow the change of its paragraph format; a failed intern
// leaves that paragraph as it was and becomes the answer.
ErrorCode ReapplyModifiedParagraphs(CEditorInstance* instance, CTextBlock* block, StyleNode* root) {
  ErrorCode first_error = kOk;
  for (uint16_t i = 1; i <= block->paragraph_count(); ++i) {
    ParagraphEntry& entry = block->Paragraph(i);
    StyleNode* style = StyleOr(entry.style, root);
    if (!Modified(style)) continue;
    ParagraphFormat format;
    if (GetParagraphFormat(static_cast<uint16_t>(entry.format_id), &format) == 0) continue;
    const int result =
        InheritParagraphFormatChange(&format, style->backup->format.paragraph, style->format.paragraph, false);
    if (result == 0) continue;
    const uint32_t interned = InternParagraphFormat(&format, 0);
    if ((interned & 0xFFFF) == 0) {
      if (first_error == kOk) first_error = static_cast<ErrorCode>(interned >> 16);
      continue;
    }
    (void)ReleaseParagraphFormat(static_cast<uint16_t>(entry.format_id));
    entry.format_id = static_cast<int16_t>(interned);
    instance->layout_request_bits |= kRequestFromPreviousParagraph;
    if (result == 2) {
      if (format.list_type > kNumberedListTypes) entry.list_number = 1;
      instance->layout_request_bits |= kRequestRenumberLists;
    }
  }
  return first_error;
}

}  // namespace

ErrorCode ReapplyStyles(CEditorInstance* instance, CTextBlock* block) {
  CTextBlock* last = block ? block : instance->last_block;
  // The root only stands in for a missing style, so blocks that name none reapply the same
  // with any root; finding it walks the document, which a load reapplying piece by piece
  // must not pay each time.
  StyleNode* root = nullptr;
  for (CTextBlock* b = block ? block : instance->first_block; b; b = b == last ? nullptr : b->next) {
    if (NamesAnyStyle(b)) {
      root = FindParagraphRoot(instance);
      break;
    }
  }
  bool changed = false;
  for (CTextBlock* b = block ? block : instance->first_block; b; b = b == last ? nullptr : b->next) {
    ErrorCode rc = kOk;
    changed |= ReapplyBlock(b, root, instance->formatting_device, &rc);
    if (rc != kOk) return rc;
  }
  if (changed) instance->layout_request_bits |= kRequestFromLineAbove;
  return kOk;
}

ErrorCode ReapplyModifiedStyles(HWND window, CEditorInstance* instance, StyleSheet* sheet) {
  const uint32_t requests = kRequestFromLineAbove | kRequestFromPreviousParagraph;
  const uint32_t before = instance->layout_request_bits & requests;
  instance->layout_request_bits &= ~requests;
  ErrorCode first_error = kOk;
  for (CTextBlock* block = instance->first_block; block; block = block->next) {
    if (ReapplyModifiedRuns(block, sheet->paragraph_root, instance->formatting_device)) {
      instance->layout_request_bits |= kRequestFromLineAbove;
    }
    const ErrorCode rc = ReapplyModifiedParagraphs(instance, block, sheet->paragraph_root);
    if (first_error == kOk) first_error = rc;
  }
  const bool changed = (instance->layout_request_bits & requests) != 0;
  instance->layout_request_bits |= before;
  HDC dc = window ? GetDC(window) : nullptr;
  if (dc) SetTwipsMapping(dc, 0, instance->zoom, 2, instance);
  if (changed) {
    (void)ReformatAndDisplay(window, dc, nullptr, instance, kReformatFormatOnly);
    (void)RedrawControl(window, nullptr, instance);
  } else if (sheet->current_style && (sheet->current_style->flags & style_flag::kDeleted)) {
    (void)ReformatAndDisplay(window, dc, nullptr, instance, kReformatLocateCaret);
  }
  if (dc) ReleaseDC(window, dc);
  // Child editors that share the sheet follow while the backups still exist. Footnote
  // windows join here once they exist.
  BroadcastToTextFrames(window, instance, QDM_REAPPLYSTYLES, 0, 0);
  BroadcastToHeaderFooters(window, instance, QDM_REAPPLYSTYLES, 0, 0);
  return first_error;
}

}  // namespace qd
