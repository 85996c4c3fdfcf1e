// The default paragraph format that new text blocks and new styles start from.
#include "format/paragraph_format.h"

#include <cstring>

namespace qd {
namespace {

constexpr int16_t kDefaultTabSpacing = 1134;
constexpr uint32_t kAutomaticColor = 0x40000000;
constexpr uint32_t kTransparentColor = 0x50000000;

// The names sit at odd offsets of the packed record: copied as bytes.
void CopyName(void* destination, const char16_t* name) {
  size_t length = 0;
  while (name[length] != 0) ++length;
  std::memcpy(destination, name, sizeof(char16_t) * length);
}

void InitDefaultListLevel(ListLevelFormat* list) {
  list->list_flags = 6;
  list->start_number = 1;
  list->bullet_char = 0xB7;
  list->bullet_size = -1;
  CopyName(list->bullet_font, u"Symbol");
  const char16_t none[] = {1, 0};
  CopyName(list->number_prefix, none);
  CopyName(list->number_suffix, u".");
  list->frame_line_color = kAutomaticColor;
  list->background_color = kTransparentColor;
}

}  // namespace

void InitDefaultParagraphFormat(ParagraphFormat* format, bool right_to_left) {
  // Zero first: the pool compares whole records, so unused bytes must be zero.
  std::memset(format, 0, sizeof(*format));
  format->flags = right_to_left ? static_cast<uint16_t>((1 << kAlignmentShift) | kParagraphRightToLeft) : 0;
  format->line_spacing = 100;
  format->frame_flags = 0x20;
  format->frame_line_width = 15;
  for (int i = 0; i < kTabStopCount; ++i) {
    format->tabs[i].type = right_to_left ? 2 : 1;
    format->tabs[i].position = static_cast<int16_t>(kDefaultTabSpacing * (i + 1));
  }
  format->list_type = 1;
  format->list_level = 1;
  format->number_separator = 9;
  InitDefaultListLevel(&format->list_format);
}

}  // namespace qd
