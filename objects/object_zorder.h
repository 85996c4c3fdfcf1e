// The z-order of positioned objects: character objects hold 0, the front layer positive
// values (1001 up for new objects), the back layer negative ones (-1001 down). A larger value
// lies further in front. Every query reads the live objects of one owner.
#pragma once

#include <cstdint>

#include "objects/object_record.h"

namespace qd {

constexpr int32_t kZOrderForwardStep = 0x7FFFFFFD;
constexpr int32_t kZOrderLayerTop = 0x7FFFFFFE;
constexpr int32_t kZOrderFront = 0x7FFFFFFF;
constexpr int32_t kZOrderBack = static_cast<int32_t>(0x80000000);
constexpr int32_t kZOrderLayerBottom = static_cast<int32_t>(0x80000001);
constexpr int32_t kZOrderBackwardStep = static_cast<int32_t>(0x80000002);

// Highest positive (1000 when none) and lowest negative (-1000 when none).
int32_t GetMaxZOrder(HWND owner);
int32_t GetMinZOrder(HWND owner);
// The smallest value above z (0x7FFFFFFF when none), the largest below z (0x80000000 when none).
int32_t GetNextZOrderAbove(HWND owner, int32_t z);
int32_t GetNextZOrderBelow(HWND owner, int32_t z);
// The same among objects whose rectangles overlap the record's.
int32_t FindOverlappingZOrderAbove(HWND owner, const ObjectRecord& record);
int32_t FindOverlappingZOrderBelow(HWND owner, const ObjectRecord& record);
// The first live object of owner with that z-order; 1 with the record and id.
int GetObjectByZOrder(HWND owner, int32_t z, ObjectRecord* record, uint16_t* id);
// 1 when the object's z-order changed.
int SetObjectZOrder(HWND owner, uint16_t id, int32_t target);
// Puts the window where its z-order belongs among its siblings.
void RestackObjectWindow(HWND owner, HWND window, int32_t z);
void NormalizeZOrders(HWND owner);
void CacheZOrderRange(HWND owner);
int32_t AdjustIncomingZOrder(HWND owner, int32_t z);

}  // namespace qd
