// Lines broken ahead on worker threads: a full layout spread over the workers must leave
// every line entry, block top and line count exactly as the same layout run on one thread
// does, whatever the text holds (several fonts and sizes, bold and italic runs, right-to-left
// and East Asian scripts, tabs, optional hyphens, overlong words, a table, list paragraphs)
// and whether the word widths are cached or not.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/record_initializers.h"
#include "core/worker_pool.h"
#include "editor_window_fixture.h"
#include "format/char_format_record.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/lines_ahead.h"
#include "layout/reformat_driver.h"
#include "layout/text_metrics_cache.h"
#include "layout/word_width_cache.h"
#include "qd34.h"
#include "store/block_split.h"
#include "store/block_tops.h"
#include "store/text_block.h"

namespace {

constexpr uint16_t kScrollsVertically = 0x4000;

struct BlockLines {
  int32_t top = 0;
  int32_t line_count = 0;
  std::vector<qd::LineEntry> lines;
};
using Layout = std::vector<BlockLines>;

// The first difference between two layouts, or an empty string.
std::string FirstDifference(const Layout& a, const Layout& b) {
  std::ostringstream out;
  if (a.size() != b.size()) {
    out << "block count " << a.size() << " against " << b.size();
    return out.str();
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].top != b[i].top) out << "block " << i + 1 << " top " << a[i].top << " against " << b[i].top;
    if (a[i].line_count != b[i].line_count || a[i].lines.size() != b[i].lines.size()) {
      out << "block " << i + 1 << " line count " << a[i].line_count << " against " << b[i].line_count;
    }
    if (!out.str().empty()) return out.str();
    for (size_t k = 0; k < a[i].lines.size(); ++k) {
      if (std::memcmp(&a[i].lines[k], &b[i].lines[k], sizeof(qd::LineEntry)) != 0) {
        const qd::LineEntry& x = a[i].lines[k];
        const qd::LineEntry& y = b[i].lines[k];
        out << "block " << i + 1 << " line " << k + 1 << ": first_char " << x.first_char << "/" << y.first_char
            << " shown_length " << x.shown_length << "/" << y.shown_length << " top " << x.top << "/" << y.top
            << " page " << x.page << "/" << y.page << " flags " << x.flags << "/" << y.flags;
        return out.str();
      }
    }
  }
  return {};
}

class LinesBrokenAhead : public layout_test::EditorWindowTest {
 protected:
  void SetUp() override {
    EditorWindowTest::SetUp();
    WithInstance([](qd::CEditorInstance* instance) { instance->view_mode |= kScrollsVertically; });
  }

  Layout Snapshot() {
    Layout layout;
    WithInstance([&](qd::CEditorInstance* instance) {
      for (const qd::CTextBlock* block = instance->first_block; block; block = block->next) {
        BlockLines b;
        b.top = qd::BlockTop(instance, block);
        b.line_count = block->line_count;
        b.lines.assign(block->lines.begin(), block->lines.end());
        layout.push_back(std::move(b));
      }
    });
    return layout;
  }
  int BlockCount() {
    int count = 0;
    WithInstance([&](qd::CEditorInstance* instance) {
      for (const qd::CTextBlock* block = instance->first_block; block; block = block->next) ++count;
    });
    return count;
  }
  // A full layout, spread over the workers or on this thread alone.
  Layout LayOut(bool alone) {
    WithInstance([&](qd::CEditorInstance* instance) {
      if (alone) {
        qd::SerialRunScope scope;
        (void)qd::ReformatAndDisplay(window_, nullptr, nullptr, instance, qd::kReformatFormatOnly);
      } else {
        (void)qd::ReformatAndDisplay(window_, nullptr, nullptr, instance, qd::kReformatFormatOnly);
      }
    });
    return Snapshot();
  }

  void Select(int32_t from, int32_t to) {
    const INT pair[2] = {to, from};
    SendMessageW(window_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
  }
  void Format(int32_t from, int32_t to, const char16_t* face, uint16_t twips, int32_t attributes) {
    Select(from, to);
    qd::CharFormatRecord record{};
    (void)qd::InitCharFormatRecord(&record);
    record.size = 108;
    if (face != nullptr) std::memcpy(record.face_name, face, sizeof(char16_t) * (std::char_traits<char16_t>::length(face) + 1));
    record.font_size = twips;
    record.font_attributes = attributes;
    record.baseline_offset = static_cast<int16_t>(0x8000);
    record.text_color = record.background_color = 0x80000000;
    record.language = 0xFFFF;
    record.character_spacing = static_cast<int16_t>(0x8000);
    record.scaling = 0xFFFF;
    ASSERT_NE(SendMessageW(window_, QDM_SETCHARFORMAT, 0, reinterpret_cast<LPARAM>(&record)), 0);
  }
  // Splits the block holding the position after the paragraph mark at or behind it.
  void Split(int32_t position) {
    WithInstance([&](qd::CEditorInstance* instance) {
      qd::CTextBlock* block = instance->first_block;
      while (block->next != nullptr && position >= block->length) {
        position -= block->length;
        block = block->next;
      }
      const WCHAR* text = block->chars();
      int32_t offset = position;
      while (offset < block->length && text[offset] != 10) ++offset;
      if (offset + 1 >= block->length) return;
      (void)qd::InsertTextBlock(instance, block, static_cast<uint16_t>(offset + 2), nullptr, 0, 0);
      (void)qd::ReformatAndDisplay(window_, nullptr, nullptr, instance, qd::kReformatFormatOnly);
    });
  }

  // About forty paragraphs of mixed text, formatted in runs, in several blocks.
  void MakeMixedDocument(bool with_table) {
    static const char16_t* const kPieces[] = {
        u"the",      u"layout",  u"of",     u"lines",   u"breaks",  u"quickly", u"\tcolumn", u"wrap",
        u"x",        u"shalom \u05e9\u05dc\u05d5\u05dd", u"\u0645\u0631\u062d\u0628\u0627",
        u"\u65e5\u672c\u8a9e\u306e\u6587\u7ae0", u"hy\x1fphen\x1fated", u"non\u00a0breaking",
        u"Pneumonoultramicroscopicsilicovolcanoconiosis", u"a", u"text"};
    std::u16string text;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % n;
    };
    for (int p = 0; p < 40; ++p) {
      const int words = p % 7 == 3 ? 1 + static_cast<int>(next(3)) : 20 + static_cast<int>(next(70));
      for (int w = 0; w < words; ++w) {
        if (w > 0) text += next(30) == 0 ? u"\t" : u" ";
        text += kPieces[next(static_cast<uint32_t>(std::size(kPieces)))];
      }
      // One paragraph holds a word no line can hold.
      if (p == 17) text += u" " + std::u16string(120, u'w');
      text += u"\n";
    }
    text += u"the end";
    SetText(text.c_str());
    const auto length = static_cast<int32_t>(text.size());
    Format(0, length, u"Liberation Serif", 240, 0);
    for (int32_t at = 37; at + 40 < length; at += 331) {
      Format(at, at + 23, nullptr, 0, 0x04 | 0x400);         // bold
      Format(at + 60, at + 95, nullptr, 0, 0x08 | 0x800);    // italic
      Format(at + 150, at + 170, u"DejaVu Sans", 320, 0);    // another face and size
      Format(at + 200, at + 210, u"Courier New", 180, 0x04 | 0x400);
    }
    // Paragraphs kept with the next, kept together, justified, centred, and a numbered list.
    for (int32_t at = 500; at + 300 < length; at += 1700) {
      Select(at, at + 300);
      SendMessageW(window_, QDM_SETPARAFLAGS, 0x8 | (0x8 << 16), 0);
    }
    Select(length / 2, length / 2 + 600);
    SendMessageW(window_, QDM_SETPARAFLAGS, 0x1 | (0x1 << 16), 0);
    Select(1200, 2000);
    SendMessageW(window_, QDM_SETPARAALIGNMENT, 4, 0);
    Select(2500, 2800);
    SendMessageW(window_, QDM_SETPARAALIGNMENT, 3, 0);
    Select(200, 900);
    SendMessageW(window_, QDM_SETLISTFORMAT, 2, 0);
    if (with_table) {
      Select(length / 3, length / 3);
      ASSERT_NE(SendMessageW(window_, QDM_INSERTTABLE, 0, 3 | (2 << 16)), 0);
    }
    for (int32_t at = 400; at < length; at += 900) Split(at);
  }

  // Lays the document out every way and compares: cold caches spread over the workers, one
  // thread alone, warm caches spread again, and after a change of width.
  void ExpectSameEveryWay() {
    const bool spread = qd::ParallelWidth() > 1;
    ASSERT_GE(BlockCount(), 3);
    qd::ClearWordWidthCache();
    qd::ClearTextMetricsCache();
    const Layout cold = LayOut(false);
    const Layout alone = LayOut(true);
    const uint64_t taken_before = qd::LinesTakenAheadForTesting();
    const Layout warm = LayOut(false);
    EXPECT_EQ(FirstDifference(cold, alone), "") << "cold caches against one thread";
    EXPECT_EQ(FirstDifference(warm, alone), "") << "warm caches against one thread";
    if (spread) {
      EXPECT_GT(qd::LinesTakenAheadForTesting(), taken_before) << "no line was taken from ahead";
    }
    // A narrower text area: every line breaks anew.
    const RECT margins{1800, 1440, 1800, 1440};
    ASSERT_NE(SendMessageW(window_, QDM_SETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&margins)), 0);
    const Layout narrow_spread = LayOut(false);
    const Layout narrow_alone = LayOut(true);
    EXPECT_EQ(FirstDifference(narrow_spread, narrow_alone), "") << "after the margin change";
  }
};

TEST_F(LinesBrokenAhead, NormalViewLinesAreThoseOfOneThread) {
  MakeMixedDocument(false);
  ExpectSameEveryWay();
}

TEST_F(LinesBrokenAhead, NormalViewWithATableLinesAreThoseOfOneThread) {
  MakeMixedDocument(true);
  ExpectSameEveryWay();
}

TEST_F(LinesBrokenAhead, PageViewLinesAndPagesAreThoseOfOneThread) {
  ASSERT_EQ(SendMessageW(window_, QDM_SETVIEWMODE, 0x0103, 0), 1);
  MakeMixedDocument(true);
  // Short pages: many page breaks inside blocks.
  const INT size[2] = {11906, 4000};
  ASSERT_NE(SendMessageW(window_, QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(size)), 0);
  ExpectSameEveryWay();
}

}  // namespace
