// Header and footer contents in native files: the section records a save writes for them
// (own content, same-as indexes, the even-page kinds) and what a load makes of them again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "store/text_block.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies through memcpy because fields of an image sit at arbitrary offsets, where a cast pointer
// could be misaligned. The value is taken in the machine's own byte order, and nothing checks the
// range: at + sizeof(T) must not pass the end of b.
template <typename T>
T At(const Bytes& b, size_t at) {
  T value{};
  std::memcpy(&value, b.data() + at, sizeof(T));
  return value;
}

// The fixed part of each SectionRecord of an image: {offset, content flags, reserved word,
// the four same-as indexes}.
struct SectionHead {
  size_t offset;
  uint16_t flags;
  uint32_t reserved;
  uint16_t same_as[4];
};

// Finds the section records by walking over all that precedes them, since no offset to them is
// read. The piece count is the word at byte 2 and the pieces start at byte 14. After them come a
// trailer, a word with the number of sections, and the records themselves.
std::vector<SectionHead> SectionHeads(const Bytes& image) {
  size_t at = 14;
  for (uint16_t i = 0; i < At<uint16_t>(image, 2); ++i) {
    const uint32_t header = At<uint32_t>(image, at);
    // The low word of the header counts characters and a high word of 2 means two bytes for each;
    // the + 1 is the terminator. Five wide characters give 0x00020005, so 4 + 6 * 2 = 16 bytes are
    // stepped over and the length of the piece's formatting record is next.
    at += 4 + ((header & 0xFFFF) + 1) * ((header >> 16) == 2 ? 2 : 1);
    at += 4 + At<uint32_t>(image, at);
  }
  // The trailer's second dword is the length of what follows its first eight bytes.
  at += 8 + At<uint32_t>(image, at + 4);  // the trailer
  std::vector<SectionHead> heads;
  const uint16_t count = At<uint16_t>(image, at);
  at += 2;
  for (uint16_t i = 0; i < count; ++i) {
    SectionHead h{at, At<uint16_t>(image, at + 8), At<uint32_t>(image, at + 10), {}};
    for (int k = 0; k < 4; ++k) h.same_as[k] = At<uint16_t>(image, at + 42 + 2 * k);
    heads.push_back(h);
    // A record opens with its own full size, that dword included, so adding it lands on the next
    // record.
    at += At<uint32_t>(image, at);
  }
  // Catches a wrong step anywhere in the walk, because one misread length would leave the offset
  // short of or past the end.
  EXPECT_EQ(at, image.size()) << "the section part ends the image";
  return heads;
}

// The size comes from the caller and not from GlobalSize, which may report more than was asked
// for. Surplus bytes would break the end check in SectionHeads and the comparisons of whole
// images.
Bytes BlockBytes(HGLOBAL block, size_t size) {
  const auto* at = static_cast<const uint8_t*>(GlobalLock(block));
  Bytes bytes(at, at + size);
  GlobalUnlock(block);
  return bytes;
}

class HeaderFooterFiles : public OneEditorTest {
 protected:
  // The document as QDM_SAVE makes it for a file, into memory.
  Bytes Save(HWND window, uint16_t format = 10) {
    // The request starts zeroed, with no file handle but all bits set, and the image comes back as
    // a global block in request.result with its length in request.size. The caller of the message
    // owns that block, so it is copied and freed here.
    LoadSaveRequest request{};
    request.caller_version = 3405;
    request.file = UINT64_MAX;
    request.format = format;
    EXPECT_EQ(SendMessageW(window, QDM_SAVE, 0, reinterpret_cast<LPARAM>(&request)), 1) << std::hex << TakeError();
    auto block = reinterpret_cast<HGLOBAL>(request.result);
    if (block == nullptr) return {};
    Bytes bytes = BlockBytes(block, static_cast<size_t>(request.size));
    GlobalFree(block);
    return bytes;
  }
  LRESULT Load(HWND window, const Bytes& image, uint16_t format = 10) {
    // A GMEM_FIXED handle is itself the address of the memory, so it can be filled and passed as
    // request.memory without a lock. SendMessageW returns only after the load has run, which is
    // why the block can be freed straight after it.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, image.size());
    std::memcpy(block, image.data(), image.size());
    LoadSaveRequest request{};
    request.caller_version = 3405;
    request.file = UINT64_MAX;
    request.format = format;
    request.memory = reinterpret_cast<ULONGLONG>(block);
    const LRESULT result = SendMessageW(window, QDM_LOAD, 0, reinterpret_cast<LPARAM>(&request));
    GlobalFree(block);
    return result;
  }

  // Packs the section number into the high word and the kind bit into the low word: section 2 with
  // kind 0x80 is 0x20080. Sections count from 1, and null means that the section has no window of
  // this kind.
  HWND Window(HWND editor, WPARAM section, uint16_t kind_bit) {
    return reinterpret_cast<HWND>(SendMessageW(editor, QDM_GETHEADERFOOTERWINDOW, (section << 16) | kind_bit, 0));
  }
  // Gives the kind of the section (0: all) a window, and that window the text.
  void AddWithText(WPARAM section, uint16_t kind_bit, const char16_t* text) {
    ASSERT_EQ(Send(QDM_ADDHEADERFOOTER, section, kind_bit), 2);
    // Section 0 addresses all sections when adding, but a window must be asked of a real one, so
    // section 1 answers for all. The text set there shows in the others because they share the
    // window.
    HWND window = Window(editor_, section == 0 ? 1 : section, kind_bit);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)), 0);
  }
  void TwoSections() {
    ASSERT_EQ(Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"one\ntwo")), 1);
    // Caret and anchor both stand at 4, behind "one" and its paragraph mark, so the break leaves
    // "one" in section 1 and "two" in section 2.
    const INT at[2] = {4, 4};
    Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(at));
    ASSERT_EQ(Send(QDM_INSERTSECTIONBREAK, 0x200, LPARAM{-1}), 1);
  }
  // A second editor window that loads the image, destroyed with the parent.
  HWND LoadElsewhere(const Bytes& image, uint16_t format = 10) {
    HWND other = Create(nullptr, RECT{10, 320, 410, 580}, 8);
    EXPECT_NE(other, nullptr);
    // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns a
    // value. A failed load therefore still hands back the window.
    EXPECT_EQ(Load(other, image, format), 1) << std::hex << TakeError();
    return other;
  }
  // Reads the count straight from the instance behind the window; it stays 0 if the callback is
  // not run. Tests use it to prove that a text really spans blocks.
  int Blocks(HWND window) {
    int n = 0;
    WithInstance(window, [&](qd::CEditorInstance* instance) { n = instance->block_count; });
    return n;
  }
};

TEST_F(HeaderFooterFiles, OneHeaderIsOneRecordWithItsOwnContent) {
  ASSERT_EQ(Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"body")), 1);
  AddWithText(0, 0x1, u"Head");
  const Bytes image = Save(editor_);
  const auto heads = SectionHeads(image);
  ASSERT_EQ(heads.size(), 1u);
  // The mask leaves out the bits 0x0F40, so these may take any value without failing the test.
  EXPECT_EQ(heads[0].flags & 0xF0BF, 0x4001) << "own kind-0 content and the page frame, nothing else";
  EXPECT_EQ(heads[0].reserved, 0u) << "one piece: the word stays as a one-piece reader expects it";
  HWND other = LoadElsewhere(image);
  ASSERT_NE(Window(other, 1, 0x1), nullptr);
  EXPECT_EQ(Text(Window(other, 1, 0x1)), u"Head");
  EXPECT_EQ(Text(other), u"body");
  // A loaded header's runs name the sheet's default style where a new one names none; from
  // then on save and load give the same bytes.
  const Bytes again = Save(other);
  // Only the sizes are compared with the first image, as the style reference changes bytes in
  // place. The exact comparison is between the second and third save.
  EXPECT_EQ(again.size(), image.size());
  EXPECT_EQ(Save(LoadElsewhere(again)), again);
}

TEST_F(HeaderFooterFiles, ASharedHeaderIsNamedByTheEarlierRecordsIndex) {
  TwoSections();
  AddWithText(0, 0x1, u"Shared");
  AddWithText(2, 0x2, u"First page of two");  // makes the two sections' entries differ
  const auto heads = SectionHeads(Save(editor_));
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_EQ(heads[0].flags & 0xF, 0x1);
  EXPECT_EQ(heads[1].flags & 0xF, 0x2) << "no own kind-0 content in the second record";
  // Indexes count records from 1, so 1 names heads[0] and 0 names none. Entry k belongs to flag
  // bit 1 << k: the second record borrows kind 0x1 and holds kind 0x2 itself, hence the 0 in the
  // next check.
  EXPECT_EQ(heads[1].same_as[0], 1);
  EXPECT_EQ(heads[1].same_as[1], 0);

  HWND other = LoadElsewhere(Save(editor_));
  // Equal handles prove sharing; two windows with equal text would pass a check of the text alone.
  EXPECT_EQ(Window(other, 1, 0x1), Window(other, 2, 0x1)) << "one window, shared";
  EXPECT_EQ(Text(Window(other, 2, 0x1)), u"Shared");
  EXPECT_EQ(Text(Window(other, 2, 0x2)), u"First page of two");
  EXPECT_EQ(Window(other, 1, 0x2), nullptr);
}

TEST_F(HeaderFooterFiles, AnEvenPageHeaderOfTheSecondSectionOnly) {
  TwoSections();
  AddWithText(2, 0x80, u"Even pages of two");
  const Bytes image = Save(editor_);
  const auto heads = SectionHeads(image);
  ASSERT_EQ(heads.size(), 2u) << "the sections differ in their even-page header link only";
  EXPECT_EQ(heads[0].flags & 0x80BF, 0x0000);
  // Only 0x80 was added, yet 0x1 is set too: 0x80 + 0x1 = 0x81. The first record must show
  // neither, nor any other bit of the mask.
  EXPECT_EQ(heads[1].flags & 0x80BF, 0x0081) << "the even-page header comes with a plain header of its own";
  HWND other = LoadElsewhere(image);
  EXPECT_EQ(Window(other, 1, 0x80), nullptr);
  ASSERT_NE(Window(other, 2, 0x80), nullptr);
  EXPECT_EQ(Text(Window(other, 2, 0x80)), u"Even pages of two");
}

TEST_F(HeaderFooterFiles, EveryKindReadsBackInBothNativeFlavours) {
  struct Kind {
    uint16_t bit;
    const char16_t* text;
  } kinds[] = {{0x1, u"header"},      {0x2, u"first header"}, {0x4, u"footer"},
               {0x8, u"first footer"}, {0x80, u"even header"}, {0x8000, u"even footer"}};
  ASSERT_EQ(Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"body")), 1);
  for (const Kind& k : kinds) AddWithText(0, k.bit, k.text);
  // Both formats are saved from the same unchanged document. SectionHeads can walk either, as it
  // takes the character width from each piece's header.
  for (uint16_t format : {uint16_t{10}, uint16_t{5}}) {
    const Bytes image = Save(editor_, format);
    const auto heads = SectionHeads(image);
    ASSERT_EQ(heads.size(), 1u) << format;
    // The six kinds add up to 0x1 + 0x2 + 0x4 + 0x8 + 0x80 + 0x8000 = 0x808F; the mask also covers
    // 0x10 and 0x20, which must stay clear.
    EXPECT_EQ(heads[0].flags & 0x80BF, 0x808F) << format;
    HWND other = LoadElsewhere(image, format);
    for (const Kind& k : kinds) {
      ASSERT_NE(Window(other, 1, k.bit), nullptr) << format << " " << k.bit;
      EXPECT_EQ(Text(Window(other, 1, k.bit)), k.text) << format << " " << k.bit;
    }
    DestroyWindow(other);
  }
}

// A header of 30,000 characters is several text blocks and so several pieces; all of them
// come back.
TEST_F(HeaderFooterFiles, AHeaderOfSeveralBlocksReadsBackWhole) {
  std::u16string text;
  for (int line = 0; text.size() < 30000; ++line) {
    // Each row is 29 characters and a newline, so 1000 rows make exactly 30,000. The letter
    // changes from row to row, which lets a lost or swapped piece show in the text comparison.
    std::u16string row = u"line " + std::u16string(1, static_cast<char16_t>(u'a' + line % 26)) + u" ";
    row.resize(29, u'x');
    text += row + u"\n";
  }
  text.resize(30000);
  ASSERT_EQ(Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"body")), 1);
  AddWithText(0, 0x4, text.c_str());
  HWND footer = Window(editor_, 1, 0x4);
  ASSERT_GT(Blocks(footer), 1) << "the content must span blocks for this test";
  const std::u16string written = Text(footer);
  // 30,000 characters hold 1000 marks, and each reads back as two characters: 31,000.
  ASSERT_EQ(written.size(), 31000u) << "every mark reads as CR LF";

  const Bytes image = Save(editor_);
  const auto heads = SectionHeads(image);
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].flags & 0xF, 0x4);
  // For kind 0x4, bits 10 to 14 of the reserved word hold the number of pieces less one. Two
  // pieces store 1, which is 0x400 in the word, and one piece stores 0.
  EXPECT_EQ(((heads[0].reserved >> 10) & 0x1F) + 1, static_cast<uint32_t>(Blocks(footer)));
  HWND other = LoadElsewhere(image);
  HWND loaded = Window(other, 1, 0x4);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Blocks(loaded), Blocks(footer));
  EXPECT_EQ(Text(loaded), written);
  const Bytes again = Save(other);
  EXPECT_EQ(again.size(), image.size());
  EXPECT_EQ(Save(LoadElsewhere(again)), again);
}

TEST_F(HeaderFooterFiles, AHostsImageBecomesTheHeadersDocument) {
  ASSERT_EQ(Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"body")), 1);
  AddWithText(0, 0x1, u"old head");
  HWND source = Create(nullptr, RECT{10, 320, 410, 580}, 8);
  std::u16string text;
  // 1500 lines of 23 characters make 34,500, enough for more than one block, which the check below
  // confirms.
  for (int i = 0; i < 1500; ++i) text += u"a line of the new head\n";
  ASSERT_EQ(SendMessageW(source, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())), 1);
  ASSERT_GT(Blocks(source), 1);
  // The host's kind of image, without section records: a header has no sections of its own.
  auto block = reinterpret_cast<HGLOBAL>(SendMessageW(source, QDM_SAVENATIVE, 0, 0));
  ASSERT_NE(block, nullptr);
  // The wParam is packed as in Window, section above kind. The block stays the sender's property,
  // so it is freed here after the message returns.
  EXPECT_EQ(Send(QDM_LOADHEADERFOOTER, (WPARAM{1} << 16) | 0x1, reinterpret_cast<LPARAM>(block)), 1)
      << std::hex << TakeError();
  GlobalFree(block);
  // Equality with the source also shows that "old head" was replaced and not added to.
  EXPECT_EQ(Text(Window(editor_, 1, 0x1)), Text(source));
  EXPECT_EQ(Blocks(Window(editor_, 1, 0x1)), Blocks(source));
}

// Seeds for the reader's fuzz target: every header and footer kind, one of them over several
// pieces, and a protected document.
TEST_F(HeaderFooterFiles, WritesSeedsWhenAsked) {
  const char* dir = std::getenv("QD_NATIVE_SEED_DIR");
  if (dir == nullptr) GTEST_SKIP() << "QD_NATIVE_SEED_DIR not set";
  const auto write = [&](const std::string& name, const Bytes& bytes) {
    std::ofstream out(std::string(dir) + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  TwoSections();
  // Few long paragraphs: two blocks in little more than the text's own bytes.
  std::u16string footer;
  for (int i = 0; i < 30; ++i) footer += std::u16string(700, static_cast<char16_t>(u'a' + i % 26)) + u"\n";
  // Kind 0x4 is left out here because only section 2 gets that footer, the long one, on the next
  // line.
  for (uint16_t bit : {0x1, 0x2, 0x8, 0x80, 0x8000}) AddWithText(0, bit, u"kind");
  AddWithText(2, 0x4, footer.c_str());
  ASSERT_GT(Blocks(Window(editor_, 2, 0x4)), 1);
  write("writer_headers.qd", Save(editor_));
  // The first seed is already written, so the long footer can go and the protection can come
  // without touching it. Only the second seed is protected.
  ASSERT_EQ(Send(QDM_REMOVEHEADERFOOTER, 2, 0x4), 2);
  ASSERT_EQ(Send(QDM_SETPROTECTION, 0x18, reinterpret_cast<LPARAM>(u"seed")), 1);
  write("writer_protected.qd", Save(editor_));
}

}  // namespace
}  // namespace qdtest
