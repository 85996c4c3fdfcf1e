// Mouse presses on text fields and marked ranges: the field under a client point, and the
// notices, link following and check-box toggling of a press or double click on it.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

struct FieldHit {
  uint16_t id = 0;
  uint8_t flags = 0;
  uint8_t extra = 0;
  uint8_t type = 0;
  CTextBlock* block = nullptr;
  int32_t line = 0;
  int32_t offset = -1;  // the character boundary in the block, -1 when the point is on no text
};

// The field under a client point (pixels); the block, line and boundary are filled also when
// no field lies there.
uint16_t GetFieldAtPoint(HWND window, POINT client, HDC dc, CEditorInstance* instance, FieldHit* hit);
// WM_LBUTTONDOWN or WM_LBUTTONDBLCLK: 1 when a field consumed the click.
uint32_t HandleFieldClick(HWND window, UINT message, CEditorInstance* instance, WPARAM wparam, LPARAM lparam);

}  // namespace qd
