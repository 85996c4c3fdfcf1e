// One editor window as a host drives it: a visible host window of its own with the editor
// window inside, talked to only by messages. The session asks for page view (lines wrap at
// the section's A4 text width); when that is refused, for lines that wrap at the window with
// vertical scrolling, and then sizes the window to the A4 text width. The session owns both
// windows; the ComponentLibrary must outlive it.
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
  // Changes the left margin of every section with an immediate layout of the whole
  // document; false when the component reports no change.
  bool SetLeftMargin(int32_t twips);

  void PlaceCaret(int32_t position);
  // Types one character at the caret as a keyboard would deliver it.
  void Type(char16_t character);
  void Backspace() { Type(u'\b'); }
  // Paints what the last change left invalid, then everything.
  void PaintPending();
  void RepaintAll();
  void ClearUndo();

  int32_t DocumentLength() const;
  int32_t LineCount() const;
  int32_t ParagraphCount() const;
  // 0 when the component reports no pages.
  int32_t PageCount() const;
  // Whether the line count is that of laid-out text: more lines than paragraphs, and more
  // than the text could fill at 200 characters a line, which no line of 12 pt text on the
  // A4 width holds. Text that was never laid out has one line entry per paragraph.
  bool LinesLookLaidOut() const;
  char16_t CharAt(int32_t position) const;

 private:
  EditorSession(HWND parent, HWND editor) : parent_(parent), editor_(editor) {}
  LRESULT Send(UINT message, WPARAM wparam, LPARAM lparam) const;
  void Select(int32_t caret, int32_t anchor);
  void ChooseView();
  void FitClientWidthToA4Text();

  HWND parent_;
  HWND editor_;
  ViewKind view_ = ViewKind::kFixedWindow;
};

}  // namespace host
