// Going to a range field: the visit behind QDM_GOTORANGEFIELD; a target link's field
// followed to the target it names, and the target it owns removed with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// The names of the targets owned (extra flag 0x08) by the target links lying wholly within
// the document positions from..to, with their field ids.
struct OwnedTarget {
  uint16_t field_id;
  std::u16string name;
};
std::vector<OwnedTarget> CollectOwnedTargets(const CEditorInstance* instance, int32_t from, int32_t to);
// After a range field's text was deleted: an empty text field left at the caret is removed
// with QDN_FIELDDELETED, and each owning link of the list that is gone or empty now takes
// its target with it.
void RemoveEmptiedFields(HWND window, CEditorInstance* instance, const std::vector<OwnedTarget>& owned);

}  // namespace qd
