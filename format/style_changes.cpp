// Pending changes of the style tree: the modification step, the inheritance of a change by
// descendants and settling (revert, commit, swap).
//
// Settling visits children before their parent, over a list taken before any node is freed,
// so removing a node (whose children move up) never disturbs the walk.
#include <cstring>
#include <utility>
#include <vector>

#include "format/style_sheet.h"

namespace qd {
namespace {

// Both pointers must be non-null. The loop stops at the first difference or at the end of a, so
// the last comparison is true just when both strings ended together; "Body" against "Body2"
// compares 0 with '2' and fails. Case counts.
bool SameName(const WCHAR* a, const WCHAR* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

// The backup is taken once and then kept, so several changes in a row still revert to the state
// before the first of them. Call it before overwriting format, name or following; on false the
// node has no backup and must stay as it is.
[[nodiscard]] bool EnsureBackup(StyleNode* node) {
  if (node->backup) return true;
  node->backup = CreateStyleNode(node->format, node->name, node->following);
  return node->backup != nullptr;
}

void DropBackup(StyleNode* node) {
  FreeStyleNode(node->backup);
  node->backup = nullptr;
}

// Needs a backup. Exchanging the name pointers instead of copying them leaves each string with one
// holder and needs no memory. Flags and tree links are not exchanged, so the node keeps its place
// in the tree.
void SwapWithBackup(StyleNode* node) {
  StyleNode* backup = node->backup;
  std::swap(node->format, backup->format);
  std::swap(node->name, backup->name);
  std::swap(node->following, backup->following);
}

// The answer is a set of bits that the caller combines over the tree. Revert and swap answer 0;
// commit answers 3 for a removed style, and otherwise combines 5 for a new one with 8 or 9 for a
// modified one.
uint32_t SettleStyleNode(StyleNode* node, int operation) {
  const uint32_t flags = node->flags;
  switch (operation) {
    case settle::kRevert:
      // A new style has no earlier state to return to, so revert removes it. The node is freed by
      // this, hence the immediate return before anything else reads it.
      if (flags & style_flag::kNew) {
        UnlinkStyle(node, 0);
        return 0;
      }
      // After the exchange the backup holds the rejected values, and dropping it discards those,
      // not the restored ones.
      if (node->backup) {
        SwapWithBackup(node);
        DropBackup(node);
      }
      node->flags &= ~(style_flag::kDeleted | style_flag::kModified);
      return 0;
    case settle::kCommit: {
      // Deleted is tested before new and modified: a style both created and deleted since the last
      // settle simply goes and answers 3.
      if (flags & style_flag::kDeleted) {
        UnlinkStyle(node, 0);
        return 3;
      }
      uint32_t answer = 0;
      if (flags & style_flag::kNew) answer |= 5;
      if (flags & style_flag::kModified) {
        // The names must be compared before DropBackup frees the old one. A changed format under
        // the same name answers 8, a rename 9; a style that is also new gives 5 | 8 = 13.
        if (node->backup) answer |= SameName(node->name, node->backup->name) ? 8 : 9;
      }
      DropBackup(node);
      node->flags &= ~(style_flag::kNew | style_flag::kModified);
      return answer;
    }
    case settle::kSwap: {
      const uint32_t pending = flags & (style_flag::kNew | style_flag::kDeleted);
      // With exactly one of the two flags set, the exclusive or clears it and sets the other: a
      // new style becomes deleted, and the next swap makes it new again. With both or neither set
      // there is nothing to toggle.
      if (pending == style_flag::kNew || pending == style_flag::kDeleted) {
        node->flags ^= style_flag::kNew | style_flag::kDeleted;
      }
      // The backup and the modified flag both stay, so a second swap brings the changed values
      // back.
      if ((flags & style_flag::kModified) && node->backup) SwapWithBackup(node);
      return 0;
    }
    default: return 0;
  }
}

// Value in, value out: the formats are packed, so no reference to a field is ever taken.
template <typename T>
T TakeIfEqual(T value, T old_value, T new_value, bool* changed) {
  // A value that differs from the old one is the descendant's own and stays. With old 10 and new
  // 12, a 10 becomes 12 and an 11 remains. The flag is raised but not cleared here, so one flag
  // can collect the result of many calls.
  if (value != old_value || value == new_value) return value;
  *changed = true;
  return new_value;
}

// Compares and replaces just the bits under the mask. Word 0x53, old 0x13, new 0x24 and mask 0x0F:
// the low digits 3 and 3 match, so the result is 0x54 and the 5 survives.
uint16_t TakeGroupIfEqual(uint16_t word, uint16_t old_word, uint16_t new_word, uint16_t mask, bool* changed) {
  if ((word & mask) != (old_word & mask) || (word & mask) == (new_word & mask)) return word;
  *changed = true;
  return static_cast<uint16_t>((word & ~mask) | (new_word & mask));
}

// What a character style stores behind a clear given bit is not a definition, so it must neither
// count as a match nor spread to a descendant.
bool AllDefine(const StyleFormat& a, const StyleFormat& b, const StyleFormat& c, uint32_t bit) {
  return DefinesAttribute(a, bit) && DefinesAttribute(b, bit) && DefinesAttribute(c, bit);
}

// The name alone decides whether the descendant still follows the old font, but pitch, family and
// character set move with it, since they describe that face. The whole name array is compared,
// including what lies behind the terminator.
bool InheritFace(LOGFONTW* font, const LOGFONTW& old_font, const LOGFONTW& new_font) {
  if (std::memcmp(font->lfFaceName, old_font.lfFaceName, sizeof(font->lfFaceName)) != 0) return false;
  // The same name with another character set or pitch still counts as a change, so all three must
  // agree before the copy is skipped.
  if (std::memcmp(font->lfFaceName, new_font.lfFaceName, sizeof(font->lfFaceName)) == 0 &&
      font->lfPitchAndFamily == new_font.lfPitchAndFamily && font->lfCharSet == new_font.lfCharSet) {
    return false;
  }
  std::memcpy(font->lfFaceName, new_font.lfFaceName, sizeof(font->lfFaceName));
  font->lfPitchAndFamily = new_font.lfPitchAndFamily;
  font->lfCharSet = new_font.lfCharSet;
  return true;
}

}  // namespace

// D takes each attribute that all three define and that D still holds at the old value.
bool InheritCharFormatChange(StyleFormat* d, const StyleFormat& o, const StyleFormat& n) {
  bool changed = false;
  // Work on aligned copies of the fonts: the format is packed.
  LOGFONTW df, of, nf;
  std::memcpy(&df, &d->font, sizeof(df));
  std::memcpy(&of, &o.font, sizeof(of));
  std::memcpy(&nf, &n.font, sizeof(nf));
  // Nothing below alters the given bits, so these tests do not depend on the order of the
  // attributes.
  auto defined = [&](uint32_t bit) { return AllDefine(*d, o, n, bit); };
  if (defined(given::kFace)) changed |= InheritFace(&df, of, nf);
  if (defined(given::kSize)) df.lfHeight = TakeIfEqual(df.lfHeight, of.lfHeight, nf.lfHeight, &changed);
  if (defined(given::kWeight)) df.lfWeight = TakeIfEqual(df.lfWeight, of.lfWeight, nf.lfWeight, &changed);
  if (defined(given::kItalic)) df.lfItalic = TakeIfEqual(df.lfItalic, of.lfItalic, nf.lfItalic, &changed);
  if (defined(given::kUnderline)) {
    df.lfUnderline = TakeIfEqual(df.lfUnderline, of.lfUnderline, nf.lfUnderline, &changed);
  }
  if (defined(given::kStrikeOut)) {
    df.lfStrikeOut = TakeIfEqual(df.lfStrikeOut, of.lfStrikeOut, nf.lfStrikeOut, &changed);
  }
  if (defined(given::kTextColor)) d->text_color = TakeIfEqual(d->text_color, o.text_color, n.text_color, &changed);
  if (defined(given::kBackground)) {
    d->background_color = TakeIfEqual(d->background_color, o.background_color, n.background_color, &changed);
  }
  if (defined(given::kBaseline)) d->baseline = TakeIfEqual(d->baseline, o.baseline, n.baseline, &changed);
  if (defined(given::kLanguage)) d->language = TakeIfEqual(d->language, o.language, n.language, &changed);
  // Three groups share the effect word, each with its own given bit and mask. A descendant can
  // therefore keep its own capitals and still take a new position.
  if (defined(given::kPosition)) d->effects = TakeGroupIfEqual(d->effects, o.effects, n.effects, kPositionGroup, &changed);
  if (defined(given::kCapitals)) d->effects = TakeGroupIfEqual(d->effects, o.effects, n.effects, kCapitalsGroup, &changed);
  if (defined(given::kEffect80)) d->effects = TakeGroupIfEqual(d->effects, o.effects, n.effects, kEffectBit80, &changed);
  if (defined(given::kSpacing)) d->spacing = TakeIfEqual(d->spacing, o.spacing, n.spacing, &changed);
  if (defined(given::kScaling)) d->scaling = TakeIfEqual(d->scaling, o.scaling, n.scaling, &changed);
  std::memcpy(&d->font, &df, sizeof(df));
  return changed;
}

// 2 when numbering is affected, 1 when any byte changed, else 0.
int InheritParagraphFormatChange(ParagraphFormat* p, const ParagraphFormat& o, const ParagraphFormat& n,
                                 bool force) {
  ParagraphFormat before;
  std::memcpy(&before, p, sizeof(before));
  bool changed = false;  // the byte comparison below decides the answer
  // With force the new format replaces everything, including values the descendant had set for
  // itself.
  if (force) {
    std::memcpy(p, &n, sizeof(*p));
  } else {
    // The alignment is compared as one value. The loop then handles the bits 0x0001 to 0x2000
    // singly, so overriding one flag does not stop the others from being inherited.
    p->flags = TakeGroupIfEqual(p->flags, o.flags, n.flags, kAlignmentMask, &changed);
    for (uint16_t bit = 1; bit < 0x4000; bit = static_cast<uint16_t>(bit << 1)) {
      p->flags = TakeGroupIfEqual(p->flags, o.flags, n.flags, bit, &changed);
    }
    p->left_indent = TakeIfEqual(p->left_indent, o.left_indent, n.left_indent, &changed);
    p->right_indent = TakeIfEqual(p->right_indent, o.right_indent, n.right_indent, &changed);
    p->first_line_indent = TakeIfEqual(p->first_line_indent, o.first_line_indent, n.first_line_indent, &changed);
    p->space_before = TakeIfEqual(p->space_before, o.space_before, n.space_before, &changed);
    p->space_after = TakeIfEqual(p->space_after, o.space_after, n.space_after, &changed);
    p->line_spacing = TakeIfEqual(p->line_spacing, o.line_spacing, n.line_spacing, &changed);
    p->frame_flags = TakeIfEqual(p->frame_flags, o.frame_flags, n.frame_flags, &changed);
    p->frame_line_width = TakeIfEqual(p->frame_line_width, o.frame_line_width, n.frame_line_width, &changed);
    p->frame_distance = TakeIfEqual(p->frame_distance, o.frame_distance, n.frame_distance, &changed);
    p->structure_level = TakeIfEqual(p->structure_level, o.structure_level, n.structure_level, &changed);
    p->list_type = TakeIfEqual(p->list_type, o.list_type, n.list_type, &changed);
    p->list_level = TakeIfEqual(p->list_level, o.list_level, n.list_level, &changed);
    p->number_separator = TakeIfEqual(p->number_separator, o.number_separator, n.number_separator, &changed);
    // Tab stops are inherited as a whole table: one differing stop keeps the descendant's entire
    // table. The list format below follows the same rule.
    if (std::memcmp(p->tabs, o.tabs, sizeof(p->tabs)) == 0) std::memcpy(p->tabs, n.tabs, sizeof(p->tabs));
    if (std::memcmp(&p->list_format, &o.list_format, sizeof(p->list_format)) == 0) {
      std::memcpy(&p->list_format, &n.list_format, sizeof(p->list_format));
    }
  }
  (void)changed;
  if (std::memcmp(&before, p, sizeof(before)) == 0) return 0;
  const bool numbering = before.list_type != p->list_type || before.list_level != p->list_level ||
                         std::memcmp(&before.list_format, &p->list_format, sizeof(p->list_format)) != 0;
  return numbering ? 2 : 1;
}

// Moves the source's content into the node and consumes the source. On 0 nothing was changed and
// the source was not freed, so it is still the caller's.
int CopyStyleFormats(StyleNode* node, StyleNode* source) {
  if (!EnsureBackup(node)) return 0;
  node->format = source->format;
  // The swap hands the node's former name to the source, which is freed below. The following style
  // must be read before that, and a source that names this node as its follower is stored as null.
  std::swap(node->name, source->name);
  node->following = source->following == node ? nullptr : source->following;
  FreeStyleNode(source);
  node->flags |= style_flag::kModified;
  return 1;
}

// The style must already hold its new format, with the previous one passed in. Each descendant is
// compared with this style, not with its own parent: when the height goes from -240 to -280, a
// grandchild at -240 takes -280 even below a child at -200. The style's own flag is not set here.
void MarkStyleModified(StyleNode* style, const StyleFormat& old_format) {
  for (StyleNode* d = NextInPreOrder(style, style); d; d = NextInPreOrder(style, d)) {
    // A backup made just for this attempt is dropped again when nothing changed. One that existed
    // before belongs to an earlier pending change and must survive.
    const bool had_backup = d->backup != nullptr;
    if (!EnsureBackup(d)) continue;  // no memory: this descendant keeps its own values
    bool changed = InheritCharFormatChange(&d->format, old_format, style->format);
    if (d->format.kind != style_kind::kCharacter) {
      changed |= InheritParagraphFormatChange(&d->format.paragraph, old_format.paragraph,
                                              style->format.paragraph, false) != 0;
    }
    if (changed) d->flags |= style_flag::kModified;
    else if (!had_backup) DropBackup(d);
  }
}

// Combines the answers of all nodes: a rename (9) and a removal (3) in one commit give 11. A null
// tree answers 0.
uint32_t SettleStyleChanges(StyleNode* tree, int operation) {
  if (!tree) return 0;
  std::vector<StyleNode*> order;
  for (StyleNode* n = tree; n; n = NextInPreOrder(tree, n)) order.push_back(n);
  uint32_t answer = 0;
  // Reverse pre-order visits every child before its parent.
  for (auto it = order.rbegin(); it != order.rend(); ++it) answer |= SettleStyleNode(*it, operation);
  return answer;
}

// The current style is moved before settling, because the pointer would otherwise be left on a
// freed node. It climbs to the nearest ancestor that survives and stops at the root at the latest;
// for a swap the mask is 0 and it stays.
uint32_t SettleSheetChanges(StyleSheet* sheet, int operation) {
  StyleNode* current = sheet->current_style;
  if (current && current->parent) {
    // The nodes that this settle frees: deleted ones on commit, new ones on revert.
    const uint32_t doomed = operation == settle::kCommit ? style_flag::kDeleted
                            : operation == settle::kRevert ? style_flag::kNew : 0;
    while (current->parent && (current->flags & doomed) != 0) current = current->parent;
    sheet->current_style = current;
  }
  return SettleStyleChanges(sheet->paragraph_root, operation);
}

}  // namespace qd
