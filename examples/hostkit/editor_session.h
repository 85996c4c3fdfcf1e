// One editor window as a host drives it: a visible host window of its own with the editor
// window inside, talked to by messages (and, for typing, by the component's test entry point
// while keyboard input is not built). A new editor window shows only what fits its height
// (view mode 0x0800), so after loading the session asks for a view that lays out the whole
// document: page view or the view without a mode bit (lines wrap at the section's A4 text
// width, the window scrolls), else lines that wrap at the window with vertical scrolling,
// the window then sized to the A4 text width. The session owns both windows; the ComponentLibrary must
// outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hostkit/component_library.h"
#include "hostkit/formatted_text.h"

namespace host {

// The A4 text area of the component's default section: the page less 2 cm on every side.
constexpr int32_t kA4TextWidthTwips = 9638;
constexpr int32_t kA4TextHeightTwips = 14570;
constexpr int32_t kA4LeftMarginTwips = 1134;

enum class ViewKind {
  kPageView,        // pages, lines wrap at the section's text width
  kTextWidth,       // no pages; lines wrap at the section's text width, the window scrolls
  kScrollingWindow, // lines wrap at the window, which scrolls vertically
  kFixedWindow,     // the component's first view: the text is cut at the window's height
};

const char* Describe(ViewKind view);

struct LoadReport {
  bool text_taken = false;      // WM_SETTEXT answered success
  bool font_taken = false;      // the whole text took the face and size
  int32_t runs_taken = 0;       // runs whose attribute message answered "changed"
  int32_t runs_refused = 0;
};

// Dispatches every message posted to this thread, as a host's message loop would between
// two inputs.
void DispatchPostedMessages();

class EditorSession {
 public:
  // Null with *why set when a window cannot be made.
  static std::unique_ptr<EditorSession> Open(const ComponentLibrary& library, std::string* why);
  ~EditorSession();
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  HWND editor() const { return editor_; }
  ViewKind view() const { return view_; }

  // Sets the text, the face and size of all of it, then the runs; drops the undo steps
  // the formatting made, so that what stays is the document and its layout.
  LoadReport Load(const FormattedText& text, const char16_t* face, int points);
  // Switches to a view that lays out the whole document, `preferred` first (page view or
  // the text-width view), then the others in the order above. Call it before Load: a window
  // that cut its text at its height keeps it cut. To load into page view, load in the
  // text-width view first: a format change there moves the following blocks, where in page
  // view it paginates every following line again.
  void ShowWhole(ViewKind preferred);
  // Changes the left margin of every section with an immediate layout of the whole
  // document; false when the component reports no change.
  bool SetLeftMargin(int32_t twips);
  // Gives every section one header holding `text` (a running head on every page); false
  // when the component makes no header window.
  bool AddRunningHead(const char16_t* text);

  void PlaceCaret(int32_t position);
  // Types one character at the caret with its reformat: through the component's typing
  // entry point when it exports one, else as a keyboard would deliver it (WM_CHAR).
  void Type(char16_t character);
  // A backspace as the keyboard delivers it; nothing happens while the component has no
  // deletion road for typed keys.
  void Backspace() { (void)Send(WM_CHAR, u'\b', 0); }
  // Paints what the last change left invalid, then everything.
  void PaintPending();
  // Has the window paint its own background (the opaque style option) instead of showing
  // the parent's through it: what a host asks for before it takes pictures of the window.
  void PaintOwnBackground();
  void RepaintAll();
  void ClearUndo();

  int32_t DocumentLength() const;
  int32_t LineCount() const;
  int32_t ParagraphCount() const;
  // In page view the page of the last line; in the other views the text height in A4 text
  // heights (rounded up); 0 when the component reports neither.
  int32_t PageCount() const;
  // The total text height in twips (0 when not reported).
  int32_t TextHeight() const;
  // The pages the printing layout counts (QDM_GETPAGECOUNT).
  int32_t PrintedPageCount() const;
  // Page view only: makes the client tall enough for a whole page with some desk above and
  // below it, and scrolls the 1-based page's paper to the top; false outside page view.
  bool ShowPage(int32_t page);
  // The exact bytes of the document's store and layout and its length, from the
  // component's accounting entry point; false when it exports none.
  bool DocumentMemory(int64_t* bytes, int64_t* characters) const;
  // Whether the line count is that of laid-out text: more lines than paragraphs, and more
  // than the text could fill at 200 characters a line, which no line of 12 pt text on the
  // A4 width holds. Text that was never laid out has one line entry per paragraph.
  bool LinesLookLaidOut() const;
  char16_t CharAt(int32_t position) const;

 private:
  EditorSession(const ComponentLibrary& library, HWND parent, HWND editor)
      : library_(library), parent_(parent), editor_(editor) {}
  LRESULT Send(UINT message, WPARAM wparam, LPARAM lparam) const;
  void Select(int32_t caret, int32_t anchor);
  bool TryView(ViewKind view);
  void FitClientWidthToA4Text();
  void FitClientHeightToPage();
  int ScreenDpi() const;

  const ComponentLibrary& library_;
  HWND parent_;
  HWND editor_;
  ViewKind view_ = ViewKind::kFixedWindow;
};

}  // namespace host
