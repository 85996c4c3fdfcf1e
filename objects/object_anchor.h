// ObjectAnchor: where an embedded object sits in a text block.
#pragma once

#include <cstdint>

namespace qd {

#pragma pack(push, 1)
struct ObjectAnchor {
  int16_t object_id;
  uint16_t position;  // 1-based character position in the block
  uint16_t kind;      // kAnchorAsCharacter or kAnchorToParagraph
};
static_assert(sizeof(ObjectAnchor) == 6);
#pragma pack(pop)

constexpr uint16_t kAnchorAsCharacter = 1;
constexpr uint16_t kAnchorToParagraph = 2;

// A block keeps its anchors sorted by position: the first anchor at or after `position`.
template <typename Anchors>
auto FirstAnchorFrom(Anchors& anchors, int position) {
  auto it = anchors.begin();
  auto count = anchors.end() - it;
  while (count > 0) {
    const auto half = count / 2;
    if (it[half].position < position) {
      it += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return it;
}

}  // namespace qd
