/*
 * Drives one editor window inside a host window of its own, with nearly all requests sent as
 * messages through Send. Open creates the windows, Load fills the document, ShowWhole settles on a
 * view the component accepts, and the remaining methods type, paint, scroll and measure. The
 * accepted view is kept in view_, and ShowPage and PageCount depend on it, so a view should be
 * chosen before they are called.
 */
#include "hostkit/editor_session.h"

#include "hostkit/pending_messages.h"
#include "qd34.h"

namespace host {
namespace {

constexpr const char16_t* kHostClass = u"WrenfoldHost";
// Wide enough for an A4 page at the screen's resolution, tall enough for most of one.
constexpr RECT kEditorRect = {10, 10, 870, 1010};
constexpr UINT kEditorId = 1;
constexpr WPARAM kBoldRequest = 0x04;
constexpr WPARAM kItalicRequest = 0x08;
constexpr WPARAM kLayOutAtOnce = 2;
constexpr LRESULT kChanged = 2;
constexpr WPARAM kEverySection = 0;
constexpr WPARAM kOpaqueRequest = 0x1;
// The desk shown above and below a page's paper: half the gap between pages.
constexpr int32_t kDeskTwips = 283;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(window, message, wparam, lparam);
}

// Several sessions share the class; the first registers it.
bool EnsureHostClass() {
  WNDCLASSEXW existing = {};
  existing.cbSize = sizeof(existing);
  // Registering a class name twice fails, so an existing registration counts as success.
  if (GetClassInfoExW(nullptr, kHostClass, &existing)) return true;
  WNDCLASSEXW host = {};
  host.cbSize = sizeof(host);
  host.lpfnWndProc = HostProc;
  host.lpszClassName = kHostClass;
  return RegisterClassExW(&host) != 0;
}

}  // namespace

std::unique_ptr<EditorSession> EditorSession::Open(const ComponentLibrary& library, std::string* why) {
  if (!EnsureHostClass()) {
    *why = "the host window class cannot be registered";
    return nullptr;
  }
  HWND parent = CreateWindowExW(0, kHostClass, u"wrenfold host", WS_OVERLAPPEDWINDOW, 0, 0, 900, 1060, nullptr,
                                nullptr, nullptr, nullptr);
  if (!parent) {
    *why = "no host window";
    return nullptr;
  }
  HWND editor = library.CreateEditor(parent, kEditorId, kEditorRect);
  if (!editor) {
    // No session exists yet to own the parent, so it is destroyed here.
    DestroyWindow(parent);
    *why = "CreateWrenfoldW failed (error " + std::to_string(library.TakeError()) + ")";
    return nullptr;
  }
  ShowWindow(parent, SW_SHOW);
  ShowWindow(editor, SW_SHOW);
  SetFocus(editor);
  return std::unique_ptr<EditorSession>(new EditorSession(library, parent, editor));
}

const char* Describe(ViewKind view) {
  switch (view) {
    case ViewKind::kPageView:
      return "page view";
    case ViewKind::kTextWidth:
      return "no page view: lines wrap at the A4 text width, the window scrolls";
    case ViewKind::kScrollingWindow:
      return "no page view: lines wrap at the window, sized to the A4 text width";
    case ViewKind::kFixedWindow:
      return "no view modes: the text is cut at the window's height";
  }
  return "";
}

// view_ changes only when the component answers 1, so after a refusal it still names the view in
// force. The fixed window has no mode to ask for and always answers false.
bool EditorSession::TryView(ViewKind view) {
  unsigned bits = 0;
  switch (view) {
    case ViewKind::kPageView:
      bits = kPageViewWithScrollBars;
      break;
    case ViewKind::kTextWidth:
      bits = kTextWidthScrolling;
      break;
    case ViewKind::kScrollingWindow:
      bits = kWrapAtWindowScrolling;
      break;
    case ViewKind::kFixedWindow:
      return false;
  }
  if (Send(QDM_SETVIEWMODE, bits, 0) != 1) return false;
  view_ = view;
  // This view wraps lines at the window's edge, so the window itself has to be given the text
  // width.
  if (view == ViewKind::kScrollingWindow) FitClientWidthToA4Text();
  return true;
}

void EditorSession::ShowWhole(ViewKind preferred) {
  if (TryView(preferred)) return;
  // The fallback order starts at page view whatever was preferred, so a refused preference may be
  // asked for again. If all are refused, view_ keeps its value.
  for (const ViewKind view : {ViewKind::kPageView, ViewKind::kTextWidth, ViewKind::kScrollingWindow}) {
    if (TryView(view)) return;
  }
}

int EditorSession::ScreenDpi() const {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi;
}

// The frame and the scroll bar stay as they are; only the client width changes.
void EditorSession::FitClientWidthToA4Text() {
  const int dpi = ScreenDpi();
  RECT outer = {};
  RECT client = {};
  if (!GetWindowRect(editor_, &outer) || !GetClientRect(editor_, &client)) return;
  // MoveWindow takes the outer width, so the part outside the client area is measured and added to
  // the wanted client width.
  const int frame = (outer.right - outer.left) - (client.right - client.left);
  const int width = MulDiv(kA4TextWidthTwips, dpi, 1440) + frame;
  MoveWindow(editor_, kEditorRect.left, kEditorRect.top, width, kEditorRect.bottom - kEditorRect.top, TRUE);
}

// Only the height changes; the client keeps its width.
void EditorSession::FitClientHeightToPage() {
  INT size[2] = {};
  (void)Send(QDM_GETPAGESIZE, kEverySection, reinterpret_cast<LPARAM>(size));
  RECT outer = {};
  RECT client = {};
  // The size starts as zeros, so a page height that was not filled in leaves the window alone.
  if (size[1] <= 0 || !GetWindowRect(editor_, &outer) || !GetClientRect(editor_, &client)) return;
  // Twips are 1/1440 inch. A page 16838 twips high with 283 twips of desk above and below is 17404
  // twips, or 1160 pixels at 96 dpi.
  const int wanted = MulDiv(size[1] + 2 * kDeskTwips, ScreenDpi(), 1440);
  // The window only grows; one that is already tall enough is not moved.
  if (client.bottom >= wanted) return;
  const int frame = (outer.bottom - outer.top) - client.bottom;
  MoveWindow(editor_, kEditorRect.left, kEditorRect.top, outer.right - outer.left, wanted + frame, TRUE);
}

bool EditorSession::ShowPage(int32_t page) {
  if (view_ != ViewKind::kPageView || page < 1) return false;
  // The height is settled before scrolling, so that the scroll position is set for the final
  // window size.
  FitClientHeightToPage();
  // The top of the page's paper in the scrolled document.
  const auto paper_top = static_cast<int32_t>(Send(QDM_GETPAGETOP, static_cast<WPARAM>(page), 0));
  // A paper top at 17000 scrolls to 16717, leaving the desk strip visible; a top within 283 twips
  // of the start scrolls to 0.
  return Send(QDM_SETSCROLLPOS, 0, paper_top > kDeskTwips ? paper_top - kDeskTwips : 0) != 0;
}

// The editor goes before its parent, and both before the class, which cannot be unregistered while
// a window uses it.
EditorSession::~EditorSession() {
  DestroyWindow(editor_);
  DestroyWindow(parent_);
  // Refused while another session's window still uses the class; the last one succeeds.
  (void)UnregisterClassW(kHostClass, nullptr);
}

LRESULT EditorSession::Send(UINT message, WPARAM wparam, LPARAM lparam) const {
  return SendMessageW(editor_, message, wparam, lparam);
}

// The caret comes first in the pair and the anchor second; equal values leave only a caret.
void EditorSession::Select(int32_t caret, int32_t anchor) {
  INT pair[2] = {caret, anchor};
  (void)Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
}

// The order matters: the text goes in first, the whole of it is selected so that the font reaches
// every character, and the runs are then styled one selection at a time. Clearing undo last keeps
// these steps out of the undo list. Refusals do not stop the load but are recorded in the report.
LoadReport EditorSession::Load(const FormattedText& text, const char16_t* face, int points) {
  LoadReport report;
  report.text_taken = Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.text.c_str())) != 0;
  Select(static_cast<int32_t>(text.text.size()), 0);
  report.font_taken = Send(QDM_SETFONTNAME, static_cast<WPARAM>(points), reinterpret_cast<LPARAM>(face)) != 0;
  for (const StyledRun& run : text.runs) {
    Select(run.start + run.length, run.start);
    const WPARAM request = run.style == RunStyle::kBold ? kBoldRequest : kItalicRequest;
    if (Send(QDM_SETFONTATTRIBUTES, request, 0) == kChanged) {
      ++report.runs_taken;
    } else {
      ++report.runs_refused;
    }
  }
  Select(0, 0);
  ClearUndo();
  return report;
}

bool EditorSession::SetLeftMargin(int32_t twips) {
  RECT margins = {twips, -1, -1, -1};
  return Send(QDM_SETPAGEMARGINS, kLayOutAtOnce, reinterpret_cast<LPARAM>(&margins)) == kChanged;
}

bool EditorSession::AddRunningHead(const char16_t* text) {
  constexpr LPARAM kHeader = 0x1;
  constexpr WPARAM kFirstSection = WPARAM{1} << 16;
  if (Send(QDM_ADDHEADERFOOTER, 0, kHeader) == 0) return false;
  // The header must have been added before its window can be asked for; the text then goes to that
  // window, not to the editor.
  auto* header = reinterpret_cast<HWND>(Send(QDM_GETHEADERFOOTERWINDOW, kFirstSection | kHeader, 0));
  return header != nullptr && SendMessageW(header, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

// Empties the thread's queue and returns without waiting. There is no TranslateMessage, so posted
// key-downs do not produce WM_CHAR here.
void DispatchPostedMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

void EditorSession::PlaceCaret(int32_t position) { Select(position, position); }

void EditorSession::Type(char16_t character) {
  // The component's typing entry is preferred when it is exported; otherwise the character goes in
  // as an ordinary WM_CHAR.
  if (library_.type_text() != nullptr) {
    (void)library_.type_text()(editor_, &character, 1);
    return;
  }
  (void)Send(WM_CHAR, character, 0);
}

void EditorSession::PaintPending() { UpdateWindow(editor_); }

void EditorSession::PaintOwnBackground() { (void)Send(QDM_SETSTYLEOPTIONS, kOpaqueRequest, 0); }

void EditorSession::RepaintAll() {
  // UpdateWindow paints only what is invalid, so the whole client area is invalidated first; FALSE
  // asks for no background erase.
  InvalidateRect(editor_, nullptr, FALSE);
  UpdateWindow(editor_);
}

void EditorSession::ClearUndo() { (void)Send(QDM_CLEARUNDO, 0, 0); }

int32_t EditorSession::DocumentLength() const { return static_cast<int32_t>(Send(QDM_GETDOCUMENTLENGTH, 0, 0)); }

int32_t EditorSession::LineCount() const { return static_cast<int32_t>(Send(QDM_GETLINECOUNT, 0, 0)); }

int32_t EditorSession::ParagraphCount() const { return static_cast<int32_t>(Send(QDM_GETPARAGRAPHCOUNT, 0, 0)); }

int32_t EditorSession::PageCount() const {
  if (view_ == ViewKind::kPageView) {
    const int32_t lines = LineCount();
    // Lines count from 0 in this request, so lines - 1 is the last line, and its page number is
    // the page count.
    return lines > 0 ? static_cast<int32_t>(Send(QDM_PAGEFROMLINE, 0, lines - 1)) : 0;
  }
  const int32_t height = TextHeight();
  // Rounds up: a text one twip taller than a page's text area counts as two pages, and an empty
  // height as none.
  return height > 0 ? (height + kA4TextHeightTwips - 1) / kA4TextHeightTwips : 0;
}

int32_t EditorSession::PrintedPageCount() const {
  return static_cast<int32_t>(Send(QDM_GETPAGECOUNT, 0, 0));
}

int32_t EditorSession::TextHeight() const { return static_cast<int32_t>(Send(QDM_GETTEXTHEIGHT, 0, 0)); }

bool EditorSession::DocumentMemory(int64_t* bytes, int64_t* characters) const {
  if (library_.document_memory() == nullptr) return false;
  int64_t parts[7] = {};
  // Any answer but seven filled parts is a failure, and the outputs are then left unwritten.
  if (library_.document_memory()(editor_, parts, 7) != 7) return false;
  *characters = parts[0];
  *bytes = 0;
  // Part 0 is the character count, so only parts 1 to 6 are added up as bytes.
  for (int i = 1; i < 7; ++i) *bytes += parts[i];
  return true;
}

// A plausibility test, not proof: 10,000 characters in 30 paragraphs need more than 50 lines to
// pass. A document in which each paragraph fits on one line fails the first condition.
bool EditorSession::LinesLookLaidOut() const {
  constexpr int32_t kLongestLine = 200;
  const int32_t lines = LineCount();
  return lines > ParagraphCount() && lines > DocumentLength() / kLongestLine;
}

char16_t EditorSession::CharAt(int32_t position) const {
  return static_cast<char16_t>(Send(QDM_GETCHARAT, 0, position));
}

}  // namespace host
