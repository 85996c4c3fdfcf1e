/*
 * Translates between the host's fixed-size style record and the internal style format, in both
 * directions. On the way in, fields at their not-set value are passed over and the others are laid
 * over the format in place: first the font, then the character fields, then the paragraph fields
 * for kinds other than character. The font goes through the instance's font list, which is shared
 * state and is therefore emptied before and after use. Given bits tie the two directions together:
 * writing raises them in character styles, and reading uses them to choose between a value and its
 * not-set marker.
 */
#include "format/style_description_ops.h"

#include <cstring>

#include "core/error_codes.h"
#include "core/flag_words.h"
#include "format/font_attributes.h"
#include "format/font_list.h"
#include "format/paragraph_format_ops.h"
#include "qd34.h"
#include "qdwin/oleauto.h"

namespace qd {
namespace {

constexpr uint16_t kDescriptionSize = 206;
constexpr uint32_t kColorNotSet = 0x80000000;
constexpr uint16_t kWordNotSet = 0xFFFF;
// As a signed word this is -32768, so that one distance cannot be requested.
constexpr int16_t kDistanceNotSet = static_cast<int16_t>(0x8000);
constexpr int kMaxBaselineAmount = 960;

// The other kinds define every attribute whatever their bits say, so their bits are left alone and
// cannot make an unchanged format look changed.
void MarkGiven(StyleFormat* format, uint32_t bit) {
  if (format->kind == style_kind::kCharacter) format->given_bits |= bit;
}

// Face and size go through the window's font list, which validates the face against the
// installed fonts and snaps the size; a size a character style leaves open keeps its
// undefined marker.
ErrorCode ApplyFont(CEditorInstance* instance, const StyleDescription& d, StyleFormat* format) {
  // With no font field set, the font list is not touched at all.
  if (!d.face_name && d.font_size == 0 && d.font_attributes == 0) return kOk;
  LOGFONTW font;
  StyleFontToLogFont(*format, &font);
  const LOGFONTW before = font;
  (void)FontListService(instance, kFontListFree, 0, nullptr);
  if (FontListService(instance, kFontListAppend, 1, &font) == 0) return QDERR_STYLE_FONT_FAILED;
  // Either part may be missing: a size alone passes a null face, a face alone passes size 0.
  if (d.face_name || d.font_size != 0) {
    (void)FontListService(instance, kFontListSetFace, d.font_size, d.face_name);
  }
  if (d.font_attributes != 0) (void)FontListService(instance, kFontListApplyAttributes, d.font_attributes, nullptr);
  const bool copied = FontListService(instance, kFontListCopyOut, 1, &font) != 0;
  (void)FontListService(instance, kFontListFree, 0, nullptr);
  // The list is emptied before this test, so a failed copy leaves no entry behind.
  if (!copied) return QDERR_STYLE_FONT_FAILED;
  // Height 0 stands for an open size. If a request for bold alone came back with a snapped height,
  // LogFontToStyleFont would store it and raise the size bit.
  if (d.font_size == 0 && before.lfHeight == 0) font.lfHeight = 0;  // snapping must not define the size
  LogFontToStyleFont(font, format);
  return kOk;
}

// Kind 2 gives 0 whatever the amount, 8 lowers, and any other kind raises. Kind 8 with amount 1200
// is capped and gives -960.
int16_t BaselineFrom(uint16_t kind, uint16_t amount) {
  const int capped = amount > kMaxBaselineAmount ? kMaxBaselineAmount : amount;
  if (kind == 2) return 0;
  if (kind == 8) return static_cast<int16_t>(-capped);
  return static_cast<int16_t>(capped);
}

// The exclusive or finds the bits that really moved, and just their groups are marked. Going from
// 0x01 to 0x21 moves 0x20, so capitals become given and position does not.
void ApplyEffects(uint32_t request, StyleFormat* format) {
  const uint16_t before = format->effects;
  format->effects = ApplyGroupedFlagChange(request, before);
  const uint16_t moved = before ^ format->effects;
  if (moved & kPositionGroup) MarkGiven(format, given::kPosition);
  if (moved & kCapitalsGroup) MarkGiven(format, given::kCapitals);
  if (moved & kEffectBit80) MarkGiven(format, given::kEffect80);
}

void ApplyCharacterFields(const StyleDescription& d, StyleFormat* format) {
  if (d.baseline_kind != 0) {
    format->baseline = BaselineFrom(d.baseline_kind, d.baseline_amount);
    MarkGiven(format, given::kBaseline);
  }
  // The comma keeps the assignment and the marking under the same condition.
  if (d.text_color != kColorNotSet) format->text_color = d.text_color, MarkGiven(format, given::kTextColor);
  if (d.background_color != kColorNotSet) {
    format->background_color = d.background_color;
    MarkGiven(format, given::kBackground);
  }
  if (d.language != kWordNotSet) format->language = d.language, MarkGiven(format, given::kLanguage);
  if (d.effects != 0) ApplyEffects(d.effects, format);
  if (d.character_spacing != kDistanceNotSet) {
    format->spacing = d.character_spacing;
    MarkGiven(format, given::kSpacing);
  }
  if (d.scaling != kWordNotSet) format->scaling = static_cast<int16_t>(d.scaling), MarkGiven(format, given::kScaling);
}

// The result tells the caller whether the field counts as set, so a record without any set field
// skips the paragraph change.
bool SetDistance(int32_t* field, int16_t value) {
  if (value == kDistanceNotSet) return false;
  *field = value;
  return true;
}

// Collects the set fields in a change record and applies them through the same routine and message
// as a paragraph format request. Tab stops bypass that record and are written directly.
void ApplyParagraphFields(const CEditorInstance* instance, const StyleDescription& d, ParagraphFormat* paragraph) {
  ParagraphChange change;
  InitParagraphChange(&change);
  ParagraphAttributes& r = change.record;
  bool any = false;
  // The host's value is one higher than the internal one, which leaves 0 free for not set: 1
  // becomes alignment 0.
  if (d.alignment != 0) r.alignment = static_cast<int16_t>(d.alignment - 1), any = true;
  any |= SetDistance(&r.left_indent, d.left_indent);
  any |= SetDistance(&r.right_indent, d.right_indent);
  any |= SetDistance(&r.first_line_indent, d.first_line_indent);
  any |= SetDistance(&r.space_before, d.space_before);
  any |= SetDistance(&r.space_after, d.space_after);
  // Proportional spacing wins when both are set. Both kinds share one word, told apart by the
  // exact flag, and the limits keep the number clear of it: an exact 10 is raised to 20 and stored
  // as 20 with the flag.
  if (d.proportional_spacing != 0) {
    r.line_spacing = static_cast<int16_t>(d.proportional_spacing > 10000 ? 10000 : d.proportional_spacing);
    any = true;
  } else if (d.exact_spacing != 0) {
    const int twips = d.exact_spacing < 20 ? 20 : d.exact_spacing > 32000 ? 32000 : d.exact_spacing;
    r.line_spacing = static_cast<int16_t>(twips | kExactLineSpacing);
    any = true;
  }
  if (d.structure_level != kWordNotSet) r.structure_level = static_cast<int16_t>(d.structure_level), any = true;
  RECT area{};
  // The change is applied against the text area; when that cannot be had, these fields keep their
  // values and the tab stops are still handled.
  if (any && GetTextAreaRect(instance, &area, false) == kOk) {
    (void)ApplyParagraphValue(instance, QDM_SETPARAFORMAT, change, &area, paragraph);
  }
  // An empty first entry means that no tab stops were given, so the existing table stays.
  if (d.tab_stops[0].kind != 0) {
    bool ended = false;
    for (int i = 0; i < kTabStopCount; ++i) {
      const StyleTabStop& tab = d.tab_stops[i];
      // Once an end entry is met the state holds. Kinds 1, 0, 2 keep the first stop and empty all
      // later slots, the one with kind 2 included.
      ended |= tab.kind == 0;
      if (ended) {
        paragraph->tabs[i] = TabStop{1, kEmptyTabPosition, 0};
        continue;
      }
      const uint8_t leader = d.tab_leaders[i] == 15 ? 0 : d.tab_leaders[i];
      paragraph->tabs[i] = TabStop{tab.kind, tab.kind == 5 ? int16_t{0} : tab.position, leader};
    }
  }
}

// An empty text gives null, the same as no text, and so does a failed allocation.
WCHAR* NewBstr(const WCHAR* text) { return text && text[0] != 0 ? SysAllocString(text) : nullptr; }

}  // namespace

ErrorCode ApplyStyleDescription(CEditorInstance* instance, const StyleDescription& description,
                                StyleFormat* format, bool* changed) {
  *changed = false;
  if (description.size != kDescriptionSize) return QDERR_STYLE_BAD_RECORD;
  StyleFormat before;
  std::memcpy(&before, format, sizeof(before));
  // Must come before ApplyFont, which treats attributes with a clear bit as open. An attribute
  // both dropped and set in one record therefore ends up given, with the new value.
  if (format->kind == style_kind::kCharacter) format->given_bits &= ~description.dropped_given_bits;
  const ErrorCode rc = ApplyFont(instance, description, format);
  if (rc != kOk) {
    // Restores the dropped given bits too, so on failure the format is byte for byte what the
    // caller passed in.
    std::memcpy(format, &before, sizeof(before));
    return rc;
  }
  ApplyCharacterFields(description, format);
  if (format->kind != style_kind::kCharacter) ApplyParagraphFields(instance, description, &format->paragraph);
  *changed = std::memcmp(&before, format, sizeof(before)) != 0;
  return kOk;
}

// Meant for a record filled by GetStyleDescription; in an input record these pointers are host
// memory and not ours to free. Clearing them makes a second call harmless.
void FreeStyleDescriptionStrings(StyleDescription* d) {
  // Packed fields: read and cleared by value, never through their address.
  WCHAR* face = d->face_name;
  WCHAR* following = d->following_style;
  WCHAR* parent = d->parent_name;
  for (WCHAR* s : {face, following, parent}) {
    if (s != nullptr) SysFreeString(s);
  }
  d->face_name = nullptr;
  d->following_style = nullptr;
  d->parent_name = nullptr;
}

// The caller sets size beforehand. The string pointers are overwritten without being freed, and
// this happens before the size check, so the strings can be released after a failure as well.
ErrorCode GetStyleDescription(const StyleNode& style, StyleDescription* d) {
  d->face_name = nullptr;
  d->following_style = nullptr;
  d->parent_name = nullptr;
  d->parent_kind = 0;
  if (d->size != kDescriptionSize) return QDERR_STYLE_BAD_DESCRIPTION;
  const StyleFormat& f = style.format;
  LOGFONTW font;
  StyleFontToLogFont(f, &font);
  d->kind = f.kind;
  d->face_name = NewBstr(font.lfFaceName);
  // Stored heights are negative twips, so -240 is reported as 240. An open size reads as 0, which
  // is the record's not-set value.
  d->font_size = static_cast<uint16_t>(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight);
  d->font_attributes = static_cast<int32_t>(FontAttributesToPublic(ReadFontAttributes(&font, 1)));
  const bool baseline = DefinesAttribute(f, given::kBaseline);
  // The sign becomes the kind and the magnitude the amount: -120 gives kind 8 and amount 120. Kind
  // 0 tells the host to ignore the amount.
  d->baseline_kind = !baseline ? 0 : f.baseline == 0 ? 2 : f.baseline > 0 ? 4 : 8;
  d->baseline_amount = static_cast<uint16_t>(f.baseline < 0 ? -f.baseline : f.baseline);
  d->text_color = DefinesAttribute(f, given::kTextColor) ? f.text_color : kColorNotSet;
  d->background_color = DefinesAttribute(f, given::kBackground) ? f.background_color : kColorNotSet;
  d->language = DefinesAttribute(f, given::kLanguage) ? f.language : kWordNotSet;
  d->character_spacing = DefinesAttribute(f, given::kSpacing) ? f.spacing : kDistanceNotSet;
  d->scaling = DefinesAttribute(f, given::kScaling) ? static_cast<uint16_t>(f.scaling) : kWordNotSet;
  // Effect bits of a group the style leaves open are masked out, so the host does not take them
  // for defined.
  uint16_t shown = 0;
  if (DefinesAttribute(f, given::kPosition)) shown |= kPositionGroup;
  if (DefinesAttribute(f, given::kCapitals)) shown |= kCapitalsGroup;
  if (DefinesAttribute(f, given::kEffect80)) shown |= kEffectBit80;
  d->effects = f.effects & shown;
  // For a character style the paragraph fields are not written and keep what the caller put there.
  if (f.kind != style_kind::kCharacter) {
    const ParagraphFormat& p = f.paragraph;
    d->alignment = static_cast<uint16_t>(((p.flags & kAlignmentMask) >> kAlignmentShift) + 1);
    d->left_indent = p.left_indent;
    d->right_indent = p.right_indent;
    d->first_line_indent = p.first_line_indent;
    d->space_before = p.space_before;
    d->space_after = p.space_after;
    // Reverses the packing of ApplyParagraphFields: one of the two spacings gets the number
    // without its flag, the other 0.
    const bool exact = (static_cast<uint16_t>(p.line_spacing) & kExactLineSpacing) != 0;
    d->proportional_spacing = exact ? 0 : static_cast<uint16_t>(p.line_spacing);
    d->exact_spacing = exact ? static_cast<uint16_t>(p.line_spacing & 0x7FFF) : 0;
    d->structure_level = p.structure_level;
    for (int i = 0; i < kTabStopCount; ++i) {
      d->tab_stops[i] = StyleTabStop{p.tabs[i].type, p.tabs[i].position};
      d->tab_leaders[i] = p.tabs[i].leader;
    }
    d->list_kind = p.list_type == 1 ? 1 : p.list_type == 2 ? 2 : 4;
    if (style.following) d->following_style = NewBstr(style.following->name);
  }
  // A root style has no parent and reports a null name and kind 0.
  if (style.parent) {
    d->parent_name = NewBstr(style.parent->name);
    d->parent_kind = style.parent->format.kind;
  }
  return kOk;
}

}  // namespace qd
