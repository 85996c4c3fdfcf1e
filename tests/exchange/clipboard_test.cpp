// Cut, copy and paste through the messages a host sends: what a copy places and promises,
// delayed rendering, the order in which a paste prefers formats, the internal clipboard,
// data from other programs that is damaged or unterminated, and paste undo.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "exchange_fixture.h"
#include "io/native_checker.h"
#include "qd34.h"

namespace qdtest {
namespace {

// Both windows that share copies in the tests below carry this behaviour bit; a window without it,
// such as the second one in TheTwoClipboardsKeepEachOthersData, copies to the system clipboard
// instead.
constexpr uint32_t kInternalClipboard = 0x400000;

// Counts WM_RENDERFORMAT reaching one window, passing everything on.
WNDPROC original_proc = nullptr;
int render_requests = 0;
// The request is counted and then still forwarded, because the window's own procedure is what
// supplies the promised data; swallowing the message would leave the reader with nothing.
LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_RENDERFORMAT) ++render_requests;
  return CallWindowProcW(original_proc, window, message, wparam, lparam);
}

class ClipboardTest : public ExchangeTest {
 protected:
  // The previous procedure is kept in one global, so watch one window once per test. A second call
  // on the same window would store CountingProc as its own successor and recurse without end.
  void WatchRenderRequests(HWND window) {
    render_requests = 0;
    original_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
  }
  // Returns the text without its terminator. Zero units at the end are stripped in a loop, since a
  // global block may be larger than the text put in it. An odd last byte is dropped by the
  // division, so 7 bytes give 3 units, and no bytes give an empty string.
  std::u16string ClipboardText() {
    std::vector<uint8_t> bytes = ClipboardBytes(CF_UNICODETEXT);
    std::u16string text(bytes.size() / 2, u'\0');
    if (!bytes.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
    while (!text.empty() && text.back() == 0) text.pop_back();
    return text;
  }
  // An image passes only if the checker returns kOk; the size and version it reports are needed as
  // outputs but not compared. An empty vector fails before the call, so a format that could not be
  // read counts as a failed check.
  static bool Checks(const std::vector<uint8_t>& image) {
    if (image.empty()) return false;
    uint64_t size = 0;
    uint16_t version = 0;
    return qd::CheckNativeBytes(image.data(), image.size(), &size, &version) == qd::kOk;
  }
};

TEST_F(ClipboardTest, CopyPlacesTextAndPromisesTheRest) {
  SetText(u"Hello");
  // Select takes the far end first: (5, 0) covers positions 0 to 5, the whole of "Hello".
  Select(5, 0);
  // Counting starts before the copy, so a rendering done too early, during WM_COPY itself, would
  // show up in the zero expected further down.
  WatchRenderRequests(editor_);
  const int rtf_before = RtfCalls();
  EXPECT_EQ(1, Send(WM_COPY, 1, 0));
  EXPECT_GE(Notices(QDN_CANPASTECHANGED), 1);
  // Asking whether a format is available does not fetch it, so these two checks leave the promises
  // unrendered.
  EXPECT_TRUE(IsClipboardFormatAvailable(NativeFormat()));
  EXPECT_TRUE(IsClipboardFormatAvailable(RtfFormat()));
  EXPECT_EQ(editor_, GetClipboardOwner());
  EXPECT_EQ(rtf_before, RtfCalls()) << "RTF is made only on request";
  EXPECT_EQ(u"Hello", ClipboardText());
  EXPECT_EQ(0, render_requests) << "the text was placed at once";

  // Fetching a promised format makes the system send WM_RENDERFORMAT to the clipboard owner, which
  // takes the count from 0 to 1.
  const std::vector<uint8_t> native = ClipboardBytes(NativeFormat());
  EXPECT_EQ(1, render_requests);
  EXPECT_TRUE(Checks(native));
  // Rendered once, the data stays: no second request.
  EXPECT_EQ(native, ClipboardBytes(NativeFormat()));
  EXPECT_EQ(1, render_requests);
}

// A window that is destroyed while it still owes promised formats is sent WM_RENDERALLFORMATS, its
// last chance to supply them. The test reads both formats after the window is gone, which works
// only if they were rendered then.
TEST_F(ClipboardTest, DestroyingTheOwnerRendersBothFormats) {
  SetText(u"Hello");
  Select(5, 0);
  ASSERT_EQ(1, Send(WM_COPY, 1, 0));
  const int rtf_before = RtfCalls();
  DestroyWindow(editor_);
  // The handle is dead now; clearing the fixture's copy keeps later code from using it.
  editor_ = nullptr;
  EXPECT_EQ(rtf_before + 1, RtfCalls());
  const std::vector<uint8_t> native = ClipboardBytes(NativeFormat());
  EXPECT_TRUE(Checks(native));
  const std::vector<uint8_t> rtf = ClipboardBytes(RtfFormat());
  // This has to stop the test on failure, because the comparison below reads nine bytes.
  ASSERT_GT(rtf.size(), 9u);
  EXPECT_EQ(0, std::memcmp(rtf.data(), "{\\rtf1 QD", 9));
}

TEST_F(ClipboardTest, EmptySelectionCopiesNothing) {
  SetText(u"Hello");
  PlaceCaret(2);
  EXPECT_EQ(0, Send(WM_COPY, 1, 0));
  EXPECT_EQ(0, CountClipboardFormats());
}

TEST_F(ClipboardTest, CutCopiesAndDeletes) {
  SetText(u"Hello world");
  Select(5, 0);
  // The answer is 2 when the document changes, against 1 for a copy that leaves it as it was and 0
  // for a copy with nothing selected.
  EXPECT_EQ(2, Send(WM_CUT, 1, 0));
  EXPECT_EQ(u"Hello", ClipboardText());
  EXPECT_EQ(u" world", Text(editor_));
}

TEST_F(ClipboardTest, PastePrefersFormatsInOrder) {
  const std::vector<uint8_t> native = NativeImageOf(u"Native");
  // Just the leading version field is overwritten, with 1099; the rest stays a valid image, so the
  // version alone can be the reason for refusing it.
  std::vector<uint8_t> old_native = native;
  const uint16_t old_version = 1099;
  std::memcpy(old_native.data(), &old_version, sizeof(old_version));
  // The RTF that imports here is a nine-byte opening followed directly by a native image. Its text
  // differs from the plain text beside it, so the result tells which format was used.
  std::vector<uint8_t> rtf(9);
  std::memcpy(rtf.data(), "{\\rtf1 QD", 9);
  const std::vector<uint8_t> rtf_native = NativeImageOf(u"Rtf");
  rtf.insert(rtf.end(), rtf_native.begin(), rtf_native.end());
  // This begins like RTF but lacks the "QD" and the image, so the format is on offer and its
  // import fails.
  const std::vector<uint8_t> broken_rtf = {'{', '\\', 'r', 't', 'f', '1', ' ', 'x'};
  const std::vector<uint8_t> text = WideBytes(u"Text");
  struct Case {
    const char* name;
    std::vector<std::pair<UINT, std::vector<uint8_t>>> items;
    std::u16string pasted;
  };
  const Case cases[] = {
      {"native first", {{NativeFormat(), native}, {RtfFormat(), rtf}, {CF_UNICODETEXT, text}}, u"Native"},
      {"RTF before text", {{RtfFormat(), rtf}, {CF_UNICODETEXT, text}}, u"Rtf"},
      {"old native image falls back to text", {{NativeFormat(), old_native}, {CF_UNICODETEXT, text}}, u"Text"},
      {"failing RTF import falls back to text", {{RtfFormat(), broken_rtf}, {CF_UNICODETEXT, text}}, u"Text"},
      {"damaged native image falls back to text", {{NativeFormat(), {1, 2, 3}}, {CF_UNICODETEXT, text}}, u"Text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the window first means the text compared below comes from this case's paste alone.
    SetText(u"");
    PutOnClipboard(c.items);
    (void)TakeError();
    EXPECT_EQ(2, Send(WM_PASTE, 1, 0));
    EXPECT_EQ(c.pasted, Text(editor_));
    // A refused format must leave no error once a later one succeeds. The error was cleared just
    // before the paste, so a value found here would come from it.
    EXPECT_EQ(0u, TakeError());
  }
}

TEST_F(ClipboardTest, EightBitTextTakesTheCodePageOfItsLocale) {
  // Byte 0xC0 is U+0410 in code page 1251, which belongs to the Russian locale, but U+00C0 in
  // 1252. The result therefore shows that CF_LOCALE chose the page.
  const std::vector<uint8_t> ansi = {0xC0, 0x00};
  const DWORD russian = 0x0419;
  std::vector<uint8_t> locale(sizeof(russian));
  std::memcpy(locale.data(), &russian, sizeof(russian));
  PutOnClipboard({{CF_TEXT, ansi}, {CF_LOCALE, locale}});
  SetText(u"");
  // Code 5 asks for text, the same code that QDM_GETPASTEFORMATS reports for text in
  // PasteFormatsAndQueries.
  EXPECT_EQ(2, Send(QDM_PASTEFORMAT, 5, 0));
  EXPECT_EQ(u"\u0410", Text(editor_));
}

// A format is on offer but cannot be read, so the selection from 1 to 3 is deleted and nothing
// replaces it. With no format on offer, as in NothingToPasteChangesNothing, the selection stays
// and the answer is 1.
TEST_F(ClipboardTest, UnusableDataStillDeletesTheSelection) {
  PutOnClipboard({{NativeFormat(), {1, 2, 3, 4}}});
  SetText(u"abc");
  Select(3, 1);
  (void)TakeError();
  EXPECT_EQ(2, Send(WM_PASTE, 1, 0)) << "the deletion alone changed the document";
  EXPECT_EQ(u"a", Text(editor_));
  EXPECT_EQ(static_cast<DWORD>(QDERR_PUBLIC(QDERR_NOTHINGTOPASTE)), TakeError());
}

TEST_F(ClipboardTest, ForeignTextIsBoundedByItsBlock) {
  // The text is stored without a terminator, so its length has to come from the block's size and
  // not from a search for zero.
  PutOnClipboard({{CF_UNICODETEXT, WideBytes(u"abc", false)}});
  SetText(u"");
  EXPECT_EQ(2, Send(WM_PASTE, 1, 0));
  EXPECT_EQ(u"abc", Text(editor_));
}

TEST_F(ClipboardTest, NothingToPasteChangesNothing) {
  SetText(u"abc");
  Select(3, 0);
  EXPECT_EQ(1, Send(WM_PASTE, 1, 0));
  EXPECT_EQ(0, Send(QDM_CANPASTE, 0, 0));
  EXPECT_EQ(u"abc", Text(editor_));
}

TEST_F(ClipboardTest, PasteFormatsAndQueries) {
  PutOnClipboard({{CF_UNICODETEXT, WideBytes(u"x")}, {RtfFormat(), {'{', '}'}}});
  // The 9s are markers: a slot that reads 0 afterwards was written as the end of the list and not
  // merely left alone.
  DWORD codes[4] = {9, 9, 9, 9};
  EXPECT_EQ(1, Send(QDM_GETPASTEFORMATS, 1, reinterpret_cast<LPARAM>(codes)));
  EXPECT_EQ(5u, codes[0]);
  // With room for four, the codes come in clipboard order, 5 for the text and 3 for the RTF,
  // followed by a zero that the returned count leaves out. With room for one, the call above
  // returned 1.
  EXPECT_EQ(2, Send(QDM_GETPASTEFORMATS, 4, reinterpret_cast<LPARAM>(codes)));
  EXPECT_EQ(3u, codes[1]);
  EXPECT_EQ(0u, codes[2]);
  EXPECT_EQ(1, Send(QDM_CANPASTE, 0, 0));
  SetText(u"ab");
  PlaceCaret(1);
  EXPECT_EQ(0, Send(QDM_CANCOPY, 0, 0));
  Select(2, 0);
  EXPECT_EQ(1, Send(QDM_CANCOPY, 0, 0));
}

TEST_F(ClipboardTest, InternalClipboardLeavesTheSystemClipboardAlone) {
  HWND other = Create(nullptr, RECT{10, 320, 410, 420}, 9);
  ASSERT_NE(other, nullptr);
  Send(QDM_SETBEHAVIOROPTIONS, kInternalClipboard, 0);
  SendMessageW(other, QDM_SETBEHAVIOROPTIONS, kInternalClipboard, 0);
  SetText(u"Hello");
  Select(5, 0);
  ASSERT_EQ(2, Send(QDM_SETFONTATTRIBUTES, 0x04, 0));  // bold
  // The number rises with each change to the system clipboard, so it is read after all setup and
  // compared at the end.
  const DWORD sequence = GetClipboardSequenceNumber();
  EXPECT_EQ(1, Send(WM_COPY, 1, 0));
  EXPECT_EQ(1, SendMessageW(other, QDM_CANPASTE, 0, 0));
  EXPECT_EQ(2, SendMessageW(other, WM_PASTE, 1, 0));
  EXPECT_EQ(u"Hello", Text(other));
  INT all[2] = {5, 0};
  SendMessageW(other, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(all));
  // Of the two bits kept by the mask, 0x04 must be set and 0x400 clear.
  EXPECT_EQ(0x04u, static_cast<uint32_t>(SendMessageW(other, QDM_GETFONTATTRIBUTES, 0, 0)) & (0x04 | 0x400))
      << "the formatting came along";
  EXPECT_EQ(sequence, GetClipboardSequenceNumber());
  EXPECT_EQ(0, CountClipboardFormats());
  DestroyWindow(other);
}

// The first window copies internally and the second to the system clipboard. The internal copy has
// to survive both the second window's copy and the loss of clipboard ownership that follows.
TEST_F(ClipboardTest, TheTwoClipboardsKeepEachOthersData) {
  HWND other = Create(nullptr, RECT{10, 320, 410, 420}, 9);
  ASSERT_NE(other, nullptr);
  Send(QDM_SETBEHAVIOROPTIONS, kInternalClipboard, 0);
  SetText(u"Inside");
  Select(6, 0);
  ASSERT_EQ(1, Send(WM_COPY, 1, 0));
  SendMessageW(other, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Outside"));
  INT all[2] = {7, 0};
  SendMessageW(other, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(all));
  ASSERT_EQ(1, SendMessageW(other, WM_COPY, 1, 0));
  // Another program takes the clipboard: the system copy's promises go, the internal copy stays.
  PutOnClipboard({{CF_UNICODETEXT, WideBytes(u"Foreign")}});
  SetText(u"");
  // The system clipboard holds "Foreign" at this point, so getting "Inside" shows that a window
  // with the bit set reads the internal copy first.
  EXPECT_EQ(2, Send(WM_PASTE, 1, 0));
  EXPECT_EQ(u"Inside", Text(editor_));
  DestroyWindow(other);
}

TEST_F(ClipboardTest, PasteIsUndoneAndRedone) {
  Send(QDM_ENABLEUNDO, 1, 0);
  PutOnClipboard({{CF_UNICODETEXT, WideBytes(u"XY")}});
  SetText(u"abc");
  Select(2, 1);
  ASSERT_EQ(2, Send(WM_PASTE, 1, 0));
  EXPECT_EQ(u"aXYc", Text(editor_));
  EXPECT_EQ(1u, static_cast<uint32_t>(Send(QDM_GETUNDOKINDS, 0, 0)) & 0xFFFF);
  // Paste replaced "b" with "XY", a deletion and an insertion, yet a single undo must bring back
  // "abc".
  Send(QDM_UNDO, 0, 0);
  EXPECT_EQ(u"abc", Text(editor_));
  Send(QDM_REDO, 0, 0);
  EXPECT_EQ(u"aXYc", Text(editor_));
}

TEST_F(ClipboardTest, ReplaceSelectionInsertsText) {
  SetText(u"abc");
  Select(3, 1);
  EXPECT_EQ(2, Send(QDM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"Z")));
  EXPECT_EQ(u"aZ", Text(editor_));
}

}  // namespace
}  // namespace qdtest
