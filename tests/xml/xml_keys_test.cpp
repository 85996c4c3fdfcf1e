// The keys of XML editing: Tab between elements, Enter splitting, Backspace and Delete
// joining elements of the same name, with beeps where a key is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "tests/xml/xml_fixture.h"

namespace qdtest {
namespace {

// doc (title, para+, note?); the note is protected.
const char* const kKeysDoc =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE doc [<!ELEMENT doc (title, para+, note?)> <!ELEMENT title (#PCDATA)>"
    " <!ELEMENT para (#PCDATA)> <!ELEMENT note (#PCDATA)>]>\n"
    "<?qd34-flags note=16?>\n"
    "<doc><title>T</title><para>AB</para><para>C</para><note>N</note></doc>\n";

// Starts each test with the keys document bound, its note protected by flag 16. Character keys go
// in through Type, while Delete and the arrow keys are simulated as key presses.
class XmlKeys : public XmlEditorTest {
 protected:
  void SetUp() override {
    XmlEditorTest::SetUp();
    ASSERT_EQ(LoadXml(kKeysDoc), 1);
  }
  std::pair<DWORD, DWORD> Selection() {
    DWORD start = 0, end = 0;
    SendMessageW(editor_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
  // Delete has no character that Type could send, so it is pressed as a key, which needs the focus
  // on the editor.
  void Delete() {
    SetFocus(editor_);
    QdTestKeyPress(VK_DELETE);
    QdTestPump();
  }
};

// Text: T 0, AB 2-3, C 5, N 7.
struct KeyCase {
  const char* what;
  // Equal caret and anchor mean no selection. Both are positions in the freshly loaded text.
  int32_t caret;
  int32_t anchor;
  const char16_t* key;  // null: Delete
  WPARAM modifiers;
  const char16_t* text;
  // The lower end of the selection afterwards, whichever end the caret is on. Enter at 3 splits
  // "AB" and leaves 4, the start of "B"; Backspace at 5 removes the mark at 4 and leaves 4,
  // between "B" and "C".
  DWORD sel_start;
  DWORD sel_end;
  // Tells a refusal from a key that merely has no effect: Backspace at 2, after the title, changes
  // nothing and stays silent, while at 0 it beeps.
  UINT beeps;
};

TEST_F(XmlKeys, KeysWorkElementByElement) {
  const KeyCase cases[] = {
      {"Tab selects the next element", 0, 0, u"\t", 0, u"T\nAB\nC\nN", 2, 4, 0},
      {"Shift+Tab the one before", 5, 5, u"\t", QDMOD_SHIFT, u"T\nAB\nC\nN", 2, 4, 0},
      {"Tab on the last beeps", 7, 7, u"\t", 0, u"T\nAB\nC\nN", 7, 7, 1},
      {"Shift+Tab on the first beeps", 0, 0, u"\t", QDMOD_SHIFT, u"T\nAB\nC\nN", 0, 0, 1},
      {"Ctrl+Tab types a tab", 5, 5, u"\t", QDMOD_CTRL, u"T\nAB\n\tC\nN", 6, 6, 0},
      {"Enter splits", 3, 3, u"\n", 0, u"T\nA\nB\nC\nN", 4, 4, 0},
      {"Enter at the end makes an empty element", 4, 4, u"\n", 0, u"T\nAB\n\nC\nN", 5, 5, 0},
      {"Enter with a selection beeps", 2, 4, u"\n", 0, u"T\nAB\nC\nN", 2, 4, 1},
      {"Enter in a protected element beeps", 7, 7, u"\n", 0, u"T\nAB\nC\nN", 7, 7, 1},
      {"Backspace joins the same name", 5, 5, u"\b", 0, u"T\nABC\nN", 4, 4, 0},
      {"Backspace after another name does nothing", 2, 2, u"\b", 0, u"T\nAB\nC\nN", 2, 2, 0},
      {"Backspace at the first element beeps", 0, 0, u"\b", 0, u"T\nAB\nC\nN", 0, 0, 1},
      {"Backspace inside is ordinary", 4, 4, u"\b", 0, u"T\nA\nC\nN", 3, 3, 0},
      {"Backspace into a protected element beeps", 7, 7, u"\b", 0, u"T\nAB\nC\nN", 7, 7, 1},
      {"Delete joins the same name", 4, 4, nullptr, 0, u"T\nABC\nN", 4, 4, 0},
      {"Delete at the end is ordinary", 8, 8, nullptr, 0, u"T\nAB\nC\nN", 8, 8, 0},
      {"A deletion across elements beeps", 3, 6, u"\b", 0, u"T\nAB\nC\nN", 3, 6, 1},
      {"Typing over elements beeps", 3, 6, u"x", 0, u"T\nAB\nC\nN", 3, 6, 1},
      {"A line break is no element text", 3, 3, u"\x0B", 0, u"T\nAB\nC\nN", 3, 3, 1},
  };
  for (const KeyCase& c : cases) {
    ASSERT_EQ(LoadXml(kKeysDoc), 1);
    Select(c.caret, c.anchor);
    // The counter runs on across cases, so only the difference belongs to this key.
    const UINT beeps = QdTestBeepCount();
    if (c.key != nullptr) Type(c.key, c.modifiers);
    else Delete();
    EXPECT_EQ(Plain(), c.text) << c.what;
    const auto [start, end] = Selection();
    EXPECT_EQ(std::min(start, end), c.sel_start) << c.what;
    EXPECT_EQ(std::max(start, end), c.sel_end) << c.what;
    EXPECT_EQ(QdTestBeepCount() - beeps, c.beeps) << c.what;
    // Whatever happened, text and DOM agree.
    const std::string saved = SaveXml();
    // The text of doc joins its elements with paragraph marks, so it can be compared with the
    // expected window text as it stands. This catches a key that changed only one of the two.
    std::u16string from_dom = ElementText(u"doc", 1);
    EXPECT_EQ(from_dom, c.text) << c.what << "\n" << saved;
    EXPECT_EQ(Xml(QDM_XMLISACTIVE), 1) << c.what;
  }
}

TEST_F(XmlKeys, AShiftSelectionNeverLeavesItsElement) {
  SetFocus(editor_);
  Select(3, 3);  // before "B"
  // Shift is held only around the arrow key, so each call extends the selection by one step and
  // leaves no modifier down for the next.
  auto shift_right = [] {
    QdTestKeyDown(VK_SHIFT, 0);
    QdTestKeyPress(VK_RIGHT);
    QdTestKeyUp(VK_SHIFT, 0);
    QdTestPump();
  };
  shift_right();
  auto [start, end] = Selection();
  EXPECT_EQ(std::min(start, end), 3u);
  EXPECT_EQ(std::max(start, end), 4u);
  shift_right();  // into "C": the whole of "AB" instead
  // The step from 4 would cross the mark into the next para. The selection takes in all of "AB"
  // instead, so its start moves back from 3 to 2.
  std::tie(start, end) = Selection();
  EXPECT_EQ(std::min(start, end), 2u);
  EXPECT_EQ(std::max(start, end), 4u);
  shift_right();  // the element is covered: nothing more
  std::tie(start, end) = Selection();
  EXPECT_EQ(std::min(start, end), 2u);
  EXPECT_EQ(std::max(start, end), 4u);
}

TEST_F(XmlKeys, PastedLinesStayInTheElement) {
  const char16_t pasted[] = u"x\r\ny\nz\x0B";
  ASSERT_TRUE(OpenClipboard(editor_));
  // Emptying makes this window the clipboard's owner and must come before the data is set.
  EmptyClipboard();
  // The size includes the terminating null, which CF_UNICODETEXT data must have.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(pasted));
  std::memcpy(GlobalLock(block), pasted, sizeof(pasted));
  GlobalUnlock(block);
  // From here the clipboard owns the block, so the test does not free it.
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  SetFocus(editor_);
  Select(3, 3);
  SendMessageW(editor_, WM_PASTE, 0, 0);
  QdTestPump();
  // The CR LF pair, the single LF and the line break 0x0B each become one space, so no new
  // paragraph arises and the para keeps both of its halves.
  EXPECT_EQ(Plain(), u"T\nAx y z B\nC\nN");
  EXPECT_EQ(ElementText(u"para", 1), u"Ax y z B");
}

TEST_F(XmlKeys, ASilentWindowRefusesWithoutBeeping) {
  // This option bit silences the beeps. The keys below are ones that beep in the table above: Tab
  // on the last element, Enter in the protected note and Backspace at the first element.
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x40000; });
  Select(7, 7);
  const UINT beeps = QdTestBeepCount();
  Type(u"\t");
  Type(u"\n");
  Select(0, 0);
  Type(u"\b");
  EXPECT_EQ(QdTestBeepCount(), beeps);
  EXPECT_EQ(Plain(), u"T\nAB\nC\nN");
}

TEST_F(XmlKeys, ASplitOrJoinLeavesNoUndoStepBehind) {
  Select(3, 3);
  Type(u"x");  // typing stays undoable
  Select(4, 4);
  Type(u"\n");
  EXPECT_EQ(Plain(), u"T\nAx\nB\nC\nN");
  // The split drops the earlier typing step as well: undo has nothing to do, and the x stays.
  EXPECT_EQ(SendMessageW(editor_, QDM_UNDO, 0, 0), 0);
  EXPECT_EQ(Plain(), u"T\nAx\nB\nC\nN");
}

TEST_F(XmlKeys, ARefusedJoinLosesAndDoublesNothing) {
  // The DTD needs a para: joining the only two would leave one, which is fine; but a join
  // that empties a required element is refused by validation and changes nothing.
  const char* two_titles =
      "<!DOCTYPE doc [<!ELEMENT doc (title, title, para)> <!ELEMENT title (#PCDATA)>"
      " <!ELEMENT para (#PCDATA)>]>\n"
      "<doc><title>A</title><title>B</title><para>C</para></doc>";
  // The content model wants exactly two titles. Joining them leaves one and splitting one makes
  // three, so validation must refuse both keys although the names match.
  ASSERT_EQ(LoadXml(two_titles), 1);
  Select(2, 2);
  Log() = HostLog{};
  Type(u"\b");
  EXPECT_EQ(Plain(), u"A\nB\nC");
  // Window text and DOM are checked separately, since a refused change must leave neither of them
  // half done.
  EXPECT_EQ(ElementText(u"doc", 1), u"A\nB\nC");
  EXPECT_EQ(Notified(QDN_XMLSTRUCTURECHANGED), 1);
  Select(1, 1);
  Type(u"\n");  // a third title is refused as well
  EXPECT_EQ(Plain(), u"A\nB\nC");
  EXPECT_EQ(ElementText(u"doc", 1), u"A\nB\nC");
}

}  // namespace
}  // namespace qdtest
