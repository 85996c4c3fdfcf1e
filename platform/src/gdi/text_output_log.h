// The count of text output calls and of blits (ExtTextOutW, and TextOutW through it) per window, kept for
// the test interface. The log is a process table touched only on the thread that paints
// (all windows of a process are used on one thread); a DC without a window counts as null.
#pragma once

#include "qdwin/types.h"

namespace qdwin::gdi {

void LogTextOutput(HWND window);
void LogBlit(HWND window);

}  // namespace qdwin::gdi
