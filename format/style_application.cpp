#include "format/style_application.h"

#include <cstring>

#include "core/editor_instance.h"
#include "layout/layout_requests.h"
#include "store/char_runs.h"
#include "store/font_table.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint32_t kCharFormatsChanged = 0x200;

// The three formats of one merge and the rule that picks a value.
struct Merge {
  const StyleFormat& o;
  const StyleFormat& n;
  const StyleFormat& b;
  bool force;

  template <typename T>
  T Pick(T run, T old_value, T new_value, T base_value, uint32_t bit) const {
    if (!DefinesAttribute(n, bit)) return base_value;
    if (force || run == old_value || !DefinesAttribute(o, bit)) return new_value;
    return run;
  }
  uint16_t PickGroup(uint16_t run, uint16_t mask, uint32_t bit) const {
    const uint16_t picked = Pick<uint16_t>(run & mask, o.effects & mask, n.effects & mask, b.effects & mask, bit);
    return static_cast<uint16_t>((run & ~mask) | picked);
  }
};

bool SameFace(const LOGFONTW& a, const LOGFONTW& b) {
  return std::memcmp(a.lfFaceName, b.lfFaceName, sizeof(a.lfFaceName)) == 0 &&
         a.lfPitchAndFamily == b.lfPitchAndFamily && a.lfCharSet == b.lfCharSet;
}

void CopyFace(LOGFONTW* to, const LOGFONTW& from) {
  std::memcpy(to->lfFaceName, from.lfFaceName, sizeof(to->lfFaceName));
  to->lfFaceName[31] = 0;  // at most 32 characters with the terminator
  to->lfPitchAndFamily = from.lfPitchAndFamily;
  to->lfCharSet = from.lfCharSet;
}

void MergeFont(const Merge& m, LOGFONTW* f) {
  LOGFONTW of, nf, bf;
  std::memcpy(&of, &m.o.font, sizeof(of));  // the formats are packed
  std::memcpy(&nf, &m.n.font, sizeof(nf));
  std::memcpy(&bf, &m.b.font, sizeof(bf));
  if (!DefinesAttribute(m.n, given::kFace)) CopyFace(f, bf);
  else if (m.force || SameFace(*f, of) || !DefinesAttribute(m.o, given::kFace)) CopyFace(f, nf);
  f->lfHeight = m.Pick(f->lfHeight, of.lfHeight, nf.lfHeight, bf.lfHeight, given::kSize);
  f->lfWeight = m.Pick(f->lfWeight, of.lfWeight, nf.lfWeight, bf.lfWeight, given::kWeight);
  f->lfItalic = m.Pick(f->lfItalic, of.lfItalic, nf.lfItalic, bf.lfItalic, given::kItalic);
  f->lfUnderline = m.Pick(f->lfUnderline, of.lfUnderline, nf.lfUnderline, bf.lfUnderline, given::kUnderline);
  f->lfStrikeOut = m.Pick(f->lfStrikeOut, of.lfStrikeOut, nf.lfStrikeOut, bf.lfStrikeOut, given::kStrikeOut);
}

void MergeRunFields(const Merge& m, CharRun* r) {
  r->text_color = m.Pick(r->text_color, m.o.text_color, m.n.text_color, m.b.text_color, given::kTextColor);
  r->background_color = m.Pick(r->background_color, m.o.background_color, m.n.background_color,
                               m.b.background_color, given::kBackground);
  r->baseline_shift = m.Pick(r->baseline_shift, m.o.baseline, m.n.baseline, m.b.baseline, given::kBaseline);
  r->language = m.Pick(r->language, m.o.language, m.n.language, m.b.language, given::kLanguage);
  r->effects = m.PickGroup(r->effects, kPositionGroup, given::kPosition);
  r->effects = m.PickGroup(r->effects, kCapitalsGroup, given::kCapitals);
  r->spacing = m.Pick(r->spacing, m.o.spacing, m.n.spacing, m.b.spacing, given::kSpacing);
  r->width_percent = m.Pick<uint16_t>(r->width_percent, static_cast<uint16_t>(m.o.scaling),
                                      static_cast<uint16_t>(m.n.scaling), static_cast<uint16_t>(m.b.scaling),
                                      given::kScaling);
  r->effects = m.PickGroup(r->effects, kEffectBit80, given::kEffect80);
}

StyleNode* ParagraphStyleAt(CTextBlock* block, uint16_t position) {
  for (uint32_t i = 1; i <= block->paragraph_count(); ++i) {
    const ParagraphEntry& entry = block->Paragraph(i);
    if (position <= entry.end) return entry.style;
  }
  return block->paragraph_count() ? block->Paragraph(block->paragraph_count()).style : nullptr;
}

bool Modified(const StyleNode* style) { return style && (style->flags & style_flag::kModified) && style->backup; }

}  // namespace

bool MergeStyleIntoRun(CharRun* run, const StyleFormat& old_format, const StyleFormat& new_format, uint16_t device,
                       bool force, const StyleFormat& base_format) {
  LOGFONTW font{};
  uint16_t size_percent = 100, width_percent = 100;
  if (GetFontDescription(run->font_id, &font, &size_percent, &width_percent) == 0) return false;
  CharRun before;
  std::memcpy(&before, run, sizeof(before));
  const Merge merge{old_format, new_format, base_format, force};
  MergeFont(merge, &font);
  MergeRunFields(merge, run);
  int16_t script_offset = 0, small_caps = 0;
  const int percent = ComputeScriptMetrics(run->effects, device, run->width_percent, &font, &script_offset, &small_caps);
  run->script_offset = script_offset;
  run->small_caps_percent = small_caps;
  const int16_t id = InternFont(font, static_cast<uint16_t>(percent), run->width_percent);
  ReleaseFont(run->font_id, false);
  run->font_id = id;
  return std::memcmp(&before, run, sizeof(before)) != 0;
}

ErrorCode ReapplyModifiedStyles(HWND /*window*/, CEditorInstance* instance, StyleSheet* sheet) {
  bool changed = false;
  for (CTextBlock* block = instance->first_block; block; block = block->next) {
    for (uint32_t i = 1; i <= block->run_count(); ++i) {
      CharRun& run = block->Run(i);
      StyleNode* style = run.style;
      StyleNode* paragraph = ParagraphStyleAt(block, run.start);
      if (!paragraph) paragraph = sheet->paragraph_root;
      if (Modified(style)) {
        changed |= MergeStyleIntoRun(&run, style->backup->format, style->format, instance->formatting_device, false,
                                     paragraph->format);
      } else if (style && style->format.kind == style_kind::kCharacter && Modified(paragraph)) {
        changed |= MergeStyleIntoRun(&run, style->format, style->format, instance->formatting_device, false,
                                     paragraph->format);
      }
    }
    if (changed) MergeEqualRuns(block);
  }
  if (changed) instance->layout_request_bits |= kCharFormatsChanged;
  return kOk;
}

}  // namespace qd
