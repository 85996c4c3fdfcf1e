// Native images and text inserted at the selection: QDM_INSERTDATA and QDM_LOAD with the
// insert flag, the maximum length, damaged images and pieces that state the wrong length,
// and the selection as an image (QDM_GETSELECTIONDATA).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qd34.h"
#include "qdwin/test_user.h"
#include "qdwin/windows.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

using Bytes = std::vector<uint8_t>;

using DebugFormatProc = DWORD (*)(HGLOBAL, ULONGLONG*);

// A movable block's handle is not an address, so it must be locked to be filled. The caller owns
// the block and frees it.
HGLOBAL GlobalCopy(const Bytes& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

// Takes the length from GlobalSize, as the messages used here return a bare handle without a size.
Bytes BlockBytes(HGLOBAL block) {
  const auto* at = static_cast<const uint8_t*>(GlobalLock(block));
  Bytes bytes(at, at + GlobalSize(block));
  GlobalUnlock(block);
  return bytes;
}

// Builds the value low byte first whatever the machine's byte order: 0x34 0x12 reads as 0x1234. It
// returns 32 bits so that U32 can shift the upper half by 16 without overflow. Neither checks the
// range.
uint32_t U16(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t U32(const Bytes& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }
// Bits above the low 16 are dropped, and the two bytes behind the target stay as they are. Tests
// rely on this to change the count in a piece header without touching its character width.
void Put16(Bytes* b, size_t at, uint32_t v) {
  (*b)[at] = static_cast<uint8_t>(v);
  (*b)[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Works with two windows: source_ produces images and editor_, from the base fixture, receives
// them. Building an image therefore never disturbs the text or selection under test.
class NativeInsert : public OneEditorTest {
 protected:
  void SetUp() override {
    // The base fixture goes first because the second window is created with what it sets up;
    // TearDown runs in the reverse order.
    OneEditorTest::SetUp();
    source_ = Create();
    ASSERT_NE(source_, nullptr);
    // Looked up by its exported name. It takes an image handle and returns 0 for a valid image.
    debug_ = Export<DebugFormatProc>("DebugQDFormat");
  }
  void TearDown() override {
    if (source_ != nullptr) DestroyWindow(source_);
    OneEditorTest::TearDown();
  }

  void SetText(HWND window, const char16_t* text) {
    ASSERT_EQ(SendMessageW(window, QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)), 1);
  }
  // The caret comes first in the array and the anchor second; equal values make an empty
  // selection. QDM_GETSEL fills its array in the same order.
  void Select(INT caret, INT anchor) {
    INT range[2] = {caret, anchor};
    Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(range));
  }
  // The image of a document of this text, as a second window saves it.
  Bytes ImageOf(const char16_t* text) {
    // Replaces whatever source_ held, formatting included in the text it drops, so an image with
    // special formatting has to be saved by the test itself. The returned bytes are a copy and
    // stay valid over later calls.
    SetText(source_, text);
    auto block = reinterpret_cast<HGLOBAL>(SendMessageW(source_, QDM_SAVENATIVE, 0, 0));
    EXPECT_NE(block, nullptr);
    Bytes bytes = BlockBytes(block);
    GlobalFree(block);
    return bytes;
  }
  // The tests see 2 for an insertion that was made and 0 for one that was not; TakeError then
  // tells a refusal, with error 0, from a failure. The message leaves the block to its sender,
  // which frees it here.
  LRESULT InsertData(const Bytes& image) {
    HGLOBAL block = GlobalCopy(image);
    const LRESULT result = Send(QDM_INSERTDATA, reinterpret_cast<WPARAM>(block), 0);
    GlobalFree(block);
    return result;
  }

  HWND source_ = nullptr;
  DebugFormatProc debug_ = nullptr;
};

TEST_F(NativeInsert, ReplacesTheSelection) {
  SetText(editor_, u"one two three");
  Select(4, 7);
  // Drops the notifications caused by SetText and Select, so that the count below covers the
  // insertion alone.
  Log().events.clear();
  EXPECT_EQ(InsertData(ImageOf(u"2")), 2);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(Text(editor_), u"one 2 three");
  QdTestPump();
  EXPECT_GE(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 1);
  // The caret stands behind the inserted text: a second image follows it.
  EXPECT_EQ(InsertData(ImageOf(u"!")), 2);
  EXPECT_EQ(Text(editor_), u"one 2! three");
  // Paragraphs go in inside a paragraph.
  Select(1, 1);
  EXPECT_EQ(InsertData(ImageOf(u"p1\np2")), 2) << std::hex << TakeError();
  // The text is split behind "o": "p1" joins what stood before and "p2" joins "ne 2! three". Just
  // one paragraph mark is added, with none behind "p2".
  EXPECT_EQ(Text(editor_), u"op1\r\np2ne 2! three");
  auto image = reinterpret_cast<HGLOBAL>(Send(QDM_SAVENATIVE, 0, 0));
  ULONGLONG size = 0;
  EXPECT_EQ(debug_(image, &size), 0u) << "the result saves as a valid image";
  GlobalFree(image);
}

TEST_F(NativeInsert, AReadOnlyControlRefusesWithABeep) {
  SetText(editor_, u"read only");
  Select(0, 4);
  // Sets the read-only bit directly in the instance, leaving the other options as they are.
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x1; });
  // The count runs on across calls, so the test compares with a value taken just before the
  // insertion.
  const UINT beeps = QdTestBeepCount();
  EXPECT_EQ(InsertData(ImageOf(u"x")), 0);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(QdTestBeepCount(), beeps + 1);
  EXPECT_EQ(Text(editor_), u"read only");
}

TEST_F(NativeInsert, InsertedTextKeepsItsFormatting) {
  SetText(source_, u"AB");
  // Caret 2 and anchor 0 select both characters, so the color applies to the whole text.
  INT all[2] = {2, 0};
  SendMessageW(source_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(all));
  SendMessageW(source_, QDM_SETCHARCOLORS, 0, 0x0000FF);
  auto block = reinterpret_cast<HGLOBAL>(SendMessageW(source_, QDM_SAVENATIVE, 0, 0));
  ASSERT_NE(block, nullptr);
  SetText(editor_, u"xyz");
  Select(1, 1);
  EXPECT_EQ(Send(QDM_INSERTDATA, reinterpret_cast<WPARAM>(block), 0), 2);
  GlobalFree(block);
  EXPECT_EQ(Text(editor_), u"xABy" u"z");
  uint32_t colors[2] = {0, 0};
  // After the insertion at 1, positions 1 to 3 hold "AB" and 3 to 4 hold "y", the first character
  // behind it.
  Select(1, 3);
  Send(QDM_GETTEXTCOLORS, 0, reinterpret_cast<LPARAM>(colors));
  EXPECT_EQ(colors[0], 0x0000FFu) << "the inserted runs";
  Select(3, 4);
  Send(QDM_GETTEXTCOLORS, 0, reinterpret_cast<LPARAM>(colors));
  EXPECT_NE(colors[0], 0x0000FFu) << "the text behind them keeps its own";
}

TEST_F(NativeInsert, TheMaximumLengthRefusesWithABeepAndChangesNothing) {
  SetText(editor_, u"abcdefgh");
  Send(QDM_SETMAXLENGTH, 10, 0);
  Select(8, 8);
  const UINT beeps = QdTestBeepCount();
  // 8 + 5 = 13 exceeds the limit of 10. The insertion is refused as a whole; the two characters
  // that would fit are not put in.
  EXPECT_EQ(InsertData(ImageOf(u"vwxyz")), 0);
  EXPECT_EQ(TakeError(), 0u) << "a refusal is no error";
  EXPECT_EQ(QdTestBeepCount(), beeps + 1);
  EXPECT_EQ(Text(editor_), u"abcdefgh");
  // The selection that would make room is not deleted for a refused insertion either.
  Select(2, 0);
  // 8 - 2 + 5 = 11 is still one too many, so the length has to be worked out before the selection
  // is deleted.
  EXPECT_EQ(InsertData(ImageOf(u"vwxyz")), 0);
  EXPECT_EQ(Text(editor_), u"abcdefgh");
  // Replacing three characters by five fits.
  Select(3, 0);
  // 8 - 3 + 5 = 10 meets the limit exactly, which is allowed.
  EXPECT_EQ(InsertData(ImageOf(u"vwxyz")), 2);
  EXPECT_EQ(Text(editor_), u"vwxyzdefgh");
  // The same through QDM_LOAD with the insert flag, for text.
  Select(10, 10);
  LoadSaveRequest request{};
  request.caller_version = 3405;
  request.file = UINT64_MAX;
  request.format = 8;
  request.flags = QDLS_INSERT;
  request.memory = reinterpret_cast<ULONGLONG>(u"z");
  // The document is now full at 10 characters, so even one more is refused.
  EXPECT_EQ(Send(QDM_LOAD, 0, reinterpret_cast<LPARAM>(&request)), 0);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(Text(editor_), u"vwxyzdefgh");
}

TEST_F(NativeInsert, APieceStatingOneCharacterMoreStopsWithEarlierPiecesKept) {
  const Bytes one = ImageOf(u"first");
  // Pieces start at 14: header, text and terminator, record length, record.
  const size_t piece = 14;
  const size_t text_units = U32(one, piece) & 0xFFFF;
  // Counts two bytes for each character. For "first" this is 14 + 4 + 6 * 2 + 4 = 34, with the
  // record's length in the four bytes before it.
  const size_t record = piece + 4 + (text_units + 1) * 2 + 4;
  const size_t record_length = U32(one, record - 4);
  const size_t piece_size = record + record_length - piece;
  Bytes two(one.begin(), one.begin() + static_cast<long>(piece + piece_size));
  Bytes bad(one.begin() + static_cast<long>(piece), one.begin() + static_cast<long>(piece + piece_size));
  const size_t r = record - piece;
  // The record opens with three counts in an 18-byte head, followed by tables of 20-, 50- and
  // 6-byte entries. This finds the word at byte 4 of the last 6-byte entry; with counts of 1, 1
  // and 1 it is 18 + 20 + 50 + 0 + 4 = 92 bytes into the record. The third count must be at least
  // 1.
  const size_t last_end = r + 18 + U16(bad, r) * 20 + U16(bad, r + 2) * 50 + (U16(bad, r + 4) - 1) * 6 + 4;
  // Raises the end stated there by one, while the piece's text stays as long as it was.
  Put16(&bad, last_end, U16(bad, last_end) + 1);
  two.insert(two.end(), bad.begin(), bad.end());
  // The rest of the good image follows both pieces, and the piece count at byte 2 must then become
  // 2, or the damaged piece would not be read as one.
  two.insert(two.end(), one.begin() + static_cast<long>(piece + piece_size), one.end());
  Put16(&two, 2, 2);
  SetText(editor_, u"doc ");
  Select(4, 4);
  EXPECT_EQ(InsertData(two), 0);
  EXPECT_EQ(TakeError(), 0x0C011C04u) << "50948";
  // Pieces go in one after another: the first is already in the document when the second fails,
  // and it is not taken back.
  EXPECT_EQ(Text(editor_), u"doc first");
}

TEST_F(NativeInsert, BadDataIsRefusedBeforeTheSelectionGoes) {
  SetText(editor_, u"keep this");
  const Bytes good = ImageOf(u"new");
  Bytes old_version = good;
  Put16(&old_version, 0, 410);
  // The text starts at byte 18, so 20 bytes end after the first character of "new".
  Bytes cut(good.begin(), good.begin() + 20);
  Bytes long_piece = good;
  Put16(&long_piece, 14, 0x7FFF);  // the text runs past the image
  Bytes long_record = good;
  // For "new" this gives 14 + 4 + 4 * 2 + 4 = 30, the start of the record, whose first word is a
  // count.
  const size_t record = 14 + 4 + ((U32(good, 14) & 0xFFFF) + 1) * 2 + 4;
  Put16(&long_record, record, 0x7FFF);  // the record claims more runs than it holds
  struct Case {
    const Bytes* image;
    DWORD error;
  } cases[] = {{&old_version, 0x0C011B03u}, {&cut, 0}, {&long_piece, 0}, {&long_record, 0}};
  for (const Case& c : cases) {
    Select(5, 9);
    EXPECT_EQ(InsertData(*c.image), 0);
    const DWORD error = TakeError();
    if (c.error != 0) EXPECT_EQ(error, c.error);
    else EXPECT_NE(error, 0u);
    EXPECT_EQ(Text(editor_), u"keep this");
    INT selection[2] = {};
    Send(QDM_GETSEL, 0, reinterpret_cast<LPARAM>(selection));
    // An unchanged text is not enough: the selection must also stand, so that a failed insertion
    // leaves the user where they were.
    EXPECT_EQ(selection[0], 5);
    EXPECT_EQ(selection[1], 9);
  }
  // A handle that is no global block.
  EXPECT_EQ(Send(QDM_INSERTDATA, 12345, 0), 0);
  EXPECT_NE(TakeError(), 0u);
  EXPECT_EQ(Text(editor_), u"keep this");
}

TEST_F(NativeInsert, InsertingLoadsPlaceTheData) {
  SetText(editor_, u"abc");
  LoadSaveRequest request{};
  request.caller_version = 3405;
  request.file = UINT64_MAX;
  request.format = 8;
  request.flags = QDLS_INSERT | QDLS_APPEND | QDLS_NEW_PARAGRAPH;
  request.memory = reinterpret_cast<ULONGLONG>(u"def");
  // The caret is at the start on purpose: the text still lands at the end, which shows that the
  // append flag overrides the selection.
  Select(0, 0);
  ASSERT_EQ(Send(QDM_LOAD, 0, reinterpret_cast<LPARAM>(&request)), 1) << std::hex << TakeError();
  EXPECT_EQ(Text(editor_), u"abc\r\ndef");
  // An append that starts a new section on a new page breaks the paragraph first.
  request.flags = QDLS_INSERT | QDLS_APPEND | QDLS_NEW_PAGE_SECTION;
  request.memory = reinterpret_cast<ULONGLONG>(u"ghi");
  ASSERT_EQ(Send(QDM_LOAD, 0, reinterpret_cast<LPARAM>(&request)), 1) << std::hex << TakeError();
  EXPECT_EQ(Text(editor_), u"abc\r\ndef\r\nghi");
  EXPECT_EQ(Send(QDM_GETSECTIONCOUNT, 0, 0), 2);
  SetText(editor_, u"abc\ndef");
  // A native image at the selection.
  const Bytes image = ImageOf(u"XY");
  HGLOBAL block = GlobalCopy(image);
  request.format = 10;
  request.flags = QDLS_INSERT;
  // QDM_LOAD takes the address of the data, where QDM_INSERTDATA takes the handle. The block must
  // stay locked until the load has returned.
  request.memory = reinterpret_cast<ULONGLONG>(GlobalLock(block));
  Select(1, 2);
  ASSERT_EQ(Send(QDM_LOAD, 0, reinterpret_cast<LPARAM>(&request)), 1) << std::hex << TakeError();
  EXPECT_EQ(Text(editor_), u"aXYc\r\ndef");
  const int32_t size = request.size;
  // The test never fills in the size, so this value was written by the load.
  EXPECT_EQ(static_cast<size_t>(size), image.size()) << "the image's byte size";
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST_F(NativeInsert, SelectionDataIsAnEightBitImageOfTheSelection) {
  SetText(editor_, u"one two three");
  Select(4, 7);
  auto image = reinterpret_cast<HGLOBAL>(Send(QDM_GETSELECTIONDATA, static_cast<WPARAM>(-1), 0));
  ASSERT_NE(image, nullptr) << std::hex << TakeError();
  ULONGLONG size = 0;
  EXPECT_EQ(debug_(image, &size), 0u);
  const Bytes bytes = BlockBytes(image);
  // The whole dword is compared: 3 characters in the low word and 0 in the high word, where a wide
  // piece has 2.
  EXPECT_EQ(U32(bytes, 14), 3u) << "three 8-bit characters";
  // The text begins behind the four-byte header, and its terminator ends the string.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 18)), "two");
  // It goes into another window as it is.
  SetText(source_, u"");
  void* at = GlobalLock(image);
  EXPECT_NE(SendMessageW(source_, QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(at)), 0) << std::hex << TakeError();
  GlobalUnlock(image);
  EXPECT_EQ(Text(source_), u"two");
  GlobalFree(image);
  // An empty selection gives the whole document.
  Select(2, 2);
  image = reinterpret_cast<HGLOBAL>(Send(QDM_GETSELECTIONDATA, static_cast<WPARAM>(-1), 0));
  ASSERT_NE(image, nullptr);
  // 13 is the length of "one two three", and the high word is again 0.
  EXPECT_EQ(U32(BlockBytes(image), 14), 13u);
  GlobalFree(image);
  // A module name needs the filter modules.
  EXPECT_EQ(Send(QDM_GETSELECTIONDATA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"qd34_rtf.dll")), 0);
  EXPECT_EQ(TakeError(), 0x07011B00u);
}

}  // namespace
}  // namespace qdtest
