// Objects painted once more away from their own place, as a table's header row repeated at
// the top of a later page shows the objects of that row there too.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/object_painting.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The positioned objects of the layer (behind: z-order below 0, else above 0) among ids, in
// ascending z-order, each moved by offset (twips). page null: a view through dc; else the page.
void PaintShiftedObjects(CEditorInstance* instance, HDC dc, const ObjectPage* page, const std::vector<uint16_t>& ids,
                         bool behind, POINT offset);
// One object placed as a character, moved by offset (twips), in a view through dc.
void PaintShiftedObjectInView(CEditorInstance* instance, HDC dc, uint16_t id, POINT offset);

}  // namespace qd
