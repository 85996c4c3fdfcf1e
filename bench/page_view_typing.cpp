// Typing one character on page 500 of a 1,000-page document, in page view and in the normal
// view of the same window and text: the page view's keystroke (its reformat, repagination
// and invalidation included) must cost no more than twice the normal view's. --pages=N sets
// the document size (1,000 by default), to see that the cost stays flat as it grows. A line's
// worth of text typed at once is measured too: the page view's added line against the normal
// view's, and the normal view's against a typed character that adds no line (at most twice
// each). The text is a fixed, seeded run of paragraphs; each run checks that the character
// arrived and, in page view, that the document still has its pages.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "core/module_startup.h"
#include "core/module_state.h"
#include "layout/deferred_placement.h"
#include "layout/layout_requests.h"
#include "layout/pages.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "store/insert_delete.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace {

constexpr uint32_t kSeed = 20240611;
constexpr int kCharsPerPage = 3000;
int g_pages = 1000;
constexpr uint16_t kNormalView = 0x4000 | 0x8000;  // wraps at the section's text width, scrolls
constexpr uint16_t kPageView = 0x0100 | 0x4000 | 0x8000;
constexpr int32_t kTextWidth = 9638;
constexpr int32_t kPageWidth = 11906;

std::u16string SeededText(int chars) {
  static const char16_t* const kWords[] = {u"layout", u"page", u"the", u"of", u"line", u"breaks", u"a",
                                           u"document", u"keeps", u"text", u"and", u"column", u"section"};
  std::mt19937 random(kSeed);
  std::u16string text;
  text.reserve(static_cast<size_t>(chars) + 64);
  int paragraph = 0;
  const int paragraph_length = 300 + static_cast<int>(random() % 500);
  int goal = paragraph_length;
  while (static_cast<int>(text.size()) < chars) {
    text += kWords[random() % (sizeof(kWords) / sizeof(kWords[0]))];
    ++paragraph;
    if (static_cast<int>(text.size()) >= goal) {
      text += u'\n';
      goal = static_cast<int>(text.size()) + 300 + static_cast<int>(random() % 500);
    } else {
      text += u' ';
    }
  }
  return text;
}

// More than one line holds at the A4 text width: typing it adds a line to the paragraph.
constexpr int kLineOfText = 160;

std::u16string TypedText(int chars) {
  std::u16string text;
  while (static_cast<int>(text.size()) < chars) text += u"xtext ";
  text.resize(static_cast<size_t>(chars));
  return text;
}

class Document {
 public:
  Document() {
    qd::GetModuleState() = qd::ModuleState{};
    qd::InitModule();
    window_ = CreateWindowExW(0, u"QD34", u"", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr, nullptr,
                              nullptr);
    Load(kCharsPerPage * g_pages);
    // The estimate of characters a page is a guess: load again, scaled, until the page view
    // has the pages asked for.
    for (int attempt = 0; attempt < 3; ++attempt) {
      Enter(kPageView, kPageWidth);
      const int32_t pages = Pages();
      if (pages <= 0 || pages >= g_pages) break;
      Load(static_cast<int>(static_cast<int64_t>(length_) * g_pages / pages) + kCharsPerPage);
    }
  }
  ~Document() {
    if (window_) DestroyWindow(window_);
    qd::ShutdownModule();
  }

  // Lays the whole document out in the view and puts the caret in its middle.
  void Enter(uint16_t view, int32_t width) {
    qd::LockedInstance instance(window_);
    instance->view_mode = view;
    instance->document_width = width;
    (void)qd::ReformatAndDisplay(window_, nullptr, nullptr, instance.get(), qd::kReformatFormatOnly);
    const INT middle[2] = {length_ / 2, length_ / 2};
    SendMessageW(window_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(middle));
  }
  // Types (count > 0) or takes back (count < 0) characters at the caret with their pass; the
  // typed text begins with 'x' and has a space every few characters, so it wraps as words.
  void Type(int count) {
    // As a host's typed characters do: the pages far below the view may be placed later.
    const qd::TypingRoadScope road(window_);
    qd::LockedInstance instance(window_);
    qd::CaretPosition caret = instance->caret;
    static const std::u16string typed = TypedText(kLineOfText);
    const int n = std::min(count > 0 ? count : -count, static_cast<int>(typed.size()));
    count = count > 0 ? n : -n;
    const int at = count > 0 ? caret.offset : caret.offset - n;
    if (qd::InsertDeleteText(instance.get(), caret.block, at, count, count > 0 ? typed.data() : nullptr, true, 0) !=
        qd::kOk) {
      return;
    }
    caret.offset = static_cast<uint16_t>(caret.offset + count);
    instance->caret = caret;
    qd::AnchorPosition anchor = instance->anchor;
    anchor.block = caret.block;
    anchor.offset = caret.offset;
    instance->anchor = anchor;
    instance->pending_insertion_length = count;
    (void)qd::ReformatAndDisplay(window_, nullptr, nullptr, instance.get(), qd::kReformatChanged);
  }
  void Load(int chars) {
    const std::u16string text = SeededText(chars);
    SendMessageW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    length_ = static_cast<int32_t>(text.size());
  }
  bool CharAtMiddleIsTyped() {
    qd::LockedInstance instance(window_);
    uint16_t offset = 0;
    const qd::CTextBlock* block = qd::FindBlockAtPos(instance.get(), length_ / 2, &offset);
    return block != nullptr && block->chars()[offset] == u'x';
  }
  int32_t Pages() {
    qd::LockedInstance instance(window_);
    return qd::GetPageCount(instance.get());
  }

 private:
  HWND window_ = nullptr;
  int32_t length_ = 0;
};

Document* g_document = nullptr;
// Seconds and counts of the timed typing, by view (0 normal, 1 page) and by what was typed
// (0 a character, 1 a line's worth of text).
double g_seconds[2][2] = {};
int64_t g_keystrokes[2][2] = {};

// One keystroke (count 1) is timed for the goal; a line's worth of text at once (count
// kLineOfText) adds a line, so the pages after it are placed again.
void Typing(benchmark::State& state, int view, int count) {
  Document& document = *g_document;
  if (view == 1) {
    document.Enter(kPageView, kPageWidth);
  } else {
    document.Enter(kNormalView, kTextWidth);
  }
  bool typed = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    document.Type(count);
    const int what = count == 1 ? 0 : 1;
    g_seconds[view][what] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++g_keystrokes[view][what];
    state.PauseTiming();
    typed = document.CharAtMiddleIsTyped() && typed;
    document.Type(-count);
    state.ResumeTiming();
  }
  state.counters["typed"] = typed ? 1 : 0;
  state.counters["pages"] = document.Pages();
  if (!typed) state.SetLabel("the typed character did not arrive");
}

// Takes --pages=N out of the arguments before the benchmark library sees them.
void TakePagesArgument(int* argc, char** argv) {
  constexpr std::string_view kFlag = "--pages=";
  int kept = 0;
  for (int i = 0; i < *argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, kFlag.size()) == kFlag) {
      g_pages = std::max(1, std::atoi(argv[i] + kFlag.size()));
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
  TakePagesArgument(&argc, argv);
  benchmark::Initialize(&argc, argv);
  Document document;
  g_document = &document;
  benchmark::RegisterBenchmark("type_on_page_500/normal_view", [](benchmark::State& s) { Typing(s, 0, 1); })
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("type_on_page_500/page_view", [](benchmark::State& s) { Typing(s, 1, 1); })
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("add_line_on_page_500/normal_view",
                               [](benchmark::State& s) { Typing(s, 0, kLineOfText); })
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("add_line_on_page_500/page_view",
                               [](benchmark::State& s) { Typing(s, 1, kLineOfText); })
      ->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  const auto mean = [](int view, int what) {
    return g_keystrokes[view][what] > 0 ? g_seconds[view][what] / static_cast<double>(g_keystrokes[view][what]) : 0.0;
  };
  const auto ratio = [](const char* what, double ours, double reference) {
    if (ours <= 0 || reference <= 0) return;
    std::printf("%s: %.2f (goal: at most 2.00) %s\n", what, ours / reference, ours <= 2 * reference ? "met" : "MISSED");
  };
  ratio("page view / normal view per keystroke", mean(1, 0), mean(0, 0));
  ratio("page view / normal view for an added line", mean(1, 1), mean(0, 1));
  ratio("added line / typed character in the normal view", mean(0, 1), mean(0, 0));
  benchmark::Shutdown();
  return 0;
}
