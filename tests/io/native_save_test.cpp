// Native saves through the road a host takes: QDM_SAVENATIVE, QDM_GETNATIVESIZE and
// QDM_SAVEOLDNATIVE to a real editor window, the bytes read back field by field.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "qd34.h"
#include "qdwin/test_kernel.h"
#include "qdwin/windows.h"
#include "io/scratch_file.h"
#include "store/text_block.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

using SaveNativeProc = HGLOBAL (*)(HWND, UINT, DWORD, DWORD*);
using DebugFormatProc = DWORD (*)(HGLOBAL, ULONGLONG*);

// TakeError hands back a code in its public form, so the tests wrap this number in QDERR_PUBLIC
// before comparing. Codes that come straight out of the exported save procedures are compared
// bare, as 51460 is further down.
constexpr DWORD kWriteFailed = 16647;

// Little-endian fields of a saved image.
struct Image {
  std::vector<uint8_t> bytes;

  // The low byte comes first: 08 07 reads as 0x0708, which is 1800. The at() calls throw on an
  // offset behind the end, so an image that is too short fails the test instead of giving stray
  // bytes.
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8); }
  // The high half is widened before the shift. As a uint16_t it would be promoted to int, and a
  // value of 0x8000 or more would then be shifted into the sign bit.
  uint32_t U32(size_t at) const { return U16(at) | static_cast<uint32_t>(U16(at + 2)) << 16; }
};

// The copy takes GlobalSize bytes, so size comparisons in the tests measure the block and not a
// length stated inside the image. The block must not be null, and it stays the caller's to free.
Image CopyBlock(HGLOBAL block) {
  Image image;
  const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
  image.bytes.assign(data, data + GlobalSize(block));
  GlobalUnlock(block);
  return image;
}

// Where the parts of a one-piece image lie.
struct PieceParts {
  size_t text;    // the first code unit
  size_t record;  // the PieceFormatRecord
  uint32_t record_length;
  size_t trailer;  // the trailer's reserved word
};

// Walks from the piece header at offset 14 to the trailer. For an empty UTF-16 document the header
// is 0x00020000, so a unit is 2 bytes, the record length lies at 18 + 1 * 2 = 20, the record at 24
// and, with 374 bytes of record, the trailer at 398. The trailer offset holds only for an image of
// one piece, since a second piece would lie there otherwise.
PieceParts FirstPiece(const Image& image) {
  PieceParts p{};
  const uint32_t header = image.U32(14);
  // A high word of 2 marks two-byte units; an 8-bit piece has 0 there and its length counts bytes.
  const size_t unit = (header >> 16) == 2 ? 2 : 1;
  p.text = 18;
  // The stored length leaves out the terminating zero unit, hence the 1 added to it.
  const size_t length_at = p.text + ((header & 0xFFFF) + 1) * unit;
  p.record_length = image.U32(length_at);
  p.record = length_at + 4;
  p.trailer = p.record + p.record_length;
  return p;
}

class NativeSave : public OneEditorTest {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests call both procedures
  // without checking them again. It returns from this function only: a derived SetUp that called
  // it goes on.
  void SetUp() override {
    OneEditorTest::SetUp();
    save_ = Export<SaveNativeProc>("QDTestSaveNative");
    debug_ = Export<DebugFormatProc>("DebugQDFormat");
    ASSERT_NE(save_, nullptr);
    ASSERT_NE(debug_, nullptr);
  }

  // The ASSERT leaves this helper, not the test that called it; the failure is recorded and the
  // test runs on.
  void SetText(const char16_t* text) { ASSERT_NE(Send(QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)), 0); }
  void Select(INT caret, INT anchor) {
    INT range[2] = {caret, anchor};
    Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(range));
  }

  // Owns the block the message returns and frees it after the check. When the save fails the
  // result is an empty image, whose first field read throws and so ends the test.
  Image SaveNative() {
    auto block = reinterpret_cast<HGLOBAL>(Send(QDM_SAVENATIVE, 0, 0));
    EXPECT_NE(block, nullptr);
    if (block == nullptr) return {};
    Image image = CopyBlock(block);
    ULONGLONG size = 0;
    EXPECT_EQ(debug_(block, &size), 0u) << "every saved image passes the check";
    GlobalFree(block);
    return image;
  }

  // Goes past the window message to the exported procedure, because the option bits are an
  // argument there. Format 10 is the wide one of kFlavours.
  Image SaveWithOptions(DWORD options) {
    DWORD error = 0;
    HGLOBAL block = save_(editor_, 10, options, &error);
    EXPECT_NE(block, nullptr) << "error " << error;
    if (block == nullptr) return {};
    Image image = CopyBlock(block);
    ULONGLONG size = 0;
    EXPECT_EQ(debug_(block, &size), 0u);
    // SaveNative makes no such comparison; it asks only that the check accepts the image.
    EXPECT_EQ(size, image.bytes.size()) << "with section records the check measures the whole image";
    GlobalFree(block);
    return image;
  }

  // Seeded words and lines of about `characters` characters, some of them double-byte ones,
  // with coloured runs; the number of text blocks it fills.
  size_t SetSeededText(bool double_byte, size_t characters) {
    // The seed is fixed, so each call with the same arguments builds the same text and a
    // difference found once can be found again.
    uint32_t seed = 20240611;
    // A linear congruential step that wraps modulo 2^32. The lowest 8 bits are dropped because
    // they repeat with short periods. The result lies in 0 to n - 1, and n must not be 0.
    const auto next = [&seed](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) % n;
    };
    std::u16string text;
    // Whole lines are added, so the text overshoots the request. A line has at most 60 words of 9
    // letters and a separator, plus the line feed, which is 601 characters; a request for 40000
    // therefore ends at 40600 at the latest.
    while (text.size() < characters) {
      const uint32_t words = 1 + next(60);
      for (uint32_t w = 0; w < words; ++w) {
        const uint32_t letters = 1 + next(9);
        for (uint32_t k = 0; k < letters; ++k) {
          // Without double_byte the one-in-40 draw is not made at all, so the two kinds of text
          // differ in their whole sequence and not just in the replaced letters.
          text += double_byte && next(40) == 0 ? u'\u65E5' : static_cast<char16_t>(u'a' + next(26));
        }
        text += next(12) == 0 ? u'\t' : u' ';
      }
      text += u'\n';
    }
    SetText(text.c_str());
    for (int k = 0; k < 60; ++k) {
      // The start always falls inside the text, and the selection is meant to span 1 to 300
      // characters. Later selections may overlap earlier ones and cut their runs into smaller
      // pieces.
      const auto from = static_cast<INT>(next(static_cast<uint32_t>(text.size())));
      Select(from, from + 1 + static_cast<INT>(next(300)));
      Send(QDM_SETCHARCOLORS, 0, 0x10000u * next(256) + next(256));
    }
    // Counted after the colouring, so the number describes the document just as the caller goes on
    // to save it. The callers compare it with the piece count of the image.
    size_t blocks = 0;
    WithInstance(editor_, [&blocks](qd::CEditorInstance* instance) {
      for (const qd::CTextBlock* b = instance->first_block; b != nullptr; b = b->next) ++blocks;
    });
    return blocks;
  }

  SaveNativeProc save_ = nullptr;
  DebugFormatProc debug_ = nullptr;
};

TEST_F(NativeSave, EmptyDocumentBytes) {
  const Image image = SaveNative();
  // The sum is the image header, the piece header, the zero unit, the record length and the
  // record: 398 bytes. The trailer must follow, so the size has to be greater, not equal.
  ASSERT_GT(image.bytes.size(), 14u + 4 + 2 + 4 + 374);
  EXPECT_EQ(image.U16(0), 1800);
  EXPECT_EQ(image.U16(2), 1) << "piece count";
  EXPECT_EQ(image.U32(4), 14u) << "piece offset";
  EXPECT_EQ(image.U16(8), 0) << "object count";
  EXPECT_EQ(image.U32(10), 0u) << "object offset";
  EXPECT_EQ(image.U32(14), 0x00020000u) << "PieceHeader: empty UTF-16 text";
  EXPECT_EQ(image.U16(18), 0) << "the one zero unit";
  const PieceParts p = FirstPiece(image);
  EXPECT_EQ(p.record_length, 374u);
  // The first four are runs, fonts, paragraphs and paragraph formats: even an empty document has
  // one of each. The sixth and seventh, tables and cell formats, are 0.
  const uint16_t counts[8] = {1, 1, 1, 1, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(image.U16(p.record + 2 * i), counts[i]) << "head count " << i;
  EXPECT_EQ(image.U16(p.record + 16), 0x871F) << "the always-written bits and the string block";
  // flags2 sits behind the string block, which holds "Symbol" alone.
  const size_t strings = p.record + p.record_length - 32 - 2 - 16;
  EXPECT_EQ(image.U16(strings), 1) << "one string";
  const std::u16string symbol = u"Symbol";
  // Runs one past the last letter to take in the zero. The count word and seven units make 2 + 14
  // = 16 bytes, the 16 subtracted above to find the block.
  for (size_t i = 0; i <= symbol.size(); ++i) {
    EXPECT_EQ(image.U16(strings + 2 + 2 * i), i < symbol.size() ? symbol[i] : 0);
  }
  // Counted from the record's end: 32 bytes lie behind flags2, and the field itself takes 2.
  EXPECT_EQ(image.U16(p.record + p.record_length - 34), 0x8) << "flags2";
  EXPECT_EQ(image.U32(p.trailer), 0u) << "trailer reserved word";
  EXPECT_GT(image.U32(p.trailer + 4), 0u) << "the trailer is not empty";
  EXPECT_EQ(image.U16(p.trailer + 8), 48) << "DocumentRecord size";
  // The trailer's length word counts the bytes behind itself, so the section count lies that far
  // beyond trailer + 8.
  const size_t sections = p.trailer + 8 + image.U32(p.trailer + 4);
  EXPECT_EQ(image.U16(sections), 0) << "no section records";
  EXPECT_EQ(sections + 2, image.bytes.size());
}

// The measuring message and the save must agree, since a host allocates by the first and has the
// second fill that memory. The coloured words in the middle keep the document from being one
// uniform run.
TEST_F(NativeSave, MeasuredSizeIsTheSavedSize) {
  SetText(u"one\ntwo three\nfour");
  Select(4, 8);
  Send(QDM_SETCHARCOLORS, 0, 0x0000FF);
  const LRESULT measured = Send(QDM_GETNATIVESIZE, 0, 0);
  const Image image = SaveNative();
  EXPECT_EQ(static_cast<size_t>(measured), image.bytes.size());
}

// Colour is a field of the run and not of the font, so colouring half the text adds a run record
// but no font record.
TEST_F(NativeSave, RunsSharingAFontShareOneFontRecord) {
  SetText(u"abcd");
  Select(0, 2);
  ASSERT_EQ(Send(QDM_SETCHARCOLORS, 0, 0x0000FF), 2);
  const Image image = SaveNative();
  const PieceParts p = FirstPiece(image);
  ASSERT_EQ(image.U16(p.record), 2) << "two runs";
  EXPECT_EQ(image.U16(p.record + 2), 1) << "one font";
  const size_t runs = p.record + 18;
  // Run records are 20 bytes each behind the 18-byte head. Font indexes and run starts count from
  // 1, so the halves of "abcd" start at 1 and 3, each with length 2.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(image.U16(runs + 20 * i), 1) << "font index of run " << i;
  EXPECT_EQ(image.U16(runs + 2), 1);
  EXPECT_EQ(image.U16(runs + 4), 2);
  EXPECT_EQ(image.U32(runs + 8), 0x0000FFu) << "text colour";
  EXPECT_EQ(image.U16(runs + 20 + 2), 3);
  EXPECT_EQ(image.U16(runs + 20 + 4), 2);
}

TEST_F(NativeSave, SavingIntoCallerMemory) {
  SetText(u"caller memory");
  const auto size = static_cast<SIZE_T>(Send(QDM_GETNATIVESIZE, 0, 0));
  ASSERT_GT(size, 0u);
  // With GMEM_FIXED the handle is the memory's address, so the same value serves as the target of
  // the save and as the argument of GlobalFree.
  auto* exact = static_cast<uint8_t*>(GlobalAlloc(GMEM_FIXED, size));
  const UINT blocks = QdTestCountGlobalBlocks();
  // With a buffer given, the answer is the address just behind the last byte written, not a
  // handle.
  EXPECT_EQ(Send(QDM_SAVENATIVE, 0, reinterpret_cast<LPARAM>(exact)), reinterpret_cast<LRESULT>(exact + size));
  EXPECT_EQ(QdTestCountGlobalBlocks(), blocks) << "nothing is allocated for the caller";
  EXPECT_EQ(exact[0] | exact[1] << 8, 1800);
  GlobalFree(exact);

  // A block that cannot hold the image is refused before anything is copied.
  auto* small = static_cast<uint8_t*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size - 1));
  (void)TakeError();
  EXPECT_EQ(Send(QDM_SAVENATIVE, 0, reinterpret_cast<LPARAM>(small)), 0);
  EXPECT_EQ(TakeError(), QDERR_PUBLIC(16648));
  // The buffer was zeroed and a written image would begin with 0x08, the low byte of 1800, so a
  // zero here shows that nothing was copied.
  EXPECT_EQ(small[0], 0);
  GlobalFree(small);
}

TEST_F(NativeSave, SectionsThatDifferOnlyInFormat) {
  SetText(u"first\nsecond");
  // Position 6 lies right behind "first" and its line feed, so the second section begins with
  // "second".
  ASSERT_NE(Send(QDM_INSERTSECTIONBREAK, 0x200, 6), 0);
  INT size[2] = {12000, 17000};
  ASSERT_NE(Send(QDM_SETPAGESIZE, 2, reinterpret_cast<LPARAM>(size)), 0);
  ASSERT_EQ(Send(QDM_GETSECTIONCOUNT, 0), 2);
  // With these option bits the image carries section records; a plain save writes a section count
  // of 0.
  const Image image = SaveWithOptions(0x100 | 0x404);
  const PieceParts p = FirstPiece(image);
  const size_t sections = p.trailer + 8 + image.U32(p.trailer + 4);
  ASSERT_EQ(image.U16(sections), 2) << "two SectionRecords";
  size_t at = sections + 2;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(image.U32(at), 122u) << "record length";
    EXPECT_EQ(image.U32(at + 4), 50u) << "fixed length";
    EXPECT_EQ(image.U16(at + 8), 0x4000) << "page frame only";
    // Only section 2 was given a page size, so the first record must still show its old width.
    // This tells a writer that keeps the sections apart from one that repeats one format.
    EXPECT_EQ(image.U32(at + 22), i == 0 ? 11906u : 12000u) << "page width";
    EXPECT_EQ(image.U16(at + 50), 1) << "column count";
    EXPECT_EQ(image.U16(at + 78), 44) << "page-frame record";
    // Each record is stepped over by its own stated length: 78 bytes up to the page-frame record
    // and its 44 make 122. After two of them the image must end.
    at += image.U32(at);
  }
  EXPECT_EQ(at, image.bytes.size());
}

// The five column values sit between the fixed fields and the page-frame record. They add 20
// bytes, so the record grows from 122 to 142 and the page-frame record moves from offset 78 to 98.
TEST_F(NativeSave, ThreeUnequalColumns) {
  SetText(u"columns");
  const INT columns[5] = {2000, 3000, 3500, 300, 400};
  ASSERT_EQ(Send(QDM_SETSECTIONCOLUMNS, 3, reinterpret_cast<LPARAM>(columns)), 2);
  const Image image = SaveWithOptions(0x100 | 0x404);
  const PieceParts p = FirstPiece(image);
  const size_t record = p.trailer + 8 + image.U32(p.trailer + 4) + 2;
  EXPECT_EQ(image.U32(record), 142u) << "122 and 5 i32";
  EXPECT_EQ(image.U16(record + 8) & 0x3000, 0x3000);
  EXPECT_EQ(image.U16(record + 50), 3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<INT>(image.U32(record + 78 + 4 * i)), columns[i]);
  EXPECT_EQ(image.U16(record + 98), 44) << "the page-frame record follows the widths";
}

class NativeFileSave : public NativeSave {
 protected:
  void SetUp() override {
    NativeSave::SetUp();
    file_ = OpenScratchFile("native_save_", &path_);
    ASSERT_NE(file_, INVALID_HANDLE_VALUE);
  }
  // Runs even when SetUp failed. The write failure is switched off first, so that it cannot reach
  // the removal of the file or a later test.
  void TearDown() override {
    QdTestFailFileWrites(0, FALSE);
    RemoveScratchFile(file_, path_);
    NativeSave::TearDown();
  }

  std::string path_;
  // TearDown passes the handle on whatever SetUp managed to do, so it needs a defined value from
  // the start.
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

TEST_F(NativeFileSave, WritesTheEightBitImageAtThePositionAndCutsTheRest) {
  SetText(u"eight bit");
  const char old[100] = {};
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file_, old, sizeof(old), &written, nullptr));
  // The save starts at the file's current position, so the ten bytes before it are not part of the
  // image.
  ASSERT_EQ(SetFilePointer(file_, 10, nullptr, FILE_BEGIN), 10u);
  EXPECT_EQ(Send(QDM_SAVEOLDNATIVE, reinterpret_cast<WPARAM>(file_), 0), 1);
  const DWORD size = GetFileSize(file_, nullptr);
  ASSERT_GT(size, 10u + 14);
  std::vector<uint8_t> bytes(size);
  DWORD read = 0;
  SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
  ASSERT_TRUE(ReadFile(file_, bytes.data(), size, &read, nullptr));
  // Those ten bytes are dropped here, which lets the offsets below count from the image's own
  // start.
  Image image{std::vector<uint8_t>(bytes.begin() + 10, bytes.end())};
  EXPECT_EQ(image.U16(0), 1800);
  EXPECT_EQ(image.U32(14), 9u) << "8-bit text: high word 0, length in bytes";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image.bytes[18]), 9), "eight bit");
  // Nine bytes of text from 18 put the zero at 27. The record length follows at 28 and the record
  // itself at 32, where the next offset sum begins.
  EXPECT_EQ(image.bytes[27], 0);
  // Head and one each of run, font, paragraph and format, then the font extension.
  EXPECT_EQ(image.U32(32 + 156 + 80 + 16), 1252u) << "the code page block states the ANSI code page";
}

TEST_F(NativeFileSave, FailedAndShortWritesAreFailures) {
  SetText(u"never half written");
  // A write that fails outright and one that takes fewer bytes than asked must look the same to
  // the host: answer 0 and the same code.
  for (const BOOL short_write : {FALSE, TRUE}) {
    SCOPED_TRACE(short_write ? "short write" : "failed write");
    const UINT blocks = QdTestCountGlobalBlocks();
    (void)TakeError();
    QdTestFailFileWrites(1, short_write);
    EXPECT_EQ(Send(QDM_SAVEOLDNATIVE, reinterpret_cast<WPARAM>(file_), 0), 0);
    EXPECT_EQ(TakeError(), QDERR_PUBLIC(kWriteFailed));
    EXPECT_EQ(QdTestCountGlobalBlocks(), blocks) << "the image is freed";
    QdTestFailFileWrites(0, FALSE);
    // A short write may have moved the file position, and a save starts wherever that stands, so
    // each round puts it back.
    SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
  }
  EXPECT_EQ(Send(QDM_SAVEOLDNATIVE, reinterpret_cast<WPARAM>(file_), 0), 1) << "the next save succeeds";
}

TEST_F(NativeFileSave, EightBitLengthCountsBytes) {
  // Double-byte characters take two bytes each in the 8-bit form, and the length says so.
  QdTestSetAnsiCodePage(932);
  SetText(u"\u65E5\u672Cab");
  // Selects the second double-byte character and the "a", which leaves three runs: one character,
  // two characters, one character.
  INT range[2] = {1, 3};
  Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(range));
  Send(QDM_SETCHARCOLORS, 0, 0x00FF00);
  const LRESULT saved = Send(QDM_SAVEOLDNATIVE, reinterpret_cast<WPARAM>(file_), 0);
  // Put back before the ASSERT, because that would leave the test with the code page still set for
  // those after it.
  QdTestSetAnsiCodePage(0);
  ASSERT_EQ(saved, 1) << std::hex << TakeError();
  std::vector<uint8_t> bytes(GetFileSize(file_, nullptr));
  DWORD read = 0;
  SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
  ASSERT_TRUE(ReadFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr));
  const Image image{bytes};
  EXPECT_EQ(image.U32(14), 6u) << "two double-byte characters and two single ones";
  EXPECT_EQ(image.bytes.at(18 + 6), 0) << "the terminator";
  // Six bytes of text and the zero make 7, then come the 4 bytes of the record length.
  const size_t record = 18 + 7 + 4;
  // The first character fills bytes 1 and 2, so the second run starts at 3; a double-byte
  // character and "a" give it a length of 3.
  EXPECT_EQ(image.U16(record + 18 + 2 + 20), 3) << "the second run starts at the second character's byte";
  EXPECT_EQ(image.U16(record + 18 + 4 + 20), 3) << "the run's length counts bytes too";
  const size_t after_runs = record + 18 + 3 * 20;
  // The font record takes 50 bytes, and the end is the third word of the paragraph record. It is 7
  // because the closing mark counts behind the six bytes of text.
  EXPECT_EQ(image.U16(after_runs + 50 + 4), 7) << "the paragraph ends behind the last byte";
  EXPECT_EQ(image.U32(after_runs + 50 + 6 + 62 + 80 + 16), 932u) << "the code page block";
  // Read back with the code page the record names: the byte positions become characters.
  SetText(u"");
  // The check above read the file to its end, and the load starts at the current position. By now
  // the code page setting is back at 0, so 932 can come only from the record.
  SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
  EXPECT_NE(Send(QDM_LOADNATIVEFILE, reinterpret_cast<WPARAM>(file_), 0), 0) << std::hex << TakeError();
  EXPECT_EQ(Text(editor_), u"\u65E5\u672Cab");
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    const qd::CTextBlock* block = instance->first_block;
    ASSERT_EQ(block->run_count(), 3);
    // Runs count from 1. Byte start 3 and byte length 3 have become character start 2 and length
    // 2.
    EXPECT_EQ(block->Run(2).start, 2);
    EXPECT_EQ(block->Run(2).length, 2);
    EXPECT_EQ(block->Run(2).text_color, 0x00FF00u);
  });
}

TEST_F(NativeSave, EightBitSelectionImageCountsBytes) {
  // The selection's own 8-bit piece: its length, runs and paragraphs count bytes, and it
  // inserts back as the characters it was made of.
  QdTestSetAnsiCodePage(932);
  SetText(u"\u65E5\u672Cab");
  INT range[2] = {1, 4};
  Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(range));
  // A wParam of 0 gives the 8-bit form here. The block is copied but kept, as it is inserted again
  // below.
  auto block = reinterpret_cast<HGLOBAL>(Send(QDM_GETSELECTIONDATA, 0, 0));
  ASSERT_NE(block, nullptr) << std::hex << TakeError();
  Image image;
  {
    const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
    image.bytes.assign(data, data + GlobalSize(block));
    GlobalUnlock(block);
  }
  EXPECT_EQ(image.U32(14), 4u) << "one double-byte character and two single ones";
  // Four bytes of text and the zero, then the 4-byte record length. One run and one font follow
  // the head, which gives the 20 and 50 in the paragraph offset.
  const size_t record = 18 + 5 + 4;
  EXPECT_EQ(image.U16(record + 18 + 4), 4) << "the run's length in bytes";
  EXPECT_EQ(image.U16(record + 18 + 20 + 50 + 4), 5) << "the paragraph ends behind the last byte";
  SetText(u"");
  EXPECT_NE(Send(QDM_INSERTDATA, reinterpret_cast<WPARAM>(block), 0), 0) << std::hex << TakeError();
  GlobalFree(block);
  // Reset only after the insertion, so both the making and the reading of the piece happen under
  // 932.
  QdTestSetAnsiCodePage(0);
  EXPECT_EQ(Text(editor_), u"\u672Cab");
}

// The writer's flavours, as the tests that compare two ways of saving take them.
struct Flavour {
  const char* name;
  UINT format;
  DWORD options;
  UINT code_page;
};
// Format 10 writes two-byte text and 5 writes 8-bit text. A code page of 932 also makes the
// callers ask SetSeededText for double-byte characters, so that bytes and characters differ in
// number.
constexpr Flavour kFlavours[] = {
    {"wide", 10, 0, 0},
    {"wide with section pieces", 10, 0x100, 0},
    {"8-bit", 5, 0, 0},
    {"8-bit with double-byte characters", 5, 0, 932},
};

TEST_F(NativeSave, PiecesWrittenInOneStretchAreThePlainPieces) {
  // A save plans each block's record, then writes the piece's text and record into one
  // stretch of the image; the plain road copies the text and appends WriteBlockRecords' record.
  // A seeded document of several blocks, with coloured runs, gives the same bytes both ways.
  using BuildProc = HGLOBAL (*)(HWND, UINT, DWORD, BOOL, DWORD*);
  const auto build = Export<BuildProc>("QDTestBuildNativePieces");
  ASSERT_NE(build, nullptr);
  for (const Flavour& c : kFlavours) {
    SCOPED_TRACE(c.name);
    QdTestSetAnsiCodePage(c.code_page);
    const size_t blocks = SetSeededText(c.code_page == 932, 40000);
    EXPECT_GE(blocks, 3u) << "several pieces";
    DWORD error = 0;
    // The fourth argument picks the way of building: FALSE for the single stretch, TRUE for the
    // plain road.
    HGLOBAL stretch = build(editor_, c.format, c.options, FALSE, &error);
    ASSERT_NE(stretch, nullptr) << "error " << error;
    HGLOBAL plain = build(editor_, c.format, c.options, TRUE, &error);
    ASSERT_NE(plain, nullptr) << "error " << error;
    const Image a = CopyBlock(stretch);
    const Image b = CopyBlock(plain);
    GlobalFree(stretch);
    GlobalFree(plain);
    QdTestSetAnsiCodePage(0);
    EXPECT_EQ(a.U16(2), blocks) << "one piece a block";
    // This has to stop the test on a difference, because the three-iterator std::mismatch below
    // reads the second image as far as the first one reaches.
    ASSERT_EQ(a.bytes.size(), b.bytes.size());
    const auto differ = std::mismatch(a.bytes.begin(), a.bytes.end(), b.bytes.begin());
    EXPECT_TRUE(differ.first == a.bytes.end()) << "first difference at " << (differ.first - a.bytes.begin());
  }
}

// Makes the first, second, third and fourth allocation fail in turn. A failed save must report an
// error and leave the count of global blocks as it was.
TEST_F(NativeSave, FailedAllocationLeavesNothing) {
  SetText(u"memory runs out");
  for (UINT nth = 1; nth <= 4; ++nth) {
    SCOPED_TRACE(nth);
    const UINT blocks = QdTestCountGlobalBlocks();
    (void)TakeError();
    QdTestFailAllocations(nth, FALSE);
    const auto block = reinterpret_cast<HGLOBAL>(Send(QDM_SAVENATIVE, 0, 0));
    QdTestFailAllocations(0, FALSE);
    // A save that succeeds all the same is accepted: the chosen allocation may never have been
    // reached. Only its block has to be freed.
    if (block != nullptr) {
      GlobalFree(block);
      continue;
    }
    EXPECT_NE(TakeError(), 0u);
    EXPECT_EQ(QdTestCountGlobalBlocks(), blocks);
  }
}

using SaveAloneProc = HGLOBAL (*)(HWND, UINT, DWORD, BOOL, DWORD*);

struct Saved {
  Image image;
  DWORD error = 0;
  UINT blocks_left = 0;  // global blocks beyond those before the save, the image's own apart
};

// Counts the blocks, arms the failure, saves, disarms, copies, frees and counts again. The order
// matters: the image's own block is gone before the second count, so what remains is a leak. Fewer
// blocks than before would wrap to a huge unsigned number and fail the comparison with 0 too. A
// fail_nth of 0 arms nothing.
Saved SaveOneWay(SaveAloneProc save, HWND editor, const Flavour& f, BOOL alone, UINT fail_nth = 0) {
  Saved saved;
  const UINT before = QdTestCountGlobalBlocks();
  if (fail_nth != 0) QdTestFailAllocations(fail_nth, FALSE);
  HGLOBAL block = save(editor, f.format, f.options, alone, &saved.error);
  QdTestFailAllocations(0, FALSE);
  if (block != nullptr) {
    saved.image = CopyBlock(block);
    GlobalFree(block);
  }
  saved.blocks_left = QdTestCountGlobalBlocks() - before;
  return saved;
}

TEST_F(NativeSave, SpreadSaveIsTheSaveOnOneThread) {
  // However the module's jobs are shared out among threads, the image is byte for byte the
  // one a single thread writes.
  const auto save = Export<SaveAloneProc>("QDTestSaveNativeAlone");
  ASSERT_NE(save, nullptr);
  for (const Flavour& f : kFlavours) {
    SCOPED_TRACE(f.name);
    QdTestSetAnsiCodePage(f.code_page);
    const size_t blocks = SetSeededText(f.code_page == 932, 120000);
    EXPECT_GE(blocks, 8u) << "more pieces than threads";
    const Saved alone = SaveOneWay(save, editor_, f, TRUE);
    const Saved spread = SaveOneWay(save, editor_, f, FALSE);
    QdTestSetAnsiCodePage(0);
    // Both saves must have succeeded before the bytes are compared, since two empty images would
    // be equal as well.
    ASSERT_EQ(alone.error, 0u);
    ASSERT_EQ(spread.error, 0u);
    EXPECT_EQ(spread.image.U16(2), blocks) << "one piece a block";
    ASSERT_EQ(alone.image.bytes.size(), spread.image.bytes.size());
    const auto differ = std::mismatch(alone.image.bytes.begin(), alone.image.bytes.end(), spread.image.bytes.begin());
    EXPECT_TRUE(differ.first == alone.image.bytes.end())
        << "first difference at " << (differ.first - alone.image.bytes.begin());
  }
}

TEST_F(NativeSave, SpreadSaveFailsAsTheSaveOnOneThread) {
  // A failed allocation at any point, or a piece whose text the format does not allow, gives
  // the same code both ways and leaves no block behind.
  const auto save = Export<SaveAloneProc>("QDTestSaveNativeAlone");
  ASSERT_NE(save, nullptr);
  for (const Flavour& f : kFlavours) {
    SCOPED_TRACE(f.name);
    QdTestSetAnsiCodePage(f.code_page);
    SetSeededText(f.code_page == 932, 60000);
    bool saved = false;
    // Moves the failing allocation one further each round until the single-threaded save gets
    // through. Should a save come to make 40 allocations or more, this bound has to grow with it.
    for (UINT nth = 1; nth <= 40 && !saved; ++nth) {
      SCOPED_TRACE(nth);
      const Saved alone = SaveOneWay(save, editor_, f, TRUE, nth);
      const Saved spread = SaveOneWay(save, editor_, f, FALSE, nth);
      EXPECT_EQ(spread.error, alone.error);
      // On a failure both images are empty, so the comparison carries weight in the round where
      // the save succeeds.
      EXPECT_EQ(spread.image.bytes, alone.image.bytes);
      EXPECT_EQ(alone.blocks_left, 0u);
      EXPECT_EQ(spread.blocks_left, 0u);
      saved = alone.error == 0;
    }
    EXPECT_TRUE(saved) << "the save gets past every allocation it makes";
    // A carriage return in the text of a middle piece: the image's check finds it there.
    WithInstance(editor_, [](qd::CEditorInstance* instance) {
      // Needs at least three blocks, which the length of the seeded text provides. The unit is
      // changed directly in the block's storage, so the message that sets text has no part in it;
      // the next flavour's text replaces the damaged document.
      qd::CTextBlock* b = instance->first_block->next->next;
      b->text.data()[b->length / 2] = 13;
    });
    const Saved alone = SaveOneWay(save, editor_, f, TRUE);
    const Saved spread = SaveOneWay(save, editor_, f, FALSE);
    QdTestSetAnsiCodePage(0);
    EXPECT_EQ(alone.error, 51460u) << "a character the format does not allow";
    EXPECT_EQ(spread.error, alone.error);
    EXPECT_EQ(alone.blocks_left, 0u);
    EXPECT_EQ(spread.blocks_left, 0u);
  }
}

}  // namespace
}  // namespace qdtest
