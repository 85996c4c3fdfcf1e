// A load into an empty document fills its fresh blocks in one go: the text copied and checked
// in one pass, paragraph entries and runs built straight from the records. Seeded images
// (valid, damaged and cut) are read both ways into documents side by side, and every block,
// every reference taken and the answer must be the same.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/process_tables.h"
#include "core/worker_pool.h"
#include "format/section_format.h"
#include "io/native_reader.h"
#include "io/native_run_records.h"
#include "io/record_bytes.h"
#include "store/font_table.h"
#include "store/paragraph_format_pool.h"
#include "store/section_format_table.h"
#include "store/store_memory.h"
#include "store/text_block.h"
#include "store/text_copy_scan.h"

namespace qd {
namespace {

using qdtest::Bytes;

// One random piece of a version-1800 image: text with marks, runs in a few fonts and colours
// (neighbours often equal, so that runs merge), paragraphs in a few formats, now and then run
// extensions, an empty run, a field, a forbidden control or a run list that does not add up.
Bytes RandomPiece(std::mt19937* random, bool last) {
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>((*random)() % n); };
  const uint32_t length = pick(8) == 0 ? pick(4) : 1 + pick(400);
  std::u16string text;
  for (uint32_t i = 0; i < length; ++i) {
    const uint32_t kind = pick(40);
    text += kind < 2 ? u'\n' : kind == 2 ? u'\t' : kind == 3 ? u'\x0c' : static_cast<char16_t>(u'a' + pick(26));
  }
  if (!last && (text.empty() || text.back() != u'\n')) text += u'\n';
  if (pick(30) == 0 && !text.empty()) text[pick(static_cast<uint32_t>(text.size()))] = u'\x03';
  const auto n = static_cast<uint32_t>(text.size());
  // Runs: cuts of the text; at most one empty run between two that are not.
  struct Run {
    uint32_t start, length, font, color, background;
    int32_t baseline;
    uint16_t field_id;
    uint8_t field_type;
  };
  const uint32_t fonts = 1 + pick(3);
  std::vector<Run> runs;
  uint32_t at = 1;
  const bool with_empty = pick(10) == 0;
  const bool with_field = pick(10) == 0;
  do {
    uint32_t l = n + 1 - at;
    if (l > 1 && pick(3) != 0) l = 1 + pick(l - 1);
    // Now and then a baseline or colour that reads as not set: the run keeps its neighbour's.
    const uint32_t color = pick(6);
    const uint32_t baseline = pick(10);
    runs.push_back({at, l, 1 + pick(fonts), color < 2 ? 0xFFu : color == 2 ? 0x80000000u : 0x40000000u,
                    pick(4) == 0 ? 0xFF00u : 0x50000000u, baseline < 2 ? -20 : baseline == 2 ? -32768 : 0, 0, 0});
    at += l;
    if (with_empty && at <= n && runs.size() == 1) runs.push_back({at, 0, 1, 0x40000000u, 0x50000000u, 0, 0, 0});
  } while (at <= n);
  for (uint32_t f = 1; f <= fonts; ++f) runs[pick(static_cast<uint32_t>(runs.size()))].font = f;
  if (with_field) {
    Run& r = runs[pick(static_cast<uint32_t>(runs.size()))];
    r.field_id = 1;
    r.field_type = 3;
  }
  if (pick(25) == 0) ++runs.back().length;  // no longer ends with the text
  const bool extended = pick(3) == 0;
  // Paragraphs: one record per paragraph, now and then one fewer.
  std::vector<std::pair<uint32_t, uint32_t>> paragraphs;
  uint32_t start = 1;
  for (uint32_t i = 0; i < n; ++i) {
    if (text[i] != u'\n') continue;
    paragraphs.emplace_back(start, i + 1);
    start = i + 2;
  }
  paragraphs.emplace_back(start, n + 1);
  if (paragraphs.size() > 1 && pick(15) == 0) paragraphs.pop_back();
  const uint32_t formats = paragraphs.size() > 1 && pick(2) == 0 ? 2 : 1;
  Bytes r;
  r.U16(static_cast<uint32_t>(runs.size())).U16(fonts).U16(static_cast<uint32_t>(paragraphs.size())).U16(formats);
  r.U16(0).U16(0).U16(0).U16(0).U16(extended ? 0x8 : 0);
  for (const Run& run : runs) {
    r.U16(run.font).U16(run.start).U16(run.length).U16(static_cast<uint32_t>(run.baseline) & 0xFFFF).U32(run.color);
    r.U16(run.field_id).U8(0).U8(run.field_type).U32(run.background);
  }
  const char* faces[] = {"Arial", "Courier New", "Times New Roman"};
  for (uint32_t f = 0; f < fonts; ++f) {
    r.U16(static_cast<uint32_t>(-200 - 40 * static_cast<int>(f)) & 0xFFFF).Zero(6).U16(f == 1 ? 700 : 400).Zero(8);
    char face[32] = {};
    std::strncpy(face, faces[f], sizeof(face) - 1);
    for (char c : face) r.U8(static_cast<uint8_t>(c));
  }
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    r.U16(formats == 2 ? 1 + static_cast<uint32_t>(p % 2) : 1).U16(paragraphs[p].first).U16(paragraphs[p].second);
  }
  for (uint32_t f = 0; f < formats; ++f) r.U16(0).U16(f * 360).Zero(58);
  if (extended) {
    for (size_t i = 0; i < runs.size(); ++i) {
      r.U16(0).U8(0).U8(0).U16(pick(2) == 0 ? 0x409 : 0x407).U32(0).U8(0).U16(0);
      r.U16(pick(3) == 0 ? 150 : 0).U16(pick(4) == 0 ? 20 : 0).U8(pick(3) == 0 ? 0x1 : 0);
    }
  }
  Bytes piece;
  piece.U32(n | 0x20000u);
  for (char16_t c : text) piece.U16(c);
  piece.U16(0).U32(static_cast<uint32_t>(r.data.size()));
  return piece.Append(r);
}

std::vector<uint8_t> RandomImage(uint32_t seed) {
  std::mt19937 random(seed);
  const uint32_t pieces = 1 + random() % 4;
  Bytes image;
  image.U16(1800).U16(pieces).U32(14).U16(0).U32(0);
  for (uint32_t i = 0; i < pieces; ++i) image.Append(RandomPiece(&random, i + 1 == pieces));
  image.U32(0).U32(0).U16(0);
  if (random() % 12 == 0) image.data.resize(random() % image.data.size());
  return image.data;
}

// Everything a block and its document hold, as bytes to compare.
struct Snapshot {
  std::vector<std::u16string> texts;
  std::vector<std::vector<uint8_t>> runs, paragraphs, lines, sections;
  std::vector<int32_t> line_counts;
  int32_t document_length = 0;
  int block_count = 0;
  uint32_t layout_request_bits = 0;
  uint32_t behaviour_options = 0;
  int32_t field_count = 0;
};

template <typename T>
std::vector<uint8_t> BytesOf(const T* items, size_t count) {
  std::vector<uint8_t> bytes(count * sizeof(T));
  if (count > 0) std::memcpy(bytes.data(), items, bytes.size());
  return bytes;
}

Snapshot Take(const CEditorInstance& instance) {
  Snapshot s;
  for (const CTextBlock* b = instance.first_block; b != nullptr; b = b->next) {
    s.texts.emplace_back(b->chars(), b->chars() + b->text.size());
    s.runs.push_back(BytesOf(b->runs.data(), b->runs.size()));
    s.paragraphs.push_back(BytesOf(b->paragraphs.data(), b->paragraphs.size()));
    s.lines.push_back(BytesOf(b->lines.data(), b->lines.size()));
    s.sections.push_back(BytesOf(b->sections.items, b->sections.count));
    s.line_counts.push_back(b->line_count);
  }
  s.document_length = instance.document_length;
  s.block_count = instance.block_count;
  s.layout_request_bits = instance.layout_request_bits;
  s.behaviour_options = instance.behaviour_options;
  s.field_count = instance.field_count;
  return s;
}

// The references held on the first font and paragraph format ids of the process tables.
std::vector<int32_t> References() {
  std::vector<int32_t> counts;
  FontKey key;
  for (int16_t id = 1; id < 400; ++id) counts.push_back(GetProcessTables().fonts->ReadFontEntry(id, &key));
  for (uint16_t id = 1; id < 400; ++id) counts.push_back(ParagraphFormatReferences(id));
  return counts;
}

class FreshBlockRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ProcessTables& tables = GetProcessTables();
    if (tables.fonts == nullptr) tables.fonts = new CFontTable();
    if (tables.section_formats == nullptr) tables.section_formats = new CSectionFormatTable();
  }
  void TearDown() override {
    read_testing::UseFreshBlockRoad(true);
    read_testing::UsePlainRunLoop(true);
  }

  // A document of one empty block, as the bench and a cleared window start.
  static std::unique_ptr<CEditorInstance> EmptyDocument() {
    auto instance = std::make_unique<CEditorInstance>();
    *instance = CEditorInstance{};
    SectionFormat format;
    InitDefaultSectionFormat(&format);
    int16_t section = 0;
    EXPECT_EQ(GetProcessTables().section_formats->TryIntern(format, &section), kOk);
    FontKey key;
    EXPECT_TRUE(key.face_name.AssignText(u"Arial"));
    key.height = 240;
    key.width_percent = key.size_percent = 100;
    int16_t font = 0;
    bool added = false;
    EXPECT_EQ(GetProcessTables().fonts->FindOrAddFontEntry(key, &font, &added), kOk);
    EXPECT_EQ(InsertTextBlock(instance.get(), nullptr, 0, nullptr, font, section), kOk);
    return instance;
  }

  static void Free(CEditorInstance* instance) {
    while (instance->first_block != nullptr) (void)DeleteTextBlock(instance, instance->first_block, true);
  }

  struct Answer {
    bool ok;
    ErrorCode error;
    uint64_t read;
  };

  // On the fresh road a load spreads the pieces' text over the worker threads unless told
  // to run alone; pieces of plain runs take their own loop unless told otherwise.
  static Answer Read(CEditorInstance* instance, const std::vector<uint8_t>& image, bool fresh_road,
                     bool alone = false, bool plain_loop = true) {
    std::optional<SerialRunScope> serial;
    if (alone) serial.emplace();
    read_testing::UseFreshBlockRoad(fresh_road);
    read_testing::UsePlainRunLoop(plain_loop);
    NativeCursor cursor = MakeNativeCursor(image.data(), image.size());
    Answer a{false, kOk, 0};
    a.ok = ReadNativeDocument(nullptr, nullptr, instance, &cursor, nullptr, nullptr, &a.read, &a.error);
    read_testing::UseFreshBlockRoad(true);
    read_testing::UsePlainRunLoop(true);
    return a;
  }
};

void ExpectSame(const Snapshot& a, const Snapshot& b) {
  EXPECT_EQ(a.texts, b.texts);
  EXPECT_EQ(a.runs, b.runs);
  EXPECT_EQ(a.paragraphs, b.paragraphs);
  EXPECT_EQ(a.lines, b.lines);
  EXPECT_EQ(a.sections, b.sections);
  EXPECT_EQ(a.line_counts, b.line_counts);
  EXPECT_EQ(a.document_length, b.document_length);
  EXPECT_EQ(a.block_count, b.block_count);
  EXPECT_EQ(a.layout_request_bits, b.layout_request_bits);
  EXPECT_EQ(a.behaviour_options, b.behaviour_options);
  EXPECT_EQ(a.field_count, b.field_count);
}

TEST_F(FreshBlockRoad, SeededImagesReadTheSameEitherWay) {
  int loaded = 0;
  int refused = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const std::vector<uint8_t> image = RandomImage(seed);
    const std::vector<int32_t> at_start = References();
    auto ordinary = EmptyDocument();
    auto fresh = EmptyDocument();
    auto alone = EmptyDocument();
    auto general = EmptyDocument();
    const std::vector<int32_t> before = References();
    const Answer a = Read(ordinary.get(), image, false);
    const std::vector<int32_t> after_ordinary = References();
    const Answer b = Read(fresh.get(), image, true);
    const std::vector<int32_t> after_both = References();
    const Answer c = Read(alone.get(), image, true, true);
    const std::vector<int32_t> after_alone = References();
    const Answer d = Read(general.get(), image, true, false, false);
    const std::vector<int32_t> after_general = References();
    EXPECT_EQ(a.ok, b.ok);
    EXPECT_EQ(a.error, b.error);
    EXPECT_EQ(a.read, b.read);
    EXPECT_EQ(c.ok, b.ok);
    EXPECT_EQ(c.error, b.error);
    EXPECT_EQ(c.read, b.read);
    EXPECT_EQ(d.ok, b.ok);
    EXPECT_EQ(d.error, b.error);
    EXPECT_EQ(d.read, b.read);
    ExpectSame(Take(*ordinary), Take(*fresh));
    ExpectSame(Take(*alone), Take(*fresh));
    ExpectSame(Take(*general), Take(*fresh));
    for (size_t id = 0; id < before.size(); ++id) {
      EXPECT_EQ(after_ordinary[id] - before[id], after_both[id] - after_ordinary[id]) << "references of entry " << id;
      EXPECT_EQ(after_alone[id] - after_both[id], after_both[id] - after_ordinary[id]) << "references of entry " << id;
      EXPECT_EQ(after_general[id] - after_alone[id], after_both[id] - after_ordinary[id]) << "references of entry " << id;
    }
    const char* why = nullptr;
    EXPECT_TRUE(CheckDocument(fresh.get(), &why)) << why;
    loaded += a.ok ? 1 : 0;
    refused += a.ok ? 0 : 1;
    Free(ordinary.get());
    Free(fresh.get());
    Free(alone.get());
    Free(general.get());
    // Every reference a load took is given back with its document, none more.
    EXPECT_EQ(References(), at_start);
    if (HasFailure()) break;
  }
  // The seeds reach both answers.
  EXPECT_GT(loaded, 80);
  EXPECT_GT(refused, 20);
}

// Storage that cannot be had stops a load at the same step whether the pieces' text was
// prepared on the worker threads or not: the prepared text is taken over where the block
// would have allocated it, and that counts as the same allocation.
TEST_F(FreshBlockRoad, FailedAllocationsStopALoadAtTheSameStepSpreadOrAlone) {
  std::vector<uint8_t> image;
  for (uint32_t seed = 1; image.empty(); ++seed) {
    // A seeded image of four pieces that loads.
    std::mt19937 pick(seed);
    if (pick() % 4 != 3) continue;
    const std::vector<uint8_t> candidate = RandomImage(seed);
    auto probe = EmptyDocument();
    if (Read(probe.get(), candidate, true, true).ok && probe->block_count == 4) image = candidate;
    Free(probe.get());
  }
  int failed = 0;
  int loaded = 0;
  for (const bool persistent : {false, true}) {
    for (unsigned nth = 1; nth <= 80; ++nth) {
      SCOPED_TRACE(testing::Message() << "allocation " << nth << (persistent ? " and on" : " only"));
      auto alone = EmptyDocument();
      auto spread = EmptyDocument();
      const std::vector<int32_t> before = References();
      store_testing::FailAllocations(nth, persistent);
      const Answer a = Read(alone.get(), image, true, true);
      store_testing::FailAllocations(0, false);
      const std::vector<int32_t> after_alone = References();
      store_testing::FailAllocations(nth, persistent);
      const Answer b = Read(spread.get(), image, true);
      store_testing::FailAllocations(0, false);
      const std::vector<int32_t> after_spread = References();
      EXPECT_EQ(a.ok, b.ok);
      EXPECT_EQ(a.error, b.error);
      EXPECT_EQ(a.read, b.read);
      ExpectSame(Take(*alone), Take(*spread));
      for (size_t id = 0; id < before.size(); ++id) {
        EXPECT_EQ(after_alone[id] - before[id], after_spread[id] - after_alone[id]) << "references of entry " << id;
      }
      const char* why = nullptr;
      EXPECT_TRUE(CheckDocument(spread.get(), &why)) << why;
      failed += a.ok ? 0 : 1;
      loaded += a.ok ? 1 : 0;
      Free(alone.get());
      Free(spread.get());
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(failed, 20);
  EXPECT_GT(loaded, 0) << "a late failure is past the load";
}

// The images of the benchmark's shape: many paragraphs and runs a piece, alternating
// colours, pieces that fill their blocks.
TEST_F(FreshBlockRoad, LongPiecesOfManyRunsReadTheSameEitherWay) {
  std::mt19937 random(7);
  for (const uint32_t length : {63u, 64u, 65u, 1000u, 12288u, 65534u, 65535u}) {
    SCOPED_TRACE(length);
    Bytes image;
    image.U16(1800).U16(1).U32(14).U16(0).U32(0);
    std::u16string text;
    for (uint32_t i = 0; i < length; ++i) text += (i + 1) % 97 == 0 ? u'\n' : static_cast<char16_t>(u'a' + i % 26);
    std::vector<uint32_t> marks;
    for (uint32_t i = 0; i < length; ++i) {
      if (text[i] == u'\n') marks.push_back(i + 1);
    }
    Bytes r;
    const uint32_t paragraphs = static_cast<uint32_t>(marks.size()) + 1;
    r.U16(paragraphs).U16(1).U16(paragraphs).U16(1).Zero(8).U16(0);
    uint32_t start = 1;
    for (uint32_t p = 0; p < paragraphs; ++p) {
      const uint32_t end = p < marks.size() ? marks[p] + 1 : length + 1;
      r.U16(1).U16(start & 0xFFFF).U16(end - start).U16(0).U32(random() % 2 == 0 ? 0x40000000u : 0xFFu);
      r.U32(0).U32(0x50000000);
      start = end;
    }
    r.U16(0xFF10).Zero(6).U16(400).Zero(8);
    const char face[32] = "Arial";
    for (char c : face) r.U8(static_cast<uint8_t>(c));
    start = 1;
    for (uint32_t p = 0; p < paragraphs; ++p) {
      const uint32_t end = p < marks.size() ? marks[p] : length + 1;
      r.U16(1).U16(start & 0xFFFF).U16(end & 0xFFFF);
      start = end + 1;
    }
    r.Zero(62);
    image.U32(length | 0x20000u);
    for (char16_t c : text) image.U16(c);
    image.U16(0).U32(static_cast<uint32_t>(r.data.size())).Append(r);
    image.U32(0).U32(0).U16(0);
    auto ordinary = EmptyDocument();
    auto fresh = EmptyDocument();
    const Answer a = Read(ordinary.get(), image.data, false);
    const Answer b = Read(fresh.get(), image.data, true);
    EXPECT_TRUE(a.ok) << a.error;
    EXPECT_TRUE(b.ok) << b.error;
    EXPECT_EQ(fresh->document_length, static_cast<int32_t>(length));
    ExpectSame(Take(*ordinary), Take(*fresh));
    Free(ordinary.get());
    Free(fresh.get());
  }
}

// The one pass copies whole and finds what a unit-by-unit walk finds: every mark, and every
// control a block may not hold, at stretch borders, inside stretches and in the tail.
TEST(CopyStorableUnits, AnswersAsAWalkOfEveryUnit) {
  for (const size_t length : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{200}, size_t{256}}) {
    for (const uint16_t c : {0, 1, 3, 8, 13, 27, 31, 2, 9, 10, 11, 12, 14, 32}) {
      for (const size_t at : {size_t{0}, size_t{31}, size_t{63}, size_t{64}, size_t{127}, size_t{128}, size_t{199}}) {
        if (at >= length) continue;
        SCOPED_TRACE(testing::Message() << "length " << length << ", character " << c << " at " << at);
        std::u16string text(length, u'x');
        if (length > 70) text[70] = u'\n';
        text[at] = c;
        bool storable = true;
        std::vector<uint16_t> expected;
        for (size_t i = 0; i < length; ++i) {
          const char16_t u = text[i];
          storable = storable && (u >= 32 || u == 1 || u == 2 || u == 9 || u == 10 || u == 11 || u == 12 ||
                                  u == 14 || u == 31);
          if (u == u'\n') expected.push_back(static_cast<uint16_t>(i));
        }
        std::u16string copy(length + 1, u'#');
        std::vector<uint16_t> marks;
        EXPECT_EQ(CopyStorableUnits(copy.data(), text.data(), length, &marks), storable);
        if (!storable) continue;
        EXPECT_EQ(copy.substr(0, length), text);
        EXPECT_EQ(copy[length], u'#') << "nothing written past the text";
        EXPECT_EQ(marks, expected);
      }
    }
  }
}

}  // namespace
}  // namespace qd
