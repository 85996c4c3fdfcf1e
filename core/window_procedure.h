// The window procedure of the class "QD34".
#pragma once

#include "qdwin/types.h"

QD_EXPORT LRESULT QD_WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
