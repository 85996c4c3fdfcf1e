// Applying a style to text: the per-attribute merge into a run, the application to the
// selection or to one paragraph, and the following style of a new paragraph.
#include "format/style_application.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "format/char_format_ops.h"
#include "format/format_change.h"
#include "format/paragraph_format_ops.h"
#include "format/selected_paragraphs.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "store/char_runs.h"
#include "store/font_table.h"
#include "store/paragraph_format_pool.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
namespace {

// Either of these two bits makes FormattingPermissions return 0.
constexpr uint32_t kBehaviourReadOnly = 0x1;
constexpr uint32_t kBehaviourProtected = 0x8;
constexpr uint16_t kPermissionFormat = 0x2;
constexpr uint16_t kPermissionFormatParagraphs = 0x200;
constexpr uint16_t kNumberedListTypes = 2;  // list types above this are numbered

// The three formats of one merge and the rule that picks a value.
struct Merge {
  // o is the format the run followed so far, n the one it moves to, and b supplies what n does not
  // define. These are references, so the three formats must outlive the Merge.
  const StyleFormat& o;
  const StyleFormat& n;
  const StyleFormat& b;
  bool force;

  template <typename T>
  T Pick(T run, T old_value, T new_value, T base_value, uint32_t bit) const {
    // The order of the tests matters. An attribute that n lacks falls to the base value even if
    // the run had its own. Otherwise a run value equal to the old style's counts as inherited and
    // follows: with old 200 and new 240, a run at 200 becomes 240, while one at 280 stays 280
    // unless force is set. If o did not define the attribute, nothing shows the value was direct,
    // so the new one wins.
    if (!DefinesAttribute(n, bit)) return base_value;
    if (force || run == old_value || !DefinesAttribute(o, bit)) return new_value;
    return run;
  }
  // The bits under the mask are compared and replaced as one value, and the others survive. With
  // mask 0x06, run 0x15, old 0x04 and new 0x02, the run's part 0x04 matches the old one, so the
  // result is 0x11 | 0x02 = 0x13.
  uint16_t PickGroup(uint16_t run, uint16_t mask, uint32_t bit) const {
    const uint16_t picked = Pick<uint16_t>(run & mask, o.effects & mask, n.effects & mask, b.effects & mask, bit);
    return static_cast<uint16_t>((run & ~mask) | picked);
  }
};

// Name, pitch and character set count as one attribute. The whole name array is compared,
// including what follows the terminator.
bool SameFace(const LOGFONTW& a, const LOGFONTW& b) {
  return std::memcmp(a.lfFaceName, b.lfFaceName, sizeof(a.lfFaceName)) == 0 &&
         a.lfPitchAndFamily == b.lfPitchAndFamily && a.lfCharSet == b.lfCharSet;
}

void CopyFace(LOGFONTW* to, const LOGFONTW& from) {
  std::memcpy(to->lfFaceName, from.lfFaceName, sizeof(to->lfFaceName));
  to->lfFaceName[31] = 0;  // a loaded face of 32 units must not run past the name
  to->lfPitchAndFamily = from.lfPitchAndFamily;
  to->lfCharSet = from.lfCharSet;
}

// Fields of *f that are not named here, such as lfWidth, keep the run's values.
void MergeFont(const Merge& m, LOGFONTW* f) {
  LOGFONTW of, nf, bf;
  std::memcpy(&of, &m.o.font, sizeof(of));  // the formats are packed
  std::memcpy(&nf, &m.n.font, sizeof(nf));
  std::memcpy(&bf, &m.b.font, sizeof(bf));
  // The same rule as Pick, written out because a face spans three fields that must move together.
  if (!DefinesAttribute(m.n, given::kFace)) CopyFace(f, bf);
  else if (m.force || SameFace(*f, of) || !DefinesAttribute(m.o, given::kFace)) CopyFace(f, nf);
  f->lfHeight = m.Pick(f->lfHeight, of.lfHeight, nf.lfHeight, bf.lfHeight, given::kSize);
  f->lfWeight = m.Pick(f->lfWeight, of.lfWeight, nf.lfWeight, bf.lfWeight, given::kWeight);
  f->lfItalic = m.Pick(f->lfItalic, of.lfItalic, nf.lfItalic, bf.lfItalic, given::kItalic);
  f->lfUnderline = m.Pick(f->lfUnderline, of.lfUnderline, nf.lfUnderline, bf.lfUnderline, given::kUnderline);
  f->lfStrikeOut = m.Pick(f->lfStrikeOut, of.lfStrikeOut, nf.lfStrikeOut, bf.lfStrikeOut, given::kStrikeOut);
}

// Bits of effects outside the three groups are left as the run had them.
void MergeRunFields(const Merge& m, CharRun* r) {
  r->text_color = m.Pick(r->text_color, m.o.text_color, m.n.text_color, m.b.text_color, given::kTextColor);
  r->background_color = m.Pick(r->background_color, m.o.background_color, m.n.background_color,
                               m.b.background_color, given::kBackground);
  r->baseline_shift = m.Pick(r->baseline_shift, m.o.baseline, m.n.baseline, m.b.baseline, given::kBaseline);
  r->language = m.Pick(r->language, m.o.language, m.n.language, m.b.language, given::kLanguage);
  r->effects = m.PickGroup(r->effects, kPositionGroup, given::kPosition);
  r->effects = m.PickGroup(r->effects, kCapitalsGroup, given::kCapitals);
  r->spacing = m.Pick(r->spacing, m.o.spacing, m.n.spacing, m.b.spacing, given::kSpacing);
  // The style's scaling is cast to the run's type so that the comparison inside Pick is between
  // like values.
  r->width_percent = m.Pick<uint16_t>(r->width_percent, static_cast<uint16_t>(m.o.scaling),
                                      static_cast<uint16_t>(m.n.scaling), static_cast<uint16_t>(m.b.scaling),
                                      given::kScaling);
  r->effects = m.PickGroup(r->effects, kEffectBit80, given::kEffect80);
}

// The selection's permission word as far as formatting goes. Protection with editable
// regions is judged by the fields code; until it answers, a protected document refuses.
uint16_t FormattingPermissions(const CEditorInstance* instance) {
  if (instance->behaviour_options & (kBehaviourReadOnly | kBehaviourProtected)) return 0;
  // The two bits together give 0x202, so the result is either that or 0.
  return kPermissionFormat | kPermissionFormatParagraphs;
}

bool MayApply(const CEditorInstance* instance, const StyleNode& style) {
  const uint16_t permissions = FormattingPermissions(instance);
  if ((permissions & kPermissionFormat) == 0) return false;
  // A character style needs just the format bit; other kinds also need the paragraph bit.
  return style.format.kind == style_kind::kCharacter || (permissions & kPermissionFormatParagraphs) != 0;
}

int32_t DocumentPosition(const CEditorInstance* instance, CTextBlock* block, uint16_t offset) {
  return block != nullptr ? GetBlockStartPos(instance, block) + offset : 0;
}

// Saves the selection and selects the paragraph from its first character to the one before
// its mark; the destructor puts the saved selection back on every road out.
class ParagraphSelection {
 public:
  // Entry positions are 1-based while offsets count the characters before them. A paragraph with
  // start 11 and end 20 gets anchor 10 and caret 19, which covers characters 11 to 19 and leaves
  // the mark at 20 out. The index must be checked by the caller first.
  ParagraphSelection(CEditorInstance* instance, CTextBlock* block, uint16_t index)
      : instance_(instance), caret_(instance->caret), anchor_(instance->anchor) {
    const ParagraphEntry& entry = block->Paragraph(index);
    CaretPosition caret = instance->caret;
    caret.block = block;
    caret.offset = static_cast<uint16_t>(entry.end - 1);
    AnchorPosition anchor = instance->anchor;
    anchor.block = block;
    anchor.offset = static_cast<uint16_t>(entry.start - 1);
    instance->caret = caret;
    instance->anchor = anchor;
  }
  ~ParagraphSelection() { Restore(); }
  ParagraphSelection(const ParagraphSelection&) = delete;
  ParagraphSelection& operator=(const ParagraphSelection&) = delete;
  // May run twice: ApplyStyle calls it before the redraw and the destructor writes the same saved
  // values again. These hold block pointers, so the blocks must still exist by then.
  void Restore() {
    instance_->caret = caret_;
    instance_->anchor = anchor_;
  }

 private:
  CEditorInstance* instance_;
  CaretPosition caret_;
  AnchorPosition anchor_;
};

// The window's display context in the layout mapping, released on every road out.
class LayoutDc {
 public:
  // A null window or a failed GetDC leaves dc_ null, which ApplyStyle tests before doing anything
  // else.
  LayoutDc(HWND window, CEditorInstance* instance) : window_(window), dc_(window ? GetDC(window) : nullptr) {
    if (dc_) SetTwipsMapping(dc_, 0, instance->zoom, 2, instance);
  }
  ~LayoutDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  LayoutDc(const LayoutDc&) = delete;
  LayoutDc& operator=(const LayoutDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

ErrorCode ApplyToSelection(HWND window, CEditorInstance* instance, HDC dc, StyleNode* style) {
  CharChange change;
  change.style = style;
  // The run part is done for both kinds of style; the paragraph part follows for a paragraph
  // style.
  const ErrorCode rc = ApplyCharFormat(window, instance, dc, nullptr, 0, nullptr, change, nullptr, nullptr);
  if (rc != kOk) return rc;
  if (style->format.kind != style_kind::kParagraph) return kOk;
  // The high word holds the error. A success value of 1 or 2 shifts down to 0, which is kOk.
  return static_cast<ErrorCode>(ApplyParagraphStyle(instance, style) >> 16);
}

// What RollBack needs to undo one entry. The old format id is still held while the record exists,
// and the entry pointer needs the block's paragraph list to stay in place.
struct ChangedEntry {
  ParagraphEntry* entry;
  int16_t old_id;
  int16_t old_list_number;
  StyleNode* old_style;
};

void RollBack(const std::vector<ChangedEntry>& changed) {
  // Newest first, so an entry recorded twice would end at its oldest state. A new format is
  // released before its id is overwritten, because the id is lost afterwards.
  for (auto it = changed.rbegin(); it != changed.rend(); ++it) {
    if (it->entry->format_id != it->old_id) (void)ReleaseParagraphFormat(static_cast<uint16_t>(it->entry->format_id));
    it->entry->format_id = it->old_id;
    it->entry->list_number = it->old_list_number;
    it->entry->style = it->old_style;
  }
}

// The entry takes the style and its paragraph format, keeping what was set on it directly
// (attributes that differ from its old style's). 0 unchanged format, 1 changed, 2 changed
// numbering; an interning failure leaves the entry as it was and gives the error.
int MoveEntryToStyle(ParagraphEntry* entry, StyleNode* style, ErrorCode* error) {
  // raw_style is kept apart from old_style so that a failure can put a null style back. If no
  // paragraph root can be reached, the new style stands in for the old one and the two formats
  // compared are the same.
  StyleNode* const raw_style = entry->style;
  StyleNode* old_style = raw_style ? raw_style : ParagraphRootOf(style);
  if (old_style == nullptr) old_style = style;
  ParagraphFormat format;
  if (GetParagraphFormat(static_cast<uint16_t>(entry->format_id), &format) == 0) {
    *error = kErrorChangeParagraphFormat;
    return 0;
  }
  const int result =
      InheritParagraphFormatChange(&format, old_style->format.paragraph, style->format.paragraph, false);
  // The entry takes the style even when its format comes out the same; in that case nothing is
  // interned and the id stays.
  entry->style = style;
  if (result == 0) return 0;
  // The id comes back in the low word and the error in the high word; id 0 means failure.
  const uint32_t interned = InternParagraphFormat(&format, 0);
  if ((interned & 0xFFFF) == 0) {
    entry->style = raw_style;
    *error = static_cast<ErrorCode>(interned >> 16);
    return 0;
  }
  // The old id is not released here. The caller does that once nothing can fail any more:
  // ApplyParagraphStyle after the whole walk, TakeFollowingStyle at once.
  entry->format_id = static_cast<int16_t>(interned);
  // A list type of 3 or more sets the number to 1, others set it to 0.
  entry->list_number = static_cast<int16_t>(format.list_type > kNumberedListTypes ? 1 : 0);
  return result;
}

}  // namespace

bool MergeStyleIntoRun(CharRun* run, const StyleFormat& old_format, const StyleFormat& new_format, uint16_t device,
                       bool force, const StyleFormat& base_format) {
  LOGFONTW font{};
  uint16_t size_percent = 100, width_percent = 100;
  if (GetFontDescription(run->font_id, &font, &size_percent, &width_percent) == 0) return false;
  // Work on a copy: a failed intern must leave the run as it was.
  CharRun merged;
  // A bytewise copy carries padding over as well, so the memcmp below sees nothing but real
  // changes.
  std::memcpy(&merged, run, sizeof(merged));
  const Merge merge{old_format, new_format, base_format, force};
  MergeFont(merge, &font);
  MergeRunFields(merge, &merged);
  int16_t script_offset = 0, small_caps = 0;
  // This has to follow both merges, since it works from the merged effects, width and font, and
  // its percentage is part of what gets interned.
  const int percent =
      ComputeScriptMetrics(merged.effects, device, merged.width_percent, &font, &script_offset, &small_caps);
  merged.script_offset = script_offset;
  merged.small_caps_percent = small_caps;
  merged.font_id = InternFont(font, static_cast<uint16_t>(percent), merged.width_percent);
  // The old font is released after the new one is interned, so a font that serves both is not
  // dropped in between. Should InternFont throw, the run still holds its old font.
  ReleaseFont(run->font_id, false);
  // Compared before the copy overwrites the run; a changed font id counts as a change too.
  const bool changed = std::memcmp(&merged, run, sizeof(merged)) != 0;
  std::memcpy(run, &merged, sizeof(merged));
  return changed;
}

StyleNode* ParagraphRootOf(StyleNode* style) {
  if (style == nullptr) return nullptr;
  StyleNode* root = GetRootStyle(style);
  // The character root stands alone: it is the one root that is a character style.
  return root->format.kind == style_kind::kCharacter ? nullptr : root;
}

StyleNode* ParagraphStyleAt(const CTextBlock* block, uint32_t position, StyleNode* fallback) {
  if (block->paragraphs.empty()) return ParagraphRootOf(fallback);
  // The lookup takes a 0-based position: 5 becomes 4, and 0 stays 0 instead of wrapping round.
  const uint16_t index = FindParagraphAtPosInBlock(block, position > 0 ? static_cast<int>(position - 1) : 0);
  StyleNode* style = block->Paragraph(index).style;
  return style ? style : ParagraphRootOf(fallback);
}

// Works in two phases: each entry is moved and its former state recorded, then either all are
// rolled back or all the old formats are released.
uint32_t ApplyParagraphStyle(CEditorInstance* instance, StyleNode* style) {
  std::vector<ChangedEntry> changed;
  ErrorCode error = kOk;
  bool renumber = false;
  bool formats = false;
  ForEachSelectedParagraphRange(instance, [&](CTextBlock* block, uint16_t first, uint16_t last) {
    for (uint16_t i = first; i <= last; ++i) {
      ParagraphEntry* entry = &block->Paragraph(i);
      const ChangedEntry before{entry, entry->format_id, entry->list_number, entry->style};
      const int result = MoveEntryToStyle(entry, style, &error);
      // The failing entry is not recorded, because MoveEntryToStyle has already left it as it was.
      if (error != kOk) return false;
      changed.push_back(before);
      formats = formats || result != 0;
      renumber = renumber || result == 2;
    }
    return true;
  });
  if (error != kOk) {
    RollBack(changed);
    return static_cast<uint32_t>(error) << 16;
  }
  // Releasing the old ids earlier would leave RollBack with ids that may no longer be valid.
  for (const ChangedEntry& c : changed) {
    if (c.entry->format_id != c.old_id) (void)ReleaseParagraphFormat(static_cast<uint16_t>(c.old_id));
  }
  if (renumber) instance->layout_request_bits |= kRequestRenumberLists;
  // Layout is requested even when no format changed, since the style pointers did.
  instance->layout_request_bits |= kRequestFromPreviousParagraph;
  return formats ? 2 : 1;
}

int ApplyStyle(HWND window, CEditorInstance* instance, StyleNode* style, int32_t paragraph, ErrorCode* error) {
  *error = kOk;
  // Declared before saved, so the selection is restored before the display context goes away.
  LayoutDc dc(window, instance);
  if (dc.get() == nullptr) {
    *error = kApplyStyleNoDc;
    return 0;
  }
  CTextBlock* block = nullptr;
  int32_t index = paragraph;
  if (paragraph > 0) {
    // Turns the document-wide number in index into one within the block, which is then checked
    // against that block's count.
    block = FindBlockOfParagraph(instance, &index);
    if (block == nullptr || index < 1 || index > block->paragraph_count()) {
      *error = kApplyStyleBadParagraph;
      return 0;
    }
  }
  std::unique_ptr<ParagraphSelection> saved;
  // From here on the work below treats the paragraph as if the user had selected it. An early
  // return restores the real selection through the destructor.
  if (block != nullptr) saved = std::make_unique<ParagraphSelection>(instance, block, static_cast<uint16_t>(index));
  // A refusal returns 0 with *error still kOk, which is how callers tell it from a failure.
  if (!MayApply(instance, *style)) return 0;
  // Exceptions from the formatting code become error codes here, so they do not reach the caller.
  try {
    *error = ApplyToSelection(window, instance, dc.get(), style);
  } catch (const ErrorException& e) {
    *error = e.code;
  } catch (...) {
    *error = kApplyStyleFault;
  }
  if (*error != kOk) return 0;
  RequestLayoutAfterFormatChange(instance);
  if (saved == nullptr) {
    (void)ReformatAndDisplay(window, dc.get(), nullptr, instance, kReformatChanged);
  } else {
    // The range must be taken while caret and anchor still mark the paragraph; after Restore they
    // describe the user's selection.
    const int32_t range[2] = {DocumentPosition(instance, instance->anchor.block, instance->anchor.offset),
                              DocumentPosition(instance, instance->caret.block, instance->caret.offset)};
    // Restored ahead of the redraw so that the display is made with the user's own selection.
    saved->Restore();
    (void)ReformatAndDisplay(window, dc.get(), range, instance, kReformatRange);
  }
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 0);
  return 1;
}

bool TakeFollowingStyle(ParagraphEntry* entry) {
  StyleNode* style = entry->style;
  if (style == nullptr || style->following == nullptr) return false;
  StyleNode* following = style->following;
  // A style that names itself as following changes nothing and counts as having none.
  if (following->format.kind != style_kind::kParagraph || following == style) return false;
  // Remembered because MoveEntryToStyle overwrites the id without releasing it.
  const int16_t old_id = entry->format_id;
  ErrorCode error = kOk;
  (void)MoveEntryToStyle(entry, following, &error);
  if (error != kOk) return false;
  if (entry->format_id != old_id) (void)ReleaseParagraphFormat(static_cast<uint16_t>(old_id));
  return true;
}

}  // namespace qd
