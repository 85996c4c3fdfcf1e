// Going to a range field: the visit behind QDM_GOTORANGEFIELD, and a target link's field
// followed to the target it names.
#pragma once

#include <cstdint>

#include "qd34.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct RangeFieldList;

// The caret to the start of the entry the info identifies, scrolled into view with the scroll
// mode; 1 when there was one. A bad index throws 0xA04C.
LRESULT GoToRangeField(RangeFieldList* list, HWND window, CEditorInstance* instance, const RangeFieldInfo& info,
                       WPARAM scroll);
// A target link (type 2) with type data goes to the target whose second string is its data.
bool FollowFieldLink(HWND window, CEditorInstance* instance, uint16_t field_id);

}  // namespace qd
