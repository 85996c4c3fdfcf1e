// The target an owner-draw routine of the dialogs draws on: a device context, or an SVG
// document when the item action carries the SVG mark (0x80), its rectangle then in twips.
// Lengths are given in pixels at 96 dpi and scaled to the resolution (and to twips).
#pragma once

#include <algorithm>
#include <string>

#include "dialogs/dialog_drawing.h"
#include "render/draw_fills.h"
#include "render/draw_shapes.h"

namespace qd {

class OwnerDrawTarget {
 public:
  OwnerDrawTarget(const DRAWITEMSTRUCT& item, UINT resolution)
      : context_(item.hDC),
        kind_((item.itemAction & kOwnerDrawSvg) != 0 ? kDrawSvg : kDrawScreen),
        resolution_(resolution == 0 ? 96 : resolution) {
    if (kind_ == kDrawSvg) context_ = OutputContext(static_cast<HSVGDOC>(static_cast<void*>(item.hDC)));
  }
  bool Svg() const { return kind_ == kDrawSvg; }
  uint32_t kind() const { return kind_; }
  OutputContext context() const { return context_; }
  // n pixels at 96 dpi in the target's units.
  int Length(int n) const {
    const int pixels = MulDiv(n, static_cast<int>(resolution_), 96);
    return Svg() ? pixels * 15 : pixels;
  }
  void Fill(const RECT& r, COLORREF colour) const {
    if (r.right > r.left && r.bottom > r.top) Draw_FillRect(context_, nullptr, colour, r, kind_);
  }
  void Frame(const RECT& r, COLORREF colour) const {
    if (r.right > r.left && r.bottom > r.top) Draw_Frame(context_, nullptr, colour, r, std::max(1, Length(1)), kind_);
  }
  void Focus(const RECT& r) const { Draw_FocusRect(context_, nullptr, r, std::max(1, Length(1)), kind_); }
  // Text in the control's font, on one line as `format` says.
  void Text(HWND control, const std::u16string& text, RECT r, UINT format, COLORREF colour) const;

 private:
  OutputContext context_;
  uint32_t kind_;
  UINT resolution_;
};

}  // namespace qd
