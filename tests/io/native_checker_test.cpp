// CheckNativeData over images built field by field: one valid image per shape, then a table
// of mutations, each with the code and the offset the checker must report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "io/native_checker.h"
#include "native_test_image.h"
#include "qdwin/kernel.h"
#include "support/component_fixture.h"

namespace qdtest {
namespace {

struct CheckResult {
  uint16_t code;
  uint64_t size_or_offset;
  uint16_t version;
};

// Checks a copy in a global block of exactly the image's size, as hosts hand images over,
// and makes sure the check left every byte as it was.
CheckResult Check(const std::vector<uint8_t>& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  auto* data = static_cast<uint8_t*>(GlobalLock(block));
  std::copy(bytes.begin(), bytes.end(), data);
  GlobalUnlock(block);
  CheckResult r{};
  r.code = qd::CheckNativeData(block, &r.size_or_offset, &r.version);
  data = static_cast<uint8_t*>(GlobalLock(block));
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), data)) << "the check changed the image";
  GlobalUnlock(block);
  GlobalFree(block);
  return r;
}

TestPiece ThreeRunPiece() {
  TestPiece p = TwoParagraphPiece();
  p.runs = {{1, 1, 2}, {1, 3, 1}, {1, 4, 2}};
  return p;
}

TestPiece SectionPiece(uint16_t index) {
  TestPiece p = TwoParagraphPiece();
  p.with_sections = true;
  p.sections = {{index, 1, 6}};
  return p;
}

// "x\ny\n": a table of two cells, each ended by a paragraph mark.
TestPiece TablePiece() {
  TestPiece p;
  p.text = u"x\ny\n";
  p.runs = {{1, 1, 4}};
  p.paragraphs = {{1, 1, 2}, {1, 3, 4}, {1, 5, 5}};
  p.cell_formats = 1;
  p.tables = {{1, 2, {{1, 2, 0, 1000, 1}, {3, 4, 1000, 1000, 1}}}};
  return p;
}

// "x\ny\nz\n": one outer cell over the whole text and a table of two cells nested in it.
TestPiece NestedTablePiece(int32_t second_width) {
  TestPiece p;
  p.text = u"x\ny\nz\n";
  p.runs = {{1, 1, 6}};
  p.paragraphs = {{1, 1, 2}, {1, 3, 4}, {1, 5, 6}, {1, 7, 7}};
  p.cell_formats = 1;
  p.tables = {{1, 1, {{1, 6, 0, 5000, 1}}}, {1, 2, {{1, 2, 0, 2000, 1}, {3, 4, 2000, second_width, 1}}}};
  return p;
}

size_t TableCell(const TestImageBuilder& b, size_t cell) {
  const size_t base = 18 + 20 + 50 + 3 * 6 + 62;
  return b.at.record[0] + base + 12 + cell * 18;
}

TEST(NativeChecker, ValidImagesAndWhatTheyMeasure) {
  TestImageBuilder with_sections;
  with_sections.Image(1800, {SectionPiece(1)}, 1);
  CheckResult r = Check(with_sections.bytes);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.size_or_offset, with_sections.bytes.size()) << "with sections: the whole image";
  EXPECT_EQ(r.version, 1800);

  TestImageBuilder without;
  without.Image(1800, {TwoParagraphPiece(), ThreeRunPiece(), TablePiece()}, 0);
  r = Check(without.bytes);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.size_or_offset, without.at.section_part - 8 - 48 - 34) << "without sections: 14 plus the pieces";

  TestImageBuilder nested;
  nested.Image(1800, {NestedTablePiece(2000)}, 0);
  EXPECT_EQ(Check(nested.bytes).code, 0) << "a table nested in a cell";

  TestImageBuilder old;
  old.Pieces(420, {TwoParagraphPiece()});
  r = Check(old.bytes);
  EXPECT_EQ(r.code, 0) << "version 420 has no trailer to find";
  EXPECT_EQ(r.size_or_offset, old.bytes.size());
}

TEST(NativeChecker, UnlockableAndTooOld) {
  CheckResult r{};
  EXPECT_EQ(qd::CheckNativeData(nullptr, &r.size_or_offset, &r.version), qd::check_error::kNotLocked);
  EXPECT_EQ(r.size_or_offset, 0u);
  EXPECT_EQ(r.version, 1800);
  TestImageBuilder b;
  b.Pieces(419, {TwoParagraphPiece()});
  r = Check(b.bytes);
  EXPECT_EQ(r.code, 47423);
  EXPECT_EQ(r.size_or_offset, 0u);
  EXPECT_EQ(r.version, 419);
}

struct Mutation {
  const char* name;
  uint16_t version;
  std::function<std::vector<TestPiece>()> pieces;
  uint16_t section_records;
  std::function<void(TestImageBuilder*)> patch;  // applied to the built bytes, may be empty
  uint16_t code;
  std::function<size_t(const TestImageBuilder&)> offset;
};

TEST(NativeChecker, MutationTable) {
  const auto one = [](TestPiece p) { return [p] { return std::vector<TestPiece>{p}; }; };
  const Mutation cases[] = {
      {"character 13 in the text", 1800, one(TwoParagraphPiece()), 0,
       [](TestImageBuilder* b) { b->Put16At(b->at.text[0] + 2, 13); }, 51460,
       [](const TestImageBuilder& b) { return b.at.text[0] + 2; }},
      {"text not terminated", 420, one(TwoParagraphPiece()), 0,
       [](TestImageBuilder* b) { b->Put16At(b->at.text[0] + 10, u'x'); }, 51461,
       [](const TestImageBuilder& b) { return b.at.text[0] + 10; }},
      {"record length 155", 420, one(TwoParagraphPiece()), 0,
       [](TestImageBuilder* b) { b->Put32At(b->at.record_length[0], 155); }, 51462,
       [](const TestImageBuilder& b) { return b.at.record_length[0]; }},
      {"record longer than its parts", 420,
       [] {
         TestPiece p = TwoParagraphPiece();
         p.record_length_delta = 2;
         return std::vector<TestPiece>{p};
       },
       0, [](TestImageBuilder* b) { b->Zeros(2); }, 51464, [](const TestImageBuilder& b) { return b.at.record[0]; }},
      {"image cut inside the record", 420, one(TwoParagraphPiece()), 0,
       [](TestImageBuilder* b) { b->bytes.resize(b->bytes.size() - 1); }, 16662,
       [](const TestImageBuilder& b) { return b.at.record[0]; }},
      {"third run with font index 0", 1800, one(ThreeRunPiece()), 0,
       [](TestImageBuilder* b) { b->Put16At(b->at.runs[2], 0); }, 51467,
       [](const TestImageBuilder& b) { return b.at.runs[2]; }},
      {"runs with a gap", 1800,
       [] {
         TestPiece p = ThreeRunPiece();
         p.runs[1].start = 4;
         return std::vector<TestPiece>{p};
       },
       0, nullptr, 51468, [](const TestImageBuilder& b) { return b.at.runs[1]; }},
      {"two empty runs in a row", 1800,
       [] {
         TestPiece p = TwoParagraphPiece();
         p.runs = {{1, 1, 5}, {1, 6, 0}, {1, 6, 0}};
         return std::vector<TestPiece>{p};
       },
       0, nullptr, 51469, [](const TestImageBuilder& b) { return b.at.runs[2]; }},
      {"last run short of the end", 1800,
       [] {
         TestPiece p = TwoParagraphPiece();
         p.runs = {{1, 1, 4}};
         return std::vector<TestPiece>{p};
       },
       0, nullptr, 51471, [](const TestImageBuilder& b) { return b.at.runs[0]; }},
      {"one ParagraphRecord too few", 1800,
       [] {
         TestPiece p = TwoParagraphPiece();
         p.paragraphs = {{1, 1, 6}};
         return std::vector<TestPiece>{p};
       },
       0, nullptr, 51472, [](const TestImageBuilder& b) { return b.at.record[0] + 18 + 20 + 50; }},
      {"paragraph not ended by a mark", 1800,
       [] {
         TestPiece p = TwoParagraphPiece();
         p.text = u"abxcd\n";
         p.runs = {{1, 1, 6}};
         p.paragraphs = {{1, 1, 3}, {1, 4, 7}};
         return std::vector<TestPiece>{p};
       },
       0, nullptr, 51476, [](const TestImageBuilder& b) { return b.at.record[0] + 18 + 20 + 50; }},
      {"paragraph format index 2 of 1", 1800,
       [] {
         TestPiece p = TwoParagraphPiece();
         p.paragraphs[1].format_index = 2;
         return std::vector<TestPiece>{p};
       },
       0, nullptr, 51475, [](const TestImageBuilder& b) { return b.at.record[0] + 18 + 20 + 50 + 6; }},
      {"an object placeholder without its record", 1800,
       [] {
         TestPiece p = TwoParagraphPiece();
         p.text = u"a\1\ncd";
         return std::vector<TestPiece>{p};
       },
       0, nullptr, 51506, [](const TestImageBuilder& b) { return b.at.record[0] + 18 + 20 + 50 + 12 + 62; }},
      {"field data missing for a field with host data", 1800,
       [] {
         TestPiece p = TwoParagraphPiece();
         p.runs[0].field_id = 5;
         p.runs[0].field_flags = 0x80;
         return std::vector<TestPiece>{p};
       },
       0, nullptr, 51487, [](const TestImageBuilder& b) { return b.at.record[0] + 18 + 20 + 50 + 12 + 62; }},
      {"list prefix id above the strings", 1800,
       [] {
         TestPiece p = TwoParagraphPiece();
         p.strings = {u"ab"};
         p.list_prefix_id = 2;
         return std::vector<TestPiece>{p};
       },
       0, nullptr, 51516, [](const TestImageBuilder& b) { return b.at.record[0] + 18 + 20 + 50 + 12 + 62 + 80 + 20; }},
      {"section index 0", 1800, one(SectionPiece(0)), 1, nullptr, 51508,
       [](const TestImageBuilder& b) { return b.at.sections[0]; }},
      {"section index above the section count", 1800, one(SectionPiece(2)), 1, nullptr, 51508,
       [](const TestImageBuilder& b) { return b.at.sections[0]; }},
      {"second piece does not continue the section", 1800,
       [] { return std::vector<TestPiece>{SectionPiece(1), SectionPiece(2)}; }, 2, nullptr, 51517,
       [](const TestImageBuilder& b) { return b.at.sections[1]; }},
      {"structure level 11", 1800,
       [] {
         TestPiece p = TwoParagraphPiece();
         p.structure_level = 11;
         return std::vector<TestPiece>{p};
       },
       0, nullptr, 53125,
       [](const TestImageBuilder& b) { return b.at.record[0] + 18 + 20 + 50 + 12 + 62 + 80 + 20 + 32 + 18 + 36 + 2; }},
      {"cell format index 0", 1800, one(TablePiece()), 0,
       [](TestImageBuilder* b) { b->Put16At(TableCell(*b, 1) + 12, 0); }, 51483,
       [](const TestImageBuilder& b) { return TableCell(b, 1); }},
      {"first-row cells that do not abut", 1800, one(TablePiece()), 0,
       [](TestImageBuilder* b) { b->Put32At(TableCell(*b, 1) + 4, 1200); }, 51486,
       [](const TestImageBuilder& b) { return TableCell(b, 0); }},
      {"cell not ended by a paragraph mark", 1800, one(TablePiece()), 0,
       [](TestImageBuilder* b) {
         b->Put16At(TableCell(*b, 0) + 2, 1);
         b->Put16At(TableCell(*b, 1), 2);
       },
       51484, [](const TestImageBuilder& b) { return TableCell(b, 0); }},
      {"a nested cell wider than its enclosing cell", 1800, [] { return std::vector<TestPiece>{NestedTablePiece(3100)}; },
       0, nullptr, 51494,
       [](const TestImageBuilder& b) { return b.at.record[0] + 18 + 20 + 50 + 4 * 6 + 62 + 12 + 18; }},
      {"section head size 40", 1800, one(SectionPiece(1)), 1,
       [](TestImageBuilder* b) { b->Put32At(b->at.section_part + 2 + 4, 40); }, 51515,
       [](const TestImageBuilder& b) { return b.at.section_part + 2 + 4; }},
      {"trailer length beyond the image", 1800, one(TwoParagraphPiece()), 0,
       [](TestImageBuilder* b) { b->Put32At(b->at.section_part - 48 - 34 - 4, 0xFFFF); }, 51499,
       [](const TestImageBuilder&) { return size_t{14}; }},
  };
  for (const Mutation& m : cases) {
    SCOPED_TRACE(m.name);
    TestImageBuilder b;
    if (m.version >= 610) b.Image(m.version, m.pieces(), m.section_records);
    else b.Pieces(m.version, m.pieces());
    ASSERT_FALSE(b.bytes.empty()) << "the builder's record arithmetic";
    if (m.patch) m.patch(&b);
    const CheckResult r = Check(b.bytes);
    EXPECT_EQ(r.code, m.code);
    EXPECT_EQ(r.size_or_offset, m.offset(b));
  }
}

// 300 units of text with paragraph marks where the scan's stretches of 64 units meet (63,
// 64, 127, 128) and one inside a stretch (200), ended by the last paragraph.
TestPiece LongPiece() {
  TestPiece p;
  p.text = std::u16string(300, u'a');
  p.runs = {{1, 1, 300}};
  uint16_t start = 1;
  for (const size_t mark : {size_t{63}, size_t{64}, size_t{127}, size_t{128}, size_t{200}}) {
    p.text[mark] = u'\n';
    p.paragraphs.push_back({1, start, static_cast<uint16_t>(mark + 1)});
    start = static_cast<uint16_t>(mark + 2);
  }
  p.paragraphs.push_back({1, start, 301});
  return p;
}

TEST(NativeChecker, LongTextIsScannedUnitByUnitWhereItMatters) {
  {
    TestImageBuilder b;
    b.Image(1800, {LongPiece()}, 0);
    EXPECT_EQ(Check(b.bytes).code, 0) << "marks across the stretch borders all counted";
  }
  {
    TestPiece p = LongPiece();
    p.paragraphs.pop_back();
    p.paragraphs.back().end = 301;
    TestImageBuilder b;
    b.Image(1800, {p}, 0);
    EXPECT_EQ(Check(b.bytes).code, 51472) << "one ParagraphRecord too few for the marks";
  }
  // Every control character at the first, last and a middle unit of a stretch and in the
  // tail behind the last whole stretch: refused at its own offset, or let through.
  const std::u16string allowed = {0, 2, 9, 11, 12, 14, 29, 30, 31};
  for (uint16_t c = 0; c < 32; ++c) {
    if (c == 1 || c == 10) continue;  // placeholders and marks change the counts instead
    for (const size_t at : {size_t{0}, size_t{65}, size_t{191}, size_t{250}, size_t{299}}) {
      SCOPED_TRACE(testing::Message() << "character " << c << " at " << at);
      TestImageBuilder b;
      b.Image(1800, {LongPiece()}, 0);
      b.Put16At(b.at.text[0] + 2 * at, c);
      const CheckResult r = Check(b.bytes);
      if (allowed.find(static_cast<char16_t>(c)) != std::u16string::npos) {
        EXPECT_EQ(r.code, 0);
      } else {
        EXPECT_EQ(r.code, 51460);
        EXPECT_EQ(r.size_or_offset, b.at.text[0] + 2 * at);
      }
    }
  }
  {
    TestImageBuilder b;
    b.Image(1800, {LongPiece()}, 0);
    b.Put16At(b.at.text[0] + 2 * 100, 1);
    EXPECT_EQ(Check(b.bytes).code, 51506) << "a placeholder inside a stretch is counted";
  }
}

// A save counts each piece's text while writing it and hands the counts to its check: the
// answer must be the one the check finds by reading the text itself, and counts that are
// incomplete are not used.
TEST(NativeChecker, CountsTakenWhileWritingGiveTheSameAnswer) {
  struct Case {
    const char* name;
    uint16_t unit;  // written into the first piece's text at `at`, 0xFFFF for none
    size_t at;
  };
  const Case cases[] = {{"valid", 0xFFFF, 0}, {"a bad character", 5, 130}, {"a placeholder", 1, 100},
                        {"one mark more", 10, 20}, {"a mark gone", u'a', 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestImageBuilder b;
    b.Image(1800, {LongPiece(), TwoParagraphPiece()}, 0);
    if (c.unit != 0xFFFF) b.Put16At(b.at.text[0] + 2 * c.at, c.unit);
    const std::u16string texts[] = {LongPiece().text, TwoParagraphPiece().text};
    qd::PieceTextScan scan;
    for (size_t i = 0; i < 2; ++i) {
      qd::PieceTextCounts counts;
      if (qd::ScanPieceText(b.bytes.data() + b.at.text[i], static_cast<uint16_t>(texts[i].size()), 2, &counts)) {
        scan.pieces.push_back(counts);
      } else {
        scan.complete = false;
      }
    }
    uint64_t read_size = 0;
    uint64_t counted_size = 0;
    const uint16_t read = qd::CheckNativeBytes(b.bytes.data(), b.bytes.size(), &read_size, nullptr);
    const uint16_t counted = qd::CheckNativeBytes(b.bytes.data(), b.bytes.size(), &counted_size, nullptr, &scan);
    EXPECT_EQ(counted, read);
    EXPECT_EQ(counted_size, read_size);
    EXPECT_EQ(scan.complete, c.unit != 5);
  }
  // The counts are what the check goes by: one mark too many is one ParagraphRecord too few.
  TestImageBuilder b;
  b.Image(1800, {LongPiece()}, 0);
  qd::PieceTextScan scan;
  scan.pieces.push_back({6, 0});
  EXPECT_EQ(qd::CheckNativeBytes(b.bytes.data(), b.bytes.size(), nullptr, nullptr, &scan), 51472);
  scan.complete = false;
  EXPECT_EQ(qd::CheckNativeBytes(b.bytes.data(), b.bytes.size(), nullptr, nullptr, &scan), 0);
}

// The counts and writer's checks of every piece of an image, taken as a save takes them:
// each piece checked where it ends the bytes written so far.
qd::PieceTextScan CheckedAsWritten(const TestImageBuilder& b, const std::vector<TestPiece>& pieces) {
  qd::PieceTextScan scan;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const uint8_t* text = b.bytes.data() + b.at.text[i];
    qd::PieceTextCounts counts;
    const auto length = static_cast<uint16_t>(pieces[i].text.size());
    if (qd::ScanPieceText(text, length, 2, &counts)) scan.pieces.push_back(counts);
    else scan.complete = false;
    uint32_t record_length = 0;
    std::memcpy(&record_length, b.bytes.data() + b.at.record_length[i], sizeof(record_length));
    const size_t start = b.at.text[i] - 4;
    const size_t end = std::min(b.bytes.size(), b.at.record[i] + record_length);
    qd::CheckWrittenPiece(1800, b.bytes.data() + start, end - start, &scan);
  }
  return scan;
}

// Where the first RunExtension of piece i lies: behind it come the paragraph extensions,
// flags2 and the format extensions.
size_t FirstRunExtension(const TestImageBuilder& b, const TestPiece& p, size_t i) {
  uint32_t record_length = 0;
  std::memcpy(&record_length, b.bytes.data() + b.at.record_length[i], sizeof(record_length));
  return b.at.record[i] + record_length - p.formats * 32u - 2 - p.paragraphs.size() * 18 - p.runs.size() * 18;
}

// A save checks each piece as soon as it is written, with no limit yet on style numbers and
// section indexes; the check of the finished image must then give the answer it finds by
// reading every piece itself, code and offset, also when only those limits are broken.
TEST(NativeChecker, PiecesCheckedAsWrittenGiveTheSameAnswer) {
  const auto sectioned = [](std::vector<TestSection> sections) {
    TestPiece p = TwoParagraphPiece();
    p.with_sections = true;
    p.sections = std::move(sections);
    return p;
  };
  struct Case {
    const char* name;
    std::vector<TestPiece> pieces;
    uint16_t section_records;
    std::function<void(TestImageBuilder*, const std::vector<TestPiece>&)> mutate;
    uint16_t expected;
    bool all_checked;  // every piece passed the writer's check
  };
  const auto none = [](TestImageBuilder*, const std::vector<TestPiece>&) {};
  const Case cases[] = {
      {"valid", {LongPiece(), ThreeRunPiece(), TwoParagraphPiece()}, 0, none, 0, true},
      {"sections carried on", {sectioned({{1, 1, 6}}), sectioned({{1, 1, 3}, {2, 4, 6}})}, 2, none, 0, true},
      {"a section not carried on", {sectioned({{1, 1, 6}}), sectioned({{2, 1, 6}})}, 2, none, 51517, false},
      {"a section index beyond the sections", {sectioned({{1, 1, 6}}), sectioned({{1, 1, 3}, {3, 4, 6}})}, 2, none,
       51508, true},
      {"a run style beyond the styles",
       {TwoParagraphPiece(), ThreeRunPiece()},
       0,
       [](TestImageBuilder* b, const std::vector<TestPiece>& p) { b->Put16At(FirstRunExtension(*b, p[1], 1) + 18, 1); },
       51500,
       true},
      {"a run font 0 in the last piece",
       {TwoParagraphPiece(), ThreeRunPiece()},
       0,
       [](TestImageBuilder* b, const std::vector<TestPiece>&) { b->Put16At(b->at.record[1] + 18 + 20, 0); },
       51467,
       false},
      {"a bad character", {LongPiece(), TwoParagraphPiece()}, 0,
       [](TestImageBuilder* b, const std::vector<TestPiece>&) { b->Put16At(b->at.text[1] + 2, 5); }, 51460, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestImageBuilder b;
    b.Image(1800, c.pieces, c.section_records);
    c.mutate(&b, c.pieces);
    const qd::PieceTextScan scan = CheckedAsWritten(b, c.pieces);
    EXPECT_EQ(scan.checked_complete && scan.checked.size() == c.pieces.size(), c.all_checked);
    uint64_t read_size = 0;
    uint64_t checked_size = 0;
    const uint16_t read = qd::CheckNativeBytes(b.bytes.data(), b.bytes.size(), &read_size, nullptr);
    const uint16_t checked = qd::CheckNativeBytes(b.bytes.data(), b.bytes.size(), &checked_size, nullptr, &scan);
    EXPECT_EQ(read, c.expected);
    EXPECT_EQ(checked, read);
    EXPECT_EQ(checked_size, read_size);
  }
  // A piece checked as written is not read again: a fault put in afterwards goes unseen, and
  // is found once the writer's checks are incomplete or of another version.
  TestImageBuilder b;
  const std::vector<TestPiece> pieces = {TwoParagraphPiece(), TwoParagraphPiece()};
  b.Image(1800, pieces, 0);
  qd::PieceTextScan scan = CheckedAsWritten(b, pieces);
  b.Put16At(b.at.record[1] + 18, 0);  // the second piece's run font
  EXPECT_EQ(qd::CheckNativeBytes(b.bytes.data(), b.bytes.size(), nullptr, nullptr, &scan), 0);
  scan.version = 1700;
  EXPECT_EQ(qd::CheckNativeBytes(b.bytes.data(), b.bytes.size(), nullptr, nullptr, &scan), 51467);
  scan.version = 1800;
  scan.checked_complete = false;
  EXPECT_EQ(qd::CheckNativeBytes(b.bytes.data(), b.bytes.size(), nullptr, nullptr, &scan), 51467);
}

// The save copies each piece's text and counts it in one pass: the copy is whole whatever the
// text holds, and the answer and counts are the scan's, wherever a stretch border falls.
TEST(NativeChecker, CopyingTheTextCountsItAsTheScanDoes) {
  struct Case {
    size_t length;
    std::vector<std::pair<size_t, char16_t>> put;
    size_t mark_every = 0;  // a paragraph mark at every such unit, before put
  };
  const Case cases[] = {
      {0, {}},
      {63, {{62, u'\n'}}},
      {64, {{0, 1}, {63, u'\n'}}},
      {200, {{64, u'\n'}, {127, 1}, {128, u'\n'}, {199, u'\n'}}},
      {200, {{10, u'\n'}, {64, 13}, {150, u'\n'}}},  // refused in a stretch: the rest is copied too
      {300, {{63, 3}}},
      {300, {{299, 28}, {5, u'\n'}}},  // refused in the tail
      {1000, {{500, 31}, {501, 30}, {502, 29}, {700, 12}, {701, 9}}},
      // Stretches are tested two at a time: controls in either or both of a pair, a refused unit
      // in a pair's second stretch, in a last stretch without a partner, and one just behind it.
      {256, {{127, u'\n'}, {128, 1}, {255, u'\n'}}},
      {256, {{0, 2}, {200, 13}}},
      {192, {{3, u'\n'}, {130, 5}}},
      {193, {{192, 8}}},
      {448, {{320, u'\n'}, {447, 1}}},
      {65535, {{65534, u'\n'}, {40000, 1}}, 5},  // the longest piece, a mark in every fifth unit
      {65535, {{65400, 15}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::u16string text(c.length, u'x');
    for (size_t i = 0; i < c.length; ++i) text[i] = static_cast<char16_t>(u'a' + i % 26);
    if (c.mark_every != 0) {
      for (size_t i = 0; i < c.length; i += c.mark_every) text[i] = u'\n';
    }
    for (const auto& [at, unit] : c.put) text[at] = unit;
    // Two bytes in: the image holds text at any even offset, seldom on a vector's alignment.
    std::vector<uint8_t> from(text.size() * 2 + 2);
    std::memcpy(from.data() + 2, text.data(), text.size() * 2);
    std::vector<uint8_t> to(text.size() * 2 + 6, 0xEE);
    qd::PieceTextCounts scanned;
    qd::PieceTextCounts copied;
    const auto length = static_cast<uint16_t>(c.length);
    const bool scan = qd::ScanPieceText(from.data() + 2, length, 2, &scanned);
    const bool copy = qd::CopyAndScanWideText(to.data() + 2, from.data() + 2, length, &copied);
    EXPECT_EQ(copy, scan);
    EXPECT_TRUE(std::equal(from.begin() + 2, from.end(), to.begin() + 2)) << "the copy is whole";
    EXPECT_EQ(to[1], 0xEE);
    EXPECT_EQ(to[to.size() - 4], 0xEE) << "nothing written behind the text";
    // Counted plainly too, against a fault shared by both.
    const std::u16string allowed_below_32 = {0, 1, 2, 9, 10, 11, 12, 14, 29, 30, 31};
    const bool allowed = std::all_of(text.begin(), text.end(), [&](char16_t u) {
      return u >= 32 || allowed_below_32.find(u) != std::u16string::npos;
    });
    EXPECT_EQ(scan, allowed);
    if (scan) {
      EXPECT_EQ(copied.marks, scanned.marks);
      EXPECT_EQ(copied.placeholders, scanned.placeholders);
      EXPECT_EQ(copied.marks, static_cast<uint32_t>(std::count(text.begin(), text.end(), u'\n')));
      EXPECT_EQ(copied.placeholders, static_cast<uint32_t>(std::count(text.begin(), text.end(), char16_t{1})));
    }
  }
}

class DebugFormatExport : public ComponentTest {};

TEST_F(DebugFormatExport, PacksTheCodeAndReportsTheOffset) {
  using DebugFormatProc = DWORD (*)(HGLOBAL, ULONGLONG*);
  auto debug = Export<DebugFormatProc>("DebugQDFormat");
  ASSERT_NE(debug, nullptr);
  TestImageBuilder b;
  b.Image(1800, {ThreeRunPiece()}, 0);
  const auto copy = [](const std::vector<uint8_t>& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(GlobalLock(block)));
    GlobalUnlock(block);
    return block;
  };
  HGLOBAL valid = copy(b.bytes);
  ULONGLONG out = 0;
  EXPECT_EQ(debug(valid, &out), 0u);
  EXPECT_EQ(out, b.at.section_part - 8 - 48 - 34);
  GlobalFree(valid);
  b.Put16At(b.at.runs[2], 0);
  HGLOBAL bad = copy(b.bytes);
  EXPECT_EQ(debug(bad, &out), 0x1240Bu) << "51467: area 36, number 11";
  EXPECT_EQ(out, b.at.runs[2]);
  EXPECT_EQ(debug(bad, nullptr), 0x1240Bu);
  GlobalFree(bad);
}

}  // namespace
}  // namespace qdtest
