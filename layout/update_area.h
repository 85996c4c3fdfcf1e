// Turning a changed rectangle into window invalidation, or, in hosted display, into the
// pending update area that the host fetches (QDN_UPDATEAREA reports it after the message).
#pragma once

#include <cstdint>

#include "core/behaviour_bits.h"
#include "core/editor_instance.h"

namespace qd {

constexpr uint32_t kStyleNoDisplay = 0x80;
constexpr uint32_t kStylePaintsOwnBackground = 0x1;
constexpr uint32_t kBehaviourRedrawThroughParent = 0x20000;


// Adds a rectangle (client pixels of the child when one is given, else of the control; null:
// the child's window rectangle or the whole client area) to the pending update area with its
// character range. False when nothing was added.
bool AccumulateDirtyRect(HWND window, CEditorInstance* instance, const RECT* rect, HWND child, bool clip,
                         uint32_t first_position, uint32_t last_position);

// Redraws the rectangle (null: the client area) on the control or, for a transparent control,
// on its parent; true only when it redrew. In hosted display the rectangle is also pending.
bool RedrawControl(HWND window, const RECT* rect, CEditorInstance* instance);

// Redraws the rectangle (null: the child's window rectangle) in the parent (or grandparent);
// a hidden editor parent in hosted display gets it as pending update area instead.
void InvalidateInParent(HWND window, const RECT* rect, bool use_grandparent);

// Repaints only the border ring around the rectangle in the parent.
bool RedrawBorderInParent(HWND window, RECT rect);

}  // namespace qd
