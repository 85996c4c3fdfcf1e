// ScriptJustify: spreads a width over the justification places of a run, by class: kashida
// places first (Arabic), each receiving at least the minimum kashida and spread evenly over
// the run when there are more places than the width allows; else blanks; else cluster starts.
// A run without places keeps its advances.
#include <algorithm>
#include <vector>

#include "qdwin/script.h"
#include "text/c_boundary.h"

namespace {

enum class Group { None, Character, Blank, Kashida };

Group GroupOf(const SCRIPT_VISATTR& attr) {
  switch (attr.uJustification) {
    case SCRIPT_JUSTIFY_CHARACTER: return Group::Character;
    case SCRIPT_JUSTIFY_BLANK:
    case SCRIPT_JUSTIFY_ARABIC_BLANK: return Group::Blank;
    case SCRIPT_JUSTIFY_NONE:
    case SCRIPT_JUSTIFY_RESERVED1:
    case SCRIPT_JUSTIFY_RESERVED2:
    case SCRIPT_JUSTIFY_RESERVED3: return Group::None;
    default: return Group::Kashida;  // the Arabic classes from ARABIC_NORMAL up
  }
}

void Justify(const SCRIPT_VISATTR* attributes, const int* advances, int count, int dx, int min_kashida, int* out) {
  std::copy(advances, advances + count, out);
  Group best = Group::None;
  for (int g = 0; g < count; ++g) best = std::max(best, GroupOf(attributes[g]));
  if (best == Group::Kashida && (min_kashida <= 0 || dx >= min_kashida)) {
    // keep kashidas
  } else if (best == Group::Kashida) {
    best = Group::Blank;  // too little width for one kashida: blanks take it
  }
  std::vector<int> places;
  for (int g = 0; g < count; ++g) {
    if (GroupOf(attributes[g]) == best) places.push_back(g);
  }
  if (best == Group::None || places.empty() || dx == 0) return;
  size_t used = places.size();
  if (best == Group::Kashida && min_kashida > 0) used = std::min<size_t>(used, static_cast<size_t>(dx / min_kashida));
  if (used == 0) return;
  const int share = dx / static_cast<int>(used);
  int remainder = dx % static_cast<int>(used);
  for (size_t k = 0; k < used; ++k) {
    // Spread the chosen places evenly over all the places.
    const int g = places[k * places.size() / used];
    int extra = share;
    if (remainder > 0) {
      ++extra;
      --remainder;
    } else if (remainder < 0) {
      --extra;
      ++remainder;
    }
    out[g] = std::max(0, out[g] + extra);
  }
}

}  // namespace

QDWIN_API HRESULT ScriptJustify(const SCRIPT_VISATTR* attributes, const int* advances, int glyph_count, int dx,
                                int min_kashida, int* justified) {
  if (attributes == nullptr || advances == nullptr || justified == nullptr || glyph_count <= 0) return E_INVALIDARG;
  return qdwin::text::Guarded<HRESULT>(E_OUTOFMEMORY, [&] {
    Justify(attributes, advances, glyph_count, dx, min_kashida, justified);
    return S_OK;
  });
}
