// The bullets dialog's owner-drawn buttons: the four kind buttons show a small page of six
// rows (labels and grey bars for the lines of text), the bullet buttons their character.
#include <algorithm>
#include <string>
#include <vector>

#include "core/localized_strings.h"
#include "dialogs/border_preview.h"
#include "dialogs/bullets_dialog.h"
#include "dialogs/owner_draw_target.h"
#include "format/list_labels.h"
#include "render/draw_pens_brushes.h"

namespace qd {
namespace {

constexpr int kInset = 8;
constexpr int kBarGap = 4;
// Bullets and numbers fill the six rows as three labels, each with a bar row below; an outline can
// use all six, the upper bound of the clamp in OutlinePreviewRows.
constexpr int kPreviewRows = 6;

// Text in a face at a height in the target's units, centred in the rectangle as `format` says;
// answers the text's width in the target's units.
int DrawFaceText(const OwnerDrawTarget& target, const std::u16string& text, RECT r, const WCHAR* face, int height,
                 COLORREF colour, UINT format, bool draw) {
  // The zero width tells LabelRow that no label was drawn, so its bar starts at the indent without
  // a gap.
  if (text.empty() || height <= 0) return 0;
  // An SVG target counts 15 units to a font pixel: a height of 300 is measured with a 20-pixel
  // font, and a measured width of 12 pixels is answered as 180.
  const int unit = target.Svg() ? 15 : 1;
  LOGFONTW font{};
  // A negative height asks for the character height rather than the cell height; the minimum of 1
  // matters because 0 would select the font mapper's default size.
  font.lfHeight = -std::max(1, height / unit);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  // Stopping at 31 characters keeps the last element of the zeroed array as the terminator.
  for (int i = 0; i < 31 && face[i] != 0; ++i) font.lfFaceName[i] = face[i];
  HFONT handle = CreateFontIndirectW(&font);
  // Measuring uses a screen DC for both kinds of target, so the width is known even when nothing
  // is drawn or the target has no DC to measure on.
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, handle);
  SIZE size{};
  GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen, &metrics);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  if (draw && !target.Svg()) {
    HDC dc = target.context().dc();
    HGDIOBJ previous = SelectObject(dc, handle);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, previous);
  } else if (draw) {
    // The SVG text is placed by its baseline, so the centring is done here; vertically it is
    // centred whatever `format` says. For a row from 0 to 300, a font 16 pixels high with an
    // ascent of 13 gives top = (300 - 240) / 2 = 30 and a baseline at 30 + 195 = 225.
    const int width = size.cx * unit;
    int x = r.left;
    if ((format & DT_CENTER) != 0) x = (r.left + r.right - width) / 2;
    const int top = (r.top + r.bottom - static_cast<int>(metrics.tmHeight) * unit) / 2;
    const POINT baseline{x, top + static_cast<int>(metrics.tmAscent) * unit};
    const std::u16string name(face);
    (void)SVG_SetFont(target.context().svg(), name.c_str(), static_cast<INT>(name.size()), height, FALSE, FALSE);
    (void)SetSvgFill(target.context().svg(), colour, 255);
    (void)SVG_DrawText(target.context().svg(), text.c_str(), static_cast<INT>(text.size()), baseline, nullptr, 100);
  }
  // Both DCs have their former font back by now; a font must not be deleted while it is selected.
  DeleteObject(handle);
  return size.cx * unit;
}

// The last bullet button alone can have a face of its own, and while that is empty it falls back
// to Symbol like the others.
const WCHAR* BulletFace(const BulletsDialogRecord& r, int button) {
  if (button == kCustomBulletButton) return r.custom_face[0] != 0 ? r.custom_face : u"Symbol";
  return u"Symbol";
}

// Finds the first level that can stand for the list in a preview. A record whose level is 0 counts
// as undefined; a bullet level has numbering type 0 and a character, a numbered one any other
// type. The answer points into `v`, so it lasts only as long as `v` does.
const ListAttributes* FirstDefinedLevel(const ListChangeRecord& v, bool bullets) {
  for (const ListAttributes& level : v.levels) {
    if (level.level == 0) continue;
    if (bullets ? level.numbering_type == 0 && level.bullet_char != 0 : level.numbering_type != 0) return &level;
  }
  return nullptr;
}

struct Page {
  RECT area;
  int row_height;
};

Page PageOf(const OwnerDrawTarget& target, const RECT& r) {
  const int inset = target.Length(kInset);
  Page page{{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset}, 0};
  // Whole division leaves any remainder below the last row: an area 100 high gives rows of 16 and
  // 4 units unused. The minimum of 1 keeps rows from vanishing on a tiny button.
  page.row_height = std::max(1, (page.area.bottom - page.area.top) / kPreviewRows);
  return page;
}

RECT RowOf(const Page& page, int row) {
  const int top = page.area.top + row * page.row_height;
  return RECT{page.area.left, top, page.area.right, top + page.row_height};
}

// The bar of a row from `left` to the right edge, a quarter to three quarters of its height.
void Bar(const OwnerDrawTarget& target, const RECT& row, int left) {
  if (left >= row.right) return;
  const int h = row.bottom - row.top;
  // A row 16 high gets a bar from 4 to 12.
  target.Fill(RECT{left, row.top + h / 4, row.right, row.top + h * 3 / 4}, GetSysColor(COLOR_GRAYTEXT));
}

// Draws a label with its bar behind it and answers where the bar starts; the callers keep that
// value so that the unlabelled rows below line up with the text and not with the label.
int LabelRow(const OwnerDrawTarget& target, const RECT& row, int indent, const std::u16string& label,
             const WCHAR* face) {
  RECT text_rect{row.left + indent, row.top, row.right, row.bottom};
  const int width = DrawFaceText(target, label, text_rect, face, row.bottom - row.top, GetSysColor(COLOR_WINDOWTEXT),
                                 DT_LEFT | DT_VCENTER, true);
  const int left = width > 0 ? text_rect.left + width + target.Length(kBarGap) : row.left + indent;
  Bar(target, row, left);
  return left;
}

// Paints one kind button afresh, background included. The previews read the record's current
// values, so a changed value shows only once the button is drawn again.
void DrawKindButton(const BulletsDialogRecord& r, const DRAWITEMSTRUCT& item, const OwnerDrawTarget& target,
                    const WCHAR* kDialogFace) {
  const RECT& rect = item.rcItem;
  target.Fill(rect, GetSysColor(COLOR_WINDOW));
  target.Frame(rect, GetSysColor(COLOR_WINDOWFRAME));
  const Page page = PageOf(target, rect);
  const int id = static_cast<int>(item.CtlID);
  if (id == kKindNone) {
    // The buffer starts zeroed, so if nothing is loaded the text is empty and DrawFaceText draws
    // nothing.
    WCHAR none[64] = {};
    (void)LoadLocalizedString(56, none, 64, static_cast<uint16_t>(r.header.language), r.header.string_module);
    DrawFaceText(target, none, page.area, kDialogFace, page.row_height, GetSysColor(COLOR_WINDOWTEXT),
                 DT_CENTER | DT_VCENTER, true);
    return;
  }
  if (id == kKindBullets) {
    uint16_t bullet = 0;
    const WCHAR* face = u"Symbol";
    // A chosen bullet button takes precedence over the level's own bullet. Its id must be 204 to
    // 208, which gives index 0 to 4; with no button chosen the first bullet level supplies both
    // character and face.
    if (r.bullet_button != 0) {
      bullet = r.bullets[r.bullet_button - kFirstBulletButton];
      face = BulletFace(r, r.bullet_button);
    } else if (const ListAttributes* level = FirstDefinedLevel(r.values, true)) {
      bullet = level->bullet_char;
      face = level->bullet_font[0] != 0 ? level->bullet_font : u"Symbol";
    }
    int left = page.area.left;
    for (int row = 0; row < kPreviewRows; ++row) {
      const RECT line = RowOf(page, row);
      // Rows 0, 2 and 4 carry the bullet and the rows between continue at its text edge. Without a
      // bullet character all six are plain bars from the page's left edge.
      if (row % 2 == 0 && bullet != 0) left = LabelRow(target, line, 0, std::u16string(1, bullet), face);
      else Bar(target, line, left);
    }
    return;
  }
  if (id == kKindNumbers) {
    int left = page.area.left;
    for (int row = 0; row < kPreviewRows; ++row) {
      const RECT line = RowOf(page, row);
      // Rows 0, 2 and 4 ask for labels 0, 1 and 2.
      if (row % 2 == 0) left = LabelRow(target, line, 0, NumberPreviewLabel(r.values, row / 2), kDialogFace);
      else Bar(target, line, left);
    }
    return;
  }
  const std::vector<std::u16string> rows = OutlinePreviewRows(r.values);
  const bool spaced = rows.size() < 4;
  int left = page.area.left;
  for (int line_index = 0; line_index < kPreviewRows; ++line_index) {
    const RECT line = RowOf(page, line_index);
    const size_t row = spaced ? static_cast<size_t>(line_index / 2) : static_cast<size_t>(line_index);
    const bool labelled = spaced ? line_index % 2 == 0 : true;
    if (labelled && row < rows.size()) {
      // Each deeper level is indented by another 4 lengths, so the third label starts 8 in.
      left = LabelRow(target, line, target.Length(4) * static_cast<int>(row), rows[row], kDialogFace);
    } else {
      Bar(target, line, left);
    }
  }
}

void DrawBulletButton(const BulletsDialogRecord& r, const DRAWITEMSTRUCT& item, const OwnerDrawTarget& target) {
  const RECT& rect = item.rcItem;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  target.Fill(rect, GetSysColor(disabled ? COLOR_BTNFACE : COLOR_WINDOW));
  target.Frame(rect, GetSysColor(COLOR_WINDOWFRAME));
  const int id = static_cast<int>(item.CtlID);
  const uint16_t character = r.bullets[id - kFirstBulletButton];
  // On a button too low for this margin the height is zero or less, and DrawFaceText then draws no
  // character.
  const int height = (rect.bottom - rect.top) - target.Length(10);
  if (character != 0) {
    DrawFaceText(target, std::u16string(1, character), rect, BulletFace(r, id), height,
                 GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT), DT_CENTER | DT_VCENTER, true);
  }
}

}  // namespace

std::u16string NumberPreviewLabel(const ListChangeRecord& values, int row) {
  const ListAttributes* from = &values.record;
  // The edited record is used if its type is a number style, 3 to 7; otherwise the first numbered
  // level supplies start number and affixes as well as the style.
  if (from->numbering_type < 3 || from->numbering_type > 7) {
    const ListAttributes* level = FirstDefinedLevel(values, false);
    if (level != nullptr) from = level;
  }
  // The level found may itself have a type outside 3 to 7, and there may be no level at all, so
  // the style is checked again and falls back to 3.
  const int style = from->numbering_type >= 3 && from->numbering_type <= 7 ? from->numbering_type : 3;
  // The start is read as unsigned 16-bit and 0 counts as 1; a start of 5 gives the numbers 5, 6
  // and 7 for rows 0 to 2.
  const int start = std::max<int>(1, static_cast<uint16_t>(from->start_number));
  std::u16string text;
  FormatListNumberWithAffixes(start + row, style, from->number_prefix, from->number_suffix, &text);
  return text;
}

std::vector<std::u16string> OutlinePreviewRows(const ListChangeRecord& values) {
  // The highest defined level decides the count, gaps included: with only the first and fifth
  // defined there are five rows, the undefined ones shown with the default start and style.
  int highest = 0;
  for (int i = 0; i < kListLevelRecords; ++i) {
    if (values.levels[i].level != 0) highest = i + 1;
  }
  const int n = std::clamp(highest, 3, 6);
  std::vector<std::u16string> rows;
  std::u16string above;
  for (int i = 0; i < n; ++i) {
    const ListAttributes& level = values.levels[i];
    // Each label begins with the whole label above, so levels that all format as 1 without affixes
    // of their own read 1., 1.1. and 1.1.1.
    std::u16string text = above;
    if (level.number_prefix[0] != 0 && level.number_prefix[0] != 1) {
      text += FixedFieldText(level.number_prefix, kListAffixLength);
    }
    const int start = level.start_number == 0 ? 1 : static_cast<uint16_t>(level.start_number);
    const int style = level.numbering_type >= 3 && level.numbering_type <= 7 ? level.numbering_type : 3;
    FormatListNumber(start, style, &text);
    // An empty suffix means the default full stop, while a first character of 1 means no suffix at
    // all; the prefix has no default, so there both leave the label without one.
    if (level.number_suffix[0] == 0) text += u".";
    else if (level.number_suffix[0] != 1) text += FixedFieldText(level.number_suffix, kListAffixLength);
    rows.push_back(text);
    above = text;
  }
  return rows;
}

// Draws one button in layers: the content, then the selection frame if the record names this
// button, then the focus mark. Other control ids are left untouched.
void DrawBulletsItem(HWND dialog, const BulletsDialogRecord& r, const DRAWITEMSTRUCT& item, UINT resolution) {
  const OwnerDrawTarget target(item, resolution);
  LOGFONTW font{};
  auto* handle = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  // The kind previews take just the face name from the dialog's font; the size comes from the row
  // height.
  if (handle == nullptr || GetObjectW(handle, sizeof(font), &font) == 0) GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
  const int id = static_cast<int>(item.CtlID);
  // A pure focus change skips repainting the content. An action with none of the three known bits
  // set counts as a full drawing, so such a caller still gets the button.
  const bool whole = (item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0 || (item.itemAction & 0x7) == 0;
  if (id >= kKindNone && id <= kKindOutline) {
    if (whole) DrawKindButton(r, item, target, font.lfFaceName);
    if (r.kind_button == id) DrawPresetSelectionFrame(item, resolution);
  } else if (id >= kFirstBulletButton && id <= kCustomBulletButton) {
    if (whole) DrawBulletButton(r, item, target);
    if (r.bullet_button == id) DrawPresetSelectionFrame(item, resolution);
  } else {
    return;
  }
  if ((item.itemState & ODS_FOCUS) != 0) DrawItemFocus(item, resolution);
}

}  // namespace qd
