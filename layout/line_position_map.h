// LinePositionMap: where the characters of a measured line stand, answered without measuring
// again. For n characters it is five consecutive arrays of n + 1 int32: logical advances
// (entry n the end-mark width), visual advances, the boundary map (logical caret position to
// visual boundary), raw advances and character flags (entry n the paragraph direction,
// 2 right to left, 1 otherwise).
//
// Positions are 0-based logical indexes 0..n; the character numbers of the span functions
// are 1-based. x values are twips from the line's text start.
#pragma once

#include <cstdint>
#include <vector>

#include "qdwin/types.h"

namespace qd {

inline int32_t* LogicalAdvances(int32_t* map, int /*n*/) { return map; }
inline int32_t* VisualAdvances(int32_t* map, int n) { return map + (n + 1); }
inline int32_t* BoundaryMap(int32_t* map, int n) { return map + 2 * (n + 1); }
inline int32_t* RawAdvances(int32_t* map, int n) { return map + 3 * (n + 1); }
inline int32_t* CharFlags(int32_t* map, int n) { return map + 4 * (n + 1); }
inline const int32_t* LogicalAdvances(const int32_t* map, int /*n*/) { return map; }
inline const int32_t* VisualAdvances(const int32_t* map, int n) { return map + (n + 1); }
inline const int32_t* BoundaryMap(const int32_t* map, int n) { return map + 2 * (n + 1); }
inline const int32_t* RawAdvances(const int32_t* map, int n) { return map + 3 * (n + 1); }
inline const int32_t* CharFlags(const int32_t* map, int n) { return map + 4 * (n + 1); }

// Fills the visual advances and the boundary map from the logical advances and directions.
void BuildVisualOrder(int32_t* map, int n);
// Segment marks for drawing: first 4, last 8, blanks 0x40, and 8/4 around every change
// between control or blank stretches and other text.
void MarkTextSegments(const WCHAR* characters, int n, int32_t* flags);
int32_t GetVisualCharX(const int32_t* map, int n, int position);
// Position n + 1 means the line end.
int32_t CharIndexToX(const int32_t* map, int n, int position);
// The position under *x; *x becomes the x of the chosen boundary.
int CharIndexFromX(const int32_t* map, int n, int32_t* x);
void GetVisualSpanX(const int32_t* map, int n, int first_char, int last_char, int32_t* left, int32_t* right);
// The spans of positions start..end in a line whose rectangle is `line` (text start, top,
// text end, bottom): one per change of direction.
std::vector<RECT> GetRangeSpans(const int32_t* map, int n, int start, int end, const RECT& line);

}  // namespace qd
