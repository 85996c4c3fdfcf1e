// Native loads through the road a host takes: QDM_LOADNATIVEMEMORY with images the writer
// made and images built byte by byte here (older versions, fields, damaged data).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/record_initializers.h"
#include "fields/field_data_table.h"
#include "format/char_format_record.h"
#include "format/list_attributes.h"
#include "format/style_description.h"
#include "fields/range_field_list.h"
#include "qd34.h"
#include "qdwin/oleauto.h"
#include "qdwin/test_kernel.h"
#include "qdwin/windows.h"
#include "store/text_block.h"
#include "io/scratch_file.h"
#include "io/record_bytes.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

// Starts count from 1 and field id 0 means no field. Record writes the members in their file
// order, with a font index, zeros and a colour in between.
struct TestRun {
  uint16_t start, length, field_id;
  uint8_t field_flags, field_type;
};

struct TestField {
  uint16_t field_id;
  uint8_t kind;
  int32_t value;
  std::u16string data;  // as a zero-terminated text; empty for no data
};

// A piece record without optional blocks: one font, one paragraph format, the runs and
// paragraphs given. run_size 16 gives the layout of versions 310 to 419.
Bytes Record(const std::vector<TestRun>& runs, const std::vector<std::pair<uint16_t, uint16_t>>& paragraphs,
             const std::vector<TestField>& fields = {}, uint32_t run_size = 20) {
  // The nine counts and flags of the 18-byte header. Tests patch it by offset: 8 is the number of
  // inline objects, 16 the flags word. The order of what follows is fixed: runs, font, paragraphs,
  // paragraph format, fields, and behind them whatever a test appends.
  Bytes r;
  r.U16(static_cast<uint32_t>(runs.size())).U16(1).U16(static_cast<uint32_t>(paragraphs.size())).U16(1);
  r.U16(0).U16(0).U16(0).U16(static_cast<uint32_t>(fields.size())).U16(0);
  for (const TestRun& run : runs) {
    // The text colour lies at offset 8 of a run and the field id at 12. The fields up to the type
    // take 16 bytes; newer layouts add the background colour, which makes 20.
    r.U16(1).U16(run.start).U16(run.length).U16(0).U32(0x40000000).U16(run.field_id).U8(run.field_flags);
    r.U8(run.field_type);
    if (run_size == 20) r.U32(0x50000000);
  }
  // FontRecord: height -200, weight 400, face "Arial".
  r.U16(0xFF38).U16(0).U16(0).U16(0).U16(400).Zero(8);
  // The array is filled up with zeros, so the name takes its full 32 bytes and the font record its
  // 50.
  const char face[32] = "Arial";
  for (char c : face) r.U8(static_cast<uint8_t>(c));
  // Paragraph ends are inclusive and the last one counts one position past the text: three letters
  // without a mark give 1 to 4.
  for (const auto& [start, end] : paragraphs) r.U16(1).U16(start).U16(end);
  r.Zero(62);  // ParagraphFormatRecord
  for (const TestField& f : fields) {
    // The length counts bytes with the closing zero: "here" gives (4 + 1) * 2 = 10. A field
    // without data keeps a length of 0 and writes nothing behind its 14 bytes.
    const uint32_t bytes = f.data.empty() ? 0u : static_cast<uint32_t>((f.data.size() + 1) * 2);
    r.U16(f.field_id).U8(f.kind).U16(0).U8(0).U32(static_cast<uint32_t>(f.value)).U32(bytes);
    if (!f.data.empty()) r.Wide(f.data);
  }
  return r;
}

Bytes Piece(const std::u16string& text, const Bytes& record) {
  Bytes p;
  // The low half is the character count, the high half the 2 bytes per character: "abc" gives
  // 0x20003. The count leaves out the closing zero that stands behind the text.
  p.U32(static_cast<uint32_t>(text.size()) | 0x20000u).Wide(text).U32(static_cast<uint32_t>(record.data.size()));
  return p.Append(record);
}

// A version-1800 image of pieces and an empty trailer; sections, when given, make the part.
Bytes Image(const std::vector<Bytes>& pieces, const Bytes& section_part = Bytes().U16(0)) {
  Bytes image;
  // Fourteen bytes: version, piece count, the offset 14 at which the pieces begin, the number of
  // document-level objects at byte 8, and four zero bytes. The two zero words behind the pieces
  // are the empty trailer.
  image.U16(1800).U16(static_cast<uint32_t>(pieces.size())).U32(14).U16(0).U32(0);
  for (const Bytes& p : pieces) image.Append(p);
  return image.U32(0).U32(0).Append(section_part);
}

std::vector<uint8_t> CopyBlock(HGLOBAL block) {
  const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
  std::vector<uint8_t> bytes(data, data + GlobalSize(block));
  GlobalUnlock(block);
  return bytes;
}

constexpr DWORD Public(uint16_t code) { return QDERR_PUBLIC(code); }

class NativeRead : public OneEditorTest {
 protected:
  // Loads the bytes from a block of exactly their size; the message's answer.
  LRESULT Load(const std::vector<uint8_t>& bytes) {
    // An empty image still needs a block; its one zero byte reads as no version.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes.empty() ? 1 : bytes.size());
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    // On success the answer is the address just behind the last byte read. Since the block is
    // exactly as long as the image, a load that stopped early or read on would show here.
    const LRESULT result = Send(QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(block));
    if (result != 0) {
      EXPECT_EQ(result, reinterpret_cast<LRESULT>(block) + static_cast<LRESULT>(bytes.size()));
    }
    GlobalFree(block);
    return result;
  }

  std::vector<uint8_t> Save() {
    auto block = reinterpret_cast<HGLOBAL>(Send(QDM_SAVENATIVE, 0, 0));
    EXPECT_NE(block, nullptr);
    if (block == nullptr) return {};
    std::vector<uint8_t> bytes = CopyBlock(block);
    GlobalFree(block);
    return bytes;
  }

  int BlockCount() {
    int n = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { n = instance->block_count; });
    return n;
  }
};

// The piece of a saved one-piece image, with its text replaced: the writer's own bytes.
std::vector<uint8_t> PieceOf(const std::vector<uint8_t>& image, size_t* trailer) {
  const uint32_t header = image[14] | image[15] << 8 | image[16] << 16 | image[17] << 24;
  // With 3 characters the record length stands at 18 + 4 * 2 = 26 and the trailer begins at 30
  // plus that length. Only the first piece is measured, so the image must hold no more than one.
  const size_t length_at = 18 + ((header & 0xFFFF) + 1) * 2;
  const uint32_t record = image[length_at] | image[length_at + 1] << 8 | image[length_at + 2] << 16 |
                          static_cast<uint32_t>(image[length_at + 3]) << 24;
  *trailer = length_at + 4 + record;
  return std::vector<uint8_t>(image.begin() + 14, image.begin() + static_cast<ptrdiff_t>(*trailer));
}

// A SectionRecord with the given content flags and variable part between the fixed part and
// the column record (and after the page frame).
Bytes SectionRecord(uint16_t content_flags, const Bytes& content, uint16_t same_as0 = 0, const Bytes& tail = {}) {
  Bytes r;
  // The length covers the whole record, its own four bytes too: 50 fixed, the content, 28 for the
  // columns, 44 for the page frame and the tail. With no content and no tail it is 122.
  const uint32_t length = 50 + static_cast<uint32_t>(content.data.size()) + 28 + 44 +
                          static_cast<uint32_t>(tail.data.size());
  r.U32(length).U32(50).U16(content_flags).U32(0).U16(720).U16(720).U16(720).U16(720);
  r.U32(11906).U32(16838).U16(1134).U16(1134).U16(1134).U16(1134).U32(0x200).U16(same_as0).Zero(6);
  r.Append(content);
  r.U16(1).U16(0).U32(0).U32(283).Zero(16);
  r.U16(44).Zero(16).U32(0x40000000).U32(0x40000000).U32(0x40000000).U32(0x40000000).U32(0).U32(0).U16(0);
  return r.Append(tail);
}

TEST_F(NativeRead, ThreeBlocksLoadAndSaveToTheSameBytes) {
  // The first two texts end in a mark because a piece with another behind it must.
  const char16_t* texts[3] = {u"one (first)\n", u"two\n", u"three"};
  std::vector<std::vector<uint8_t>> pieces;
  std::vector<uint8_t> trailer;
  for (const char16_t* text : texts) {
    ASSERT_NE(Send(QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)), 0);
    INT range[2] = {1, 3};
    Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(range));
    Send(QDM_SETCHARCOLORS, 0, 0x0000FF);
    const std::vector<uint8_t> image = Save();
    size_t at = 0;
    pieces.push_back(PieceOf(image, &at));
    // Each round overwrites the trailer, so the image ends with that of the last document.
    trailer.assign(image.begin() + static_cast<ptrdiff_t>(at), image.end());
  }
  // 0x0708 is version 1800 with the low byte first, followed by 3 pieces and the offset 14.
  std::vector<uint8_t> image = {0x08, 0x07, 3, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const auto& p : pieces) image.insert(image.end(), p.begin(), p.end());
  image.insert(image.end(), trailer.begin(), trailer.end());
  ASSERT_NE(Load(image), 0) << std::hex << TakeError();
  EXPECT_EQ(BlockCount(), 3);
  EXPECT_EQ(Text(editor_), u"one (first)\r\ntwo\r\nthree");
  const std::vector<uint8_t> saved = Save();
  ASSERT_EQ(saved.size(), image.size());
  for (size_t i = 0; i < image.size(); ++i) ASSERT_EQ(saved[i], image[i]) << "save, load, save differs at " << i;
}

// A piece of 65535 characters, the most a block holds, ends its last paragraph at 65536,
// stored as 0: it loads whole, and what it saves loads and saves to the same bytes. Ending
// in a paragraph mark it would leave an empty paragraph starting at 65536, past what a block
// holds: refused with nothing read.
TEST_F(NativeRead, APieceOfTheLargestLengthLoadsAndSavesAgain) {
  std::u16string text(65535, u'a');
  // Index 70 is character 71, so the first paragraph is 1 to 71 and the second starts at 72 and
  // ends at 65536, which 16 bits hold as 0.
  text[70] = u'\n';
  ASSERT_NE(Load(Image({Piece(text, Record({{1, 65535, 0, 0, 0}}, {{1, 71}, {72, 0}}))}).data), 0)
      << std::hex << TakeError();
  EXPECT_EQ(BlockCount(), 1);
  WithInstance(editor_, [&](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->document_length, 65535);
    EXPECT_EQ(instance->first_block->paragraph_count(), 2);
  });
  const std::vector<uint8_t> saved = Save();
  ASSERT_GT(saved.size(), 18u);
  EXPECT_EQ(saved[14] | saved[15] << 8, 65535) << "saved as one piece";
  ASSERT_NE(Load(saved), 0) << std::hex << TakeError();
  EXPECT_EQ(Save(), saved);

  text.back() = u'\n';
  // Now the last character is a mark: the second paragraph ends at 65535 and an empty third one
  // would start at 65536, written as 0 and 0.
  EXPECT_EQ(Load(Image({Piece(text, Record({{1, 65535, 0, 0, 0}}, {{1, 71}, {72, 65535}, {0, 0}}))}).data), 0);
  EXPECT_EQ(TakeError(), Public(20736));
  WithInstance(editor_, [&](qd::CEditorInstance* instance) { EXPECT_EQ(instance->document_length, 0); });
}

TEST_F(NativeRead, FontsListsStylesAndSectionsSaveToTheSameBytes) {
  const char16_t* texts[3] = {u"plain and mono\n", u"item one\nitem two\n", u"end"};
  std::vector<std::vector<uint8_t>> pieces;
  std::vector<uint8_t> trailer;
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(Send(QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(texts[i])), 0);
    INT all[2] = {0, 100};
    Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(all));
    if (i == 0) {
      // Characters 10 to 13 are "mono"; the range is given with its larger end first.
      INT range[2] = {14, 10};
      Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(range));
      qd::CharFormatRecord record;
      std::memset(&record, 0, sizeof(record));
      record.size = 108;
      std::memcpy(record.face_name, u"Courier New", sizeof(u"Courier New"));
      record.baseline_offset = static_cast<int16_t>(0x8000);
      record.text_color = record.background_color = 0x80000000;
      record.language = 0xFFFF;
      record.character_spacing = static_cast<int16_t>(0x8000);
      record.scaling = 0xFFFF;
      ASSERT_EQ(Send(QDM_SETCHARFORMAT, 0, reinterpret_cast<LPARAM>(&record)), 2);
    } else if (i == 1) {
      qd::ListAttributes list;
      std::memset(&list, 0, sizeof(list));
      list.size = sizeof(list);
      list.number_position = -1;
      list.text_position = -1;
      list.numbering_type = 3;
      std::memcpy(list.number_prefix, u"(", sizeof(u"("));
      std::memcpy(list.number_suffix, u"xyz)", sizeof(u"xyz)"));
      ASSERT_EQ(Send(QDM_SETLISTATTRIBUTES, 4, reinterpret_cast<LPARAM>(&list)), 2);
    } else {
      ASSERT_NE(Send(QDM_INSERTSECTIONBREAK, 0x200, 1), 0);
      // Setting the text starts a new style sheet: the styles go into the last document,
      // whose trailer the image takes.
      for (const char16_t* name : {u"Heading", u"Quote", u"Code"}) {
        qd::StyleDescription d;
        qd::InitStyleRecord(&d);
        d.name = name;
        ASSERT_EQ(Send(QDM_CREATESTYLE, reinterpret_cast<WPARAM>(u"[Normal]"), reinterpret_cast<LPARAM>(&d)), 1);
      }
    }
    const std::vector<uint8_t> image = Save();
    size_t at = 0;
    pieces.push_back(PieceOf(image, &at));
    trailer.assign(image.begin() + static_cast<ptrdiff_t>(at), image.end());
  }
  std::vector<uint8_t> image = {0x08, 0x07, 3, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const auto& p : pieces) image.insert(image.end(), p.begin(), p.end());
  image.insert(image.end(), trailer.begin(), trailer.end());
  ASSERT_NE(Load(image), 0) << std::hex << TakeError();
  EXPECT_EQ(BlockCount(), 3);
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    const qd::CTextBlock* first = instance->first_block;
    bool two_fonts = false;
    for (const qd::CharRun& run : first->runs) two_fonts = two_fonts || run.font_id != first->Run(1).font_id;
    EXPECT_TRUE(two_fonts);
  });
  // Paragraph 3 of the document is the second item, because the first piece has one paragraph of
  // its own. The label joins prefix, number and suffix.
  auto label = reinterpret_cast<BSTR>(Send(QDM_GETLISTNUMBERTEXT, 3, 0));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(std::u16string(label), u"(2xyz)");
  SysFreeString(label);
  const std::vector<uint8_t> saved = Save();
  ASSERT_EQ(saved.size(), image.size());
  for (size_t i = 0; i < image.size(); ++i) ASSERT_EQ(saved[i], image[i]) << "save, load, save differs at " << i;
  // A new window takes the styles over from the image.
  HWND other = Create();
  ASSERT_NE(other, nullptr);
  // Asked before the load, this shows that a new window lacks the style, so it can only come from
  // the image.
  EXPECT_EQ(SendMessageW(other, QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(u"Quote")), 0);
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, image.size());
  std::memcpy(block, image.data(), image.size());
  EXPECT_NE(SendMessageW(other, QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(block)), 0);
  GlobalFree(block);
  for (const char16_t* name : {u"Heading", u"Quote", u"Code"}) {
    EXPECT_EQ(SendMessageW(other, QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(name)), 1);
  }
  DestroyWindow(other);
}

// Images with section records: the SectionPart read before the pieces that point into it.
class NativeReadSections : public NativeRead {
 protected:
  std::vector<uint8_t> SaveWithSections() {
    using SaveNativeProc = HGLOBAL (*)(HWND, UINT, DWORD, DWORD*);
    auto save = Export<SaveNativeProc>("QDTestSaveNative");
    DWORD error = 0;
    // The exported function gives its error through the last argument, which is shown if no block
    // comes back. The block belongs to the test, as with Save.
    HGLOBAL block = save(editor_, 10, 0x100 | 0x404, &error);
    EXPECT_NE(block, nullptr) << error;
    if (block == nullptr) return {};
    std::vector<uint8_t> bytes = CopyBlock(block);
    GlobalFree(block);
    return bytes;
  }
};

TEST_F(NativeReadSections, TwoSectionsAndColumnsReadBackToTheSameBytes) {
  ASSERT_NE(Send(QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"first\nsecond")), 0);
  ASSERT_NE(Send(QDM_INSERTSECTIONBREAK, 0x200, 6), 0);
  INT size[2] = {12000, 17000};
  ASSERT_NE(Send(QDM_SETPAGESIZE, 2, reinterpret_cast<LPARAM>(size)), 0);
  const INT columns[5] = {2000, 3000, 3500, 300, 400};
  ASSERT_EQ(Send(QDM_SETSECTIONCOLUMNS, 3, reinterpret_cast<LPARAM>(columns)), 2);
  ASSERT_EQ(Send(QDM_GETSECTIONCOUNT, 0), 2);
  const std::vector<uint8_t> image = SaveWithSections();
  // A fresh window holds neither the page size nor the columns set above, so both must come out of
  // the image.
  HWND other = Create();
  ASSERT_NE(other, nullptr);
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, image.size());
  std::memcpy(block, image.data(), image.size());
  EXPECT_EQ(SendMessageW(other, QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(block)),
            reinterpret_cast<LRESULT>(block) + static_cast<LRESULT>(image.size()))
      << std::hex << TakeError();
  GlobalFree(block);
  EXPECT_EQ(SendMessageW(other, QDM_GETSECTIONCOUNT, 0, 0), 2);
  // SaveWithSections works on editor_, so the two windows change places for the call. They have to
  // be changed back before DestroyWindow, or the fixture's own window would be destroyed and
  // editor_ would name the new one.
  std::swap(editor_, other);
  const std::vector<uint8_t> saved = SaveWithSections();
  std::swap(editor_, other);
  DestroyWindow(other);
  ASSERT_EQ(saved.size(), image.size());
  for (size_t i = 0; i < image.size(); ++i) ASSERT_EQ(saved[i], image[i]) << "differs at " << i;
}

TEST_F(NativeRead, VersionsOutsideTheRangeInsertNothing) {
  ASSERT_NE(Send(QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"before")), 0);
  // One version below the accepted range and one just above it, since 3400 still loads further
  // down.
  for (uint16_t version : {uint16_t{204}, uint16_t{3401}}) {
    Bytes image = Image({Piece(u"abc", Record({{1, 3, 0, 0, 0}}, {{1, 4}}))});
    image.data[0] = static_cast<uint8_t>(version);
    image.data[1] = static_cast<uint8_t>(version >> 8);
    EXPECT_EQ(Load(image.data), 0) << version;
    EXPECT_EQ(TakeError(), Public(49424)) << version;
    EXPECT_EQ(Text(editor_), u"") << "the document is cleared and nothing is inserted";
  }
  Bytes image = Image({Piece(u"abc", Record({{1, 3, 0, 0, 0}}, {{1, 4}}))});
  // The same image with only the version changed, so the refusals above come from the number
  // alone.
  image.data[0] = 3400 & 0xFF;
  image.data[1] = 3400 >> 8;
  EXPECT_NE(Load(image.data), 0);
  EXPECT_EQ(Text(editor_), u"abc");
}

TEST_F(NativeRead, OlderLayouts) {
  // 310: a piece count but no offsets, 16-byte runs, no trailer.
  Bytes v310;
  v310.U16(310).U16(1).Append(Piece(u"old", Record({{1, 3, 0, 0, 0}}, {{1, 4}}, {}, 16)));
  EXPECT_NE(Load(v310.data), 0) << std::hex << TakeError();
  EXPECT_EQ(Text(editor_), u"old");
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->first_block->Run(1).background_color, 0x50000000u) << "old runs get the colour beneath";
  });
  // 300: one piece without a piece count, whose 66-byte paragraph formats are not read.
  Bytes v300;
  v300.U16(300).Append(Piece(u"old", Record({{1, 3, 0, 0, 0}}, {{1, 4}}, {}, 16)));
  EXPECT_EQ(Load(v300.data), 0);
  EXPECT_EQ(TakeError(), Public(4360));
  EXPECT_EQ(Text(editor_), u"") << "nothing read misaligned";
}

TEST_F(NativeRead, EveryCutOfAValidImageEndsWithAnError) {
  ASSERT_NE(Send(QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"ab\ncd")), 0);
  INT range[2] = {1, 4};
  Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(range));
  Send(QDM_SETCHARCOLORS, 0, 0x00FF00);
  const std::vector<uint8_t> image = Save();
  // The whole image loads first, so a failure below is due to the cut.
  ASSERT_NE(Load(image), 0);
  (void)TakeError();
  for (size_t cut = 0; cut < image.size(); ++cut) {
    // Cuts run from no bytes up to one short of the whole. Load puts each in a block of just that
    // size, so a read past the cut would leave the block.
    const std::vector<uint8_t> part(image.begin(), image.begin() + static_cast<ptrdiff_t>(cut));
    ASSERT_EQ(Load(part), 0) << "cut at " << cut;
    ASSERT_NE(TakeError(), 0u) << "cut at " << cut;
  }
}

TEST_F(NativeRead, PageNumberFieldWithoutTypeDataAndTargetField) {
  // The target field runs over two runs (a colour change inside it).
  std::vector<TestRun> runs = {{1, 2, 0, 0, 0}, {3, 1, 5, 0, 3}, {4, 1, 6, 0, 4}, {5, 1, 6, 0, 4}, {6, 1, 0, 0, 0}};
  // In "ab1xyz" run 2 is the "1" with field 5, runs 3 and 4 are "x" and "y" with field 6. Only
  // field 6 gets a data record; field 5 has nothing but its type in the run.
  Bytes record = Record(runs, {{1, 7}}, {{6, 4, 0, u"here"}});
  // 18 header bytes, three runs of 20 and offset 8 give byte 86, the low byte of the colour. The
  // difference keeps the two runs of field 6 from being alike.
  record.data[18 + 3 * 20 + 8] = 0xFF;  // the fourth run's text colour differs
  ASSERT_NE(Load(Image({Piece(u"ab1xyz", record)}).data), 0) << std::hex << TakeError();
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    qd::FieldDataEntry entry{};
    ASSERT_TRUE(qd::GetFieldDataEntry(instance, 5, &entry));
    const int kind = entry.type_kind;
    const int32_t value = entry.type_value;
    EXPECT_EQ(kind, 3);
    // No data record names this value; the loader supplies it.
    EXPECT_EQ(value, 0x30001);
    const qd::RangeFieldList* targets = instance->range_fields[3];
    ASSERT_EQ(targets->count, 1);
    // The field began at character 4, which is position 3 counted from 0.
    EXPECT_EQ(targets->entries[0].start, 3) << "at the field's first character";
    EXPECT_EQ(targets->entries[0].end, 3) << "length 0";
    for (const qd::CharRun& run : instance->first_block->runs) {
      EXPECT_FALSE(run.field_id == 6) << "the target's run keeps no field";
    }
  });
}

// The host's language callback names the language of loaded text that has none.
HGLOBAL GermanForEverything(const WCHAR* text, HWND /*window*/) {
  const auto n = static_cast<uint32_t>(std::char_traits<char16_t>::length(text));
  // A count of 4 bytes and one item of 16, whose language lands at offset 12 behind count, first
  // and last. A GMEM_FIXED handle is the pointer itself, so the block is written without locking.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 4 + 16);
  auto* bytes = static_cast<uint8_t*>(block);
  const uint32_t item[3] = {1, 1, n};  // count, first, last
  std::memcpy(bytes, item, sizeof(item));
  const uint16_t german = 0x407;
  std::memcpy(bytes + 12, &german, 2);
  return block;
}

TEST_F(NativeRead, TheHostNamesTheLanguagesOfLoadedText) {
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    instance->language_callback = reinterpret_cast<void*>(&GermanForEverything);
  });
  ASSERT_NE(Load(Image({Piece(u"abc", Record({{1, 3, 0, 0, 0}}, {{1, 4}}))}).data), 0) << std::hex << TakeError();
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    const int language = instance->first_block->Run(1).language;
    EXPECT_EQ(language, 0x407);
    // Taken out again so that no later load in this window asks it.
    instance->language_callback = nullptr;
  });
}

TEST_F(NativeRead, TheTrailersKeptStringIsSavedAgainAsItCame) {
  ASSERT_NE(Send(QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"kept")), 0);
  const std::vector<uint8_t> plain = Save();
  std::vector<uint8_t> image = plain;
  size_t trailer = 0;
  (void)PieceOf(image, &trailer);
  // B at offset 30 of the DocumentRecord; its bytes follow the record (A is 0).
  const std::vector<uint8_t> kept = {'k', 0, 'e', 0, 'p', 0, 't', 0, 0, 0};
  // Two words stand before the DocumentRecord: the leading zero and the length L.
  const size_t record = trailer + 8;
  // Checked because the edits below rely on a record of 48 bytes whose first word is its size.
  ASSERT_EQ(image[record] | image[record + 1] << 8, 48);
  image[record + 30] = static_cast<uint8_t>(kept.size());
  // The string goes in directly behind the 48-byte record, and L has to grow by the same 10 bytes,
  // or the section part would be looked for too early.
  image.insert(image.begin() + static_cast<ptrdiff_t>(record + 48), kept.begin(), kept.end());
  image[trailer + 4] = static_cast<uint8_t>(image[trailer + 4] + kept.size());  // L, below 256 here
  ASSERT_NE(Load(image), 0) << std::hex << TakeError();
  EXPECT_EQ(Save(), image);
  ASSERT_EQ(Send(QDM_CLEARDOCUMENT, 0, 0), 1);
  ASSERT_NE(Send(QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"kept")), 0);
  EXPECT_EQ(Save(), plain) << "a cleared document keeps no string";
}

TEST_F(NativeRead, SectionIndexesAreChecked) {
  const Bytes part = Bytes().U16(1).Append(SectionRecord(0x4000, {}));
  // The part holds one section, so 1 is the only valid index: 0 lies below it and 2 names a
  // section that is not there.
  for (uint16_t index : {uint16_t{0}, uint16_t{1}, uint16_t{2}}) {
    Bytes record = Record({{1, 3, 0, 0, 0}}, {{1, 4}});
    record.data[16] = 0x80;  // flags: section pieces
    // The block is a count and then 22 bytes per piece: section index, start, end and 16 zeros.
    // The 0x80 flag announces it.
    record.U16(1).U16(index).U16(1).U16(4).Zero(16);
    const LRESULT result = Load(Image({Piece(u"abc", record)}, part).data);
    if (index == 1) {
      EXPECT_NE(result, 0) << std::hex << TakeError();
    } else {
      EXPECT_EQ(result, 0) << index;
      EXPECT_EQ(TakeError(), Public(14350)) << index;
    }
  }
}

TEST_F(NativeRead, HeaderContentGoesIntoAHeaderWindowAndASecondSectionSharesIt) {
  const Bytes header = Piece(u"Head", Record({{1, 4, 0, 0, 0}}, {{1, 5}}));
  Bytes part;
  // Content flag 0x1 announces the header piece in the first record. The second has no content and
  // names section 1 in its same-as index instead.
  part.U16(2).Append(SectionRecord(0x4001, header)).Append(SectionRecord(0x4000, {}, 1));
  Bytes record = Record({{1, 7, 0, 0, 0}}, {{1, 4}, {5, 8}});
  record.data[16] = 0x80;  // flags: section pieces
  // Section 1 covers "one" with its mark, 1 to 4, and section 2 the rest, 5 to 8; they meet
  // without a gap, as the paragraphs do.
  record.U16(2).U16(1).U16(1).U16(4).Zero(16).U16(2).U16(5).U16(8).Zero(16);
  ASSERT_NE(Load(Image({Piece(u"one\ntwo", record)}, part).data), 0) << std::hex << TakeError();
  // The second load replaces a document that already has a header window.
  ASSERT_NE(Load(Image({Piece(u"one\ntwo", record)}, part).data), 0) << "again: " << std::hex << TakeError();
  EXPECT_EQ(Send(QDM_GETSECTIONCOUNT, 0), 2);
  for (WPARAM section : {WPARAM{1}, WPARAM{2}}) {
    // The section number goes in the high half of the parameter; 0x1 in the low half picks the
    // header.
    auto* window = reinterpret_cast<HWND>(Send(QDM_GETHEADERFOOTERWINDOW, (section << 16) | 0x1, 0));
    ASSERT_NE(window, nullptr) << section;
    EXPECT_EQ(Text(window), u"Head") << section;
  }
  EXPECT_EQ(Send(QDM_GETHEADERFOOTERWINDOW, (WPARAM{1} << 16) | 0x1, 0),
            Send(QDM_GETHEADERFOOTERWINDOW, (WPARAM{2} << 16) | 0x1, 0))
      << "one window, shared by its same-as index";
}

// Before 1400 the page comes from the trailer's DocumentRecord, 0 meaning the defaults;
// before 1500 a section record has no column record.
TEST_F(NativeRead, OlderSectionRecordsTakeThePageFromTheTrailer) {
  const auto image = [](int32_t page_width) {
    Bytes b;
    b.U16(1300).U16(1).U32(14).U16(0).U32(0).Append(Piece(u"old", Record({{1, 3, 0, 0, 0}}, {{1, 4}})));
    // The second word is the trailer's length, 48, and the record repeats it in its first word.
    // Page width and height follow at offsets 4 and 8; the height stays 0.
    b.U32(0).U32(48).U16(48).U16(0).U32(static_cast<uint32_t>(page_width)).U32(0).Zero(36);
    // One section record of 22 bytes, which ends after the four 720s; the page size and the 1134s
    // that SectionRecord writes are not in it.
    b.U16(1).U32(22).U32(22).U16(0).U32(0).U16(720).U16(720).U16(720).U16(720);
    return b;
  };
  ASSERT_NE(Load(image(0).data), 0) << std::hex << TakeError();
  INT size[2] = {0, 0};
  EXPECT_EQ(Send(QDM_GETPAGESIZE, 0, reinterpret_cast<LPARAM>(size)), 1);
  // The defaults come out at 9638 + 2268 = 11906 and 14570 + 2268 = 16838, the page that
  // SectionRecord writes.
  EXPECT_EQ(size[0], 9638 + 2 * 1134) << "text width 9638 and margins 1134";
  EXPECT_EQ(size[1], 14570 + 2 * 1134);
  // A page narrower than its margins has no text area (found by fuzzing: the subtraction
  // overflowed): refused.
  EXPECT_EQ(Load(image(1000).data), 0);
  // Two margins of 1134 need 2268, so a width of 1000 would leave a text area of -1268.
  EXPECT_EQ(TakeError(), Public(12570));
}

TEST_F(NativeRead, TheTrailerCarriesTheFootnoteNumbering) {
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    instance->range_fields[6]->start_number = 5;
    instance->range_fields[6]->number_format = 2;
  });
  const std::vector<uint8_t> image = Save();
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    // Other values than the saved ones, so that 5 and 2 can only be back through the load.
    instance->range_fields[6]->start_number = 9;
    instance->range_fields[6]->number_format = 9;
  });
  ASSERT_NE(Load(image), 0);
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->range_fields[6]->start_number, 5);
    EXPECT_EQ(instance->range_fields[6]->number_format, 2);
  });
  // An empty trailer sets start 1 and format 3.
  ASSERT_NE(Load(Image({Piece(u"abc", Record({{1, 3, 0, 0, 0}}, {{1, 4}}))}).data), 0);
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->range_fields[6]->start_number, 1);
    EXPECT_EQ(instance->range_fields[6]->number_format, 3);
  });
  // A trailer whose first word is not 0 is refused: by the trailer reader before version
  // 900, by the style table's reader (which looks at the trailer first) from 900 on.
  Bytes bad = Image({Piece(u"abc", Record({{1, 3, 0, 0, 0}}, {{1, 4}}))});
  // The image ends in two zero words and a zero count, 10 bytes, so this is the low byte of the
  // trailer's first word.
  bad.data[bad.data.size() - 10] = 1;
  EXPECT_EQ(Load(bad.data), 0);
  EXPECT_EQ(TakeError(), Public(4376));
  bad.data[0] = 700 & 0xFF;
  bad.data[1] = 700 >> 8;
  EXPECT_EQ(Load(bad.data), 0);
  EXPECT_EQ(TakeError(), Public(49428));
}

TEST_F(NativeRead, APieceFollowedByAnotherMustEndWithAParagraphMark) {
  // Either piece would load by itself; the first fails only because text follows "abc" without a
  // mark between them.
  const Bytes image = Image({Piece(u"abc", Record({{1, 3, 0, 0, 0}}, {{1, 4}})),
                             Piece(u"def", Record({{1, 3, 0, 0, 0}}, {{1, 4}}))});
  EXPECT_EQ(Load(image.data), 0);
  EXPECT_EQ(TakeError(), Public(49429));
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    const char* why = nullptr;
    EXPECT_TRUE(qd::CheckDocument(instance, &why)) << why;
    EXPECT_EQ(instance->block_count, 1) << "no block behind one without its mark";
  });
}

// Found by fuzzing: overlapping runs corrupted the block's runs.
TEST_F(NativeRead, RunsAndSectionsMustPartitionThePiece) {
  struct Case {
    std::vector<TestRun> runs;
    uint16_t code;
  };
  // Runs have to cover characters 1 to 6 in order, each starting where the one before it ends.
  // Overlap and gap share a code, as both are a start that does not follow from the run before.
  // The last case starts at 0, before the first character.
  const Case cases[] = {
      {{{1, 2, 0, 0, 0}, {3, 1, 0, 0, 0}, {3, 2, 0, 0, 0}, {6, 1, 0, 0, 0}}, 51468},  // overlap
      {{{1, 2, 0, 0, 0}, {4, 3, 0, 0, 0}}, 51468},                                   // gap
      {{{1, 2, 0, 0, 0}, {3, 0, 0, 0, 0}, {3, 0, 0, 0, 0}, {3, 4, 0, 0, 0}}, 51469},  // two empty runs
      {{{1, 2, 0, 0, 0}, {3, 3, 0, 0, 0}}, 51471},                                   // short of the end
      {{{0, 6, 0, 0, 0}}, 51465},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Load(Image({Piece(u"ab1xyz", Record(c.runs, {{1, 7}}))}).data), 0);
    EXPECT_EQ(TakeError(), Public(c.code));
    WithInstance(editor_, [](qd::CEditorInstance* instance) {
      const char* why = nullptr;
      EXPECT_TRUE(qd::CheckDocument(instance, &why)) << why;
    });
  }
  const Bytes part = Bytes().U16(1).Append(SectionRecord(0x4000, {}));
  Bytes record = Record({{1, 7, 0, 0, 0}}, {{1, 4}, {5, 8}});
  record.data[16] = 0x80;
  record.U16(2).U16(1).U16(1).U16(4).Zero(16).U16(1).U16(4).U16(8).Zero(16);  // the second starts inside the first
  EXPECT_EQ(Load(Image({Piece(u"one\ntwo", record)}, part).data), 0);
  EXPECT_EQ(TakeError(), Public(51512));
}

TEST_F(NativeRead, ObjectRecordsThatAreNotThereAreRefused) {
  Bytes objects = Image({Piece(u"abc", Record({{1, 3, 0, 0, 0}}, {{1, 4}}))});
  // Byte 8 is in the image header here; in the piece record below, byte 8 is the count of inline
  // objects.
  objects.data[8] = 1;  // one document-level object, and no record of it
  EXPECT_EQ(Load(objects.data), 0);
  EXPECT_NE(TakeError(), 0u);
  Bytes record = Record({{1, 3, 0, 0, 0}}, {{1, 4}});
  record.data[8] = 1;  // one inline object, without its placeholder in the text
  // The object's 20 bytes are there; what is missing is its character in "abc".
  record.U16(0).U16(0).U16(0).U16(0).U32(0).U16(0).U16(0).U32(0);
  EXPECT_EQ(Load(Image({Piece(u"abc", record)}).data), 0);
  EXPECT_EQ(TakeError(), Public(51201));
}

TEST_F(NativeRead, FailedAllocationsEndInAnErrorAndAWholeDocument) {
  const Bytes header = Piece(u"Head", Record({{1, 4, 0, 0, 0}}, {{1, 5}}));
  Bytes part;
  part.U16(2).Append(SectionRecord(0x4001, header)).Append(SectionRecord(0x4000, {}, 1));
  const std::vector<TestRun> runs = {{1, 2, 0, 0, 0}, {3, 1, 5, 0, 3}, {4, 2, 6, 0, 4}, {6, 2, 0, 0, 0}};
  Bytes record = Record(runs, {{1, 4}, {5, 7}, {8, 8}}, {{6, 4, 0, u"here"}});
  record.data[16] = 0x80;
  record.U16(2).U16(1).U16(1).U16(4).Zero(16).U16(2).U16(5).U16(8).Zero(16);
  // One image with fields, two sections, a shared header and a second piece, so that the failing
  // allocation can fall in many different parts of the load.
  const Bytes image = Image({Piece(u"ab1\nxy\n", record), Piece(u"two", Record({{1, 3, 0, 0, 0}}, {{1, 4}}))}, part);
  ASSERT_NE(Load(image.data), 0) << std::hex << TakeError();
  for (UINT nth = 1; nth <= 40; ++nth) {
    SCOPED_TRACE(nth);
    (void)TakeError();
    // Made before the failures are switched on, so the test's own allocation is not the one that
    // fails.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, image.data.size());
    std::memcpy(block, image.data.data(), image.data.size());
    QdTestFailAllocations(nth, FALSE);
    const LRESULT result = Send(QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(block));
    // Switched off before anything else runs: the checks and the second load below need their
    // memory.
    QdTestFailAllocations(0, FALSE);
    GlobalFree(block);
    const DWORD failed = TakeError();
    // A load may still succeed, when it makes fewer than nth allocations or gets by without the
    // failed one, so an error is asked for only after a 0.
    if (result == 0) {
      EXPECT_NE(failed, 0u) << "a failure is reported";
    }
    WithInstance(editor_, [](qd::CEditorInstance* instance) {
      const char* why = nullptr;
      EXPECT_TRUE(qd::CheckDocument(instance, &why)) << why;
    });
    (void)TakeError();
    // Loading in each round also shows that nothing of the failed load is left in the way, and
    // gives the next round a full document to replace.
    EXPECT_NE(Load(image.data), 0) << "reads again, error " << std::hex << TakeError() << " after " << failed;
  }
  EXPECT_NE(Load(image.data), 0) << "and the window reads again afterwards";
}

TEST_F(NativeRead, MemoryOutsideAGlobalBlockIsRefused) {
  std::vector<uint8_t> image = Image({Piece(u"abc", Record({{1, 3, 0, 0, 0}}, {{1, 4}}))}).data;
  // The vector's bytes are a valid image, but its address was not returned by GlobalAlloc.
  EXPECT_EQ(Send(QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(image.data())), 0);
  EXPECT_EQ(TakeError(), Public(16662));
}

// Files: the image at the file's position, the position behind it afterwards (or back at the
// start after an error).
class NativeFileRead : public NativeRead {
 protected:
  void SetUp() override {
    NativeRead::SetUp();
    file_ = OpenScratchFile("native_read_", &path_);
    ASSERT_NE(file_, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    RemoveScratchFile(file_, path_);
    NativeRead::TearDown();
  }
  // A move by 0 from the current position changes nothing and returns where the file stands.
  DWORD Position() { return SetFilePointer(file_, 0, nullptr, FILE_CURRENT); }

  std::string path_;
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

TEST_F(NativeFileRead, TheEightBitFlavourReadsAtThePosition) {
  ASSERT_NE(Send(QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"eight bit\nr\u00E9sum\u00E9")), 0);
  const char junk[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file_, junk, sizeof(junk), &written, nullptr));
  ASSERT_EQ(Send(QDM_SAVEOLDNATIVE, reinterpret_cast<WPARAM>(file_), 0), 1);
  // Taken before the second junk goes in, so it is the end of the image, which starts at 10.
  const DWORD end = GetFileSize(file_, nullptr);
  ASSERT_TRUE(WriteFile(file_, junk, sizeof(junk), &written, nullptr)) << "bytes behind the image stay unread";
  // Replaces the text, so the check below cannot pass on what was there before.
  ASSERT_NE(Send(QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"other")), 0);
  ASSERT_EQ(SetFilePointer(file_, 10, nullptr, FILE_BEGIN), 10u);
  EXPECT_EQ(Send(QDM_LOADNATIVEFILE, reinterpret_cast<WPARAM>(file_), 0), 1) << std::hex << TakeError();
  EXPECT_EQ(Text(editor_), u"eight bit\r\nr\u00E9sum\u00E9") << "converted with the stored code page";
  EXPECT_EQ(Position(), end);
  // The same image cut short: a short file read, the position back where the image began.
  ASSERT_EQ(SetFilePointer(file_, end - 3, nullptr, FILE_BEGIN), end - 3);
  // SetEndOfFile cuts at the current position, hence the seek to 3 bytes before the image's end;
  // the junk behind it goes too.
  ASSERT_TRUE(SetEndOfFile(file_));
  ASSERT_EQ(SetFilePointer(file_, 10, nullptr, FILE_BEGIN), 10u);
  EXPECT_EQ(Send(QDM_LOADNATIVEFILE, reinterpret_cast<WPARAM>(file_), 0), 0);
  EXPECT_EQ(TakeError(), Public(16661));
  EXPECT_EQ(Position(), 10u);
  EXPECT_EQ(Send(QDM_LOADNATIVEFILE, 0, 0), 0);
  EXPECT_EQ(TakeError(), Public(41235)) << "no file";
}

TEST_F(NativeFileRead, ADocumentThatDoesNotFitItsWindowStopsWithTheStatus) {
  const std::u16string line = u"a line of text that is wider than a tiny window\n";
  // The line has 48 characters with its mark: one paragraph from 1 to 48 and an empty one at 49.
  const Bytes record = Record({{1, static_cast<uint16_t>(line.size()), 0, 0, 0}},
                              {{1, static_cast<uint16_t>(line.size())}, {static_cast<uint16_t>(line.size() + 1),
                                                                         static_cast<uint16_t>(line.size() + 1)}});
  const Bytes image = Image({Piece(line, record), Piece(line, record)});
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file_, image.data.data(), static_cast<DWORD>(image.data.size()), &written, nullptr));
  HWND tiny = Create(nullptr, RECT{0, 0, 3, 3}, 9);  // smaller than one character
  ASSERT_NE(tiny, nullptr);
  // Negative to begin with, so a positive value shows that the load wrote it.
  INT extent[2] = {-1, -1};
  SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
  // Passing extents makes the load measure and stop when the content does not fit; the same file
  // loads further down without them.
  EXPECT_EQ(SendMessageW(tiny, QDM_LOADNATIVEFILE, reinterpret_cast<WPARAM>(file_), reinterpret_cast<LPARAM>(extent)), 0);
  EXPECT_EQ(TakeError(), 0u) << "the status is not an error";
  EXPECT_EQ(Text(tiny), u"") << "the piece that did not fit was taken out again";
  EXPECT_GT(extent[0], 0) << "the content was measured";
  EXPECT_EQ(Position(), 0u);
  SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
  EXPECT_EQ(SendMessageW(tiny, QDM_LOADNATIVEFILE, reinterpret_cast<WPARAM>(file_), 0), 1) << "without extents it loads";
  DestroyWindow(tiny);
}

// Writes the writer's images and a few built ones as fuzzing seeds when asked
// (QD_NATIVE_SEED_DIR names the corpus folder).
TEST_F(NativeReadSections, WritesSeedsWhenAsked) {
  const char* dir = std::getenv("QD_NATIVE_SEED_DIR");
  // Without the variable nothing is written, so an ordinary run leaves no files.
  if (dir == nullptr) GTEST_SKIP() << "QD_NATIVE_SEED_DIR not set";
  const auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    // Binary mode keeps each byte as it is. The folder has to exist, because ofstream does not
    // make one.
    std::ofstream out(std::string(dir) + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  const char16_t* texts[3] = {u"", u"one\ntwo", u"a\tb\nc\vd"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(Send(QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(texts[i])), 0);
    write("writer_" + std::to_string(i) + ".qd", Save());
  }
  ASSERT_NE(Send(QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"first\nsecond")), 0);
  ASSERT_NE(Send(QDM_INSERTSECTIONBREAK, 0x200, 6), 0);
  const INT columns[5] = {2000, 3000, 3500, 300, 400};
  ASSERT_EQ(Send(QDM_SETSECTIONCOLUMNS, 3, reinterpret_cast<LPARAM>(columns)), 2);
  write("writer_sections.qd", SaveWithSections());
  Bytes v310;
  v310.U16(310).U16(1).Append(Piece(u"old", Record({{1, 3, 0, 0, 0}}, {{1, 4}}, {}, 16)));
  write("built_310.qd", v310.data);
  const std::vector<TestRun> runs = {{1, 2, 0, 0, 0}, {3, 1, 5, 0, 3}, {4, 2, 6, 0, 4}, {6, 1, 0, 0, 0}};
  write("built_fields.qd", Image({Piece(u"ab1xyz", Record(runs, {{1, 7}}, {{6, 4, 0, u"here"}}))}).data);
  Bytes part;
  part.U16(2).Append(SectionRecord(0x4001, Piece(u"Head", Record({{1, 4, 0, 0, 0}}, {{1, 5}}))));
  part.Append(SectionRecord(0x4000, {}, 1));
  Bytes record = Record({{1, 7, 0, 0, 0}}, {{1, 4}, {5, 8}});
  record.data[16] = 0x80;
  record.U16(2).U16(1).U16(1).U16(4).Zero(16).U16(2).U16(5).U16(8).Zero(16);
  write("built_header.qd", Image({Piece(u"one\ntwo", record)}, part).data);
}

}  // namespace
}  // namespace qdtest
