/*
 * Folds a list of fonts into one attribute word and turns a request word into edits of every font.
 * Applying a request first reads the current word, merges both into the values to write and the
 * bits to leave alone, and then uses that one pair for the whole list. The public forms are the
 * same word shifted up one bit, with the top bit of each byte carried separately in bits 16 and
 * 17.
 */
#include "format/font_attributes.h"

namespace qd {
namespace {

constexpr uint8_t kUndefinedByte = 255;

// Any two weights that differ read as mixed bold, 600 and 400 too.
uint16_t BoldBits(const LOGFONTW* fonts, int count) {
  const LONG first = fonts[0].lfWeight;
  // A weight of -1 is undefined, so even a single font can read as mixed.
  bool mixed = first == -1;
  for (int i = 1; i < count && !mixed; ++i) mixed = fonts[i].lfWeight != first;
  if (mixed) return static_cast<uint16_t>(attr::kBold << 8);
  return first == FW_BOLD ? attr::kBold : 0;
}

// One attribute's value in an entry, or -1 when the entry leaves it undefined.
int FlagOf(uint8_t value) { return value == kUndefinedByte ? -1 : (value != 0 ? 1 : 0); }
// Never answers -1: a font with an undefined byte counts as not normal instead of mixed.
int NormalOf(const LOGFONTW& f) {
  const bool underlined = f.lfUnderline != 0;  // 255 is not normal either
  return f.lfWeight == FW_NORMAL && f.lfItalic == 0 && !underlined && f.lfStrikeOut == 0 ? 1 : 0;
}

// The value bit when the first entry has it, the mixed bit when entries differ or it is undefined.
uint16_t Combine(const LOGFONTW* fonts, int count, uint16_t bit, int (*value)(const LOGFONTW&)) {
  const int first = value(fonts[0]);
  bool mixed = first < 0;
  // The first value is 0 or 1 when this loop runs, so an undefined later entry (-1) also counts as
  // a difference.
  for (int i = 1; i < count && !mixed; ++i) mixed = value(fonts[i]) != first;
  if (mixed) return static_cast<uint16_t>(bit << 8);
  return first == 1 ? bit : 0;
}

int ItalicOf(const LOGFONTW& f) { return FlagOf(f.lfItalic); }
int StrikeOf(const LOGFONTW& f) { return FlagOf(f.lfStrikeOut); }

uint16_t UnderlineBits(const LOGFONTW* fonts, int count) {
  static constexpr struct {
    uint8_t byte_bit;
    uint16_t word_bit;
  } kKinds[] = {{1, attr::kSingle}, {2, attr::kDouble}, {4, attr::kWordsOnly}, {8, attr::kFlag8}};
  uint16_t word = 0;
  for (const auto& kind : kKinds) {
    const uint8_t first = fonts[0].lfUnderline;
    bool mixed = first == kUndefinedByte;
    for (int i = 1; i < count && !mixed; ++i) {
      const uint8_t u = fonts[i].lfUnderline;
      // Each kind is compared on its own. Bytes 1 and 5 share the single line and differ in words
      // only, which gives 0x4008.
      mixed = u == kUndefinedByte || ((u & kind.byte_bit) != 0) != ((first & kind.byte_bit) != 0);
    }
    if (mixed) {
      word |= static_cast<uint16_t>(kind.word_bit << 8);
    } else if ((first & kind.byte_bit) != 0) {
      word |= kind.word_bit;
    }
  }
  return word;
}

uint8_t SetBit(uint8_t byte, uint8_t bit, bool on) {
  // 255 is a marker and not a set of kinds; clearing one bit of it directly would leave 254, with
  // the other kinds on.
  if (byte == kUndefinedByte) byte = 0;
  return static_cast<uint8_t>(on ? (byte | bit) : (byte & ~bit));
}

void MakeNormal(LOGFONTW* font) {
  font->lfWeight = FW_NORMAL;
  font->lfItalic = 0;
  font->lfStrikeOut = 0;
  font->lfUnderline = SetBit(font->lfUnderline, 0x0F, false);
}

void ApplyToFont(LOGFONTW* font, uint16_t values, uint16_t leave) {
  // An attribute is written unless its bit is set in the high byte of leave, so a value bit of 0
  // there switches it off.
  auto given = [&](uint16_t bit) { return (leave & (bit << 8)) == 0; };
  auto on = [&](uint16_t bit) { return (values & bit) != 0; };
  if (given(attr::kBold)) font->lfWeight = on(attr::kBold) ? FW_BOLD : FW_NORMAL;
  if (given(attr::kItalic)) font->lfItalic = on(attr::kItalic) ? 1 : 0;
  if (given(attr::kStrike)) font->lfStrikeOut = on(attr::kStrike) ? 1 : 0;
  if (given(attr::kSingle)) font->lfUnderline = SetBit(font->lfUnderline, 1, on(attr::kSingle));
  if (given(attr::kDouble)) font->lfUnderline = SetBit(font->lfUnderline, 2, on(attr::kDouble));
  if (given(attr::kWordsOnly)) font->lfUnderline = SetBit(font->lfUnderline, 4, on(attr::kWordsOnly));
  if (given(attr::kFlag8)) font->lfUnderline = SetBit(font->lfUnderline, 8, on(attr::kFlag8));
  // Words only is a modifier of a line; alone it would draw nothing.
  if (font->lfUnderline == 4) font->lfUnderline = 0;
}

}  // namespace

uint16_t ReadFontAttributes(const LOGFONTW* fonts, int count) {
  if (fonts == nullptr || count <= 0) return 0;
  uint16_t word = Combine(fonts, count, attr::kNormal, NormalOf);
  word |= BoldBits(fonts, count);
  word |= Combine(fonts, count, attr::kItalic, ItalicOf);
  word |= Combine(fonts, count, attr::kStrike, StrikeOf);
  return static_cast<uint16_t>(word | UnderlineBits(fonts, count));
}

void ApplyFontAttributes(LOGFONTW* fonts, int count, uint16_t request, bool toggle) {
  const uint16_t v = request & 0xFF;
  const uint16_t g = request >> 8;
  // Normal alone clears everything and ignores the high byte and the toggle. Together with other
  // value bits it has no effect, since ApplyToFont does not look at it.
  if (v == attr::kNormal) {
    for (int i = 0; i < count; ++i) MakeNormal(&fonts[i]);
    return;
  }
  uint16_t a = ReadFontAttributes(fonts, count);
  // A new underline kind replaces the old one rather than adding to it.
  constexpr uint16_t kPair = attr::kSingle | attr::kDouble;
  // With single common to all fonts (0x08) and double requested (0x20), the 0x08 is dropped here,
  // so the values become 0x20 and not 0x28.
  if ((v & kPair) != 0 && (v & kPair) != (a & kPair)) a = static_cast<uint16_t>(a & ~kPair);
  const uint16_t a_values = a & 0xFF;
  const uint16_t a_mixed = a >> 8;
  uint16_t values = 0;
  uint16_t leave = 0;
  if (toggle) {
    // A mixed attribute has no value bit, so toggling it turns it on everywhere: one bold font of
    // two reads 0x0200, and a request of 0x02 gives values 0x02 with nothing left alone.
    values = a_values ^ v;
    leave = a_mixed & ~v;
  } else {
    // A bit named only in the high byte is removed: common bold 0x02 with request 0x0200 gives
    // values 0. Common attributes that are not named are written again with their shared value,
    // and mixed ones that are not named stay as each font has them.
    values = v | (a_values & ~g);
    leave = a_mixed & ~(v | g | a_values);
  }
  for (int i = 0; i < count; ++i) ApplyToFont(&fonts[i], values, static_cast<uint16_t>(leave << 8));
}

uint32_t FontAttributesToPublic(uint16_t word) {
  // The shift below never yields bit 0, so 1 can stand for no attributes without clashing with
  // another answer.
  if (word == 0) return 1;
  uint32_t answer = static_cast<uint32_t>(word & 0x7F7F) << 1;
  if ((word & 0x80) != 0) answer |= 0x10000;
  if ((word & 0x8000) != 0) answer |= 0x20000;
  return answer;
}

uint16_t FontAttributesFromReadAnswer(uint32_t answer) {
  if (answer == 1) return 0;
  auto word = static_cast<uint16_t>((answer >> 1) & 0x7F7F);
  if ((answer & 0x10000) != 0) word |= 0x80;
  if ((answer & 0x20000) != 0) word |= 0x8000;
  return word;
}

uint16_t FontAttributesFromPublic(uint32_t request, bool* toggle) {
  // Bit 15 of the request is the toggle flag and would land on 0x4000, the high bit of words only,
  // so the mask drops it. That high bit travels as 0x200 instead, arrives here as 0x100 and is
  // moved to 0x4000 on the next line.
  uint16_t word = static_cast<uint16_t>(((request & 0xFFFF) >> 1) & 0x3F7F);
  if ((word & 0x100) != 0) word = static_cast<uint16_t>((word & ~0x100) | 0x4000);
  if ((request & 0x10000) != 0) word |= 0x80;
  if ((request & 0x20000) != 0) word |= 0x8000;
  if (toggle != nullptr) *toggle = (request & 0x8000) != 0;
  return word;
}

}  // namespace qd
