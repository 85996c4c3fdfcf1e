// Placeholder until the position map lands.
#include "layout/line_position_map.h"

namespace qd {

void BuildVisualOrder(int32_t* /*map*/, int /*n*/) {}
void MarkTextSegments(const WCHAR* /*characters*/, int /*n*/, int32_t* /*flags*/) {}
int32_t GetVisualCharX(const int32_t* /*map*/, int /*n*/, int /*position*/) { return 0; }
int32_t CharIndexToX(const int32_t* /*map*/, int /*n*/, int /*position*/) { return 0; }
int CharIndexFromX(const int32_t* /*map*/, int /*n*/, int32_t* x) {
  *x = 0;
  return 0;
}
void GetVisualSpanX(const int32_t* /*map*/, int /*n*/, int /*first_char*/, int /*last_char*/, int32_t* left,
                    int32_t* right) {
  *left = *right = 0;
}
std::vector<RECT> GetRangeSpans(const int32_t* /*map*/, int /*n*/, int /*start*/, int /*end*/, const RECT& line) {
  return {line};
}

}  // namespace qd
