// "SysMonthCal32": one month of days in a grid of six weeks (Sunday first) under a title with
// the month and year and a step to the previous and the next month.
//
// State: the month shown and the chosen day, or none (a new calendar has none and shows
// today's month). MCM_SETCURSEL chooses a day and shows its month; MCM_GETCURSEL answers
// FALSE while none is chosen. A click on a day (of the shown month or one of the days of
// its neighbours in the grid) chooses it and tells the parent WM_NOTIFY MCN_SELCHANGE, then
// MCN_SELECT; the arrow keys move the choice by a day or a week and Page Up / Page Down by a
// month (MCN_SELCHANGE), Enter and Space confirm it (MCN_SELECT). The size it needs is
// measured in its font (MCM_GETMINREQRECT); MCS_NOTODAY leaves out the today line.
#include <algorithm>
#include <chrono>
#include <string>

#include "kernel/civil_days.h"
#include "qdwin/kernel.h"
#include "user/control_paint.h"

namespace qdwin::user {
namespace {

using kernel::CivilFromDays;
using kernel::DaysFromCivil;
using kernel::DaysInMonth;

// Draws a month grid and turns clicks, keys and MCM_ messages into changes of one CalendarState
// per control. Days are handled as plain day counts, so moving by a day or week is addition, and
// calendar dates appear only at the edges: titles, month steps and SYSTEMTIME values. Measure
// supplies the geometry to painting, clicking and the size query alike, so the three agree. User
// choices pass through Choose, which updates the state before it tells the parent; the parent may
// destroy the control in that call.
constexpr int kMargin = 4;
// Six rows fit every month: a 31-day month that starts on a Saturday needs 6 + 31 = 37 cells, more
// than five rows hold.
constexpr int kWeeks = 6;

// `chosen_day` means something only while `chosen` is set. The shown month is kept apart from it,
// because the title arrows turn the page without moving the choice.
struct CalendarState {
  int64_t shown_year = 1970;
  unsigned shown_month = 1;
  bool chosen = false;
  int64_t chosen_day = 0;  // days since 1970-01-01
};

// Pixel sizes, computed afresh from the control's font at each use, so a font change leaves
// nothing stale.
struct Layout {
  int cell_width;
  int cell_height;
  int title_height;
  int grid_top;  // first week row, below the weekday row
  int width;
  int height;
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

int64_t Today() {
  using namespace std::chrono;
  return duration_cast<days>(system_clock::now().time_since_epoch()).count();
}

// Sunday is 0. The second `+ 7` handles days before 1970, where % gives a negative remainder: day
// -5 gives -1, then 6, a Saturday.
int Weekday(int64_t day) { return static_cast<int>(((day + 4) % 7 + 7) % 7); }  // 1970-01-01 was a Thursday

void Show(CalendarState* s, int64_t day) {
  const kernel::CivilDate date = CivilFromDays(day);
  s->shown_year = date.year;
  s->shown_month = date.month;
}

// The Sunday on or before the 1st. January 1970 starts on day 0, a Thursday (4), so its grid
// begins at day -4, 28 December 1969.
int64_t FirstCell(const CalendarState& s) {
  const int64_t first = DaysFromCivil(s.shown_year, s.shown_month, 1);
  return first - Weekday(first);
}

// Without a DC the metrics stay zero and the 16 by 16 fallback applies: cells are 24 by 20, the
// title is 24 high, the grid starts at 4 + 24 + 20 = 48, and the whole is 176 by 172, or 192 high
// with the today line.
Layout Measure(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  TEXTMETRICW metrics{};
  SIZE digits{16, 16};
  if (dc != nullptr) {
    HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
    GetTextMetricsW(dc, &metrics);
    GetTextExtentPoint32W(dc, u"00", 2, &digits);
    // The old font goes back before the DC is released, so the control's font is not left selected
    // in it.
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
  }
  const int line = std::max<int>(metrics.tmHeight, digits.cy);
  Layout layout{};
  layout.cell_width = std::max<int>(digits.cx, 3 * metrics.tmAveCharWidth) + 8;
  layout.cell_height = line + 4;
  layout.title_height = line + 8;
  layout.grid_top = kMargin + layout.title_height + layout.cell_height;
  layout.width = 7 * layout.cell_width + 2 * kMargin;
  layout.height = layout.grid_top + kWeeks * layout.cell_height + kMargin;
  if ((Style(hwnd) & MCS_NOTODAY) == 0) layout.height += layout.cell_height;
  return layout;
}

SYSTEMTIME TimeOf(int64_t day) {
  const kernel::CivilDate date = CivilFromDays(day);
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(date.year);
  time.wMonth = static_cast<WORD>(date.month);
  time.wDay = static_cast<WORD>(date.day);
  time.wDayOfWeek = static_cast<WORD>(Weekday(day));
  return time;
}

// The month is checked before DaysInMonth is asked about it, so that call gets only 1 to 12. 30
// February fails on the day test. `day` is written only on success, and the weekday and time
// fields are ignored.
bool DayOf(const SYSTEMTIME* time, int64_t* day) {
  if (time == nullptr || time->wYear < 1601 || time->wYear > 30827 || time->wMonth < 1 || time->wMonth > 12 ||
      time->wDay < 1 || time->wDay > DaysInMonth(time->wYear, time->wMonth)) {
    return false;
  }
  *day = DaysFromCivil(time->wYear, time->wMonth, time->wDay);
  return true;
}

// Reports `chosen_day`, so call it only with a day chosen. Start and end are the same, as one day
// is selected at a time. The structure can live on the stack because SendMessageW returns only
// after the parent has handled it.
void Notify(HWND hwnd, const CalendarState& s, UINT code) {
  HWND parent = GetParent(hwnd);
  if (parent == nullptr) return;
  NMSELCHANGE change{};
  change.nmhdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
  change.stSelStart = TimeOf(s.chosen_day);
  change.stSelEnd = change.stSelStart;
  SendMessageW(parent, WM_NOTIFY, change.nmhdr.idFrom, reinterpret_cast<LPARAM>(&change));
}

void Choose(HWND hwnd, CalendarState* s, int64_t day) {
  s->chosen = true;
  s->chosen_day = day;
  Show(s, day);
  InvalidateRect(hwnd, nullptr, TRUE);
  // The notification comes last: the parent's handler may ask for the new selection, or destroy
  // the control, and nothing here touches the state afterwards.
  Notify(hwnd, *s, MCN_SELCHANGE);
}

void StepMonth(CalendarState* s, int by) {
  // Counting months from year 0 makes the year carry itself. One step back from January 1970 is
  // 1970 * 12 + 0 - 1 = 23639, which splits into year 1969 and remainder 11, December.
  int64_t month = s->shown_year * 12 + (s->shown_month - 1) + by;
  s->shown_year = month / 12;
  s->shown_month = static_cast<unsigned>(month % 12) + 1;
}

// A null picture asks for the user's short date format, as the today line does; a failed
// conversion gives an empty string, which draws nothing.
std::u16string Picture(int64_t day, LPCWSTR picture) {
  const SYSTEMTIME time = TimeOf(day);
  WCHAR text[64] = {};
  if (GetDateFormatW(LOCALE_USER_DEFAULT, 0, &time, picture, text, 64) == 0) return {};
  return text;
}

void Paint(HWND hwnd, const CalendarState& s, HDC dc) {
  const Layout layout = Measure(hwnd);
  RECT client;
  GetClientRect(hwnd, &client);
  FillColour(dc, client, GetSysColor(COLOR_WINDOW));
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  const COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
  const int64_t first_of_month = DaysFromCivil(s.shown_year, s.shown_month, 1);
  RECT title{kMargin, kMargin, client.right - kMargin, kMargin + layout.title_height};
  FillColour(dc, title, GetSysColor(COLOR_BTNFACE));
  DrawControlText(dc, hwnd, Picture(first_of_month, u"MMMM yyyy"), title, DT_CENTER | DT_VCENTER | DT_SINGLELINE, text);
  DrawControlText(dc, hwnd, u"<", title, DT_LEFT | DT_VCENTER | DT_SINGLELINE, text);
  DrawControlText(dc, hwnd, u">", title, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, text);
  const int64_t first = FirstCell(s);
  for (int column = 0; column < 7; ++column) {
    RECT cell{kMargin + column * layout.cell_width, kMargin + layout.title_height,
              kMargin + (column + 1) * layout.cell_width, layout.grid_top};
    // The heading is formatted from the dates of the first row, so it always matches the columns
    // and follows the user's language.
    DrawControlText(dc, hwnd, Picture(first + column, u"ddd").substr(0, 2), cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                    grey);
  }
  for (int at = 0; at < 7 * kWeeks; ++at) {
    const int64_t day = first + at;
    // `at % 7` is the column and `at / 7` the row: cell 16 sits in column 2 of row 2, both counted
    // from 0.
    RECT cell{kMargin + at % 7 * layout.cell_width, layout.grid_top + at / 7 * layout.cell_height,
              kMargin + (at % 7 + 1) * layout.cell_width, layout.grid_top + (at / 7 + 1) * layout.cell_height};
    const bool chosen = s.chosen && day == s.chosen_day;
    if (chosen) FillColour(dc, cell, GetSysColor(COLOR_HIGHLIGHT));
    // Comparing the month alone is enough, since 42 days cannot reach the same month of another
    // year.
    const bool own = CivilFromDays(day).month == s.shown_month;
    const COLORREF colour = chosen ? GetSysColor(COLOR_HIGHLIGHTTEXT) : own ? text : grey;
    DrawControlText(dc, hwnd, std::u16string(Picture(day, u"d")), cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE, colour);
  }
  if ((Style(hwnd) & MCS_NOTODAY) == 0) {
    RECT today{kMargin, layout.grid_top + kWeeks * layout.cell_height, client.right - kMargin,
               layout.grid_top + (kWeeks + 1) * layout.cell_height};
    DrawControlText(dc, hwnd, Picture(Today(), nullptr), today, DT_LEFT | DT_VCENTER | DT_SINGLELINE, text);
  }
}

void Click(HWND hwnd, CalendarState* s, int x, int y) {
  const Layout layout = Measure(hwnd);
  // In the title, one cell's width at either end steps the month; a click between them changes
  // nothing but still repaints.
  if (y >= kMargin && y < kMargin + layout.title_height) {
    RECT client;
    GetClientRect(hwnd, &client);
    if (x < kMargin + layout.cell_width) StepMonth(s, -1);
    else if (x >= client.right - kMargin - layout.cell_width) StepMonth(s, 1);
    InvalidateRect(hwnd, nullptr, TRUE);
    return;
  }
  // Keeps `at` below within 0 to 41; clicks on the weekday row, the margins or the today line end
  // here.
  if (x < kMargin || x >= kMargin + 7 * layout.cell_width || y < layout.grid_top ||
      y >= layout.grid_top + kWeeks * layout.cell_height) {
    return;
  }
  // With 24 by 20 cells and the grid at 48, a click at (60, 95) is row 47 / 20 = 2 and column 56 /
  // 24 = 2, so cell 16.
  const int at = (y - layout.grid_top) / layout.cell_height * 7 + (x - kMargin) / layout.cell_width;
  Choose(hwnd, s, FirstCell(*s) + at);
  // Choose has just called the parent, so the state is read again only if the window still exists.
  if (IsWindow(hwnd)) Notify(hwnd, *s, MCN_SELECT);
}

void Key(HWND hwnd, CalendarState* s, UINT key) {
  // With nothing chosen, keys count from the 1st of the shown month, so Right then picks the 2nd.
  const int64_t from = s->chosen ? s->chosen_day : DaysFromCivil(s->shown_year, s->shown_month, 1);
  switch (key) {
    case VK_LEFT: Choose(hwnd, s, from - 1); break;
    case VK_RIGHT: Choose(hwnd, s, from + 1); break;
    case VK_UP: Choose(hwnd, s, from - 7); break;
    case VK_DOWN: Choose(hwnd, s, from + 7); break;
    case VK_PRIOR:
    case VK_NEXT: {
      const kernel::CivilDate date = CivilFromDays(from);
      int64_t month = date.year * 12 + (date.month - 1) + (key == VK_NEXT ? 1 : -1);
      const int64_t year = month / 12;
      const auto number = static_cast<unsigned>(month % 12) + 1;
      // The day is cut to the length of the new month: Page Up from 31 March lands on 28 or 29
      // February.
      Choose(hwnd, s, DaysFromCivil(year, number, std::min(date.day, DaysInMonth(year, number))));
      break;
    }
    case VK_RETURN:
    case VK_SPACE:
      if (s->chosen) Notify(hwnd, *s, MCN_SELECT);
      break;
    default: break;
  }
}

}  // namespace

LRESULT CALLBACK MonthCalendarProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  CalendarState* state = ControlStateFor<CalendarState>(hwnd, message);
  if (state == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_CREATE: Show(state, Today()); return 0;
    case MCM_SETCURSEL: {
      int64_t day = 0;
      // An invalid date leaves the earlier choice and the shown month as they were.
      if (!DayOf(reinterpret_cast<const SYSTEMTIME*>(lparam), &day)) return FALSE;
      // Set directly and not through Choose, so a selection made by the program sends the parent
      // no MCN_SELCHANGE.
      state->chosen = true;
      state->chosen_day = day;
      Show(state, day);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case MCM_GETCURSEL:
      if (!state->chosen || lparam == 0) return FALSE;
      *reinterpret_cast<SYSTEMTIME*>(lparam) = TimeOf(state->chosen_day);
      return TRUE;
    case MCM_GETMINREQRECT: {
      if (lparam == 0) return FALSE;
      const Layout layout = Measure(hwnd);
      *reinterpret_cast<RECT*>(lparam) = RECT{0, 0, layout.width, layout.height};
      return TRUE;
    }
    case WM_LBUTTONDOWN:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      // SetFocus sends messages whose handlers may destroy this window, so it is checked before
      // the state is used.
      if (!IsWindow(hwnd)) return 0;
      Click(hwnd, state, GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      return 0;
    case WM_KEYDOWN: Key(hwnd, state, static_cast<UINT>(wparam)); return 0;
    // Asks a dialog to pass the arrow keys here instead of moving the focus with them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // Claims the background is erased; Paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    default:
      if (IsPaintMessage(message)) return PaintControl(hwnd, message, wparam, [&](HDC dc) { Paint(hwnd, *state, dc); });
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace qdwin::user
