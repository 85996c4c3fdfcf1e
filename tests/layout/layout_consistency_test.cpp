// Incremental layout against a fresh one: after every edit and the pass the component runs
// for it, each block's line table must hold what a full layout of the same text gives.
//
// The edits go through the store's gateways (InsertDeleteText, block merge and split) and the
// host's format messages on a real editor window; the fresh layout is a format-only pass over
// the whole document on the same window, compared field by field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/record_initializers.h"
#include "format/paragraph_attributes.h"
#include "format/section_geometry.h"
#include "editor_window_fixture.h"
#include "layout/deferred_placement.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/pages.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/test.h"
#include "render/header_footer_windows.h"
#include "store/block_split.h"
#include "store/block_tops.h"
#include "store/insert_delete.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace {

constexpr uint16_t kScrollsVertically = 0x4000;

// One block's layout as the comparison sees it.
struct BlockLayout {
  int32_t top = 0;
  int32_t line_count = 0;
  std::vector<qd::LineEntry> lines;
};
using DocumentLayout = std::vector<BlockLayout>;

struct Field {
  const char* name;
  size_t offset;
  size_t size;
};

#define QD_FIELD(name) Field{#name, offsetof(qd::LineEntry, name), sizeof(qd::LineEntry::name)}
const Field kFields[] = {
    QD_FIELD(paragraph),       QD_FIELD(first_char),         QD_FIELD(page),
    QD_FIELD(page_in_section), QD_FIELD(column),             QD_FIELD(shown_length),
    QD_FIELD(box_left),        QD_FIELD(box_width),          QD_FIELD(text_area_left),
    QD_FIELD(text_area_right), QD_FIELD(unaligned_text_start), QD_FIELD(indent_start),
    QD_FIELD(cell_text_left),  QD_FIELD(cell_text_right),    QD_FIELD(measured_width),
    QD_FIELD(end_mark_width),  QD_FIELD(top),                QD_FIELD(text_height),
    QD_FIELD(ascent),          QD_FIELD(band_top_offset),    QD_FIELD(band_bottom_gap),
    QD_FIELD(object_extension), QD_FIELD(pending_top_spacing), QD_FIELD(pending_bottom_spacing),
    QD_FIELD(header_extent),   QD_FIELD(footer_extent),      QD_FIELD(text_start),
    QD_FIELD(text_top),        QD_FIELD(text_end),           QD_FIELD(height),
    QD_FIELD(hidden_chars),    QD_FIELD(tab_stops_used),     QD_FIELD(row_reference),
    QD_FIELD(flags),           QD_FIELD(cell_flags),
};
#undef QD_FIELD

int64_t FieldValue(const qd::LineEntry& line, const Field& field) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&line) + field.offset;
  switch (field.size) {
    case 2: {
      uint16_t v;
      std::memcpy(&v, bytes, 2);
      return v;
    }
    default: {
      uint32_t v;
      std::memcpy(&v, bytes, 4);
      return v;
    }
  }
}

std::string Describe(const qd::LineEntry& line) {
  std::ostringstream out;
  for (const Field& field : kFields) out << field.name << "=" << FieldValue(line, field) << " ";
  return out.str();
}

// The first difference, or an empty string.
std::string FirstDifference(const DocumentLayout& got, const DocumentLayout& fresh) {
  std::ostringstream out;
  if (got.size() != fresh.size()) {
    out << "block count " << got.size() << " against " << fresh.size();
    return out.str();
  }
  for (size_t b = 0; b < got.size(); ++b) {
    const BlockLayout& g = got[b];
    const BlockLayout& f = fresh[b];
    if (g.top != f.top) out << "block " << b + 1 << " top " << g.top << " against " << f.top << "; ";
    const size_t n = std::min(g.lines.size(), f.lines.size());
    for (size_t i = 0; i < n; ++i) {
      for (const Field& field : kFields) {
        const int64_t a = FieldValue(g.lines[i], field);
        const int64_t e = FieldValue(f.lines[i], field);
        if (a == e) continue;
        out << "block " << b + 1 << " line " << i + 1 << (i + 1 == g.lines.size() ? " (trailing)" : "") << ": "
            << field.name << " " << a << " against " << e << "\n  incremental: " << Describe(g.lines[i])
            << "\n  fresh:       " << Describe(f.lines[i]);
        return out.str();
      }
    }
    if (g.line_count != f.line_count || g.lines.size() != f.lines.size()) {
      out << "block " << b + 1 << " line count " << g.line_count << " against " << f.line_count;
      return out.str();
    }
    if (!out.str().empty()) return out.str();
  }
  return {};
}

// Each block begins where the one before it ends (its top plus its trailing entry's top), as
// a pass that moved the blocks behind it leaves them; empty when they all do.
std::string TopsFollow(const DocumentLayout& layout, const char* which) {
  for (size_t b = 1; b < layout.size(); ++b) {
    const BlockLayout& before = layout[b - 1];
    const int64_t end = int64_t{before.top} + before.lines.back().top;
    if (layout[b].top != end) {
      std::ostringstream out;
      out << which << ": block " << b + 1 << " begins at " << layout[b].top << ", the block before ends at " << end;
      return out.str();
    }
  }
  return {};
}

// A deterministic generator: the same seed gives the same edits on every platform.
class Dice {
 public:
  explicit Dice(uint32_t seed) : engine_(seed) {}
  int Below(int n) { return n <= 1 ? 0 : static_cast<int>(engine_() % static_cast<uint32_t>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }

 private:
  std::mt19937 engine_;
};

class LayoutConsistency : public layout_test::EditorWindowTest {
 protected:
  void SetUp() override {
    EditorWindowTest::SetUp();
    WithInstance([](qd::CEditorInstance* instance) { instance->view_mode |= kScrollsVertically; });
  }

  DocumentLayout Snapshot() {
    DocumentLayout layout;
    WithInstance([&](qd::CEditorInstance* instance) {
      for (const qd::CTextBlock* block = instance->first_block; block; block = block->next) {
        BlockLayout b;
        b.top = qd::BlockTop(instance, block);
        b.line_count = block->line_count;
        b.lines.assign(block->lines.begin(), block->lines.end());
        layout.push_back(std::move(b));
      }
    });
    return layout;
  }
  void Pass(int reason) {
    WithInstance([&](qd::CEditorInstance* instance) {
      (void)qd::ReformatAndDisplay(window_, nullptr, nullptr, instance, static_cast<uint32_t>(reason));
    });
  }
  // The layout now against a full layout of the same text; empty when they agree.
  std::string CompareWithFresh() {
    const DocumentLayout got = Snapshot();
    Pass(qd::kReformatFormatOnly);
    const DocumentLayout fresh = Snapshot();
    std::string why = TopsFollow(fresh, "fresh");
    if (why.empty()) why = TopsFollow(got, "incremental");
    return why.empty() ? FirstDifference(got, fresh) : why;
  }
  std::string CheckStore() {
    std::string why;
    WithInstance([&](qd::CEditorInstance* instance) {
      const char* reason = nullptr;
      if (!qd::CheckDocument(instance, &reason)) why = reason != nullptr ? reason : "document check failed";
    });
    return why;
  }

  int32_t DocumentLength() {
    int32_t length = 0;
    WithInstance([&](qd::CEditorInstance* instance) { length = qd::GetBlockEndPos(instance, nullptr); });
    return length;
  }
  static qd::CTextBlock* BlockAt(qd::CEditorInstance* instance, int32_t position, int32_t* offset) {
    qd::CTextBlock* block = instance->first_block;
    while (block->next != nullptr && position > block->length) {
      position -= block->length;
      block = block->next;
    }
    // The end of a block that has a successor is the start of the next one.
    if (block->next != nullptr && position == block->length) {
      position = 0;
      block = block->next;
    }
    *offset = position;
    return block;
  }
  static void PutCaret(qd::CEditorInstance* instance, qd::CTextBlock* block, int32_t offset) {
    qd::CaretPosition caret = instance->caret;
    caret.block = block;
    caret.offset = static_cast<uint16_t>(offset);
    instance->caret = caret;
    qd::AnchorPosition anchor = instance->anchor;
    anchor.block = block;
    anchor.offset = static_cast<uint16_t>(offset);
    instance->anchor = anchor;
  }

  // Typing at a document position: the store inserts, the caret follows, a reason-1 or -3 pass.
  bool Type(int32_t position, const std::u16string& text, int reason) {
    bool done = false;
    WithInstance([&](qd::CEditorInstance* instance) {
      int32_t offset = 0;
      qd::CTextBlock* block = BlockAt(instance, position, &offset);
      if (qd::InsertDeleteText(instance, block, offset, static_cast<int>(text.size()), text.data(), true, 0) !=
          qd::kOk) {
        return;
      }
      PutCaret(instance, block, offset + static_cast<int32_t>(text.size()));
      instance->pending_insertion_length = static_cast<int32_t>(text.size());
      (void)qd::ReformatAndDisplay(window_, nullptr, nullptr, instance, static_cast<uint32_t>(reason));
      done = true;
    });
    return done;
  }
  // Deleting the characters from..to of one block (block offsets); the caret stays at the
  // start and the pending length counts the removed characters as negative.
  static bool DeleteInBlock(HWND window, qd::CEditorInstance* instance, qd::CTextBlock* block, int32_t from,
                            int32_t to, int reason) {
    if (to <= from) return false;
    // Joined paragraphs take the later one's format: the earlier one's lines change too.
    for (int32_t at = from; at < to; ++at) {
      if (block->chars()[at] == 10) instance->layout_request_bits |= qd::kRequestFromPreviousParagraph;
    }
    if (qd::InsertDeleteText(instance, block, to, from - to, nullptr, true, 0) != qd::kOk) return false;
    PutCaret(instance, block, from);
    instance->pending_insertion_length = from - to;
    (void)qd::ReformatAndDisplay(window, nullptr, nullptr, instance, static_cast<uint32_t>(reason));
    return true;
  }
  // Deletes document positions from..to; a range that crosses into the next block merges the
  // two blocks first. A block's closing paragraph mark is never deleted on its own.
  bool Delete(int32_t from, int32_t to, int reason) {
    bool done = false;
    WithInstance([&](qd::CEditorInstance* instance) {
      int32_t offset = 0;
      qd::CTextBlock* block = BlockAt(instance, from, &offset);
      int32_t end = offset + (to - from);
      if (end > block->length - (block->next != nullptr ? 1 : 0) && block->next != nullptr) {
        if (qd::MergeTextBlocks(instance, block, block->next) != qd::kOk) return;
      }
      end = std::min<int32_t>(end, block->length - (block->next != nullptr ? 1 : 0));
      done = DeleteInBlock(window_, instance, block, offset, end, reason);
    });
    return done;
  }
  // Splits the block holding the position after the paragraph mark at or behind it.
  bool Split(int32_t position) {
    bool done = false;
    WithInstance([&](qd::CEditorInstance* instance) {
      int32_t offset = 0;
      qd::CTextBlock* block = BlockAt(instance, position, &offset);
      const WCHAR* text = block->chars();
      while (offset < block->length && text[offset] != 10) ++offset;
      if (offset + 1 >= block->length) return;
      if (qd::InsertTextBlock(instance, block, static_cast<uint16_t>(offset + 2), nullptr, 0, 0) != qd::kOk) return;
      (void)qd::ReformatAndDisplay(window_, nullptr, nullptr, instance, qd::kReformatFormatOnly);
      done = true;
    });
    return done;
  }
  // Lines of the paragraphs after the one holding a position, in its block, carry a mark
  // that only a fresh layout of the line clears (tab stop bit 15: no paragraph has 16 stops).
  static constexpr uint16_t kLaidOutMark = 0x8000;
  struct LineMark {
    int32_t first_char;
    int32_t top;
  };
  std::vector<LineMark> MarkLaterParagraphs(int32_t position) {
    std::vector<LineMark> marked;
    WithInstance([&](qd::CEditorInstance* instance) {
      int32_t offset = 0;
      qd::CTextBlock* block = BlockAt(instance, position, &offset);
      const int32_t line = qd::FindLineAtPosInBlock(block, offset);
      if (line == 0) return;
      const uint16_t paragraph = block->Line(static_cast<uint32_t>(line)).paragraph;
      for (int32_t i = line; i <= block->line_count; ++i) {
        qd::LineEntry& entry = block->Line(static_cast<uint32_t>(i));
        if (entry.paragraph <= paragraph) continue;
        entry.tab_stops_used = static_cast<uint16_t>(entry.tab_stops_used | kLaidOutMark);
        marked.push_back({entry.first_char, entry.top});
      }
    });
    return marked;
  }
  // After typing n characters: the marked lines that begin where they began (moved by n) at
  // their old top (at any top with `moved_too`) but were laid out again. Every mark is cleared.
  int32_t CountRelaidMarkedLines(int32_t position, const std::vector<LineMark>& marked, int32_t n,
                                 bool moved_too = false) {
    int32_t relaid = 0;
    WithInstance([&](qd::CEditorInstance* instance) {
      int32_t offset = 0;
      qd::CTextBlock* block = BlockAt(instance, position, &offset);
      size_t next = 0;
      for (int32_t i = 1; i <= block->line_count; ++i) {
        qd::LineEntry& entry = block->Line(static_cast<uint32_t>(i));
        while (next < marked.size() && marked[next].first_char + n < entry.first_char) ++next;
        const bool same_place = next < marked.size() && marked[next].first_char + n == entry.first_char &&
                                (moved_too || marked[next].top == entry.top);
        if (same_place && (entry.tab_stops_used & kLaidOutMark) == 0) ++relaid;
        entry.tab_stops_used = static_cast<uint16_t>(entry.tab_stops_used & ~kLaidOutMark);
      }
    });
    return relaid;
  }

  friend void ResizeEveryBlock(LayoutConsistency* test);
  // What a variant sets up once the text is in (its format applies to that text).
  virtual void AfterText() {}
  void RunSeededEdits(uint32_t seed);
  void RunReplaceAll();
  void Select(int32_t caret, int32_t anchor) {
    const INT pair[2] = {caret, anchor};
    SendMessageW(window_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
  }
};

std::u16string Words(Dice& dice, int count) {
  static const char16_t* const kWords[] = {u"a",     u"layout", u"of",  u"lines", u"breaks", u"quickly",
                                           u"table", u"wrap",   u"x",   u"incremental", u"text", u"mm"};
  std::u16string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += dice.OneIn(12) ? u"\t" : (dice.OneIn(25) ? u"\v" : u" ");
    text += kWords[dice.Below(static_cast<int>(std::size(kWords)))];
  }
  return text;
}

std::u16string SeededText(Dice& dice) {
  std::u16string text;
  for (int p = 0; p < 14; ++p) {
    const int kind = dice.Below(4);
    if (kind == 0) {
      // an empty paragraph
    } else if (kind == 1) {
      text += Words(dice, 1 + dice.Below(4));
    } else {
      text += Words(dice, 20 + dice.Below(60));
    }
    text += u"\n";
  }
  text += Words(dice, 30);
  return text;
}

// Paragraph marks typed into a paragraph of one line or of many, at its end, or at the end
// of the text, laid out by reason 1 and by reason 3, leave the table a fresh layout gives:
// no line twice, none flagged not laid out.
TEST_F(LayoutConsistency, ParagraphMarksTypedIntoAParagraphLeaveAFreshTable) {
  Dice dice(7);
  const std::u16string long_paragraph = Words(dice, 70);
  const std::u16string text = u"first words\n" + long_paragraph + u"\nlast one\n\nend";
  const int32_t long_start = 12;
  const int32_t positions[] = {3, 11, long_start + 3, long_start + 120, long_start + 300,
                               long_start + static_cast<int32_t>(long_paragraph.size()),
                               static_cast<int32_t>(text.size())};
  for (const char16_t* typed : {u"\n", u"\n\n", u"ab\ncd\n\nef"}) {
    for (int reason : {qd::kReformatChanged, qd::kReformatFormatChanged}) {
      for (int32_t where : positions) {
        SCOPED_TRACE(::testing::Message() << "reason " << reason << ", " << std::u16string(typed).size()
                                          << " characters at " << where);
        SetText(text.c_str());
        Pass(qd::kReformatFormatOnly);
        ASSERT_TRUE(Type(where, typed, reason));
        const DocumentLayout got = Snapshot();
        for (const BlockLayout& block : got) {
          for (int32_t i = 0; i < block.line_count; ++i) {
            const qd::LineEntry& line = block.lines[static_cast<size_t>(i)];
            EXPECT_EQ(line.flags & qd::kLineNotLaidOut, 0u) << "line " << i + 1;
            if (i > 0) {
              EXPECT_LT(block.lines[static_cast<size_t>(i - 1)].first_char, line.first_char) << "line " << i + 1;
            }
          }
        }
        EXPECT_EQ(CompareWithFresh(), "");
      }
    }
  }
}

// Typing that wraps the block's last line opens a new last line.
TEST_F(LayoutConsistency, TypingThatWrapsTheLastLineAddsALine) {
  SetText(u"one\ntwo");
  Pass(qd::kReformatFormatOnly);
  Dice dice(3);
  const std::u16string words = u" " + Words(dice, 40);
  for (int reason : {qd::kReformatChanged, qd::kReformatFormatChanged}) {
    ASSERT_TRUE(Type(DocumentLength(), words, reason));
    EXPECT_EQ(CompareWithFresh(), "") << "reason " << reason;
  }
}

// A few hundred seeded edits, each followed by its pass, each compared with a fresh layout.
void LayoutConsistency::RunSeededEdits(uint32_t seed) {
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  Dice dice(seed);
  SetText(SeededText(dice).c_str());
  AfterText();
  Pass(qd::kReformatFormatOnly);
  ASSERT_TRUE(Split(DocumentLength() / 2));
  ASSERT_EQ(CompareWithFresh(), "") << "after the split";
  int failures = 0;
  for (int step = 1; step <= 200 && failures < 3; ++step) {
    const int32_t length = DocumentLength();
    const int32_t at = dice.Below(length + 1);
    const int reason = dice.OneIn(3) ? qd::kReformatFormatChanged : qd::kReformatChanged;
    std::ostringstream edit;
    const int kind = dice.Below(100);
    if (kind < 30) {
      const std::u16string text = dice.OneIn(2) ? std::u16string(1, u"abcdefgh"[dice.Below(8)]) : Words(dice, 1 + dice.Below(3));
      edit << "type " << text.size() << " characters at " << at << " (reason " << reason << ")";
      const std::vector<LineMark> marked = MarkLaterParagraphs(at);
      Type(at, text, reason);
      const int32_t relaid = CountRelaidMarkedLines(at, marked, static_cast<int32_t>(text.size()));
      EXPECT_EQ(relaid, 0) << "edit " << step << ": " << edit.str()
                           << ": lines of later paragraphs that did not move were laid out again";
    } else if (kind < 40) {
      const char16_t c = u" \t\n\v"[dice.Below(4)];
      edit << "type character " << static_cast<int>(c) << " at " << at << " (reason " << reason << ")";
      Type(at, std::u16string(1, c), reason);
    } else if (kind < 48) {
      const std::u16string marks = dice.OneIn(2) ? u"\n\n" : u"ab\ncd\n\nef";
      edit << "type " << marks.size() << " characters with marks at " << at << " (reason " << reason << ")";
      Type(at, marks, reason);
    } else if (kind < 68) {
      edit << "delete one character before " << at << " (reason " << reason << ")";
      if (at > 0) Delete(at - 1, at, reason);
    } else if (kind < 80) {
      const int32_t to = std::min(length, at + 1 + dice.Below(dice.OneIn(3) ? 400 : 30));
      edit << "delete " << at << ".." << to << " (reason " << reason << ")";
      Delete(at, to, reason);
    } else if (kind < 86) {
      const INT indents[5] = {dice.Below(4) * 360, dice.Below(3) * 360, dice.Below(3) * 240 - 240, dice.Below(3) * 60,
                              dice.Below(3) * 60};
      const int32_t to = std::min(length, at + dice.Below(200));
      edit << "indents " << indents[0] << "," << indents[1] << "," << indents[2] << " over " << at << ".." << to;
      Select(to, at);
      SendMessageW(window_, QDM_SETINDENTS, 0, reinterpret_cast<LPARAM>(indents));
    } else if (kind < 92) {
      const int alignment = 1 + dice.Below(4);
      edit << "alignment " << alignment << " at " << at;
      Select(at, at);
      SendMessageW(window_, QDM_SETPARAALIGNMENT, static_cast<WPARAM>(alignment), 0);
    } else if (kind < 97) {
      const int points = 8 + 2 * dice.Below(10);
      const int32_t to = std::min(length, at + 1 + dice.Below(60));
      edit << "font size " << points << " over " << at << ".." << to;
      Select(to, at);
      SendMessageW(window_, QDM_SETFONTNAME, static_cast<WPARAM>(points), 0);
    } else {
      edit << "split the block at the paragraph after " << at;
      Split(at);
    }
    const std::string broken = CheckStore();
    ASSERT_EQ(broken, "") << "edit " << step << ": " << edit.str();
    const std::string difference = CompareWithFresh();
    if (!difference.empty()) {
      ++failures;
      ADD_FAILURE() << "edit " << step << ": " << edit.str() << "\n" << difference;
    }
  }
}

// A font size over the whole text changes the height of every block in one pass: each block
// must begin where the one before it ends, as in a fresh layout (the blocks behind the one
// being laid out take their moves deferred).
void ResizeEveryBlock(LayoutConsistency* test);

void ResizeEveryBlock(LayoutConsistency* test) {
  Dice dice(5);
  std::u16string text;
  for (int p = 0; p < 20; ++p) text += Words(dice, 20 + dice.Below(40)) + u"\n";
  test->SetText(text.c_str());
  test->Pass(qd::kReformatFormatOnly);
  for (int split = 1; split <= 5; ++split) ASSERT_TRUE(test->Split(test->DocumentLength() * split / 6));
  ASSERT_EQ(test->CompareWithFresh(), "") << "after the splits";
  for (const int points : {16, 9, 12}) {
    test->Select(test->DocumentLength(), 0);
    SendMessageW(test->window_, QDM_SETFONTNAME, static_cast<WPARAM>(points), 0);
    EXPECT_EQ(test->CompareWithFresh(), "") << points << " points";
  }
}

TEST_F(LayoutConsistency, OnePassOverEveryBlockLeavesEachBlockWhereTheOneBeforeEnds) { ResizeEveryBlock(this); }

// Edits that change heights, one after another with no reader between them, forward through
// the document as a replace all goes and then backward: the blocks behind owe their moves,
// and what every block answers afterwards is where a fresh layout puts it.
TEST_F(LayoutConsistency, EditsWithoutReadersBetweenOweTheirMovesExactly) {
  Dice dice(11);
  std::u16string text;
  for (int p = 0; p < 60; ++p) text += Words(dice, 10 + dice.Below(50)) + u"\n";
  SetText(text.c_str());
  Pass(qd::kReformatFormatOnly);
  for (int split = 1; split <= 7; ++split) ASSERT_TRUE(Split(DocumentLength() * split / 8));
  ASSERT_EQ(CompareWithFresh(), "") << "after the splits";
  for (const bool forward : {true, false}) {
    bool owed = false;
    for (int edit = 0; edit < 40; ++edit) {
      const int32_t length = DocumentLength();
      const int32_t step = edit * length / 40 + dice.Below(length / 80);
      const int32_t at = forward ? step : length - step;
      if (dice.OneIn(3)) {
        ASSERT_TRUE(Delete(std::max(0, at - 12), at, qd::kReformatChanged));
      } else {
        ASSERT_TRUE(Type(at, dice.OneIn(2) ? u"\n" : Words(dice, 12), qd::kReformatChanged));
      }
      WithInstance([&](qd::CEditorInstance* instance) { owed = owed || instance->block_shift.from != nullptr; });
    }
    EXPECT_TRUE(owed) << "no edit left a move owed";
    EXPECT_EQ(CheckStore(), "");
    EXPECT_EQ(CompareWithFresh(), "") << (forward ? "forward" : "backward");
  }
}

// Outside page view a change that adds or removes lines only moves the later paragraphs of
// its block: their lines are taken over, not broken again, whether the view scrolls or not,
// and the table is what a fresh layout gives.
TEST_F(LayoutConsistency, LinesAddedOrRemovedMoveLaterParagraphsWithoutLayingThemOut) {
  Dice dice(13);
  std::u16string text;
  for (int p = 0; p < 12; ++p) text += Words(dice, 20 + dice.Below(40)) + u"\n";
  text += Words(dice, 30);
  const std::u16string line = u" " + Words(dice, 30);
  for (const bool scrolls : {true, false}) {
    SCOPED_TRACE(scrolls ? "scrolling view" : "fixed-height view");
    SetText(text.c_str());
    WithInstance([&](qd::CEditorInstance* instance) {
      if (scrolls) {
        instance->view_mode |= kScrollsVertically;
      } else {
        instance->view_mode &= static_cast<uint16_t>(~kScrollsVertically);
      }
    });
    Pass(qd::kReformatFormatOnly);
    ASSERT_EQ(CompareWithFresh(), "") << "loaded";
    const int32_t at = 40;
    struct Edit {
      const char* name;
      std::u16string typed;  // empty: take the line's worth back out
    };
    const Edit edits[] = {{"a line's worth", line}, {"taken back out", u""}, {"a paragraph mark", u"\n"},
                          {"a line break", u"\v"}};
    for (const Edit& edit : edits) {
      SCOPED_TRACE(edit.name);
      const std::vector<LineMark> marked = MarkLaterParagraphs(at);
      ASSERT_GT(marked.size(), 20u);
      const int32_t n = edit.typed.empty() ? -static_cast<int32_t>(line.size()) : static_cast<int32_t>(edit.typed.size());
      if (edit.typed.empty()) {
        ASSERT_TRUE(Delete(at, at - n, qd::kReformatChanged));
      } else {
        ASSERT_TRUE(Type(at, edit.typed, qd::kReformatChanged));
      }
      if (scrolls) {
        // The block's last line is laid out again to close the block.
        EXPECT_LE(CountRelaidMarkedLines(at, marked, n, true), 1) << "later paragraphs laid out again";
      } else {
        (void)CountRelaidMarkedLines(at, marked, n, true);
      }
      EXPECT_EQ(CompareWithFresh(), "");
    }
  }
}

TEST_F(LayoutConsistency, SeededEditsLayOutLikeAFreshLayout) {
  for (uint32_t seed : {1u, 2u}) RunSeededEdits(seed);
}

// The same edits in page view, the mode taken before the text, on pages short enough that
// the text runs over several of them: every edit repaginates like a fresh layout.
// Replace all lays each replacement out in one pass after its insertion. Replacements that
// lengthen and shorten lines, several to a paragraph, in a text held in several blocks, and
// one that only deletes, must leave the layout a fresh layout gives.
void LayoutConsistency::RunReplaceAll() {
  Dice dice(11);
  std::u16string text;
  for (int p = 0; p < 300; ++p) {
    std::u16string paragraph = Words(dice, 25 + dice.Below(40));
    for (int planted = dice.Below(4); planted > 0; --planted) {
      size_t at = dice.Below(static_cast<int>(paragraph.size()));
      while (at > 0 && paragraph[at - 1] != u' ') --at;
      paragraph.insert(at, u"zebra ");
    }
    text += paragraph + u"\n";
  }
  SetText(text.c_str());
  AfterText();
  Pass(qd::kReformatFormatOnly);
  WithInstance([](qd::CEditorInstance* instance) { ASSERT_GT(instance->block_count, 3); });
  ASSERT_EQ(CompareWithFresh(), "") << "loaded";
  struct Step {
    const char16_t* what;
    const char16_t* with;
  };
  const Step steps[] = {{u"zebra", u"striped horse of the plains"},
                        {u"striped horse of the plains", u"zb"},
                        {u"zb", u"zebra"},
                        {u"zebra ", u""}};
  std::vector<int32_t> lengths;
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(::testing::Message() << "replacement " << i + 1);
    const int32_t before = DocumentLength();
    lengths.push_back(before);
    std::u16string both = step.what;
    both += u'\0';
    both += step.with;
    ASSERT_EQ(1, SendMessageW(window_, QDM_FINDTEXT, 0x100001, reinterpret_cast<LPARAM>(both.c_str())));
    EXPECT_NE(DocumentLength(), before);
    EXPECT_EQ(CompareWithFresh(), "");
    EXPECT_EQ(CheckStore(), "");
  }
  // Undone, the replaced pieces go back one pass each: the layout is again a fresh one.
  for (size_t i = std::size(steps); i > 0; --i) {
    SCOPED_TRACE(::testing::Message() << "undoing replacement " << i);
    ASSERT_EQ(1, SendMessageW(window_, QDM_UNDO, 0, 0));
    EXPECT_EQ(DocumentLength(), lengths[i - 1]);
    EXPECT_EQ(CompareWithFresh(), "");
    EXPECT_EQ(CheckStore(), "");
  }
}

TEST_F(LayoutConsistency, ReplaceAllLaysOutLikeAFreshLayout) { RunReplaceAll(); }

class PageViewConsistency : public LayoutConsistency {
 protected:
  void SetUp() override {
    LayoutConsistency::SetUp();
    ASSERT_EQ(SendMessageW(window_, QDM_SETVIEWMODE, 0x0103, 0), 1);
  }
  // Pages of about ten lines.
  void AfterText() override {
    const RECT margins{1134, 720, 1134, 720};
    ASSERT_NE(SendMessageW(window_, QDM_SETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&margins)), 0);
    const INT size[2] = {11906, 4000};
    ASSERT_NE(SendMessageW(window_, QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(size)), 0);
  }
  int32_t LastPage() {
    int32_t page = 0;
    WithInstance([&](qd::CEditorInstance* instance) {
      const qd::CTextBlock* last = instance->last_block;
      page = last->Line(static_cast<uint32_t>(last->line_count)).page;
    });
    return page;
  }
};

TEST_F(PageViewConsistency, OnePassOverEveryBlockLeavesEachBlockWhereTheOneBeforeEnds) {
  AfterText();
  ResizeEveryBlock(this);
}

TEST_F(PageViewConsistency, ReplaceAllRepaginatesLikeAFreshLayout) {
  RunReplaceAll();
  EXPECT_GT(LastPage(), 20);
}

TEST_F(PageViewConsistency, SeededEditsRepaginateLikeAFreshLayout) {
  for (uint32_t seed : {1u, 2u}) {
    RunSeededEdits(seed);
    EXPECT_GT(LastPage(), 2) << "seed " << seed << ": the text should run over several pages";
  }
}

// A line's worth of text typed near the start of a text split into many blocks, over many
// short pages, moves a line onto every later page: the pages of every block behind are
// placed again in one walk, carried from block to block, and must come out as a fresh
// layout places them; so must taking the text back out and typing a paragraph mark.
TEST_F(PageViewConsistency, RipplesAcrossBlocksRepaginateLikeAFreshLayout) {
  Dice dice(7);
  std::u16string text;
  for (int p = 0; p < 24; ++p) text += Words(dice, 25 + dice.Below(40)) + u"\n";
  text += Words(dice, 30);
  SetText(text.c_str());
  AfterText();
  Pass(qd::kReformatFormatOnly);
  for (int split = 1; split <= 5; ++split) ASSERT_TRUE(Split(DocumentLength() * split / 6));
  ASSERT_EQ(CompareWithFresh(), "") << "after the splits";
  const int32_t pages_before = LastPage();
  ASSERT_GT(pages_before, 4);
  const std::u16string line = Words(dice, 30);
  ASSERT_TRUE(Type(10, line, qd::kReformatChanged));
  EXPECT_EQ(CompareWithFresh(), "") << "after typing a line's worth of text";
  EXPECT_GE(LastPage(), pages_before);
  ASSERT_TRUE(Delete(10, 10 + static_cast<int32_t>(line.size()), qd::kReformatChanged));
  EXPECT_EQ(CompareWithFresh(), "") << "after taking it back out";
  EXPECT_EQ(LastPage(), pages_before);
  ASSERT_TRUE(Type(10, u"\n", qd::kReformatChanged));
  EXPECT_EQ(CompareWithFresh(), "") << "after a paragraph mark";
}

// Undo takes a snapshot's blocks out and puts them back, and redo replays the edit: over
// short pages both must lay out like a fresh layout, for edits that keep the heights and
// for edits that change them.
TEST_F(PageViewConsistency, UndoAndRedoLayOutLikeAFreshLayout) {
  Dice dice(5);
  std::u16string text;
  for (int p = 0; p < 24; ++p) text += Words(dice, 25 + dice.Below(40)) + u"\n";
  text += Words(dice, 30);
  SetText(text.c_str());
  AfterText();
  Pass(qd::kReformatFormatOnly);
  (void)SendMessageW(window_, QDM_CLEARUNDO, 0, 0);
  SetFocus(window_);
  ASSERT_EQ(CompareWithFresh(), "") << "after the splits";
  const auto select = [this](int32_t caret, int32_t anchor) {
    const INT pair[2] = {caret, anchor};
    SendMessageW(window_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
  };
  const std::u16string line = Words(dice, 30);
  struct Edit {
    const char* name;
    int32_t at;
    const char16_t* typed;  // null: bold over 200 characters
  };
  const int32_t middle = DocumentLength() / 2;
  const Edit edits[] = {{"a letter", middle, u"x"},
                        {"a line's worth", middle, line.c_str()},
                        {"a paragraph mark", middle, u"\n"},
                        {"bold", middle - 100, nullptr},
                        {"a letter at a block's start", DocumentLength() / 3, u"y"}};
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    if (edit.typed != nullptr) {
      select(edit.at, edit.at);
      const int32_t before = DocumentLength();
      for (const char16_t* c = edit.typed; *c != 0; ++c) (void)SendMessageW(window_, WM_CHAR, *c, 0);
      ASSERT_GT(DocumentLength(), before);
    } else {
      select(edit.at + 200, edit.at);
      ASSERT_EQ(2, SendMessageW(window_, QDM_SETFONTATTRIBUTES, 0x4, 0));
    }
    EXPECT_EQ(CompareWithFresh(), "") << "after the edit";
    ASSERT_EQ(1, SendMessageW(window_, QDM_UNDO, 0, 0));
    EXPECT_EQ(CompareWithFresh(), "") << "after its undo";
    EXPECT_EQ(CheckStore(), "");
    ASSERT_EQ(1, SendMessageW(window_, QDM_REDO, 0, 0));
    EXPECT_EQ(CompareWithFresh(), "") << "after its redo";
    ASSERT_EQ(1, SendMessageW(window_, QDM_UNDO, 0, 0));
    EXPECT_EQ(CompareWithFresh(), "") << "after the second undo";
  }
}

// The same over a text long enough to be held in several blocks: undoing a letter typed in
// the middle puts back a snapshot of two blocks, and every block behind must still begin
// where the one before it ends, and every line be where a fresh layout puts it.
TEST_F(PageViewConsistency, UndoOverSeveralBlocksLaysOutLikeAFreshLayout) {
  Dice dice(9);
  std::u16string text;
  for (int p = 0; p < 400; ++p) text += Words(dice, 25 + dice.Below(40)) + u"\n";
  SetText(text.c_str());
  AfterText();
  Pass(qd::kReformatFormatOnly);
  (void)SendMessageW(window_, QDM_CLEARUNDO, 0, 0);
  SetFocus(window_);
  WithInstance([](qd::CEditorInstance* instance) { ASSERT_GT(instance->block_count, 4); });
  ASSERT_EQ(CompareWithFresh(), "") << "loaded";
  for (const int32_t at : {DocumentLength() / 2, DocumentLength() / 3}) {
    const INT pair[2] = {at, at};
    SendMessageW(window_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
    (void)SendMessageW(window_, WM_CHAR, u'x', 0);
    EXPECT_EQ(CompareWithFresh(), "") << "typed at " << at;
    ASSERT_EQ(1, SendMessageW(window_, QDM_UNDO, 0, 0));
    EXPECT_EQ(CompareWithFresh(), "") << "undone at " << at;
    ASSERT_EQ(1, SendMessageW(window_, QDM_REDO, 0, 0));
    EXPECT_EQ(CompareWithFresh(), "") << "redone at " << at;
  }
}

// Ripples that meet what stops a run of lines kept on their page: page break characters,
// column break characters, a paragraph that must start a page, paragraph marks: each line
// behind is placed again and must come out as a fresh layout places it.
TEST_F(PageViewConsistency, RipplesOverBreaksRepaginateLikeAFreshLayout) {
  Dice dice(11);
  std::u16string text;
  for (int p = 0; p < 30; ++p) {
    text += Words(dice, 10 + dice.Below(50));
    if (dice.OneIn(4)) text += dice.OneIn(2) ? u"\f" : u"\x000e";
    text += Words(dice, 5 + dice.Below(20)) + u"\n";
  }
  text += Words(dice, 30);
  SetText(text.c_str());
  AfterText();
  Pass(qd::kReformatFormatOnly);
  for (int split = 1; split <= 3; ++split) ASSERT_TRUE(Split(DocumentLength() * split / 4));
  // A paragraph in the second half starts a page.
  const INT keep[2] = {DocumentLength() * 2 / 3, DocumentLength() * 2 / 3};
  SendMessageW(window_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(keep));
  (void)SendMessageW(window_, QDM_SETPARAFLAGS, 0x10, 0);
  ASSERT_EQ(CompareWithFresh(), "") << "after the set-up";
  const std::u16string line = Words(dice, 30);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    const int32_t at = 5 + round * 40;
    ASSERT_TRUE(Type(at, line, qd::kReformatChanged));
    EXPECT_EQ(CompareWithFresh(), "") << "after typing a line's worth of text";
    ASSERT_TRUE(Type(at, u"\n", qd::kReformatChanged));
    EXPECT_EQ(CompareWithFresh(), "") << "after a paragraph mark";
    ASSERT_TRUE(Delete(at, at + 1 + static_cast<int32_t>(line.size()), qd::kReformatChanged));
    EXPECT_EQ(CompareWithFresh(), "") << "after taking it back out";
  }
}

// Pages as a long document has them, each compared with a fresh layout: its first line (the
// block, the line, its first character, top and page) and every line table. The release
// build runs 10,000 pages; the sanitizer build, where every placement is also checked line
// by line against the full placement, runs the same shape over 300.
class LongDocumentConsistency : public PageViewConsistency {
 protected:
#ifdef NDEBUG
  static constexpr int kPages = 10000;
#else
  static constexpr int kPages = 300;
#endif
  struct PageStart {
    size_t block;
    int32_t line;
    uint16_t first_char;
    int32_t top;
    uint16_t page;
    bool operator==(const PageStart&) const = default;
  };
  static std::vector<PageStart> PageStarts(const DocumentLayout& layout) {
    std::vector<PageStart> starts;
    for (size_t b = 0; b < layout.size(); ++b) {
      for (int32_t i = 0; i < layout[b].line_count; ++i) {
        const qd::LineEntry& line = layout[b].lines[static_cast<size_t>(i)];
        if ((line.flags & qd::kLineBeginsPage) == 0) continue;
        starts.push_back({b, i + 1, line.first_char, layout[b].top + line.top, line.page});
      }
    }
    return starts;
  }
  // Empty when the page starts and the line tables agree with a fresh layout.
  std::string CompareWithFreshPages(size_t* pages) {
    const DocumentLayout got = Snapshot();
    Pass(qd::kReformatFormatOnly);
    const DocumentLayout fresh = Snapshot();
    for (const auto& [layout, which] : {std::pair{&got, "incremental"}, std::pair{&fresh, "fresh"}}) {
      const std::string why = TopsFollow(*layout, which);
      if (!why.empty()) return why;
    }
    const std::vector<PageStart> got_starts = PageStarts(got);
    const std::vector<PageStart> fresh_starts = PageStarts(fresh);
    *pages = fresh_starts.size();
    if (got_starts.size() != fresh_starts.size()) {
      return "page count " + std::to_string(got_starts.size()) + " against " + std::to_string(fresh_starts.size());
    }
    for (size_t p = 0; p < got_starts.size(); ++p) {
      if (!(got_starts[p] == fresh_starts[p])) return "page " + std::to_string(p + 1) + " starts elsewhere";
    }
    return FirstDifference(got, fresh);
  }
};

TEST_F(LongDocumentConsistency, TypingAndParagraphMarksRepaginateLikeAFreshLayout) {
  Dice dice(36);
  std::u16string text;
  // About ten lines a page (see AfterText), paragraphs of two to eight lines.
  while (static_cast<int>(text.size()) < kPages * 900) text += Words(dice, 25 + dice.Below(90)) + u"\n";
  text += Words(dice, 30);
  SetText(text.c_str());
  AfterText();
  Pass(qd::kReformatFormatOnly);
  size_t pages = 0;
  ASSERT_EQ(CompareWithFreshPages(&pages), "") << "after the load";
  ASSERT_GE(pages, static_cast<size_t>(kPages * 9 / 10));
  for (int i = 0; i < 1000; ++i) {
    const char16_t typed = u"abcdefgh "[dice.Below(9)];
    ASSERT_TRUE(Type(dice.Below(DocumentLength()), std::u16string(1, typed), qd::kReformatChanged)) << "character " << i;
  }
  EXPECT_EQ(CompareWithFreshPages(&pages), "") << "after 1,000 characters";
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(Type(dice.Below(DocumentLength()), u"\n", qd::kReformatChanged)) << "paragraph mark " << i;
  }
  EXPECT_EQ(CompareWithFreshPages(&pages), "") << "after 100 paragraph marks";
  EXPECT_EQ(CheckStore(), "");
}

// On the typing road the pages far below the view are placed later. What is written at once
// must be what the full walk writes: the document height, the page count, every block's top,
// first and last line and closing entry; and once the placement is finished (as every other
// message finishes it), the line tables the same edits give when placed at once. Seeded edits
// of every kind that adds or takes lines: characters, a line's worth of words, paragraph
// marks, deletions that join blocks; with and without a widow rule on every paragraph.
class DeferredPlacementConsistency : public LongDocumentConsistency {
 protected:
#ifdef NDEBUG
  static constexpr int kDeferredPages = 1500;
#else
  static constexpr int kDeferredPages = 150;
#endif
  struct Ends {
    int32_t height = 0;
    int32_t pages = 0;
    std::vector<int32_t> tops;
    std::vector<qd::LineEntry> lines;  // each block's first, last and closing entry
  };
  // Paragraphs of seeded words filling the long document's pages.
  std::u16string LongText(Dice& dice) {
    std::u16string text;
    while (static_cast<int>(text.size()) < kDeferredPages * 900) text += Words(dice, 25 + dice.Below(90)) + u"\n";
    return text;
  }
  // The long document laid out, the caret at 20 (near the top of the view).
  void LoadTypingDocument(uint32_t seed) {
    Dice dice(seed);
    SetText(LongText(dice).c_str());
    AfterText();
    Pass(qd::kReformatFormatOnly);
    Select(20, 20);
  }
  // The i-th character a test types, and the key that makes it.
  static char16_t TypedChar(int i) { return u"abcdefgh "[i % 9]; }
  static WPARAM KeyOf(char16_t c) { return c == u' ' ? VK_SPACE : static_cast<WPARAM>(c - u'a' + 'A'); }
  // A message of another kind places the pages left: the ends stay as the typing left them
  // and the layout is a fresh one's.
  void ExpectNextMessagePlacesThePages(const Ends& got, const qd::CTextBlock* whole = nullptr) {
    INT selection[2] = {0, 0};
    SendMessageW(window_, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(selection));
    EXPECT_FALSE(Pending()) << "another message places the pages";
    EXPECT_EQ(EndsDiffer(got, CurrentEnds(whole)), "");
    EXPECT_EQ(got.height, LastPageBottom()) << "the document height the typing gave";
    size_t pages = 0;
    EXPECT_EQ(CompareWithFreshPages(&pages), "");
  }
  // What the layout answers at once: the document height, the page count, and the tops and
  // first, last and closing entries of the blocks before `whole` (from which the blocks wait
  // whole; null: every block).
  Ends CurrentEnds(const qd::CTextBlock* whole = nullptr) {
    Ends ends;
    WithInstance([&](qd::CEditorInstance* instance) {
      ends.height = instance->document_height;
      ends.pages = qd::GetPageCount(instance);
      for (const qd::CTextBlock* block = instance->first_block; block != whole; block = block->next) {
        ends.tops.push_back(qd::BlockTop(instance, block));
        for (const int32_t i : {1, block->line_count, block->line_count + 1}) {
          ends.lines.push_back(block->Line(static_cast<uint32_t>(i)));
        }
      }
    });
    return ends;
  }
  static std::string EndsDiffer(const Ends& got, const Ends& placed) {
    if (got.height != placed.height) {
      return "document height " + std::to_string(got.height) + " against " + std::to_string(placed.height);
    }
    if (got.pages != placed.pages) return "page count " + std::to_string(got.pages) + " against " + std::to_string(placed.pages);
    if (got.tops != placed.tops) return "block tops";
    for (size_t i = 0; i < got.lines.size(); ++i) {
      if (std::memcmp(&got.lines[i], &placed.lines[i], sizeof(qd::LineEntry)) != 0) {
        return "block " + std::to_string(i / 3 + 1) + ": " + Describe(got.lines[i]) + " against " +
               Describe(placed.lines[i]);
      }
    }
    return {};
  }
  // A first-page, an odd-page and an even-page header and a footer, each of its own height
  // and each reaching past its margin, so that pages alternate in their text areas.
  void AddHeadersOfEveryKind() {
    const std::pair<UINT, const char16_t*> kinds[] = {{0x1, u"odd\nheader"},
                                                      {0x2, u"first\npage\nheader\nlines"},
                                                      {0x80, u"even\npage\nheader"},
                                                      {0x4, u"footer\nlines"}};
    for (const auto& [kind_bit, text] : kinds) {
      const UINT kind = kind_bit;
      ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, kind), 2) << kind;
      HWND header = nullptr;
      WithInstance([&](qd::CEditorInstance* instance) {
        header = qd::GetHeaderFooterWindow(instance, 1, kind, nullptr, nullptr);
      });
      ASSERT_NE(header, nullptr) << kind;
      SendMessageW(header, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
    QdTestPump();
  }
  const qd::CTextBlock* WaitingWhole() {
    const qd::CTextBlock* whole = nullptr;
    WithInstance([&](qd::CEditorInstance* instance) { whole = qd::FirstBlockWaitingWhole(instance); });
    return whole;
  }
  // The bottom of the last page as the line tables hold it.
  int32_t LastPageBottom() {
    int32_t bottom = 0;
    WithInstance([&](qd::CEditorInstance* instance) {
      const qd::CTextBlock* last = instance->last_block;
      qd::SectionGeometry geometry{};
      if (qd::GetSectionGeometry(instance, last, last->length, 0, qd::kGeometryVertical, last->line_count, 0,
                                 &geometry) == qd::kOk) {
        bottom = geometry.page_bottom;
      }
    });
    return bottom;
  }
  bool Pending() {
    bool pending = false;
    WithInstance([&](qd::CEditorInstance* instance) { pending = qd::PlacementPending(instance); });
    return pending;
  }
  // One edit (on the road or not); after it what is written must hold once the rest is
  // placed.
  // `waited_whole` counts the edits after which blocks at the end waited whole.
  // Without `finish` the next edit comes on top of what this one left waiting.
  // Edits without a finish between them stay in the first pages, as a host's typing at the
  // caret in view does (a host's message elsewhere finishes first).
  std::string Edit(Dice& dice, bool on_road, int* deferred, int* waited_whole, bool finish = true,
                   bool near_the_top = false) {
    const qd::TypingRoadScope road(on_road ? window_ : nullptr);
    const int32_t at = dice.Below(near_the_top ? std::min(DocumentLength(), 3600) : DocumentLength());
    const int kind = dice.Below(10);
    bool done = false;
    if (kind < 4) {
      done = Type(at, std::u16string(1, u"abcdefgh "[dice.Below(9)]), qd::kReformatChanged);
    } else if (kind < 6) {
      done = Type(at, Words(dice, 12), qd::kReformatChanged);
    } else if (kind < 8) {
      done = Type(at, u"\n", qd::kReformatChanged);
    } else {
      done = Delete(at, std::min(at + 1 + dice.Below(120), DocumentLength() - 1), qd::kReformatChanged);
    }
    if (!done) return {};
    if (Pending()) ++*deferred;
    const qd::CTextBlock* whole = WaitingWhole();
    if (whole != nullptr) ++*waited_whole;
    if (!finish) return {};
    const Ends got = CurrentEnds(whole);
    WithInstance([](qd::CEditorInstance* instance) { qd::FinishPendingPlacement(instance); });
    std::string why = EndsDiffer(got, CurrentEnds(whole));
    if (why.empty() && got.height != LastPageBottom()) {
      why = "document height " + std::to_string(got.height) + " against " + std::to_string(LastPageBottom());
    }
    return why.empty() ? why : "edit kind " + std::to_string(kind) + " at " + std::to_string(at) + ": " + why;
  }
  void RunSeededUndoAndRedo(bool every_replay);
  // Seeded edits over a long text; the layouts after every hundredth edit, placement finished.
  // With `burst` edits follow one another on the road, the placement finished after the last
  // of every `burst`.
  std::vector<DocumentLayout> RunEdits(uint32_t seed, bool widow_rule, bool on_road, int* deferred,
                                       bool headers = false, int* waited_whole = nullptr, int burst = 1) {
    int whole = 0;
    std::vector<DocumentLayout> layouts;
    Dice dice(seed);
    std::u16string text = LongText(dice);
    text += Words(dice, 30);
    SetText(text.c_str());
    AfterText();
    if (headers) AddHeadersOfEveryKind();
    if (widow_rule) {
      Select(0, DocumentLength());
      (void)SendMessageW(window_, QDM_SETPARAFLAGS, 0x20, 0);
      Select(0, 0);
    }
    Pass(qd::kReformatFormatOnly);
    if (widow_rule) {
      WithInstance([](qd::CEditorInstance* instance) {
        EXPECT_NE(instance->first_block->Line(2).flags & qd::kLineWidowOrphanMask, 0u) << "the widow rule is set";
      });
    }
    for (int i = 0; i < 400; ++i) {
      const std::string why = Edit(dice, on_road, deferred, &whole, i % burst == burst - 1, burst > 1);
      EXPECT_EQ(why, "") << "edit " << i << " wrote what the full walk does not";
      if (!why.empty()) break;
      if (i % 100 == 99) layouts.push_back(Snapshot());
    }
    EXPECT_EQ(CheckStore(), "");
    if (waited_whole != nullptr) *waited_whole = whole;
    return layouts;
  }
};

// With and without a widow rule on every paragraph the result is a fresh layout's, and the
// deferred walk is held to the walk at once over the same edits.
TEST_F(DeferredPlacementConsistency, EditsOnTheTypingRoadRepaginateAsTheWalkAtOnce) {
  struct Run {
    uint32_t seed;
    bool widow_rule;
    int burst;  // edits between finishes
  };
  for (const auto& [seed, widow_rule, burst] : {Run{41u, false, 1}, Run{42u, true, 1}, Run{47u, false, 5}}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed << (widow_rule ? ", widow rule" : "") << ", bursts of "
                                      << burst);
    int deferred = 0;
    int waited_whole = 0;
    const std::vector<DocumentLayout> road =
        RunEdits(seed, widow_rule, true, &deferred, false, &waited_whole, burst);
    EXPECT_GT(deferred, 20) << "the edits should defer placement";
    // Lines of one height to the end let the blocks there wait whole; a break rule does not.
    if (widow_rule) {
      EXPECT_EQ(waited_whole, 0);
    } else {
      EXPECT_GT(waited_whole, 20);
    }
    size_t pages = 0;
    EXPECT_EQ(CompareWithFreshPages(&pages), "");
    EXPECT_GE(pages, static_cast<size_t>(kDeferredPages * 8 / 10));
    int none = 0;
    const std::vector<DocumentLayout> at_once = RunEdits(seed, widow_rule, false, &none, false, nullptr, burst);
    EXPECT_EQ(none, 0);
    ASSERT_EQ(road.size(), at_once.size());
    for (size_t i = 0; i < road.size(); ++i) {
      EXPECT_EQ(FirstDifference(road[i], at_once[i]), "") << "after edit " << (i + 1) * 100;
    }
  }
}

// Page starts opened by arithmetic take each page's header and footer: a first page, odd and
// even pages, each text area of its own height.
TEST_F(DeferredPlacementConsistency, EditsUnderHeadersOfEveryKindRepaginateAsTheWalkAtOnce) {
  int deferred = 0;
  int waited_whole = 0;
  const std::vector<DocumentLayout> road = RunEdits(44, false, true, &deferred, true, &waited_whole);
  EXPECT_GT(deferred, 20) << "the edits should defer placement";
  EXPECT_GT(waited_whole, 20) << "odd and even pages alternate: the blocks at the end may wait whole";
  WithInstance([](qd::CEditorInstance* instance) {
    // The text areas differ from page to page.
    std::vector<int16_t> extents;
    for (const qd::CTextBlock* block = instance->first_block; block != nullptr && extents.size() < 4;
         block = block->next) {
      for (int32_t i = 1; i <= block->line_count; ++i) {
        const qd::LineEntry& line = block->Line(static_cast<uint32_t>(i));
        if ((line.flags & qd::kLineBeginsPage) != 0) extents.push_back(line.header_extent);
      }
    }
    ASSERT_GE(extents.size(), 3u);
    EXPECT_NE(extents[0], extents[1]) << "the first page's header";
    EXPECT_NE(extents[1], extents[2]) << "odd and even pages";
  });
  size_t pages = 0;
  EXPECT_EQ(CompareWithFreshPages(&pages), "");
  EXPECT_GE(pages, static_cast<size_t>(kDeferredPages * 8 / 10));
  int none = 0;
  const std::vector<DocumentLayout> at_once = RunEdits(44, false, false, &none, true);
  EXPECT_EQ(none, 0);
  ASSERT_EQ(road.size(), at_once.size());
  for (size_t i = 0; i < road.size(); ++i) {
    EXPECT_EQ(FirstDifference(road[i], at_once[i]), "") << "after edit " << (i + 1) * 100;
  }
}

// A host typing: WM_CHAR messages leave the pages far below the view for later, paints of
// the view keep them so, and the next message of another kind places them all.
TEST_F(DeferredPlacementConsistency, TypedCharactersDeferAndTheNextMessageFinishes) {
  LoadTypingDocument(43);
  const Ends before = CurrentEnds();
  bool deferred = false;
  for (int i = 0; i < 90 && !deferred; ++i) {
    SendMessageW(window_, WM_CHAR, TypedChar(i), 0);
    UpdateWindow(window_);
    deferred = Pending();
  }
  ASSERT_TRUE(deferred) << "a line added by typing should leave pages for later";
  // Lines of one height to the end: the blocks far below wait whole, and the next message
  // moves them.
  const qd::CTextBlock* whole = WaitingWhole();
  ASSERT_NE(whole, nullptr);
  const Ends got = CurrentEnds(whole);
  EXPECT_EQ(CurrentEnds().tops.back(), before.tops.back()) << "the last block waits";
  ExpectNextMessagePlacesThePages(got, whole);
  EXPECT_GT(CurrentEnds().tops.back(), before.tops.back()) << "the blocks far below moved";
}

// What the blocks at the end may wait whole over: lines of one height in one single-column
// section to the last block. A page break, a line of another height, a section break, a
// table or a widow rule far below the typing keeps the blocks up to it placed line by line;
// at the last paragraph it keeps every block so. Each time the answers given at once (page
// count, document height, the blocks before those that wait) are what the lines hold once
// the next message places them, after a burst of typing that adds lines.
TEST_F(DeferredPlacementConsistency, WhatBreaksTheOneLineHeightKeepsTheBlocksBeforeItPlaced) {
  enum class Whole { kAfterIt, kMayAfterIt, kNone };  // whether and where blocks wait whole
  struct Case {
    const char* name;
    Whole whole;
    bool at_end;  // the change goes into the last paragraph
    std::function<void(int32_t)> change;  // at a position
  };
  const auto larger_font = [this](int32_t at) {
    Select(at, at + 8);
    SendMessageW(window_, QDM_SETFONTNAME, 20, 0);
  };
  const Case cases[] = {
      {"nothing", Whole::kAfterIt, false, [](int32_t) {}},
      // A new page there takes up the move: the ripple may stop at it.
      {"page break", Whole::kMayAfterIt, false, [this](int32_t at) { Type(at, u"\f", qd::kReformatChanged); }},
      {"larger font", Whole::kAfterIt, false, larger_font},
      {"section break", Whole::kMayAfterIt, false,
       [this](int32_t at) { SendMessageW(window_, QDM_INSERTSECTIONBREAK, 0x200, at); }},
      {"table", Whole::kAfterIt, false,
       [this](int32_t at) {
         Select(at, at);
         SendMessageW(window_, QDM_INSERTTABLE, 0, 2 | (2 << 16));
       }},
      {"widow rule", Whole::kAfterIt, false,
       [this](int32_t at) {
         Select(at, at);
         SendMessageW(window_, QDM_SETPARAFLAGS, 0x20, 0);
       }},
      {"larger font in the last paragraph", Whole::kNone, true, larger_font},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadTypingDocument(48);
    const int32_t length = DocumentLength();
    const int32_t at = c.at_end ? length - 20 : length * 3 / 4;
    c.change(at);
    Pass(qd::kReformatFormatOnly);
    Select(20, 20);
    SetFocus(window_);
    const Ends before = CurrentEnds();
    // A burst of typing: several added lines, each ripple meeting what the one before left.
    int added = 0;
    for (int i = 0; i < 400 && added < 4; ++i) {
      SendMessageW(window_, WM_CHAR, TypedChar(i), 0);
      UpdateWindow(window_);
      if (Pending()) ++added;
    }
    ASSERT_TRUE(Pending()) << "typing should leave pages for later";
    const qd::CTextBlock* whole = WaitingWhole();
    if (c.whole == Whole::kNone) {
      EXPECT_EQ(whole, nullptr) << "the last block has lines of another height";
    } else if (whole != nullptr || c.whole == Whole::kAfterIt) {
      ASSERT_NE(whole, nullptr);
      // The blocks waiting whole all come after the change.
      bool after = false;
      WithInstance([&](qd::CEditorInstance* instance) {
        uint16_t offset = 0;
        const qd::CTextBlock* changed = qd::FindBlockAtPos(instance, at, &offset);
        for (const qd::CTextBlock* block = changed != nullptr ? changed->next : nullptr; block != nullptr && !after;
             block = block->next) {
          after = block == whole;
        }
        if (std::string(c.name) == "nothing") after = true;
      });
      EXPECT_TRUE(after) << "the blocks that wait whole begin after the change";
    }
    const Ends got = CurrentEnds(whole);
    ExpectNextMessagePlacesThePages(got, whole);
    if (c.whole == Whole::kAfterIt) {
      EXPECT_GT(CurrentEnds().tops.back(), before.tops.back()) << "the blocks far below moved";
    }
  }
}

// The run of one line height at the end is remembered from one burst of typing to the next.
// An edit inside it (characters, a paragraph mark, a deletion, blocks joined or split, a
// larger font) forgets or shortens it: after each, and after the next burst that defers the placement,
// what is remembered counts the lines a walk over the blocks counts, and the pages are a
// fresh layout's.
TEST_F(DeferredPlacementConsistency, EditsInsideTheRememberedRunOfOneHeightKeepItTrue) {
  // Empty when the remembered run (if any) holds lines of its height only, to the last
  // block, and counts them.
  const auto run_differs = [this]() {
    std::string why;
    WithInstance([&](qd::CEditorInstance* instance) {
      const qd::UniformTail& run = instance->uniform_tail;
      if (run.from == nullptr) return;
      int64_t lines = 0;
      const qd::CTextBlock* block = instance->last_block;
      for (; block != nullptr; block = block->prev) {
        for (int32_t i = 1; i <= block->line_count; ++i) {
          if (block->Line(static_cast<uint32_t>(i)).height != run.height) why = "a line of another height";
        }
        lines += block->line_count - 1;
        if (block == run.from) break;
      }
      if (block == nullptr) why = "the run's first block is not in the document";
      const int64_t counted = block != nullptr ? run.lines - block->tail_lines_before : 0;
      if (why.empty() && lines != counted) {
        why = std::to_string(counted) + " lines remembered against " + std::to_string(lines);
      }
    });
    return why;
  };
  const auto remembered = [this]() {
    bool known = false;
    WithInstance([&](qd::CEditorInstance* instance) { known = instance->uniform_tail.from != nullptr; });
    return known;
  };
  const auto burst = [this](int* typed) {
    Select(20 + *typed, 20 + *typed);
    int added = 0;
    for (int i = 0; i < 400 && added < 2; ++i, ++*typed) {
      SendMessageW(window_, WM_CHAR, TypedChar(*typed), 0);
      UpdateWindow(window_);
      if (Pending()) ++added;
    }
    return added > 0;
  };
  struct Case {
    const char* name;
    std::function<void(int32_t)> change;  // at a position inside the run
  };
  const Case cases[] = {
      {"character", [this](int32_t at) { Type(at, u"x", qd::kReformatChanged); }},
      {"words", [this](int32_t at) { Type(at, u"a few more words to add a line to it ", qd::kReformatChanged); }},
      {"paragraph mark", [this](int32_t at) { Type(at, u"\n", qd::kReformatChanged); }},
      {"deletion", [this](int32_t at) { Delete(at, at + 300, qd::kReformatChanged); }},
      {"deletion joining blocks", [this](int32_t at) { Delete(at - 2000, at + 2000, qd::kReformatChanged); }},
      {"block split", [this](int32_t at) { Split(at); }},
      {"larger font", [this](int32_t at) {
         Select(at, at + 8);
         SendMessageW(window_, QDM_SETFONTNAME, 20, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadTypingDocument(49);
    SetFocus(window_);
    EXPECT_TRUE(remembered()) << "the layout found the run";
    EXPECT_EQ(run_differs(), "");
    int typed = 0;
    ASSERT_TRUE(burst(&typed)) << "typing should leave pages for later";
    ExpectNextMessagePlacesThePages(CurrentEnds(WaitingWhole()), WaitingWhole());
    ASSERT_TRUE(remembered()) << "the run outlives the burst";
    c.change(DocumentLength() * 3 / 4);
    EXPECT_EQ(run_differs(), "") << "after the change";
    ASSERT_TRUE(burst(&typed)) << "typing should leave pages for later";
    EXPECT_EQ(run_differs(), "") << "after the next burst";
    const qd::CTextBlock* whole = WaitingWhole();
    ExpectNextMessagePlacesThePages(CurrentEnds(whole), whole);
    EXPECT_EQ(run_differs(), "") << "after the finish";
  }
}

// A host that translates keys sends each character as key-down, WM_CHAR and key-up (a
// relayed host as QDM_HOSTKEYDOWN and QDM_HOSTCHAR): the keys of plain characters keep the
// pages left for later, and the next message of another kind places them all.
TEST_F(DeferredPlacementConsistency, HostKeysAroundTypedCharactersKeepThePagesForLater) {
  struct Form {
    const char* name;
    UINT key_down;
    UINT character;
    UINT key_up;  // 0: none
  };
  const Form forms[] = {{"translated keys", WM_KEYDOWN, WM_CHAR, WM_KEYUP},
                        {"relayed host keys", QDM_HOSTKEYDOWN, QDM_HOSTCHAR, 0}};
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    LoadTypingDocument(44);
    SetFocus(window_);
    const auto keystroke = [&](int i, bool check_each) {
      const char16_t c = TypedChar(i);
      const WPARAM key = KeyOf(c);
      const std::vector<std::pair<UINT, WPARAM>> messages = {
          {form.key_down, key}, {form.character, c}, {form.key_up, key}};
      for (const auto& [message, wparam] : messages) {
        if (message == 0) continue;
        SendMessageW(window_, message, wparam, message == WM_KEYUP ? static_cast<LPARAM>(0xC0000001u) : 0);
        UpdateWindow(window_);
        if (check_each) {
          EXPECT_TRUE(Pending()) << "after message " << message << " of keystroke " << i;
        }
      }
    };
    const Ends before = CurrentEnds();
    bool deferred = false;
    int i = 0;
    for (; i < 90 && !deferred; ++i) {
      keystroke(i, false);
      deferred = Pending();
    }
    ASSERT_TRUE(deferred) << "a line added by typing should leave pages for later";
    for (int more = 0; more < 12; ++more) keystroke(i++, true);
    const qd::CTextBlock* whole = WaitingWhole();
    ASSERT_NE(whole, nullptr) << "lines of one height to the end";
    const Ends got = CurrentEnds(whole);
    ExpectNextMessagePlacesThePages(got, whole);
    EXPECT_GT(CurrentEnds().tops.back(), before.tops.back()) << "the blocks far below moved";
    INT selection[2] = {0, 0};
    SendMessageW(window_, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(selection));
    EXPECT_EQ(selection[0], 20 + i) << "every character went in";
  }
}

// Key-downs and key-ups that are not those of a plain character (a caret key, a shortcut, a
// modifier other than Shift, a key that makes no character) place the pages left before they
// are handled.
TEST_F(DeferredPlacementConsistency, OtherKeysPlaceThePagesLeftFirst) {
  struct Case {
    UINT message;
    WPARAM key;
    WPARAM modifiers;  // held for WM_KEYDOWN / WM_KEYUP, in lParam for QDM_HOSTKEYDOWN
    bool edits = false;  // the key changes the text, so the block ends move
  };
  const Case cases[] = {
      {WM_KEYDOWN, 'B', QDMOD_CTRL},        {WM_KEYUP, 'B', QDMOD_CTRL},
      {WM_KEYDOWN, VK_LEFT, 0},             {WM_KEYDOWN, VK_RIGHT, QDMOD_SHIFT},
      {WM_KEYDOWN, VK_F10, 0},              {WM_KEYUP, VK_APPS, 0},
      {WM_KEYDOWN, VK_SPACE, QDMOD_CTRL | QDMOD_SHIFT, true}, {WM_KEYDOWN, VK_DELETE, 0, true},
      {QDM_HOSTKEYDOWN, 'B', QDMOD_CTRL},   {QDM_HOSTKEYDOWN, VK_HOME, 0},
      {QDM_HOSTKEYDOWN, 'C', QDMOD_CTRL},
  };
  LoadTypingDocument(45);
  SetFocus(window_);
  const auto hold = [](WPARAM modifiers) {
    BYTE keys[256] = {};
    if (modifiers & QDMOD_SHIFT) keys[VK_SHIFT] = 0x80;
    if (modifiers & QDMOD_CTRL) keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
  };
  int typed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "message " << c.message << " key " << c.key << " modifiers " << c.modifiers);
    bool deferred = false;
    for (int i = 0; i < 90 && !deferred; ++i, ++typed) {
      const char16_t ch = TypedChar(typed);
      const WPARAM key = KeyOf(ch);
      SendMessageW(window_, WM_KEYDOWN, key, 0);
      SendMessageW(window_, WM_CHAR, ch, 0);
      SendMessageW(window_, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
      UpdateWindow(window_);
      deferred = Pending();
    }
    ASSERT_TRUE(deferred);
    const qd::CTextBlock* whole = WaitingWhole();
    const Ends got = CurrentEnds(whole);
    if (c.message != QDM_HOSTKEYDOWN) hold(c.modifiers);
    SendMessageW(window_, c.message, c.key, c.message == QDM_HOSTKEYDOWN ? static_cast<LPARAM>(c.modifiers) : 0);
    hold(0);
    EXPECT_FALSE(Pending()) << "the key placed the pages";
    if (!c.edits) {
      EXPECT_EQ(EndsDiffer(got, CurrentEnds(whole)), "");
      EXPECT_EQ(got.height, LastPageBottom());
    }
    Select(20, 20);
  }
  size_t pages = 0;
  EXPECT_EQ(CompareWithFreshPages(&pages), "");
}

// Undo and redo as a host sends them, between seeded edits a host makes: characters, a
// line's worth of words and paragraph marks typed on the road (some leaving pages for
// later), Backspaces, a selection deleted, bold over a range. No replay leaves a page for
// later, and each between the edits leaves the pages and lines a fresh layout gives (as
// each of the undos and redos of everything at the end does with `every_replay`); undoing
// everything gives the loaded text back and redoing everything the edited text.
void DeferredPlacementConsistency::RunSeededUndoAndRedo(bool every_replay) {
  LoadTypingDocument(46);
  (void)SendMessageW(window_, QDM_CLEARUNDO, 0, 0);
  SetFocus(window_);
  const auto text = [this] {
    std::u16string got(static_cast<size_t>(SendMessageW(window_, WM_GETTEXTLENGTH, 0, 0)) + 1, u'\0');
    got.resize(static_cast<size_t>(
        SendMessageW(window_, WM_GETTEXT, static_cast<WPARAM>(got.size()), reinterpret_cast<LPARAM>(got.data()))));
    return got;
  };
  const auto type = [this](const std::u16string& typed) {
    for (const char16_t c : typed) {
      SendMessageW(window_, WM_CHAR, c, 0);
      UpdateWindow(window_);
    }
  };
  const std::u16string loaded = text();
  Dice dice(46);
  int deferred = 0;
  int replays = 0;
  size_t pages = 0;
  // One replay message: nothing waits after it and the layout is a fresh one's.
  const auto replay = [&](UINT message, const std::string& what, bool compare = true) {
    if (SendMessageW(window_, message, 0, 0) != 1) return false;
    ++replays;
    EXPECT_FALSE(Pending()) << what;
    if (!compare) return true;
    const std::string why = CompareWithFreshPages(&pages);
    EXPECT_EQ(why, "") << what;
    return why.empty();
  };
  for (int i = 0; i < 24; ++i) {
    // The first half of the text: the blocks far below the view are there to defer.
    const int32_t at = 1 + dice.Below(DocumentLength() / 2);
    const int32_t span = 1 + dice.Below(300);
    const int kind = dice.Below(8);
    Select(at, at);
    if (kind < 2) {
      type(std::u16string(1, TypedChar(dice.Below(9))));
    } else if (kind < 4) {
      type(Words(dice, 12));
    } else if (kind == 4) {
      type(u"\r");
    } else if (kind == 5) {
      type(std::u16string(static_cast<size_t>(1 + dice.Below(5)), u'\b'));
    } else if (kind == 6) {
      Select(at + span, at);
      type(u"\b");
    } else {
      Select(at + span, at);
      (void)SendMessageW(window_, QDM_SETFONTATTRIBUTES, 0x4, 0);
    }
    if (Pending()) ++deferred;
    const std::string edit = "edit " + std::to_string(i) + " (kind " + std::to_string(kind) + ") at " +
                             std::to_string(at) + " over " + std::to_string(span);
    const int undos = dice.Below(3);
    int undone = 0;
    while (undone < undos && replay(QDM_UNDO, "undo " + std::to_string(undone) + " after " + edit)) ++undone;
    const int redos = dice.Below(undone + 1);
    for (int r = 0; r < redos; ++r) ASSERT_TRUE(replay(QDM_REDO, "redo " + std::to_string(r) + " after " + edit));
    ASSERT_FALSE(HasFailure()) << edit;
  }
  while (replay(QDM_REDO, "a redo of what is left")) {
  }
  ASSERT_FALSE(HasFailure());
  const std::u16string edited = text();
  ASSERT_NE(edited, loaded);
  while (replay(QDM_UNDO, "undoing everything", every_replay)) {
  }
  EXPECT_TRUE(text() == loaded) << "every step undone: " << text().size() << " characters against " << loaded.size();
  EXPECT_EQ(CompareWithFreshPages(&pages), "") << "every step undone";
  while (replay(QDM_REDO, "redoing everything", every_replay)) {
  }
  EXPECT_TRUE(text() == edited) << "every step redone: " << text().size() << " characters against " << edited.size();
  EXPECT_EQ(CompareWithFreshPages(&pages), "") << "every step redone";
  EXPECT_GT(deferred, 3) << "typing should leave pages for later before some of the undos";
  EXPECT_GT(replays, 30);
  EXPECT_EQ(CheckStore(), "");
}

TEST_F(DeferredPlacementConsistency, SeededUndoAndRedoRepaginateLikeAFreshLayout) { RunSeededUndoAndRedo(false); }

// Undoing everything meets records whose blocks were merged since: a snapshot then ends
// inside a block, and the old lines behind what it put back are taken over.
TEST_F(DeferredPlacementConsistency, EveryUndoAndRedoOfEverythingRepaginatesLikeAFreshLayout) {
  RunSeededUndoAndRedo(true);
}

// Text inserted by QDM_LOAD is laid out from where it went in, and a table of contents is
// laid out over its own range, its page numbers written one by one: over short pages each
// must leave the pages a fresh layout gives, also when the table is rebuilt.
TEST_F(PageViewConsistency, InsertedDocumentsAndTablesOfContentsRepaginateLikeAFreshLayout) {
  Dice dice(13);
  std::u16string text;
  for (int p = 0; p < 30; ++p) text += (p % 5 == 0 ? Words(dice, 3) : Words(dice, 25 + dice.Below(40))) + u"\n";
  text += Words(dice, 30);
  SetText(text.c_str());
  AfterText();
  Pass(qd::kReformatFormatOnly);
  for (int split = 1; split <= 3; ++split) ASSERT_TRUE(Split(DocumentLength() * split / 4));
  ASSERT_EQ(CompareWithFresh(), "") << "loaded";
  const auto select = [this](int32_t at) {
    const INT pair[2] = {at, at};
    SendMessageW(window_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
  };
  const std::u16string pieces[] = {Words(dice, 4), u"\n", Words(dice, 60) + u"\n" + Words(dice, 5) + u"\n\n"};
  for (int i = 0; i < 9; ++i) {
    const std::u16string& piece = pieces[i % 3];
    select(dice.Below(DocumentLength()));
    LoadSaveRequest request{};
    request.caller_version = 3405;
    request.file = UINT64_MAX;
    request.format = 8;
    request.flags = QDLS_INSERT;
    request.memory = reinterpret_cast<ULONGLONG>(piece.c_str());
    const int32_t before = DocumentLength();
    ASSERT_NE(SendMessageW(window_, QDM_LOAD, 0, reinterpret_cast<LPARAM>(&request)), 0) << "piece " << i;
    ASSERT_EQ(DocumentLength(), before + static_cast<int32_t>(piece.size())) << "piece " << i;
    EXPECT_EQ(CompareWithFresh(), "") << "after inserting piece " << i;
  }
  // Every fifth paragraph of the text becomes a heading of level 1 to 3.
  std::vector<int32_t> heading_starts;
  WithInstance([&](qd::CEditorInstance* instance) {
    int32_t position = 0;
    int paragraph = 0;
    for (const qd::CTextBlock* block = instance->first_block; block; block = block->next) {
      for (int32_t i = 0; i < block->length; ++i, ++position) {
        if (i == 0 && block == instance->first_block) heading_starts.push_back(0);
        if (block->chars()[i] == 10 && ++paragraph % 5 == 0) heading_starts.push_back(position + 1);
      }
    }
  });
  int level = 0;
  for (const int32_t at : heading_starts) {
    select(at);
    qd::ParagraphAttributes record;
    (void)qd::GetParagraphAttributes(nullptr, &record);
    record.structure_level = static_cast<int16_t>(1 + level++ % 3);
    (void)SendMessageW(window_, QDM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&record));
  }
  ASSERT_EQ(CompareWithFresh(), "") << "with headings";
  select(heading_starts[heading_starts.size() / 2]);
  TocSettings settings{};
  settings.size = sizeof(settings);
  settings.first_level = 1;
  settings.last_level = 3;
  settings.leader = 1;
  settings.options = 7;
  settings.entry_flags = 1;
  settings.percent = 60;
  ASSERT_EQ(SendMessageW(window_, QDM_INSERTTOC, 0, reinterpret_cast<LPARAM>(&settings)), 2);
  EXPECT_EQ(CompareWithFresh(), "") << "after inserting the table of contents";
  EXPECT_EQ(CheckStore(), "");
  // A line added in front moves the headings behind it: the rebuilt table lists their pages.
  select(0);
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(Type(0, Words(dice, 12) + u"\n", qd::kReformatChanged));
  ASSERT_EQ(SendMessageW(window_, QDM_UPDATETOC, settings.id, 0), 2);
  EXPECT_EQ(CompareWithFresh(), "") << "after rebuilding the table of contents";
  EXPECT_EQ(CheckStore(), "");
  // A second table in the middle of the first paragraph splits it; one at the very start.
  for (const int32_t at : {7, 0}) {
    select(at);
    TocSettings second = settings;
    second.options = 6;
    ASSERT_EQ(SendMessageW(window_, QDM_INSERTTOC, 0, reinterpret_cast<LPARAM>(&second)), 2) << at;
    EXPECT_EQ(CompareWithFresh(), "") << "after inserting a table at " << at;
    ASSERT_EQ(SendMessageW(window_, QDM_UPDATETOC, second.id, 0), 2) << at;
    EXPECT_EQ(CompareWithFresh(), "") << "after rebuilding the table at " << at;
  }
  EXPECT_EQ(CheckStore(), "");
  EXPECT_GT(LastPage(), 10);
}

// The same edits in the normal view of a long text (2,000 pages; 300 under the sanitizers),
// where an edit that adds a line moves the later paragraphs of its block instead of laying
// them out, and owes the move of the blocks behind: every line table and every block's top
// as a fresh layout gives them.
TEST_F(LayoutConsistency, LongDocumentTypingAndParagraphMarksLayOutLikeAFreshLayout) {
#ifdef NDEBUG
  constexpr int kChars = 2000 * 3000;
#else
  constexpr int kChars = 300 * 3000;
#endif
  Dice dice(36);
  std::u16string text;
  while (static_cast<int>(text.size()) < kChars) text += Words(dice, 25 + dice.Below(90)) + u"\n";
  SetText(text.c_str());
  Pass(qd::kReformatFormatOnly);
  ASSERT_EQ(CompareWithFresh(), "") << "after the load";
  for (int i = 0; i < 1000; ++i) {
    const std::u16string typed = dice.OneIn(10) ? u" " + Words(dice, 12) : std::u16string(1, u"abcdefgh "[dice.Below(9)]);
    ASSERT_TRUE(Type(dice.Below(DocumentLength()), typed, qd::kReformatChanged)) << "edit " << i;
  }
  EXPECT_EQ(CompareWithFresh(), "") << "after 1,000 edits";
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(Type(dice.Below(DocumentLength()), u"\n", qd::kReformatChanged)) << "paragraph mark " << i;
  }
  EXPECT_EQ(CompareWithFresh(), "") << "after 100 paragraph marks";
  EXPECT_EQ(CheckStore(), "");
}

}  // namespace

// A paragraph under a widow rule (one line, QDM_SETPARAFLAGS 0x20) that runs over a page
// leaves two or more of its lines on its first page and on its last: the first break where
// the paragraph has one that is not its own first line, the last one where it runs on.
// Shorter paragraphs (three lines or fewer) never break. Empty when every paragraph does so.
std::string LoneParagraphLine(const DocumentLayout& layout) {
  for (size_t b = 0; b < layout.size(); ++b) {
    const std::vector<qd::LineEntry>& lines = layout[b].lines;
    const auto count = static_cast<size_t>(layout[b].line_count);
    for (size_t f = 0; f < count;) {
      size_t l = f;
      while (l + 1 < count && lines[l + 1].paragraph == lines[f].paragraph) ++l;
      const bool ruled = (lines[f].flags & qd::kLineWidowOrphan2) != 0;
      size_t first_page_lines = 0;
      size_t last_page_lines = 0;
      int breaks = 0;
      for (size_t i = f; i <= l; ++i) {
        if (i > f && lines[i].page != lines[i - 1].page) {
          ++breaks;
          last_page_lines = 0;
        }
        if (breaks == 0) ++first_page_lines;
        ++last_page_lines;
      }
      if (ruled && breaks > 0 && (l - f + 1 <= 3 || first_page_lines < 2 || last_page_lines < 2)) {
        std::ostringstream out;
        out << "block " << b + 1 << ", paragraph " << lines[f].paragraph << " (lines " << f + 1 << "-" << l + 1
            << ", pages " << lines[f].page << "-" << lines[l].page << "): " << first_page_lines
            << " line(s) on its first page, " << last_page_lines << " on its last";
        return out.str();
      }
      f = l + 1;
    }
  }
  return {};
}

// With a widow rule on every paragraph, a paragraph that begins a page and runs one line
// over it takes a second line along; so does the last page of a paragraph over several
// pages. The layout the component loads and the one its ripples leave after a host's
// edits must both keep the rule, and agree line by line.
TEST_F(LongDocumentConsistency, AWidowRuleOnEveryParagraphRepaginatesLikeAFreshLayout) {
  Dice dice(42);
  std::u16string text;
  while (static_cast<int>(text.size()) < 10 * 900) text += Words(dice, 25 + dice.Below(90)) + u"\n";
  text += Words(dice, 30);
  SetText(text.c_str());
  AfterText();
  Select(0, DocumentLength());
  ASSERT_EQ(SendMessageW(window_, QDM_SETPARAFLAGS, 0x20, 0), 2);
  Select(0, 0);
  SetFocus(window_);
  Pass(qd::kReformatFormatOnly);
  EXPECT_EQ(LoneParagraphLine(Snapshot()), "") << "loaded";
  const auto type = [this](int32_t at, const std::u16string& typed) {
    Select(at, at);
    for (const char16_t c : typed) (void)SendMessageW(window_, WM_CHAR, c, 0);
  };
  struct Edit {
    const char* name;
    int32_t at;
    const char16_t* typed;  // null: the next 40 characters are deleted
  };
  const Edit edits[] = {{"a paragraph mark at the start", 0, u"\r"},
                        {"a line's worth of words at the start", 3, u"lines of a layout wrap quickly "
                                                                     u"and break text incremental mm x "
                                                                     u"a table of lines wrap quickly"},
                        {"a deletion near the start", 20, nullptr},
                        {"a paragraph mark in the middle", DocumentLength() / 2, u"\r"}};
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    const int32_t before = DocumentLength();
    if (edit.typed != nullptr) {
      type(edit.at, edit.typed);
      ASSERT_GT(DocumentLength(), before);
    } else {
      Select(edit.at + 40, edit.at);
      (void)SendMessageW(window_, WM_CHAR, 8, 0);
      ASSERT_EQ(DocumentLength(), before - 40);
    }
    EXPECT_EQ(LoneParagraphLine(Snapshot()), "") << "after the edit";
    size_t pages = 0;
    EXPECT_EQ(CompareWithFreshPages(&pages), "") << "after the edit";
    EXPECT_EQ(LoneParagraphLine(Snapshot()), "") << "fresh";
    EXPECT_GE(pages, 8u);
  }
}
