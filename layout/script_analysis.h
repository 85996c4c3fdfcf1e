// Script analysis of right-to-left runs: the directions of their characters and, for
// justified lines, the places at which they may be stretched.
//
// Least form until right-to-left script analysis lands: it marks nothing, so characters keep
// the direction their run's font gives them and justification uses blanks only.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

constexpr int kAnalyzeDirections = 2;
constexpr int kAnalyzeJustified = 18;

// Marks flags 0x1/0x2, 0x20 and (mode 18) 0x10 on the n characters; true when it ran.
bool AnalyzeRunDirections(CEditorInstance* instance, const WCHAR* text, int n, int32_t* flags, int mode);

}  // namespace qd
