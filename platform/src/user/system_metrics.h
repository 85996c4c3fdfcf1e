// The headless desktop's fixed numbers: one 1920x1080 monitor at 96 dpi with the Windows 10
// metrics and colours, and the work area above a 40-pixel task bar.
#pragma once

#include "qdwin/user.h"

namespace qdwin::user {

inline constexpr int kScreenWidth = 1920;
inline constexpr int kScreenHeight = 1080;
inline constexpr int kTaskBarHeight = 40;
inline constexpr int kDpi = 96;
inline constexpr UINT kDoubleClickTime = 500;
inline constexpr UINT kCaretBlinkTime = 530;

inline RECT WorkArea() { return RECT{0, 0, kScreenWidth, kScreenHeight - kTaskBarHeight}; }

}  // namespace qdwin::user
