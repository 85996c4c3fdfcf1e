// FileDialogResult: what the document file dialog and its event handler record while the
// user chooses (the path, the export password, the style sheet choices, the check box), for
// the request to hand over to its settings afterwards.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

inline constexpr int kDialogPathLength = 260;  // units, terminator included
inline constexpr uint32_t kStyleModeNone = 0x80000000u;
inline constexpr uint32_t kStyleModeInline = 0x8000;
inline constexpr uint32_t kStyleModeFile = 0x4000;
inline constexpr uint32_t kStyleModeBits = 0xE000;

struct FileDialogResult {
  WCHAR path[kDialogPathLength] = {};
  WCHAR export_password[kDialogPathLength] = {};
  WCHAR css_path[kDialogPathLength] = {};
  uint32_t style_mode = kStyleModeNone;  // 0x80000000 none, 0x8000 inline, 0x4000 a file
  bool cancelled = false;
  bool file_opened = false;  // the request holds a handle the dialog opened
  bool selected_text = false;
};

}  // namespace qd
