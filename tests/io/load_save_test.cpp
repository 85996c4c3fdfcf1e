// QDM_LOAD and QDM_SAVE as a host sends them: the request checks, plain text read and
// written byte for byte, native round trips between windows, and loads that fail.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qd34.h"
#include "qdwin/test_user.h"
#include "qdwin/windows.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

using Bytes = std::vector<uint8_t>;

// A copy of a field of a packed record, which the test macros must not bind to.
template <typename T>
T Value(T field) {
  return field;
}

// A zeroed request means no flags, settings or memory. The file field gets all ones, the bit
// pattern of INVALID_HANDLE_VALUE, so a test that sets only memory does not seem to name a file as
// well.
LoadSaveRequest Request(uint16_t version, uint16_t format) {
  LoadSaveRequest request{};
  request.caller_version = version;
  request.file = UINT64_MAX;
  request.format = format;
  return request;
}

// The block comes back unlocked and belongs to the caller, who locks it to obtain the pointer a
// request needs and frees it afterwards. A size of 0 skips the copy, because an empty movable
// block has no memory to lock and memcpy must not be given a null pointer.
HGLOBAL GlobalCopy(const void* data, size_t size, UINT flags = GMEM_MOVEABLE) {
  HGLOBAL block = GlobalAlloc(flags, size);
  void* at = GlobalLock(block);
  if (size > 0) std::memcpy(at, data, size);
  GlobalUnlock(block);
  return block;
}

// The length is the block's own GlobalSize, so a terminator is included, and tests that compare it
// with a reported size need GlobalSize to be exact. The handle stays with the caller.
Bytes BlockBytes(HGLOBAL block) {
  const auto* at = static_cast<const uint8_t*>(GlobalLock(block));
  Bytes bytes(at, at + GlobalSize(block));
  GlobalUnlock(block);
  return bytes;
}

// Holds one file and one handle for each test. OpenFile fills and opens the file, a request
// carries the handle to the editor, and FileBytes closes it to read the outcome. Load and Save
// pass a pointer to the request, which the editor also writes its answers into.
class LoadSave : public OneEditorTest {
 protected:
  void SetUp() override {
    OneEditorTest::SetUp();
    // Tests run in parallel processes: the file is the test's own.
    path_ = std::string(::testing::TempDir()) + "load_save_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(getpid());
  }
  void TearDown() override {
    // The handle is closed before the file is removed, and the base fixture goes last, the reverse
    // of SetUp.
    CloseFile();
    std::remove(path_.c_str());
    OneEditorTest::TearDown();
  }

  // The test file with these bytes, opened at its start.
  HANDLE OpenFile(const Bytes& bytes) {
    // A handle left from an earlier call was opened without sharing, so it must go before the same
    // path is written and opened again.
    CloseFile();
    // The stream is a temporary that is flushed and closed at the end of this statement, so
    // CreateFileW finds the complete bytes. Writing also truncates whatever the file held before.
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    // Each byte becomes one UTF-16 unit, which is right only while the path is ASCII.
    std::u16string wide(path_.begin(), path_.end());
    file_ = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
    EXPECT_NE(file_, INVALID_HANDLE_VALUE);
    return file_;
  }
  void CloseFile() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    // Resetting the handle makes a second call harmless, as when TearDown follows FileBytes.
    file_ = INVALID_HANDLE_VALUE;
  }
  Bytes FileBytes() {
    // Closing first ends the exclusive access. Since file_ is invalid from here on, a test that
    // wants the file position must ask for it before calling this.
    CloseFile();
    std::ifstream in(path_, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  LRESULT Load(LoadSaveRequest* request, HWND window = nullptr) {
    return SendMessageW(window ? window : editor_, QDM_LOAD, 0, reinterpret_cast<LPARAM>(request));
  }
  LRESULT Save(LoadSaveRequest* request) { return SendMessageW(editor_, QDM_SAVE, 0, reinterpret_cast<LPARAM>(request)); }

  // A failed assertion here returns from this helper alone; the calling test carries on.
  void SetText(const char16_t* text) { ASSERT_EQ(Send(QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)), 1); }
  // Positions count from 0 and the end is exclusive: 4 and 7 in "one two three" take units 4 to 6,
  // "two".
  void Select(INT caret, INT anchor) {
    INT range[2] = {caret, anchor};
    Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(range));
  }

  // Saves to a file from its start in the format and returns the file's bytes.
  Bytes SaveToFile(uint16_t format, DWORD flags = 0) {
    LoadSaveRequest request = Request(3405, format);
    request.file = reinterpret_cast<ULONGLONG>(OpenFile({}));
    request.flags = flags;
    EXPECT_EQ(Save(&request), 1) << "error " << std::hex << TakeError();
    const Bytes bytes = FileBytes();
    // For "ab\n" in format 8 that is five units, the mark, a, b, CR and LF, so 10 bytes.
    EXPECT_EQ(static_cast<size_t>(request.size), bytes.size()) << "the size counts every byte written";
    return bytes;
  }

  std::string path_;
  // INVALID_HANDLE_VALUE stands for no open file; CloseFile depends on it.
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

TEST_F(LoadSave, RequestChecks) {
  // Versions 499 and 3406 lie just outside the accepted range. A bad version or format gives one
  // error for loads and another for saves, while format 8 asked by version 599 gives the same
  // error for both.
  struct Case {
    uint16_t version, format;
    bool load;
    DWORD error;
  } cases[] = {
      {499, 10, true, 0x0A013300},  {3406, 10, false, 0x0A013309}, {3405, 0, true, 0x0A013300},
      {3405, 18, true, 0x0A013300}, {3405, 18, false, 0x0A013309}, {3405, 2, true, 0x0A013300},
      {599, 8, true, 0x0A01330B},   {599, 8, false, 0x0A01330B},
  };
  SetText(u"kept");
  const char16_t text[] = u"x";
  for (const Case& c : cases) {
    LoadSaveRequest request = Request(c.version, c.format);
    request.memory = reinterpret_cast<ULONGLONG>(text);
    // Any value but 0 serves here: it shows that a refused request still has its size cleared.
    request.size = 77;
    EXPECT_EQ(c.load ? Load(&request) : Save(&request), 0) << c.version << " " << c.format;
    EXPECT_EQ(TakeError(), c.error) << c.version << " " << c.format;
    EXPECT_EQ(Value(request.size), 0) << "the size is zeroed first";
  }
  EXPECT_EQ(Text(editor_), u"kept");
  // Version 600 may ask for format 8.
  LoadSaveRequest request = Request(600, 8);
  // This text lies in a local array rather than a global block. Plain text is accepted from there,
  // where a native image is refused.
  request.memory = reinterpret_cast<ULONGLONG>(text);
  EXPECT_EQ(Load(&request), 1);
}

TEST_F(LoadSave, DialogsNeedSettingsAndAMask) {
  SetText(u"kept");
  // Counted in advance to show that neither the refusals nor the cancelled dialog raise a message
  // box.
  const UINT boxes = QdTestMessageBoxCount();
  LoadSaveRequest request = Request(3405, 10);
  EXPECT_EQ(Load(&request), 0);
  EXPECT_EQ(TakeError(), 0x0A01330Fu) << "no file, no memory and no settings";
  request = Request(3405, 10);
  request.flags = QDLS_SAVE_DIALOG;
  EXPECT_EQ(Save(&request), 0);
  EXPECT_EQ(TakeError(), 0x0A01330Eu);
  // With settings and a mask the dialog runs; nobody answers it, so it is cancelled.
  uint8_t settings[514] = {};
  request = Request(3405, 10);
  request.settings = reinterpret_cast<ULONGLONG>(settings);
  request.dialog_formats = 0x20;
  EXPECT_EQ(Load(&request), 0);
  // A cancelled dialog returns 0 just as a failure does; only the missing error code tells them
  // apart.
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(QdTestMessageBoxCount(), boxes);
  EXPECT_EQ(Text(editor_), u"kept");
}

TEST_F(LoadSave, PlainTextFilesRead) {
  // The request's format goes in as asked and comes out as found. Bytes E9 41 are not valid UTF-8,
  // since E9 needs continuation bytes, so they stay format 4. Bytes 68 C3 A9 are valid and become
  // two units under format 8.
  struct Case {
    Bytes file;
    uint16_t asked;
    std::u16string text;
    uint16_t format;
    // Counts the text as converted, without a UTF-16 mark: the three UTF-8 bytes 68 C3 A9 give two
    // units, so 4, and the six-byte first case also gives 4.
    int32_t size;
  } cases[] = {
      {{0xFF, 0xFE, 0x61, 0x00, 0x62, 0x00}, 4, u"ab", 8, 4},
      {{0xFE, 0xFF, 0x00, 0x61}, 4, u"a", 8, 2},
      {{0xE9, 0x41}, 4, u"\u00E9A", 4, 2},
      {{0x68, 0xC3, 0xA9}, 4, u"h\u00E9", 8, 4},
      {{0x61, 0x62}, 8, u"ab", 8, 4},  // no mark at the start: 8-bit, then UTF-8
      {{0xEF, 0xBB, 0xBF, 0x61}, 3, u"\uFEFFa", 8, 4},
      {{0x61, 0x0D, 0x0A, 0x62}, 4, u"a\r\nb", 8, 8},
      {{}, 4, u"", 4, 0},
  };
  for (const Case& c : cases) {
    // Old text makes the empty file a real case: a load that did nothing would leave it standing.
    SetText(u"old");
    LoadSaveRequest request = Request(3405, c.asked);
    request.file = reinterpret_cast<ULONGLONG>(OpenFile(c.file));
    // Taken after SetText and just before the load, so that the difference is the load's own
    // notification. The queue is pumped before the second count.
    const int before = Log().Count(WM_NOTIFY, QDN_DOCUMENTLOADED);
    ASSERT_EQ(Load(&request), 1) << std::hex << TakeError();
    EXPECT_EQ(Text(editor_), c.text);
    EXPECT_EQ(Value(request.format), c.format);
    EXPECT_EQ(Value(request.size), c.size);
    QdTestPump();
    EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_DOCUMENTLOADED), before + 1);
  }
}

TEST_F(LoadSave, PlainTextFromMemory) {
  const char eight[] = "\xE9t\xE9";
  LoadSaveRequest request = Request(3405, 4);
  HGLOBAL block = GlobalCopy(eight, sizeof(eight));
  // The request carries a bare address, so the block has to stay locked until the load has
  // returned.
  request.memory = reinterpret_cast<ULONGLONG>(GlobalLock(block));
  ASSERT_EQ(Load(&request), 1);
  EXPECT_EQ(Text(editor_), u"\u00E9t\u00E9") << "memory text is 8-bit as asked";
  // The array has four bytes; the terminator ends the text and is not counted.
  EXPECT_EQ(Value(request.size), 3);
  GlobalUnlock(block);
  GlobalFree(block);
  // Text without a terminator is read only as far as its block reaches.
  const char16_t unterminated[2] = {u'x', u'y'};
  block = GlobalCopy(unterminated, sizeof(unterminated));
  request = Request(3405, 8);
  request.memory = reinterpret_cast<ULONGLONG>(GlobalLock(block));
  ASSERT_EQ(Load(&request), 1);
  EXPECT_EQ(Text(editor_), u"xy");
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST_F(LoadSave, PlainTextSavedByteForByte) {
  SetText(u"ab\n");
  // Formats 8 and 4 write a paragraph end as CR LF, formats 9 and 3 as LF alone. Of the four, only
  // format 8 puts a mark at the start.
  EXPECT_EQ(SaveToFile(8), (Bytes{0xFF, 0xFE, 0x61, 0x00, 0x62, 0x00, 0x0D, 0x00, 0x0A, 0x00}));
  EXPECT_EQ(SaveToFile(4), (Bytes{0x61, 0x62, 0x0D, 0x0A}));
  EXPECT_EQ(SaveToFile(9), (Bytes{0x61, 0x00, 0x62, 0x00, 0x0A, 0x00}));
  EXPECT_EQ(SaveToFile(3), (Bytes{0x61, 0x62, 0x0A}));
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the b
  // would become part of the escape.
  SetText(u"a\x1F" u"b\t\u00E9");
  EXPECT_EQ(SaveToFile(4), (Bytes{0x61, 0x62, 0x09, 0xE9})) << "31 is dropped";
  EXPECT_EQ(SaveToFile(8), (Bytes{0xFF, 0xFE, 0x61, 0x00, 0x62, 0x00, 0x09, 0x00, 0xE9, 0x00}));
  // Format 9 keeps unit 31, which formats 4 and 8 leave out.
  EXPECT_EQ(SaveToFile(9), (Bytes{0x61, 0x00, 0x1F, 0x00, 0x62, 0x00, 0x09, 0x00, 0xE9, 0x00}));
}

TEST_F(LoadSave, TextSavedAtALaterPositionHasNoMarkAndCutsTheRest) {
  SetText(u"z");
  LoadSaveRequest request = Request(3405, 8);
  HANDLE file = OpenFile({1, 2, 3, 4, 5, 6});
  SetFilePointer(file, 2, nullptr, FILE_BEGIN);
  request.file = reinterpret_cast<ULONGLONG>(file);
  ASSERT_EQ(Save(&request), 1);
  EXPECT_EQ(Value(request.size), 2);
  // The two bytes before the position stay, z takes the next two, and the old bytes 5 and 6 are
  // gone, so six bytes become four.
  EXPECT_EQ(FileBytes(), (Bytes{1, 2, 0x7A, 0x00}));
}

TEST_F(LoadSave, SelectionAndMemoryResults) {
  SetText(u"one two three");
  Select(4, 7);
  LoadSaveRequest request = Request(3405, 8);
  request.flags = QDLS_INSERT;
  ASSERT_EQ(Save(&request), 1);
  ASSERT_NE(Value(request.result), 0u);
  // With neither file nor memory given, the save allocates a block, and the caller has to free it.
  auto block = reinterpret_cast<HGLOBAL>(request.result);
  // Four units of two bytes make 8. A save to a file counts no terminator.
  EXPECT_EQ(Value(request.size), 8) << "three units and the terminator";
  const Bytes bytes = BlockBytes(block);
  // The string is built from a bare pointer, so this line also depends on the terminator being in
  // the block.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(bytes.data())), u"two");
  GlobalFree(block);
  // An empty selection saves the whole document with flag 0x1, nothing with 0x40.
  Select(2, 2);
  request = Request(3405, 4);
  request.flags = QDLS_INSERT | QDLS_FIXED_RESULT;
  ASSERT_EQ(Save(&request), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.result)), "one two three");
  EXPECT_EQ(GlobalHandle(reinterpret_cast<void*>(request.result)), reinterpret_cast<HGLOBAL>(request.result))
      << "a fixed block is its own pointer";
  GlobalFree(reinterpret_cast<HGLOBAL>(request.result));
  request = Request(3405, 4);
  request.flags = QDLS_SELECTION_ALWAYS;
  ASSERT_EQ(Save(&request), 1);
  EXPECT_EQ(Value(request.size), 1) << "the terminator alone";
  GlobalFree(reinterpret_cast<HGLOBAL>(request.result));
}

TEST_F(LoadSave, NativeRoundTripBetweenTwoWindows) {
  SetText(u"first line\nsecond line");
  Select(0, 5);
  // Colouring part of the text gives the image some formatting, so the byte comparison below
  // covers more than characters.
  Send(QDM_SETCHARCOLORS, 0, 0x0000FF);
  auto image = reinterpret_cast<HGLOBAL>(Send(QDM_SAVENATIVE, 0, 0));
  ASSERT_NE(image, nullptr);
  const Bytes saved = BlockBytes(image);
  EXPECT_EQ(static_cast<size_t>(Send(QDM_GETNATIVESIZE, 0, 0)), saved.size());
  HWND second = Create();
  ASSERT_NE(second, nullptr);
  void* at = GlobalLock(image);
  // The answer is the address just behind the image that was read, which is why the lock is held
  // until the comparison is done.
  EXPECT_EQ(SendMessageW(second, QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(at)),
            reinterpret_cast<LRESULT>(static_cast<uint8_t*>(at) + saved.size()));
  GlobalUnlock(image);
  EXPECT_EQ(Text(second), u"first line\r\nsecond line");
  auto again = reinterpret_cast<HGLOBAL>(SendMessageW(second, QDM_SAVENATIVE, 0, 0));
  EXPECT_EQ(BlockBytes(again), saved) << "the second window saves the same bytes";
  GlobalFree(again);
  // QDM_SAVE to memory and QDM_LOAD from memory make the same trip.
  LoadSaveRequest save = Request(3405, 10);
  ASSERT_EQ(Save(&save), 1);
  ASSERT_NE(Value(save.result), 0u);
  // Different text first, so that a load which changed nothing could not pass.
  SendMessageW(second, QDM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"other"));
  LoadSaveRequest load = Request(3405, 10);
  load.memory = reinterpret_cast<ULONGLONG>(GlobalLock(reinterpret_cast<HGLOBAL>(save.result)));
  load.flags = QDLS_PRECHECK;
  ASSERT_EQ(Load(&load, second), 1) << std::hex << TakeError();
  EXPECT_EQ(Value(load.size), save.size);
  EXPECT_EQ(Text(second), u"first line\r\nsecond line");
  GlobalUnlock(reinterpret_cast<HGLOBAL>(save.result));
  GlobalFree(reinterpret_cast<HGLOBAL>(save.result));
  GlobalFree(image);
  DestroyWindow(second);
}

TEST_F(LoadSave, TheMeasuredNativeSizeIsTheSavedSize) {
  std::u16string long_text;
  // Each paragraph is 12 units, ten for the word and space, one letter and the break, so the text
  // has 36,000.
  for (int i = 0; i < 3000; ++i) long_text += u"paragraph " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\n";
  const std::u16string texts[] = {u"", u"one", u"one\ntwo\n", long_text};
  for (const std::u16string& text : texts) {
    SetText(text.c_str());
    // The steps build on each other: plain text, then a coloured start, then a section break added
    // to the coloured text.
    for (int step = 0; step < 3; ++step) {
      if (step == 1) {
        Select(0, 2);
        Send(QDM_SETCHARCOLORS, 0, 0x00FF00);
      }
      if (step == 2) Send(QDM_INSERTSECTIONBREAK, 0x200, 1);
      auto image = reinterpret_cast<HGLOBAL>(Send(QDM_SAVENATIVE, 0, 0));
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(static_cast<size_t>(Send(QDM_GETNATIVESIZE, 0, 0)), GlobalSize(image))
          << text.size() << " characters, step " << step;
      GlobalFree(image);
    }
  }
}

TEST_F(LoadSave, NativeFileRoundTrip) {
  SetText(u"to the file");
  LoadSaveRequest save = Request(3405, 10);
  save.file = reinterpret_cast<ULONGLONG>(OpenFile({}));
  ASSERT_EQ(Save(&save), 1);
  EXPECT_EQ(Value(save.result), 0u);
  const Bytes bytes = FileBytes();
  EXPECT_EQ(static_cast<size_t>(save.size), bytes.size());
  SetText(u"replaced");
  LoadSaveRequest load = Request(3405, 10);
  // FileBytes closed the handle, so the saved bytes are written out again and opened at position
  // 0.
  load.file = reinterpret_cast<ULONGLONG>(OpenFile(bytes));
  ASSERT_EQ(Load(&load), 1) << std::hex << TakeError();
  EXPECT_EQ(Text(editor_), u"to the file");
  EXPECT_EQ(SetFilePointer(file_, 0, nullptr, FILE_CURRENT), bytes.size()) << "the file stands behind the image";
}

TEST_F(LoadSave, AFailedLoadLeavesThePreviousDocument) {
  SetText(u"previous\ndocument");
  auto image = reinterpret_cast<HGLOBAL>(Send(QDM_SAVENATIVE, 0, 0));
  const Bytes good = BlockBytes(image);
  GlobalFree(image);
  // Each damaged image starts from a good one, so a single defect is what makes the load fail.
  Bytes garbage = good;
  garbage[0] = 0x0F;  // version 9999: no native image
  garbage[1] = 0x27;
  Bytes cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  Bytes wrong_length = good;
  // Flipping the lowest bit changes the count whatever its value was. Offset 14 is where the first
  // piece begins, with its character count.
  wrong_length[14] ^= 0x01;  // the piece states another character count
  for (const Bytes& bad : {garbage, cut, wrong_length}) {
    // Each image is tried with and without the precheck, since a fault found only halfway through
    // loading must also leave the old document in place.
    for (DWORD flags : {DWORD{0}, DWORD{QDLS_PRECHECK}}) {
      HGLOBAL block = GlobalCopy(bad.data(), bad.size());
      LoadSaveRequest request = Request(3405, 10);
      request.memory = reinterpret_cast<ULONGLONG>(GlobalLock(block));
      request.flags = flags;
      EXPECT_EQ(Load(&request), 0);
      EXPECT_NE(TakeError(), 0u);
      EXPECT_EQ(Text(editor_), u"previous\r\ndocument");
      GlobalUnlock(block);
      GlobalFree(block);
    }
    LoadSaveRequest request = Request(3405, 10);
    request.file = reinterpret_cast<ULONGLONG>(OpenFile(bad));
    EXPECT_EQ(Load(&request), 0);
    EXPECT_NE(TakeError(), 0u);
    EXPECT_EQ(Text(editor_), u"previous\r\ndocument");
    // After a successful load the position is behind the image; a failure has to put it back to
    // where it was, here 0.
    EXPECT_EQ(SetFilePointer(file_, 0, nullptr, FILE_CURRENT), 0u) << "the file position is kept";
  }
  // Memory that is not a global block is refused rather than read without a bound.
  LoadSaveRequest request = Request(3405, 10);
  // The image itself is valid, so the refusal can only come from where it lies.
  request.memory = reinterpret_cast<ULONGLONG>(good.data());
  EXPECT_EQ(Load(&request), 0);
  EXPECT_NE(TakeError(), 0u);
  EXPECT_EQ(Text(editor_), u"previous\r\ndocument");
}

TEST_F(LoadSave, AFailedLoadKeepsThePreviousSections) {
  SetText(u"one\ntwo");
  ASSERT_EQ(Send(QDM_INSERTSECTIONBREAK, 0x200, 4), 1) << std::hex << TakeError();
  ASSERT_EQ(Send(QDM_GETSECTIONCOUNT, 0, 0), 2);
  // Version 9999 again, in little-endian order, and only four bytes long.
  const Bytes bad = {0x0F, 0x27, 1, 0};
  HGLOBAL block = GlobalCopy(bad.data(), bad.size());
  LoadSaveRequest request = Request(3405, 10);
  request.memory = reinterpret_cast<ULONGLONG>(GlobalLock(block));
  EXPECT_EQ(Load(&request), 0);
  (void)TakeError();
  EXPECT_EQ(Send(QDM_GETSECTIONCOUNT, 0, 0), 2);
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST_F(LoadSave, FormatsWithoutAReaderEmptyTheDocument) {
  for (uint16_t format : {1, 13, 14, 15}) {
    // Set anew for each format, so that every load has text to remove. The load reports success
    // even though the document ends up empty.
    SetText(u"something");
    LoadSaveRequest request = Request(3405, format);
    request.memory = reinterpret_cast<ULONGLONG>(u"x");
    EXPECT_EQ(Load(&request), 1) << format;
    EXPECT_EQ(Text(editor_), u"") << format;
  }
}

TEST_F(LoadSave, ModuleFormatsAreRefusedAndChangeNothing) {
  // Set once and compared once at the end, so none of the refused requests in between may touch
  // the text.
  SetText(u"kept");
  for (uint16_t format : {6, 11, 16}) {
    LoadSaveRequest request = Request(3405, format);
    request.memory = reinterpret_cast<ULONGLONG>(u"x");
    EXPECT_EQ(Load(&request), 0) << format;
    EXPECT_EQ(TakeError(), 0x07011B00u) << "the filter module is missing: " << format;
  }
  for (uint16_t format : {7, 17}) {
    LoadSaveRequest request = Request(3405, format);
    request.memory = reinterpret_cast<ULONGLONG>(u"x");
    EXPECT_EQ(Load(&request), 0) << format;
    EXPECT_EQ(TakeError(), 0x08011B05u) << "the module beside the component is no filter: " << format;
  }
  // Format 14 is refused for saving, although a load in that format succeeds and empties the
  // document.
  LoadSaveRequest request = Request(3405, 14);
  EXPECT_EQ(Save(&request), 0);
  EXPECT_NE(TakeError(), 0u);
  EXPECT_EQ(Text(editor_), u"kept");
}

TEST_F(LoadSave, SavesOfOtherFormatsGiveANativeImage) {
  SetText(u"native");
  for (uint16_t format : {0, 1, 15, 17}) {
    LoadSaveRequest request = Request(3405, format);
    ASSERT_EQ(Save(&request), 1) << format;
    const Bytes bytes = BlockBytes(reinterpret_cast<HGLOBAL>(request.result));
    // The version is stored low byte first: 8 and 7 give 8 + 7 * 256 = 1800.
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 1800) << format;
    // Offset 16 follows the first piece's character count and holds the bytes per unit.
    EXPECT_EQ(bytes[16] | bytes[17] << 8, 2) << "UTF-16 pieces";
    GlobalFree(reinterpret_cast<HGLOBAL>(request.result));
  }
}

TEST_F(LoadSave, ClearDocument) {
  SetText(u"gone");
  EXPECT_EQ(Send(QDM_CLEARDOCUMENT, 0, 0), 1);
  EXPECT_EQ(Text(editor_), u"");
  QdTestPump();
  // The count covers the whole test, so setting the text beforehand must not have sent this
  // notification.
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_DOCUMENTCLEARED), 1);
}

}  // namespace
}  // namespace qdtest
