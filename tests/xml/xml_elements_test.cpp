// Inserting and removing elements: placement by the caret, under a parent, composite
// elements, refusals by the DTD, and the text that follows the DOM.
#include <gtest/gtest.h>

#include "tests/xml/xml_fixture.h"

namespace qdtest {
namespace {

// doc (title, para+, sec*, note?), sec (h, b, f); x is declared for XML flags only.
const char* const kSections =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE doc [\n"
    "<!ELEMENT doc (title, para+, sec*, note?)>\n"
    "<!ELEMENT sec (h, b, f)>\n"
    "<!ELEMENT title (#PCDATA)> <!ELEMENT para (#PCDATA)> <!ELEMENT note (#PCDATA)>\n"
    "<!ELEMENT h (#PCDATA)> <!ELEMENT b (#PCDATA)> <!ELEMENT f (#PCDATA)>\n"
    "]>\n"
    "<?qd34-flags FLAGS?>\n"
    "<doc><title>T</title><para>AB</para><para>C</para><sec><h>H</h><b>B</b><f>F</f></sec><note>N</note></doc>\n";

// Swaps the five letters of the placeholder for the given flags: "x=0" yields the instruction
// "qd34-flags x=0". The search is case-sensitive, so it passes over the lower-case "flags" in the
// instruction's name.
std::string WithFlags(const char* flags) {
  std::string xml = kSections;
  xml.replace(xml.find("FLAGS"), 5, flags);
  return xml;
}

// Starts each test with the sections document bound and x declared with flags 0. Tests that need
// other flags load the document again, which replaces the binding.
class XmlElements : public XmlEditorTest {
 protected:
  void SetUp() override {
    XmlEditorTest::SetUp();
    ASSERT_EQ(LoadXml(WithFlags("x=0")), 1);
    // A load also answers 1 when the document breaks its DTD and stays unbound, so the binding is
    // checked separately.
    ASSERT_EQ(Xml(QDM_XMLISACTIVE), 1);
  }
  // Answers 2 when the element went in, 1 when the DTD refused it and nothing changed, and 0 when
  // the request failed with an error code. The text travels in wParam, the request in lParam.
  LRESULT Insert(const QDXMLELEMENTREQUEST& r, const char16_t* text = nullptr) {
    return Xml(QDM_XMLINSERTELEMENT, reinterpret_cast<WPARAM>(text), reinterpret_cast<LPARAM>(&r));
  }
  // Uses the same three answers as Insert.
  LRESULT Remove(const QDXMLELEMENTREQUEST& r) { return Xml(QDM_XMLREMOVEELEMENT, 0, reinterpret_cast<LPARAM>(&r)); }
  std::pair<DWORD, DWORD> Selection() {
    DWORD start = 0, end = 0;
    SendMessageW(editor_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }
};

// Text: T 0, AB 2-3, C 5, H 7, B 9, F 11, N 13.
struct PlacementCase {
  int32_t caret;
  // The direction to look from the caret: 1 back, 2 forward. Outside any para, the new one lands
  // between the caret and the nearest para that way; from 13 looking back, that is right after
  // "C". Inside a para, or with a number given, 1 means before that para and 2 after it.
  SHORT placement;
  // Counts elements of the requested name from 1; 0 leaves the choice to the caret.
  DWORD number;
  const char16_t* text;
};

TEST_F(XmlElements, PlacementFollowsTheCaretAndTheNumber) {
  const PlacementCase cases[] = {
      {13, 1, 0, u"T\nAB\nC\nnew\nH\nB\nF\nN"},  // after the last para before the caret
      {0, 2, 0, u"T\nnew\nAB\nC\nH\nB\nF\nN"},   // no para before the caret: before the first
      {13, 2, 0, u"T\nAB\nC\nnew\nH\nB\nF\nN"},  // none after the caret: after the last
      {2, 1, 0, u"T\nnew\nAB\nC\nH\nB\nF\nN"},   // inside para 1: before it
      {2, 2, 0, u"T\nAB\nnew\nC\nH\nB\nF\nN"},   // inside para 1: after it
      {0, 1, 2, u"T\nAB\nnew\nC\nH\nB\nF\nN"},   // before para 2
      {0, 2, 9, u"T\nAB\nC\nnew\nH\nB\nF\nN"},   // a number beyond the count: after the last
  };
  for (const PlacementCase& c : cases) {
    // The previous case added a para, so the document is loaded afresh to make the caret positions
    // in the table valid again.
    ASSERT_EQ(LoadXml(WithFlags("x=0")), 1);
    Select(c.caret, c.caret);
    // Cleared after the load, so that the notifications counted below come from the insertion
    // alone.
    Log() = HostLog{};
    EXPECT_EQ(Insert(Request(u"para", c.number, nullptr, 0, c.placement), u"new"), 2) << c.caret << " " << c.placement;
    EXPECT_EQ(Plain(), c.text) << c.caret << " " << c.placement;
    EXPECT_EQ(ParagraphStyles(), u"title,para,para,para,h,b,f,note") << c.caret << " " << c.placement;
    EXPECT_GE(Notified(QDN_CONTENTCHANGED), 1);
    const std::u16string plain = Plain();
    // Plain counts a paragraph mark as one character, as selection positions do, so the offset
    // found can be compared directly.
    const auto at = static_cast<DWORD>(plain.find(u"new"));
    EXPECT_EQ(Selection(), std::make_pair(at, at + 3)) << "the new element is selected";
    QDXMLELEMENTREQUEST count = Request(u"para");
    EXPECT_EQ(Xml(QDM_XMLGETELEMENTCOUNT, 0, reinterpret_cast<LPARAM>(&count)), 3);
  }
  EXPECT_EQ(SendMessageW(editor_, QDM_UNDO, 0, 0), 0) << "no undo step";
  EXPECT_NE(SaveXml().find("<para>new</para>"), std::string::npos);
}

TEST_F(XmlElements, ACompositeElementTakesOneLinePerLeafThenPlaceholders) {
  // The two lines fill h and b in DTD order; f has no line left and gets its name in brackets.
  EXPECT_EQ(Insert(Request(u"sec", 1, nullptr, 0, 2), u"a\nb"), 2);
  EXPECT_EQ(Plain(), u"T\nAB\nC\nH\nB\nF\na\nb\n[f]\nN");
  EXPECT_EQ(ParagraphStyles(), u"title,para,para,h,b,f,h,b,f,note") << "each paragraph takes its element's style";
  EXPECT_EQ(ElementText(u"sec", 2), u"a\nb\n[f]");
  // Without placeholders an empty leaf still gets an (empty) text node and paragraph.
  EXPECT_EQ(Insert(Request(u"sec", 2, nullptr, 0, 2, 1), u"c"), 2);
  EXPECT_EQ(Plain(), u"T\nAB\nC\nH\nB\nF\na\nb\n[f]\nc\n\n\nN");
  EXPECT_EQ(ElementText(u"sec", 3), u"c\n\n");
  const std::string saved = SaveXml();
  EXPECT_NE(saved.find("<sec><h>a</h><b>b</b><f>[f]</f></sec><sec><h>c</h><b></b><f></f></sec>"), std::string::npos)
      << saved;
}

TEST_F(XmlElements, ANameWithoutElementsNeedsAParent) {
  // The document has no x to stand beside and the request names no parent. The flags declared for
  // x then decide the outcome: 0 and 8 each fail with their own error, while 4 gets as far as the
  // DTD check.
  EXPECT_EQ(Insert(Request(u"x", 0), u"x"), 0);
  EXPECT_EQ(TakeError(), PublicError(0x3C06));
  ASSERT_EQ(LoadXml(WithFlags("x=8")), 1);
  EXPECT_EQ(Insert(Request(u"x", 0), u"x"), 0);
  EXPECT_EQ(TakeError(), PublicError(0xC05));
  // Under a parent it goes in, but the DTD has no place for it: refused, nothing changes.
  ASSERT_EQ(LoadXml(WithFlags("x=4")), 1);
  const std::string before = SaveXml();
  Log() = HostLog{};
  // A refusal by the DTD is no error: the answer is 1, the error code stays 0 and the host learns
  // of it by notification.
  EXPECT_EQ(Insert(Request(u"x", 0), u"x"), 1);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(Notified(QDN_XMLSTRUCTURECHANGED), 1);
  EXPECT_EQ(Plain(), u"T\nAB\nC\nH\nB\nF\nN");
  EXPECT_EQ(SaveXml(), before);
  EXPECT_EQ(Insert(Request(u"note", 0, u"doc", 1), u"second"), 1) << "note? holds one";
  EXPECT_EQ(SaveXml(), before);
}

TEST_F(XmlElements, AFailedConversionLeavesTheDomAndTheTextAsTheyWere) {
  const std::string before = SaveXml();
  EXPECT_EQ(Insert(Request(u"para", 1, nullptr, 0, 2), u"unconvertible"), 0);
  // PublicError splits the code into fields: 0x747 has 7 in its low six bits and 0x1D in the next
  // six, giving 0x00011D07.
  EXPECT_EQ(TakeError(), PublicError(0x740 | 7)) << "the filter module's status";
  EXPECT_EQ(Plain(), u"T\nAB\nC\nH\nB\nF\nN");
  EXPECT_EQ(SaveXml(), before);
  EXPECT_EQ(Xml(QDM_XMLISACTIVE), 1) << "nothing changed, so the binding stays";
}

TEST_F(XmlElements, AnXmlFileIsNotInsertedIntoAnotherDocument) {
  const std::string before = SaveXml();
  LoadSaveRequest request{};
  request.caller_version = 3405;
  request.file = UINT64_MAX;
  request.format = 12;
  request.flags = QDLS_INSERT;
  request.memory = reinterpret_cast<ULONGLONG>(kXmlDoc);
  EXPECT_EQ(SendMessageW(editor_, QDM_LOAD, 0, reinterpret_cast<LPARAM>(&request)), 0);
  EXPECT_EQ(TakeError(), PublicError(44224));
  EXPECT_EQ(Plain(), u"T\nAB\nC\nH\nB\nF\nN");
  EXPECT_EQ(SaveXml(), before);
}

TEST_F(XmlElements, RemovalTakesTheTextWithOneParagraphMark) {
  Select(3, 3);  // in "AB"
  Log() = HostLog{};
  // Number 0 picks the para holding the caret, so "AB" goes together with the mark after it.
  EXPECT_EQ(Remove(Request(u"para", 0)), 2);
  EXPECT_EQ(Plain(), u"T\nC\nH\nB\nF\nN");
  EXPECT_GE(Notified(QDN_CONTENTCHANGED), 1);
  EXPECT_EQ(Remove(Request(u"note", 1)), 2);
  EXPECT_EQ(Plain(), u"T\nC\nH\nB\nF") << "the last element takes the mark before it";
  // With the note gone, sec is the last element: its three paragraphs go along with the mark after
  // "C".
  EXPECT_EQ(Remove(Request(u"sec", 1)), 2);
  EXPECT_EQ(Plain(), u"T\nC");
  EXPECT_EQ(ElementText(u"para", 1), u"C");
  const std::string saved = SaveXml();
  EXPECT_NE(saved.find("<doc><title>T</title><para>C</para></doc>"), std::string::npos) << saved;
  // What the DTD needs stays.
  Log() = HostLog{};
  EXPECT_EQ(Remove(Request(u"para", 1)), 1);
  EXPECT_EQ(Remove(Request(u"title", 1)), 1);
  EXPECT_EQ(Notified(QDN_XMLSTRUCTURECHANGED), 2);
  EXPECT_EQ(Plain(), u"T\nC");
  EXPECT_EQ(SaveXml(), saved);
  // An element that does not exist is a failed request with an error, unlike the two refusals
  // above.
  EXPECT_EQ(Remove(Request(u"para", 5)), 0);
  EXPECT_EQ(TakeError(), PublicError(0xA5C2));
}

TEST_F(XmlElements, EditsInTheTextReachTheDomBeforeAStructuralChange) {
  Select(5, 5);
  Type(u"x");  // "xC"
  // The typed x is so far an edit in the window. Unless it is written to the DOM first, para 2
  // would still read "C" there after the insertion.
  EXPECT_EQ(Insert(Request(u"para", 2, nullptr, 0, 2), u"D"), 2);
  EXPECT_EQ(Plain(), u"T\nAB\nxC\nD\nH\nB\nF\nN");
  EXPECT_EQ(ElementText(u"para", 2), u"xC");
  EXPECT_EQ(ElementText(u"para", 3), u"D");
}

}  // namespace
}  // namespace qdtest
