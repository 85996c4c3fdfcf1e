// CharRun and CharAttributes: the runs of equally formatted characters of a block, and the
// record through which callers change or read run attributes.
//
// Runs are in order and cover the text without gaps; a run of length 0 (an empty run) holds
// the typing format or keeps a field alive; a block's only run may be empty. Each run owns
// one reference to its font id. The three effect groups are exclusive.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdwin/gdi_text.h"
#include "qdwin/types.h"

namespace qd {

struct StyleNode;

#pragma pack(push, 1)
struct CharRun {
  int16_t font_id;
  uint16_t start;   // 1-based position of the first character
  uint16_t length;  // 0 for an empty run
  int16_t baseline_shift;
  uint32_t text_color;
  uint16_t field_id;
  uint8_t field_flags;
  uint8_t field_type;
  uint32_t background_color;
  StyleNode* style;
  uint8_t field_extra;
  uint16_t language;
  uint32_t field_value;
  uint8_t field_byte;
  int16_t field_word;
  uint16_t effects;
  int16_t spacing;
  int16_t script_offset;
  int16_t small_caps_percent;
  uint16_t width_percent;
};
static_assert(sizeof(CharRun) == 48);
static_assert(offsetof(CharRun, style) == 20 && offsetof(CharRun, effects) == 38);

struct CharAttributes {
  uint16_t count;  // 0 in a change; the run's length when read back
  int16_t baseline_shift;
  uint32_t text_color;
  uint32_t background_color;
  uint16_t field_id;  // when set, the six field values are taken too
  uint8_t field_flags;
  uint8_t field_extra;
  uint8_t field_type;
  uint32_t field_value;
  uint8_t field_byte;
  int16_t field_word;
  StyleNode* style;
  int16_t language;
  uint32_t effects_change;
  int16_t spacing;
  int16_t script_offset;
  int16_t small_caps_percent;
  int16_t width_percent;
  uint16_t flag;  // 1 when read back
  LOGFONTW font;
};
static_assert(sizeof(CharAttributes) == 48 + sizeof(LOGFONTW));
static_assert(offsetof(CharAttributes, style) == 24 && offsetof(CharAttributes, font) == 48);
#pragma pack(pop)

// Not-set markers of a change.
constexpr int16_t kNotSet16 = static_cast<int16_t>(0x8000);
constexpr uint32_t kNotSetColor = 0x80000000;
constexpr uint16_t kNotSetFieldId = 0xFFFF;
constexpr int16_t kNotSetSmall = -1;

constexpr uint32_t kAutomaticColor = 0x40000000;
constexpr uint32_t kBackgroundBeneath = 0x50000000;
constexpr uint16_t kEffectFootnoteReference = 0x80;
constexpr uint16_t kLanguageNone = 0x0800;

// The last 1-based position of a run (start - 1 for an empty run).
inline int RunLast(const CharRun& run) { return run.start + run.length - 1; }

// Equal runs agree in font, baseline, colours, field id, language, effects, spacing, script
// offset, small-caps and width percent and style; field flags, type and data do not count.
bool RunsEqual(const CharRun& a, const CharRun& b);

// A change with every attribute not set, or one that carries every attribute of the run.
void InitCharAttributes(CharAttributes* change, const CharRun* run);

}  // namespace qd
