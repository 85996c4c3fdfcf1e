// Scans of UTF-16 text for rare units (controls, paragraph marks), a vector of units at a
// time: text is passed by stretches of kScanStretch units, and only a stretch that holds
// what is looked for is left to the caller to walk unit by unit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdwin/types.h"

namespace qd {

inline constexpr size_t kScanStretch = 64;

// The index of the first of the stretches (kScanStretch units each) that holds a unit below
// limit; stretches when none does.
size_t FirstStretchBelow(const WCHAR* text, size_t stretches, uint16_t limit);

// The index of the first stretch that holds the unit; stretches when none does.
size_t FirstStretchHolding(const WCHAR* text, size_t stretches, uint16_t unit);

// True when the kScanStretch units hold no control a block may not hold: every control but
// 1, 2, 9, 10, 11, 12, 14 and 31.
bool IsStorableStretch(const WCHAR* stretch);

// Bit i set where stretch[i] (i below kScanStretch) is the unit.
uint64_t StretchUnitMask(const WCHAR* stretch, uint16_t unit);

// How many of the count units are the unit.
uint32_t CountUnits(const WCHAR* text, size_t count, uint16_t unit);

}  // namespace qd
