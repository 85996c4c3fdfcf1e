// The main job: a host program that loads the component the way any host does (LoadLibraryW,
// GetProcAddress), fills an editor window with a real book, has it laid out, types a
// character in the middle, repaints, and reports what it found and how long each step took.
// Usage: wrenfold_host [book.txt]; without an argument it reads the book kept in examples/texts.
#include <cstdio>
#include <string>

#include "hostkit/book_text.h"
#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "hostkit/heap_meter.h"
#include "hostkit/stopwatch.h"
#include "qd34.h"

namespace {

constexpr const char16_t* kFace = u"Liberation Serif";
constexpr int kPoints = 12;
constexpr char16_t kTyped = u'x';

// 1234567 as "1,234,567".
std::string Grouped(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return value < 0 ? "-" + digits : digits;
}

std::string Title(const host::FormattedText& book) {
  const size_t end = book.text.find(u'\n');
  std::string title;
  for (size_t i = 0; i < end && i < 60; ++i) title += book.text[i] < 128 ? static_cast<char>(book.text[i]) : '?';
  return title;
}

void ReportBook(const host::FormattedText& book) {
  std::printf("book: %s, %s characters in %s paragraphs; %d headings in bold, %d italic runs\n", Title(book).c_str(),
              Grouped(static_cast<long long>(book.text.size())).c_str(), Grouped(book.paragraphs).c_str(),
              book.CountRuns(host::RunStyle::kBold), book.CountRuns(host::RunStyle::kItalic));
}

bool Load(host::EditorSession& session, const host::FormattedText& book) {
  const host::Stopwatch watch;
  const host::LoadReport report = session.Load(book, kFace, kPoints);
  const double load_ms = watch.Milliseconds();
  const int32_t length = session.DocumentLength();
  std::printf("load: %.1f ms for text, face and runs; %s of %s characters arrived, %d of %zu runs formatted\n", load_ms,
              Grouped(length).c_str(), Grouped(static_cast<long long>(book.text.size())).c_str(), report.runs_taken,
              book.runs.size());
  if (!report.text_taken || length <= 0) {
    std::fprintf(stderr, "wrenfold_host: the editor window did not take the text\n");
    return false;
  }
  return true;
}

void ReportLayout(host::EditorSession& session) {
  // Two margin changes: the first lays out at a slightly other width, the second at A4 again.
  (void)session.SetLeftMargin(host::kA4LeftMarginTwips + 1);
  const host::Stopwatch watch;
  const bool relaid = session.SetLeftMargin(host::kA4LeftMarginTwips);
  const double layout_ms = watch.Milliseconds();
  const int32_t lines = session.LineCount();
  const int32_t paragraphs = session.ParagraphCount();
  const int32_t pages = session.PageCount();
  std::printf("layout: %s lines on %s page%s (%s); full layout %.1f ms\n", Grouped(lines).c_str(),
              Grouped(pages).c_str(), pages == 1 ? "" : "s",
              host::Describe(session.view()), layout_ms);
  if (!session.LinesLookLaidOut() || !relaid) {
    std::printf("  note: the text was not laid out (%s paragraphs give %s lines%s)\n", Grouped(paragraphs).c_str(),
                Grouped(lines).c_str(), relaid ? "" : "; the margin change was not taken");
  }
}

void ReportTyping(host::EditorSession& session) {
  const int32_t middle = session.DocumentLength() / 2;
  const int32_t length = session.DocumentLength();
  session.PlaceCaret(middle);
  session.PaintPending();
  const host::Stopwatch typing;
  session.Type(kTyped);
  session.PaintPending();
  const double typing_ms = typing.Milliseconds();
  const bool typed = session.DocumentLength() == length + 1 && session.CharAt(middle) == kTyped;
  const host::Stopwatch painting;
  session.RepaintAll();
  const double repaint_ms = painting.Milliseconds();
  if (typed) {
    std::printf("typing a character in the middle: %.2f ms with its repaint; full repaint %.2f ms\n", typing_ms,
                repaint_ms);
    session.Backspace();
  } else {
    std::printf("typing a character in the middle: not taken (the document did not change); full repaint %.2f ms\n",
                repaint_ms);
  }
}

void ReportMemory(const host::EditorSession& session, int64_t growth) {
  int64_t bytes = 0;
  int64_t characters = 0;
  std::string exact = "no exact count exported";
  if (session.DocumentMemory(&bytes, &characters) && characters > 0) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f bytes a character for store and layout",
                  static_cast<double>(bytes) / static_cast<double>(characters));
    exact = text;
  }
  if (growth > 0) {
    std::printf("memory: %s; heap growth over the load %.1f bytes a character (formats and window included)\n",
                exact.c_str(), static_cast<double>(growth) / static_cast<double>(session.DocumentLength()));
  } else {
    std::printf("memory: %s; heap growth not measured (the allocator reports none, as under the sanitizers)\n",
                exact.c_str());
  }
}

int Run(const std::string& book_path) {
  host::FormattedText book;
  std::string why;
  if (!host::ReadBook(book_path, &book, &why)) {
    std::fprintf(stderr, "wrenfold_host: %s\n", why.c_str());
    return 1;
  }
  std::unique_ptr<host::ComponentLibrary> component = host::ComponentLibrary::Load(&why);
  if (!component) {
    std::fprintf(stderr, "wrenfold_host: %s\n", why.c_str());
    return 1;
  }
  std::printf("qd34 loaded: version %d\n", component->Version());
  int rc = 1;
  {
    std::unique_ptr<host::EditorSession> session = host::EditorSession::Open(*component, &why);
    if (!session) {
      std::fprintf(stderr, "wrenfold_host: %s\n", why.c_str());
      return 1;
    }
    ReportBook(book);
    const int64_t heap_before = host::HeapBytesInUse();
    session->ShowWhole(host::ViewKind::kTextWidth);
    if (Load(*session, book)) {
      const host::Stopwatch showing;
      session->ShowWhole(host::ViewKind::kPageView);
      std::printf("view: %s; paginating the whole book %.1f ms\n", host::Describe(session->view()),
                  showing.Milliseconds());
      const int64_t growth = host::HeapBytesInUse() - heap_before;
      ReportLayout(*session);
      ReportTyping(*session);
      ReportMemory(*session, growth);
      rc = 0;
    }
  }
  component.reset();
  std::printf("qd34 unloaded\n");
  return rc;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc > 1 ? argv[1] : WRENFOLD_BOOK); }
