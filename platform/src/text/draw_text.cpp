// DrawTextW: lines of text in a rectangle, for dialogs and controls. Lines break at line
// feeds, and with DT_WORDBREAK at break opportunities between words that would overflow the
// rectangle; '&' marks a mnemonic and is removed ("&&" is one '&') unless DT_NOPREFIX.
// DT_END_ELLIPSIS cuts a line that does not fit and ends it with "...". DT_VCENTER and
// DT_BOTTOM apply to single lines. Each line is drawn with ExtTextOutW from the top left.
#include <algorithm>
#include <string>
#include <vector>

#include "qdwin/gdi.h"
#include "text/c_boundary.h"

namespace {

int Width(HDC dc, const std::u16string& text) {
  SIZE size{};
  if (text.empty() || !GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size)) return 0;
  return size.cx;
}

std::u16string StripPrefixes(std::u16string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;  // "&x" shows x; "&&" shows &
    out.push_back(text[i]);
  }
  return out;
}

// Breaks one paragraph into lines no wider than width, at blanks where it can.
void WrapParagraph(HDC dc, const std::u16string& paragraph, int width, std::vector<std::u16string>& lines) {
  std::u16string line;
  size_t i = 0;
  while (i < paragraph.size()) {
    size_t end = paragraph.find(u' ', i);
    if (end == std::u16string::npos) end = paragraph.size();
    const std::u16string word = paragraph.substr(i, end - i);
    const std::u16string candidate = line.empty() ? word : line + u" " + word;
    if (!line.empty() && Width(dc, candidate) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = candidate;
    }
    i = end + 1;
  }
  lines.push_back(line);
}

std::u16string WithEllipsis(HDC dc, std::u16string line, int width) {
  if (Width(dc, line) <= width) return line;
  while (!line.empty() && Width(dc, line + u"...") > width) line.pop_back();
  return line + u"...";
}

int Draw(HDC dc, std::u16string_view text, RECT* rect, UINT format) {
  const std::u16string shown = (format & DT_NOPREFIX) ? std::u16string(text) : StripPrefixes(text);
  const int width = rect->right - rect->left;
  std::vector<std::u16string> lines;
  if (format & DT_SINGLELINE) {
    std::u16string line = shown;
    std::replace(line.begin(), line.end(), u'\n', u' ');
    line.erase(std::remove(line.begin(), line.end(), u'\r'), line.end());
    lines.push_back(line);
  } else {
    size_t start = 0;
    while (start <= shown.size()) {
      size_t end = shown.find(u'\n', start);
      if (end == std::u16string::npos) end = shown.size();
      std::u16string paragraph = shown.substr(start, end - start);
      if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.pop_back();
      if (format & DT_WORDBREAK) {
        WrapParagraph(dc, paragraph, width, lines);
      } else {
        lines.push_back(paragraph);
      }
      start = end + 1;
    }
  }
  if (format & DT_END_ELLIPSIS) {
    for (auto& line : lines) line = WithEllipsis(dc, line, width);
  }
  TEXTMETRICW tm{};
  if (!GetTextMetricsW(dc, &tm)) return 0;
  const int line_height = tm.tmHeight;
  const int height = line_height * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const auto& line : lines) widest = std::max(widest, Width(dc, line));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int y = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - line_height) / 2;
    else if (format & DT_BOTTOM) y = rect->bottom - line_height;
  }
  const UINT old_align = SetTextAlign(dc, TA_LEFT | TA_TOP);
  const UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  for (const auto& line : lines) {
    int x = rect->left;
    const int line_width = Width(dc, line);
    if (format & DT_CENTER) x = rect->left + (width - line_width) / 2;
    else if (format & DT_RIGHT) x = rect->right - line_width;
    ExtTextOutW(dc, x, y, options, rect, line.data(), static_cast<UINT>(line.size()), nullptr);
    y += line_height;
  }
  SetTextAlign(dc, old_align);
  return (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? y - rect->top : height;
}

}  // namespace

QDWIN_API int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  if (text == nullptr || rect == nullptr) return 0;
  if (count < 0) {
    count = 0;
    while (text[count] != 0) ++count;
  }
  return qdwin::text::Guarded<int>(0, [&] {
    return Draw(dc, std::u16string_view(text, static_cast<size_t>(count)), rect, format);
  });
}
