// The main job: a host program that loads the component the way any host does (LoadLibraryW,
// GetProcAddress), fills an editor window with a real book, has it laid out, types a
// character in the middle, repaints, writes every page as SVG and as PNG,
// prints the book to PDF, and reports what it found and how long each step took.
// Usage: wrenfold_host [--out FOLDER] [book.txt | document.qd]; without a book it reads the one
// kept in examples/texts, without a folder it writes into build/out (./out when there is no
// build folder). A ".qd" file is a native document, opened with QDM_LOAD as a host opens one.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "hostkit/book_text.h"
#include "hostkit/client_png.h"
#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "hostkit/heap_meter.h"
#include "hostkit/output_folder.h"
#include "hostkit/page_svg.h"
#include "hostkit/pdf_print.h"
#include "hostkit/png_writer_pool.h"
#include "hostkit/stopwatch.h"
#include "hostkit/svg_writer_pool.h"
#include "qd34.h"

namespace {

// Face and size apply to a plain text book only; LoadNativeFile does not pass them on.
constexpr const char16_t* kFace = u"Liberation Serif";
constexpr int kPoints = 12;
constexpr char16_t kTyped = u'x';
constexpr const char16_t* kRunningHead = u"Pride and Prejudice";

struct Options {
  std::string book = WRENFOLD_BOOK;
  std::string out = host::DefaultOutputFolder();
};

// 1234567 as "1,234,567".
std::string Grouped(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  // Works from the right, so the positions still to come are not shifted by a comma already
  // inserted: 1234567 has 7 digits, which puts commas at 4 and then at 1. Three digits or fewer
  // start at 0 or below and get none.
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
  // Only missing text is fatal. Runs that were not formatted show up in the counts above, and the
  // job goes on.
  if (!report.text_taken || length <= 0) {
    std::fprintf(stderr, "wrenfold_host: the editor window did not take the text\n");
    return false;
  }
  return true;
}

bool IsNativeDocument(const std::string& path) {
  // The comparison is case-sensitive and wants something before the ending: "a.qd" is native,
  // while "a.QD" and a bare ".qd" are read as text.
  return path.size() > 3 && path.compare(path.size() - 3, 3, ".qd") == 0;
}

// Opens a native document file with QDM_LOAD, the file handle at its start.
bool LoadNativeFile(host::EditorSession& session, const std::string& path) {
  const std::u16string wide(path.begin(), path.end());
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "wrenfold_host: cannot open %s\n", path.c_str());
    return false;
  }
  LoadSaveRequest request{};
  request.caller_version = 3405;
  request.file = reinterpret_cast<ULONGLONG>(file);
  request.format = QDFORMAT_NATIVE;
  const host::Stopwatch watch;
  // SendMessageW returns only after the window has handled the message, so the request may live on
  // this stack and the file can be closed right afterwards.
  const LRESULT loaded = SendMessageW(session.editor(), QDM_LOAD, 0, reinterpret_cast<LPARAM>(&request));
  const double load_ms = watch.Milliseconds();
  // Closed before the result is looked at, so that success and failure both release the handle.
  CloseHandle(file);
  // The byte count is read back from the request after the call; it was zero going in.
  const int32_t bytes = request.size;
  std::printf("load: %.1f ms for %s bytes of %s; %s characters\n", load_ms, Grouped(bytes).c_str(), path.c_str(),
              Grouped(session.DocumentLength()).c_str());
  if (loaded != 1) {
    std::fprintf(stderr, "wrenfold_host: the editor window did not load %s\n", path.c_str());
    return false;
  }
  return true;
}

void ReportLayout(host::EditorSession& session) {
  // Two margin changes: the first lays out at a slightly other width, the second at A4 again.
  (void)session.SetLeftMargin(host::kA4LeftMarginTwips + 1);
  // Started after the first margin change, so only the return to the A4 margin is timed. The
  // one-twip detour makes that second call a real change of width.
  const host::Stopwatch watch;
  const bool relaid = session.SetLeftMargin(host::kA4LeftMarginTwips);
  const double layout_ms = watch.Milliseconds();
  const int32_t lines = session.LineCount();
  const int32_t paragraphs = session.ParagraphCount();
  const int32_t pages = session.PageCount();
  std::printf("layout: %s lines on %s page%s (%s); full layout %.1f ms\n", Grouped(lines).c_str(),
              Grouped(pages).c_str(), pages == 1 ? "" : "s",
              host::Describe(session.view()), layout_ms);
  // A layout that looks wrong is only noted; typing, memory and export are still reported.
  if (!session.LinesLookLaidOut() || !relaid) {
    std::printf("  note: the text was not laid out (%s paragraphs give %s lines%s)\n", Grouped(paragraphs).c_str(),
                Grouped(lines).c_str(), relaid ? "" : "; the margin change was not taken");
  }
}

void ReportTyping(host::EditorSession& session) {
  const int32_t middle = session.DocumentLength() / 2;
  const int32_t length = session.DocumentLength();
  session.PlaceCaret(middle);
  // Paints what placing the caret left pending, so that the timing below covers the typed
  // character alone.
  session.PaintPending();
  const host::Stopwatch typing;
  session.Type(kTyped);
  session.PaintPending();
  const double typing_ms = typing.Milliseconds();
  // Both tests are needed to know the key was taken: with 1,000 characters the middle is 500, so
  // the length must become 1,001 and the character at 500 must be the typed one.
  const bool typed = session.DocumentLength() == length + 1 && session.CharAt(middle) == kTyped;
  const host::Stopwatch painting;
  session.RepaintAll();
  const double repaint_ms = painting.Milliseconds();
  if (typed) {
    std::printf("typing a character in the middle: %.2f ms with its repaint; full repaint %.2f ms\n", typing_ms,
                repaint_ms);
    // Takes the typed character out again before the pages are exported. Done only when it
    // arrived, as otherwise a character of the book would be deleted.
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
  // The count of characters is the divisor below, so zero is treated like a missing count.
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

std::string Size(int64_t bytes) {
  char text[32];
  // Decimal units: 512,000 bytes print as "512.0 kB" and 2,500,000 as "2.5 MB".
  if (bytes < 1000000) {
    std::snprintf(text, sizeof(text), "%.1f kB", static_cast<double>(bytes) / 1e3);
  } else {
    std::snprintf(text, sizeof(text), "%.1f MB", static_cast<double>(bytes) / 1e6);
  }
  return text;
}

std::string ErrorText(DWORD code) {
  char text[16];
  // Pads to eight hexadecimal digits, so 5 gives "0x00000005"; with its terminator that takes 11
  // of the 16 characters.
  std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(code));
  return text;
}

// Every page as SVG, each written to its file and parsed back (on worker threads while the
// component answers for the next page); the time of the component's answers apart from
// writing and parsing.
void ExportSvgPages(const host::ComponentLibrary& component, HWND editor, int32_t pages,
                    const host::OutputFolder& folder) {
  constexpr int kSvgWorkers = 2;
  int32_t unanswered_page = 0;
  std::string unanswered;
  double render_ms = 0;
  const host::Stopwatch total;
  // Declared outside the block so that it outlives the pool, whose threads are joined at the
  // closing brace and so count towards the total time.
  host::SvgWriterPool::Outcome outcome;
  {
    host::SvgWriterPool pool(kSvgWorkers);
    for (int32_t page = 1; page <= pages; ++page) {
      std::u16string svg;
      const host::Stopwatch rendering;
      const bool answered = host::FetchPageSvgUtf16(editor, page, &svg);
      // Stopped before pool.Write, which may wait for a free queue slot; that wait belongs to the
      // total, not to the component. Unanswered pages count here as well.
      render_ms += rendering.Milliseconds();
      if (answered) {
        pool.Write(page, std::move(svg), folder.PagePath(page, "svg"));
      } else if (unanswered_page == 0) {
        // Pages are asked for in ascending order, so the first one noted is also the lowest. The
        // loop goes on to the next page after a failure.
        unanswered_page = page;
        unanswered = "no SVG (error " + ErrorText(component.TakeError()) + ")";
      }
    }
    outcome = pool.Finish();
  }
  const double total_ms = total.Milliseconds();
  std::string first_problem;
  // The lower page wins, whether the component or a worker had the trouble: unanswered page 12
  // gives way to page 9 that did not parse. The two cannot be equal, since an unanswered page
  // never reaches the pool.
  if (unanswered_page != 0 && (outcome.problem_page == 0 || unanswered_page < outcome.problem_page)) {
    first_problem = "page " + std::to_string(unanswered_page) + ": " + unanswered;
  } else if (outcome.problem_page != 0) {
    first_problem = "page " + std::to_string(outcome.problem_page) + ": " + outcome.problem;
  }
  const int32_t written = outcome.written;
  const int32_t parsed = outcome.parsed;
  // "all" refers to the pages written, not to the pages asked for; with none written the count 0
  // is printed instead.
  std::printf("svg: %s of %s pages written, %s, in %.1f ms (%.1f ms a page from the component); %s parse as SVG\n",
              Grouped(written).c_str(), Grouped(pages).c_str(), Size(outcome.bytes).c_str(), total_ms,
              pages > 0 ? render_ms / pages : 0.0, written > 0 && parsed == written ? "all" : Grouped(parsed).c_str());
  if (!first_problem.empty()) std::printf("  first problem: %s\n", first_problem.c_str());
}

// Every page as the window shows it, one client-area picture each: captured on the window's
// thread, and encoded as PNG on worker threads meanwhile. The workers go on while the book is
// printed; Report waits for the last file, so the time reported runs from the first capture
// to the last file written.
class PngExport {
 public:
  explicit PngExport(int32_t pages) : pages_(pages), pool_(workers_) {}

  // Runs on the window's thread and returns once the last picture is queued, not once it is
  // written. Report must follow to collect the result.
  void Capture(host::EditorSession& session, const host::OutputFolder& folder) {
    session.PaintOwnBackground();
    watch_.emplace();
    host::ClientCamera camera;
    for (int32_t page = 1; page <= pages_; ++page) {
      std::string why;
      // Taken before the capture clock starts, because TakeSpare may wait for a worker to give a
      // buffer back.
      host::Picture picture = pool_.TakeSpare();
      const host::Stopwatch capturing;
      if (!session.ShowPage(page)) {
        why = "the page cannot be scrolled into view";
      } else if (camera.Capture(session.editor(), &picture, &why)) {
        // Only successful captures are counted and timed, which keeps the average in Report per
        // captured page. The time includes scrolling the page into view but not the wait in Write.
        ++captured_;
        capture_ms_ += capturing.Milliseconds();
        pool_.Write(std::move(picture), folder.PagePath(page, "png"), "page " + std::to_string(page));
      }
      // A page that fails leaves its reason in why; only the first is kept, and the remaining
      // pages are still tried.
      if (!why.empty() && first_problem_.empty()) first_problem_ = "page " + std::to_string(page) + ": " + why;
    }
    captured_at_ = std::chrono::steady_clock::now();
  }

  void Report(HWND editor) {
    std::string encoding_problem;
    // Has to come before LastDone: until every queued picture is finished, the last completion
    // time is not final.
    const int32_t written = pool_.Finish(&encoding_problem);
    // A capture problem takes precedence over an encoding problem, even one on an earlier page.
    if (first_problem_.empty()) first_problem_ = encoding_problem;
    // Ends at a recorded moment rather than now, since the book may have been printing long after
    // the last file was done. When nothing was written LastDone is the epoch, and the end of
    // capturing is used instead.
    const double png_ms = watch_ ? watch_->MillisecondsUntil(std::max(captured_at_, pool_.LastDone())) : 0.0;
    RECT client = {};
    GetClientRect(editor, &client);
    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
    std::printf("png: %s of %s pages written, %dx%d pixels each, in %.1f ms (%.1f ms a page captured; %d threads encoding)\n",
                Grouped(written).c_str(), Grouped(pages_).c_str(), static_cast<int>(client.right),
                static_cast<int>(client.bottom), png_ms, captured_ > 0 ? capture_ms_ / captured_ : 0.0, workers_);
    if (!first_problem_.empty()) std::printf("  first problem: %s\n", first_problem_.c_str());
  }

 private:
  const int32_t pages_;
  // Must stay declared above pool_: members are initialised in declaration order, and the pool's
  // constructor is given this value.
  const int workers_ = host::PngWriterPool::DefaultWorkers();
  host::PngWriterPool pool_;
  std::optional<host::Stopwatch> watch_;
  std::chrono::steady_clock::time_point captured_at_{};
  int32_t captured_ = 0;
  double capture_ms_ = 0;
  std::string first_problem_;
};

// Holds the printing result until the PNG line has been reported.
struct PrintedBook {
  host::PrintReport report;
  double print_ms = 0;
};

PrintedBook PrintBook(const host::ComponentLibrary& component, HWND editor, int32_t pages,
                      const host::OutputFolder& folder) {
  const host::Stopwatch watch;
  PrintedBook book;
  book.report = host::PrintToPdf(component, editor, pages, folder.path(), folder.FilePath("book.pdf"));
  book.print_ms = watch.Milliseconds();
  return book;
}

void ReportPrintedBook(const PrintedBook& book) {
  const host::PrintReport& report = book.report;
  if (report.printed) {
    std::printf("pdf: pages 1 to %s printed in %.1f ms; %s pages, %s in %s\n", Grouped(report.pages_asked).c_str(),
                book.print_ms, Grouped(report.pdf_pages).c_str(), Size(report.pdf_bytes).c_str(),
                report.pdf_path.c_str());
  } else {
    std::printf("pdf: not printed: %s (error %s)\n", report.problem.c_str(), ErrorText(report.error).c_str());
  }
}

void ExportBook(const host::ComponentLibrary& component, host::EditorSession& session,
                const host::OutputFolder& folder) {
  const host::Stopwatch counting;
  const int32_t pages = session.PrintedPageCount();
  std::printf("pages: %s to print and export (counted in %.1f ms); output in %s\n", Grouped(pages).c_str(),
              counting.Milliseconds(), folder.path().c_str());
  // A book without pages ends the export here, yet the job still counts as successful.
  if (pages <= 0) return;
  ExportSvgPages(component, session.editor(), pages, folder);
  PngExport png(pages);
  png.Capture(session, folder);
  // The book prints while the last pictures are still being encoded; each line reports its
  // own phase, in the usual order.
  const PrintedBook book = PrintBook(component, session.editor(), pages, folder);
  png.Report(session.editor());
  ReportPrintedBook(book);
}

// Opens the output folder and reads a text book before loading the component, so a bad path ends
// the job early. Returns 0 once the document is loaded and the reports have run; trouble in
// layout, typing or export is printed but does not change the result.
int Run(const Options& options) {
  const host::Stopwatch job;
  host::FormattedText book;
  std::string why;
  host::OutputFolder folder;
  if (!folder.Open(options.out, &why)) {
    std::fprintf(stderr, "wrenfold_host: %s\n", why.c_str());
    return 1;
  }
  const bool native = IsNativeDocument(options.book);
  if (!native && !host::ReadBook(options.book, &book, &why)) {
    std::fprintf(stderr, "wrenfold_host: %s\n", why.c_str());
    return 1;
  }
  std::unique_ptr<host::ComponentLibrary> component = host::ComponentLibrary::Load(&why);
  if (!component) {
    std::fprintf(stderr, "wrenfold_host: %s\n", why.c_str());
    return 1;
  }
  std::printf("qd34 loaded: version %d\n", component->Version());
  // Stays 1 unless the document loads. The block below ends the session before component.reset(),
  // because the session was opened on that component.
  int rc = 1;
  {
    std::unique_ptr<host::EditorSession> session = host::EditorSession::Open(*component, &why);
    if (!session) {
      std::fprintf(stderr, "wrenfold_host: %s\n", why.c_str());
      return 1;
    }
    if (!native) ReportBook(book);
    // Measured before the window takes the text and again after pagination, so the growth includes
    // both, but not the running head or the exports.
    const int64_t heap_before = host::HeapBytesInUse();
    session->ShowWhole(host::ViewKind::kTextWidth);
    if (native ? LoadNativeFile(*session, options.book) : Load(*session, book)) {
      const host::Stopwatch showing;
      // The text was loaded in the text-width view, so switching to page view afterwards times
      // pagination apart from loading.
      session->ShowWhole(host::ViewKind::kPageView);
      std::printf("view: %s; paginating the whole book %.1f ms\n", host::Describe(session->view()),
                  showing.Milliseconds());
      const int64_t growth = host::HeapBytesInUse() - heap_before;
      if (!session->AddRunningHead(kRunningHead)) std::printf("header: the running head was not taken\n");
      ReportLayout(*session);
      ReportTyping(*session);
      ReportMemory(*session, growth);
      ExportBook(*component, *session, folder);
      rc = 0;
    }
  }
  component.reset();
  std::printf("qd34 unloaded\n");
  std::printf("job: %.1f ms from reading the book to unloading the component\n", job.Milliseconds());
  return rc;
}

// False for an argument it does not know.
bool ParseOptions(int argc, char** argv, Options* options) {
  bool book_given = false;
  for (int i = 1; i < argc; ++i) {
    // "--out" as the last argument fails this test and, starting with a dash, is refused below.
    // When it is repeated, the last folder counts.
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      options->out = argv[++i];
    } else if (argv[i][0] != '-' && !book_given) {
      // Only one book is accepted; a second name falls through to the refusal.
      options->book = argv[i];
      book_given = true;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr, "usage: wrenfold_host [--out FOLDER] [book.txt | document.qd]\n");
    // 2 tells a wrong command line apart from a job that failed, which gives 1.
    return 2;
  }
  return Run(options);
}
