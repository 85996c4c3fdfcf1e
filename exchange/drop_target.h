// CDropTarget: what an editor window does while something is dragged over it and dropped,
// whether the events come from the drag loop, from a host that forwards them, or from the
// window's own hosted drag loop.
//
// Per drag over the window: DragEnter chooses the paste code (0: nothing can be dropped),
// DragOver follows the pointer with the drop position, the mark and the auto-scroll, and
// DragLeave or Drop end with the mark removed. Points are screen coordinates.
#pragma once

#include <cstdint>

#include "qdwin/ole.h"

namespace qd {

struct CEditorInstance;

// The profile values of the section "windows" and their defaults.
inline constexpr int kDefaultDragScrollInset = 11;
inline constexpr int kDefaultDragScrollDelay = 50;
inline constexpr int kDefaultDragScrollInterval = 50;
inline constexpr int kDefaultDragDelay = 200;

// Horizontal and vertical scroll requests of one DragOver: -1 none, 0 left or up, 1 right or
// down.
struct AutoScrollRequest {
  int horizontal = -1;
  int vertical = -1;
};

class CDropTarget final : public IDropTarget {
 public:
  explicit CDropTarget(HWND window);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT DragEnter(IDataObject* data, DWORD key_state, POINT point, DWORD* effect) override;
  HRESULT DragOver(DWORD key_state, POINT point, DWORD* effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(IDataObject* data, DWORD key_state, POINT point, DWORD* effect) override;

  // The edge bits and the requests for a client point; *effect becomes the chosen effect.
  AutoScrollRequest UpdateDragAutoScroll(const CEditorInstance* instance, DWORD key_state, POINT client,
                                         DWORD offered, DWORD* effect);

  uint16_t paste_code() const { return paste_code_; }
  int32_t drop_position() const { return drop_position_; }

 private:
  void ResetAutoScroll();
  void ShowMark(HDC dc, const CEditorInstance* instance, const RECT& mark);
  bool InsertDroppedData(CEditorInstance* instance, IDataObject* data);
  void DropInside(CEditorInstance* instance, IDataObject* data, DWORD key_state, DWORD offered, bool* failed);

  int refs_ = 0;
  HWND window_;
  uint16_t paste_code_ = 0;
  int32_t drop_position_ = -1;
  int32_t last_inserted_ = 0;  // characters the last insertion put in
  RECT mark_{};
  bool waiting_ = false;  // the pointer is in an edge band and the delay runs
  DWORD start_tick_ = 0;
  DWORD current_delay_;
  int horizontal_ = -1;
  int vertical_ = -1;
  uint32_t edges_ = 0;
  int inset_;
  DWORD scroll_delay_;
  DWORD scroll_interval_;
};

// The effect for the offered one and the keys: copy and move only; with both, move, or copy
// with Ctrl held.
DWORD ChooseDropEffect(DWORD key_state, DWORD offered);

}  // namespace qd
