// Repainting a full 1920 x 1080 view of dense text (WM_PRINTCLIENT of an editor window into a
// memory bitmap: a paint-only pass over every line, the line painter, GDI over cairo) against
// drawing the same text's glyph runs with cairo directly (shaped once with HarfBuzz outside
// the timing). BM_RepaintOverCairo reports the ratio (goal: at most 3) and checks that the
// view painted text.
#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <hb-ft.h>
#include <hb.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/module_startup.h"
#include "core/module_state.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr const char* kFace = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr double kPixelSize = 13.333;  // 10 points at 96 dpi

// Fixed, seeded words: enough paragraphs of long lines to fill the view.
std::u16string DenseText(int paragraphs) {
  // The modulus 15 used for picking must equal the number of entries here, so adding or removing a
  // word means changing both.
  static const char16_t* words[] = {u"the", u"layout", u"of", u"a", u"paragraph", u"measures", u"every",
                                    u"run", u"with", u"its", u"font", u"and", u"breaks", u"lines", u"office"};
  std::u16string text;
  unsigned seed = 12345;
  for (int p = 0; p < paragraphs; ++p) {
    std::u16string line;
    while (line.size() < 600) {
      // Unsigned arithmetic wraps, so the sequence is the same on each call, and View and
      // CairoRuns get identical text. The index comes from the upper bits because the low bits of
      // such a generator repeat after short cycles.
      seed = seed * 1103515245u + 12345u;
      if (!line.empty()) line += u' ';
      line += words[(seed >> 16) % 15];
    }
    text += line;
    text += u"\r\n";
  }
  return text;
}

// Owns an editor window and the memory bitmap it is printed into. Construction overwrites the
// module-wide state, so a second View must not be created while one is alive.
struct View {
  HWND window = nullptr;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  View() {
    qd::GetModuleState() = qd::ModuleState{};
    qd::InitModule();
    // A borderless popup without WS_VISIBLE: it never appears on screen, and its pixels are
    // obtained through WM_PRINTCLIENT.
    window = CreateWindowExW(0, u"QD34", u"", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    const std::u16string text = DenseText(40);
    SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    // Made from the screen DC, since a new memory DC holds a one-pixel monochrome bitmap and would
    // yield a monochrome one.
    bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    SelectObject(dc, bitmap);
  }
  ~View() {
    // The DC goes first because a bitmap still selected into a DC cannot be deleted.
    DeleteDC(dc);
    DeleteObject(bitmap);
    DestroyWindow(window);
    qd::ShutdownModule();
  }
  void Repaint() {
    // The white fill is part of the timed work, as it is in CairoRuns::Draw, and it wipes the
    // previous pass, so InkedPixels sees the last one only.
    RECT all = {0, 0, kWidth, kHeight};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  }
  // Counts non-white pixels on a grid of every fourth column and row, 480 x 270 samples; the
  // callers only ask whether the count is zero.
  int InkedPixels() const {
    int n = 0;
    for (int y = 0; y < kHeight; y += 4) {
      for (int x = 0; x < kWidth; x += 4) n += (GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
    }
    return n;
  }
};

// The same text in lines of the view's width, shaped once; drawing shows the glyph runs.
struct CairoRuns {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  std::vector<std::vector<cairo_glyph_t>> lines;
  CairoRuns() {
    FT_Init_FreeType(&library);
    FT_New_Face(library, kFace, 0, &face);
    cairo_font_face_t* font = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_set_font_face(cr, font);
    cairo_set_font_size(cr, kPixelSize);
    cairo_font_face_destroy(font);
    // At 72 dpi a point is a pixel, so the size is 13.333 * 64, cut to 853 units of 1/64 pixel. It
    // is set before the HarfBuzz font is created, which takes its scale from the face; that is why
    // advances are divided by 64 below.
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(kPixelSize * 64), 72, 72);
    hb_font_t* hb = hb_ft_font_create_referenced(face);
    hb_buffer_t* buffer = hb_buffer_create();
    const std::u16string text = DenseText(40);
    double y = kPixelSize;
    std::vector<cairo_glyph_t> line;
    double x = 0;
    size_t start = 0;
    while (start < text.size() && y < kHeight) {
      size_t end = text.find(u' ', start);
      if (end == std::u16string::npos) end = text.size();
      hb_buffer_clear_contents(buffer);
      // The length takes in the space after the word, so its advance separates this word from the
      // next.
      hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data() + start),
                          static_cast<int>(end + 1 - start), 0, -1);
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(hb, buffer, nullptr, 0);
      unsigned n = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
      const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
      double width = 0;
      for (unsigned i = 0; i < n; ++i) width += pos[i].x_advance / 64.0;
      // Wraps before a word that would cross the right edge; the empty-line test keeps an overlong
      // word from producing a blank line. Baselines are about 15.33 pixels apart, so 70 of them
      // fit above 1080.
      if (x + width > kWidth && !line.empty()) {
        lines.push_back(line);
        line.clear();
        x = 0;
        y += kPixelSize * 1.15;
      }
      for (unsigned i = 0; i < n; ++i) {
        // After shaping, codepoint holds a glyph index, which is what cairo expects.
        line.push_back(cairo_glyph_t{info[i].codepoint, x, y});
        x += pos[i].x_advance / 64.0;
      }
      start = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    hb_buffer_destroy(buffer);
    hb_font_destroy(hb);
  }
  ~CairoRuns() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  void Draw() {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const auto& line : lines) cairo_show_glyphs(cr, line.data(), static_cast<int>(line.size()));
    // Completes any pending drawing inside the timed call.
    cairo_surface_flush(surface);
  }
};

// Mean wall-clock seconds per call; runs must be above zero.
template <typename F>
double SecondsPerRun(F&& f, int runs) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

void BM_ViewRepaint(benchmark::State& state) {
  View view;
  for (auto _ : state) view.Repaint();
  if (view.InkedPixels() == 0) state.SkipWithError("the view painted no text");
}
BENCHMARK(BM_ViewRepaint)->Unit(benchmark::kMillisecond);

void BM_CairoGlyphRuns(benchmark::State& state) {
  CairoRuns runs;
  for (auto _ : state) runs.Draw();
}
BENCHMARK(BM_CairoGlyphRuns)->Unit(benchmark::kMillisecond);

// Each iteration times five repaints and then five cairo draws, so both sides run under similar
// conditions; 6 ms against 2 ms gives 3.0. The counter keeps the last iteration's ratio, and the
// goal is only reported beside it, not enforced.
void BM_RepaintOverCairo(benchmark::State& state) {
  View view;
  CairoRuns runs;
  double ratio = 0;
  for (auto _ : state) {
    const double repaint = SecondsPerRun([&] { view.Repaint(); }, 5);
    const double cairo = SecondsPerRun([&] { runs.Draw(); }, 5);
    ratio = repaint / cairo;
  }
  if (view.InkedPixels() == 0) state.SkipWithError("the view painted no text");
  state.counters["ratio"] = ratio;
  state.counters["goal"] = 3.0;
}
BENCHMARK(BM_RepaintOverCairo)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
