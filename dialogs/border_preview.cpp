// Drawing and clicking the border preview. Lengths are pixels at 96 dpi, scaled by the
// owner-draw target (and to twips on SVG).
#include "dialogs/border_preview.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/module_state.h"
#include "dialogs/owner_draw_target.h"

namespace qd {
namespace {

// At 96 dpi an inch is 96 pixels or 1440 twips, so one pixel is 15 twips.
constexpr int kTwipsPerPixel = 15;

constexpr int kMargin = 23;
// A mark reaches 12 pixels outwards from the inset rectangle at 23, so its outer end lies 11
// pixels inside the item; ClickBorderPreview uses the same 11 as the edge of the area it reacts
// to.
constexpr int kMark = 12;
constexpr COLORREF kMarkColour = 0xC0C0C0;
constexpr COLORREF kTextBars = 0xD9D9D9;
constexpr COLORREF kAuto = 0x40000000;
// These indexes give the order of widths, colours, band, line_x and line_y, and are the argument
// of the per-side flag functions, so all of them must change together.
constexpr int kLeft = 0, kTop = 1, kRight = 2, kBottom = 3, kInnerVertical = 4, kInnerHorizontal = 5;

// The undefined flag wins over the stored colour. A COLORREF keeps its top byte zero, so a value
// with bits there, kAuto among them, is no real colour and becomes the window text colour.
COLORREF BandColour(const BorderPreviewState& s, int side) {
  if ((s.flags & PreviewUndefined(side)) != 0) return kMarkColour;
  if (s.colours[side] == kAuto || (s.colours[side] & 0xFF000000u) != 0) return GetSysColor(COLOR_WINDOWTEXT);
  return s.colours[side];
}

bool HasInner(const BorderPreviewState& s) { return (s.flags & (kPreviewInnerHorizontal | kPreviewInnerVertical)) != 0; }

// Pixels (at the resolution) of a side's band.
int BandPixels(const BorderPreviewState& s, int side, int limit, UINT resolution) {
  int pixels = 3;
  if ((s.flags & PreviewUndefined(side)) == 0) {
    const int width = s.widths[side];
    // A defined side without width has no band, while an undefined one still shows as a 3 pixel
    // band.
    if (width <= 0) return 0;
    // Widths are twips, 1440 to the inch: at 96 dpi 45 becomes 3 pixels, and 5 would round to 0
    // but is kept visible as 1.
    pixels = std::max(1, MulDiv(width, static_cast<int>(resolution), 1440));
  } else {
    pixels = MulDiv(3, static_cast<int>(resolution), 96);
  }
  return std::min(pixels, limit);
}

// Imitates a paragraph: bars 4 high every 8, the first indented by a third of the width and the
// last ending a third short. At 96 dpi a cell from 0 to 30 shrinks to 1 to 29 and gets bars at 1,
// 9, 17 and 25. A cell too low for one bar stays empty.
void PlaceholderBars(const OwnerDrawTarget& t, RECT cell) {
  InflateRect(&cell, -t.Length(1), -t.Length(1));
  const int width = cell.right - cell.left;
  int y = cell.top;
  bool first = true;
  while (y + t.Length(4) <= cell.bottom) {
    // The last bar is the one after which no further whole bar fits; a lone bar is first and last
    // at once and is shortened at both ends.
    const bool last = y + t.Length(8) + t.Length(4) > cell.bottom;
    const int left = first ? cell.left + width / 3 : cell.left;
    const int right = last ? cell.right - width / 3 : cell.right;
    t.Fill(RECT{left, y, right, y + t.Length(4)}, kTextBars);
    y += t.Length(8);
    first = false;
  }
}

}  // namespace

// Paints from the back to the front: background, corner marks, outer bands, cells, inner bands,
// then the arrows of the selected sides. The bands' thickness is fixed before anything inside them
// is placed, because the cells and the middle lines are measured from what the bands leave.
void DrawBorderPreview(const BorderPreviewState& s, const DRAWITEMSTRUCT& item, UINT resolution) {
  const OwnerDrawTarget t(item, resolution);
  const RECT& r = item.rcItem;
  t.Fill(r, GetSysColor(COLOR_WINDOW));
  const int m = t.Length(kMargin), k = t.Length(kMark), one = std::max(1, t.Length(1));
  const RECT in{r.left + m, r.top + m, r.right - m, r.bottom - m};
  // Where the two margins use up the item, only the background is drawn.
  if (in.right <= in.left || in.bottom <= in.top) return;
  // Corner marks outside the inset rectangle, along its edges.
  for (const int x : {static_cast<int>(in.left), static_cast<int>(in.right)}) {
    for (const int y : {static_cast<int>(in.top), static_cast<int>(in.bottom)}) {
      // A mark runs away from the rectangle: back by k at the left and top corners, forward from
      // the corner at the right and bottom ones.
      const int dx = x == in.left ? -k : 0, dy = y == in.top ? -k : 0;
      t.Fill(RECT{x - one, y + dy, x, y + dy + k}, kMarkColour);
      t.Fill(RECT{x + dx, y - one, x + dx + k, y}, kMarkColour);
    }
  }
  // Bands: the limit is a third (a sixth with inner lines) of the smaller inner side.
  const int smaller = std::min(in.right - in.left, in.bottom - in.top);
  // Two bands of a third leave a third for the cell; with inner lines three bands of a sixth leave
  // half. A smaller side of 154 gives limits of 51 and 25.
  const int limit = smaller / (HasInner(s) ? 6 : 3);
  // BandPixels must answer in the target's units. On SVG at 96 dpi this is 1440, so a width in
  // twips passes through unchanged.
  const UINT pixels_resolution = t.Svg() ? resolution * 15 : resolution;
  int band[kPreviewSides];
  for (int side = 0; side < kPreviewSides; ++side) band[side] = BandPixels(s, side, limit, pixels_resolution);
  t.Fill(RECT{in.left, in.top, in.right, in.top + band[kTop]}, BandColour(s, kTop));
  t.Fill(RECT{in.left, in.bottom - band[kBottom], in.right, in.bottom}, BandColour(s, kBottom));
  // The left and right bands fit between the top and bottom ones, which therefore own the corners.
  t.Fill(RECT{in.left, in.top + band[kTop], in.left + band[kLeft], in.bottom - band[kBottom]}, BandColour(s, kLeft));
  t.Fill(RECT{in.right - band[kRight], in.top + band[kTop], in.right, in.bottom - band[kBottom]}, BandColour(s, kRight));
  const RECT inside{in.left + band[kLeft], in.top + band[kTop], in.right - band[kRight], in.bottom - band[kBottom]};
  const int mid_x = (inside.left + inside.right) / 2, mid_y = (inside.top + inside.bottom) / 2;
  const bool vertical = (s.flags & kPreviewInnerVertical) != 0, horizontal = (s.flags & kPreviewInnerHorizontal) != 0;
  const int v = vertical ? band[kInnerVertical] : 0, h = horizontal ? band[kInnerHorizontal] : 0;
  // The cells: one, two or four, each on the background with placeholder text.
  const COLORREF background = (s.background & 0xFF000000u) != 0 ? GetSysColor(COLOR_WINDOW) : s.background;
  for (int column = 0; column < (vertical ? 2 : 1); ++column) {
    for (int row = 0; row < (horizontal ? 2 : 1); ++row) {
      RECT cell = inside;
      // The cells stop exactly at the inner band. Adding v after taking off v / 2 keeps odd widths
      // whole: with the middle at 50 and a band of 3, the cells meet it at 49 and 52.
      if (vertical) (column == 0 ? cell.right : cell.left) = column == 0 ? mid_x - v / 2 : mid_x - v / 2 + v;
      if (horizontal) (row == 0 ? cell.bottom : cell.top) = row == 0 ? mid_y - h / 2 : mid_y - h / 2 + h;
      t.Fill(cell, background);
      PlaceholderBars(t, cell);
    }
  }
  if (vertical) t.Fill(RECT{mid_x - v / 2, inside.top, mid_x - v / 2 + v, inside.bottom}, BandColour(s, kInnerVertical));
  // Drawn after the vertical band, so the horizontal one covers the crossing.
  if (horizontal) {
    t.Fill(RECT{inside.left, mid_y - h / 2, inside.right, mid_y - h / 2 + h}, BandColour(s, kInnerHorizontal));
  }
  // Arrows at both ends of each selected side's line, 2 pixels inside the item.
  const int aw = t.Length(7), ah = t.Length(4), inset = t.Length(2);
  // Centre of each line, indexed by side; the zeros hold the places of sides that run the other
  // way and are not read. Rounding up at the right finds the middle pixel: a band of 3 covers
  // in.right - 3 to in.right - 1, and its centre is in.right - 2.
  const int line_x[] = {in.left + band[kLeft] / 2, 0, in.right - (band[kRight] + 1) / 2, 0, mid_x};
  const int line_y[] = {0, in.top + band[kTop] / 2, 0, in.bottom - (band[kBottom] + 1) / 2, 0, mid_y};
  for (int side = 0; side < kPreviewSides; ++side) {
    if ((s.flags & PreviewSelected(side)) == 0) continue;
    // A selected inner side gets no arrows while its line is not shown.
    if (side == kInnerVertical && !vertical) continue;
    if (side == kInnerHorizontal && !horizontal) continue;
    if (side == kLeft || side == kRight || side == kInnerVertical) {
      const int x = line_x[side] - aw / 2;
      DrawArrowGlyph(t.context(), nullptr, x, r.top + inset, aw, ah, 1, false, resolution, t.kind());
      DrawArrowGlyph(t.context(), nullptr, x, r.bottom - inset - ah, aw, ah, 3, false, resolution, t.kind());
    } else {
      const int y = line_y[side] - aw / 2;
      DrawArrowGlyph(t.context(), nullptr, r.left + inset, y, ah, aw, 0, false, resolution, t.kind());
      DrawArrowGlyph(t.context(), nullptr, r.right - inset - ah, y, ah, aw, 2, false, resolution, t.kind());
    }
  }
}

// Answers 1 when the click fell on the preview, even if it set nothing, and 0 when it was not for
// it. The hit areas repeat the geometry of DrawBorderPreview, so margins and limits must be
// changed in both.
int ClickBorderPreview(BorderPreviewState* s, HWND dialog, UINT keys, POINT point, UINT resolution) {
  if ((s->flags & kPreviewTakesClicks) == 0 || s->window == nullptr) return 0;
  MapWindowPoints(dialog, s->window, &point, 1);
  RECT r{};
  GetClientRect(s->window, &r);
  const auto px = [&](int n) { return MulDiv(n, static_cast<int>(resolution == 0 ? 96 : resolution), 96); };
  RECT outer = r;
  InflateRect(&outer, -px(kMargin - kMark), -px(kMargin - kMark));
  if (!PtInRect(&outer, point)) return 0;
  // The focus moves before the current width and colour are read, so a change made by the focus
  // messages is already counted.
  if (HWND width_field = GetDlgItem(dialog, 21); width_field != nullptr) SetFocus(width_field);
  const RECT in{r.left + px(kMargin), r.top + px(kMargin), r.right - px(kMargin), r.bottom - px(kMargin)};
  // The zone of a side is as wide as the thickest band drawing allows, so thin or absent lines can
  // still be hit.
  const int e = std::min(in.right - in.left, in.bottom - in.top) / (HasInner(*s) ? 6 : 3);
  const RECT inner{in.left + e, in.top + e, in.right - e, in.bottom - e};
  uint32_t clicked = 0;
  if (PtInRect(&inner, point)) {
    const bool vertical = (s->flags & kPreviewInnerVertical) != 0, horizontal = (s->flags & kPreviewInnerHorizontal) != 0;
    const int mid_x = (inner.left + inner.right) / 2, mid_y = (inner.top + inner.bottom) / 2;
    // Each inner line has a zone of e / 2 to both sides; with e = 25 that is 12 pixels. Near the
    // crossing both lines are taken.
    if (horizontal && std::abs(point.y - mid_y) <= e / 2) clicked |= PreviewSelected(kInnerHorizontal);
    if (vertical && std::abs(point.x - mid_x) <= e / 2) clicked |= PreviewSelected(kInnerVertical);
    // A click inside a cell, away from the lines, takes all the inner lines there are.
    if (clicked == 0) {
      if (horizontal) clicked |= PreviewSelected(kInnerHorizontal);
      if (vertical) clicked |= PreviewSelected(kInnerVertical);
    }
    if (clicked == 0) return 1;  // a single cell: nothing inside to set
  } else {
    // Distances beyond the frame's edges (positive outside); the farthest out wins.
    const int out_left = in.left + e - point.x, out_right = point.x - (in.right - e);
    const int out_top = in.top + e - point.y, out_bottom = point.y - (in.bottom - e);
    const int horizontal_out = std::max(out_left, out_right), vertical_out = std::max(out_top, out_bottom);
    int side = 0;
    // Ties go to the top or bottom side, and between opposite sides to the top or the left.
    if (vertical_out >= horizontal_out) side = out_top >= out_bottom ? kTop : kBottom;
    else side = out_left >= out_right ? kLeft : kRight;
    clicked = PreviewSelected(side);
  }
  const bool toggle = (keys & (MK_SHIFT | MK_CONTROL)) != 0 || (s->flags & kPreviewToggles) != 0;
  // Bits 17 to 22, one for each of the six sides; they must match PreviewSelected.
  const uint32_t all_selected = 0x3Fu << 17;
  if (toggle) s->flags ^= clicked;
  else s->flags = (s->flags & ~all_selected) | clicked;
  // Goes by the clicked bits, not by the selection that results from them.
  for (int side = 0; side < kPreviewSides; ++side) {
    if ((clicked & PreviewSelected(side)) == 0) continue;
    s->colours[side] = s->current_colour;
    if ((s->flags & PreviewUndefined(side)) != 0) {
      s->flags &= ~PreviewUndefined(side);
      s->widths[side] = s->current_width;
    } else {
      // A click with the width the side already has removes the line, and the next one brings it
      // back: with a current width of 15, 15 becomes 0, then 15 again. Another width is replaced.
      s->widths[side] = s->widths[side] == s->current_width ? int16_t{0} : s->current_width;
    }
  }
  // No erasing is needed, as drawing starts by filling the whole item.
  InvalidateRect(s->window, nullptr, FALSE);
  return 1;
}

void DrawTitleRule(HWND dialog, int id, const DRAWITEMSTRUCT& item, UINT resolution) {
  const OwnerDrawTarget t(item, resolution);
  HWND control = GetDlgItem(dialog, id);
  WCHAR text[128] = {};
  if (control != nullptr) GetWindowTextW(control, text, 128);
  const std::u16string title(text);
  const RECT& r = item.rcItem;
  t.Text(control, title, r, DT_LEFT | DT_TOP | DT_SINGLELINE, GetSysColor(COLOR_WINDOWTEXT));
  // The title is measured on a screen context in the control's own font, to learn where the rule
  // may start. The result is in pixels, hence the factor 15 for SVG below.
  HDC dc = GetDC(nullptr);
  HFONT font = control != nullptr ? reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)) : nullptr;
  HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32W(dc, text, static_cast<int>(title.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  const int scale = t.Svg() ? 15 : 1;
  const int left = r.left + size.cx * scale + t.Length(5);
  // A third of the text height down, multiplied before dividing: a height of 16 gives 5 pixels, or
  // 80 twips on SVG.
  const int y = r.top + size.cy * scale / 3;
  t.Fill(RECT{left, y, r.right, y + std::max(1, t.Length(1))}, GetSysColor(COLOR_WINDOWFRAME));
}

void DrawPresetSelectionFrame(const DRAWITEMSTRUCT& item, UINT resolution) {
  const OwnerDrawTarget t(item, resolution);
  RECT r = item.rcItem;
  InflateRect(&r, -t.Length(5), -t.Length(5));
  t.Frame(r, 0xFF0000);
}

// Lies 2 pixels inside the item and the selection frame 5, so both can be seen together.
void DrawItemFocus(const DRAWITEMSTRUCT& item, UINT resolution) {
  const OwnerDrawTarget t(item, resolution);
  RECT r = item.rcItem;
  InflateRect(&r, -t.Length(2), -t.Length(2));
  t.Focus(r);
}

// Enlarges the bitmap by a whole factor and centres it. If it cannot be loaded or is larger than
// the room, the background and frames are still drawn.
void DrawPicturePreset(HWND /*dialog*/, int bitmap_id, const DRAWITEMSTRUCT& item, bool selected, UINT resolution) {
  const OwnerDrawTarget t(item, resolution);
  const RECT& r = item.rcItem;
  t.Fill(r, GetSysColor(COLOR_WINDOW));
  HBITMAP bitmap = LoadBitmapW(GetModuleInstance(), MAKEINTRESOURCEW(bitmap_id));
  BITMAP info{};
  if (bitmap != nullptr && GetObjectW(bitmap, sizeof(info), &info) != 0 && info.bmWidth > 0 && info.bmHeight > 0) {
    // On SVG the rectangle is in twips: the factor is counted in target pixels all the same.
    const int pixel = t.Svg() ? kTwipsPerPixel : 1;
    const int margin = t.Length(8);
    const int room_x = (r.right - r.left - 2 * margin) / pixel, room_y = (r.bottom - r.top - 2 * margin) / pixel;
    // A 100 by 80 item leaves 84 by 64 inside the margins at 96 dpi, so a 32 by 32 bitmap is
    // doubled. The lower bound of 0 covers items smaller than their margins.
    const int factor = std::max(0, std::min(room_x / info.bmWidth, room_y / info.bmHeight));
    if (factor > 0) {
      const int w = info.bmWidth * factor * pixel, h = info.bmHeight * factor * pixel;
      const int x = r.left + (r.right - r.left - w) / 2, y = r.top + (r.bottom - r.top - h) / 2;
      HDC source = CreateCompatibleDC(t.Svg() ? nullptr : item.hDC);
      HGDIOBJ old = SelectObject(source, bitmap);
      if (!t.Svg()) {
        StretchBlt(item.hDC, x, y, w, h, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
      } else {
        // Each row as runs of one colour, one rectangle a run.
        const int cell = factor * pixel;
        for (int row = 0; row < info.bmHeight; ++row) {
          int run = 0;
          // Runs one column past the end to close the last run: colours A, A, B give the runs 0 to
          // 2 and 2 to 3.
          for (int column = 1; column <= info.bmWidth; ++column) {
            const COLORREF colour = GetPixel(source, run, row);
            if (column < info.bmWidth && GetPixel(source, column, row) == colour) continue;
            t.Fill(RECT{x + run * cell, y + row * cell, x + column * cell, y + (row + 1) * cell}, colour);
            run = column;
          }
        }
      }
      // The bitmap must leave the context before DeleteObject can delete it below.
      SelectObject(source, old);
      DeleteDC(source);
    }
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  t.Frame(r, GetSysColor(COLOR_WINDOWFRAME));
  if ((item.itemState & ODS_FOCUS) != 0) DrawItemFocus(item, resolution);
  if (selected) DrawPresetSelectionFrame(item, resolution);
}

void DrawPresetLabel(HWND dialog, int label_id, const DRAWITEMSTRUCT& item) {
  const OwnerDrawTarget t(item, 96);
  // A label shows the caption of the button whose id is 20 lower, or nothing if there is no such
  // button.
  HWND button = GetDlgItem(dialog, label_id - 20);
  WCHAR text[128] = {};
  if (button != nullptr) GetWindowTextW(button, text, 128);
  t.Text(GetDlgItem(dialog, label_id), text, item.rcItem, DT_CENTER | DT_WORDBREAK, GetSysColor(COLOR_WINDOWTEXT));
}

void SelectPicturePreset(HWND dialog, int selected, int redraw, const DRAWITEMSTRUCT* item, int first, int last,
                         UINT resolution) {
  const bool in_range = selected >= first && selected <= last;
  for (int id = first; id <= last; ++id) {
    HWND button = GetDlgItem(dialog, id);
    if (button == nullptr) continue;
    const LONG style = GetWindowLongW(button, GWL_STYLE);
    // Keeps one tab stop in the group: the selected button, or the first when the selection is out
    // of range.
    const bool stop = in_range ? id == selected : id == first;
    const LONG wanted = stop ? (style | WS_TABSTOP) : (style & ~static_cast<LONG>(WS_TABSTOP));
    if (wanted != style) SetWindowLongW(button, GWL_STYLE, wanted);
    InvalidateDialogItem(dialog, id);
  }
  // With an item at hand the frame is drawn at once, besides the repaint requested above.
  if (item != nullptr && static_cast<int>(item->CtlID) == selected) DrawPresetSelectionFrame(*item, resolution);
  if (redraw != 0) InvalidateDialogItem(dialog, redraw);
}

void InvalidateDialogItem(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return;
  RECT r{};
  GetWindowRect(control, &r);
  POINT corner{r.left, r.top};
  ScreenToClient(dialog, &corner);
  // Only the corner is converted; shifting the rectangle by the difference keeps its size.
  OffsetRect(&r, corner.x - r.left, corner.y - r.top);
  // The dialog's area behind the control and the control itself are separate windows' surfaces, so
  // each is invalidated.
  InvalidateRect(dialog, &r, TRUE);
  InvalidateRect(control, nullptr, TRUE);
}

}  // namespace qd
