// The XML messages and the mode's message filter: counting, reading and replacing element
// text, the refused messages and formatting turned into changes of element styles.
#include <gtest/gtest.h>

#include <vector>

#include "tests/xml/xml_fixture.h"

namespace qdtest {
namespace {

// The strings QDM_GETSTYLE hands out: face, following style and parent names.
void FreeStrings(const uint8_t* d) {
  // The pointers are copied out with memcpy because the record is a plain byte array and offset 12
  // is not a multiple of the pointer size. SysFreeString accepts null, so a name that was not
  // filled in needs no check.
  for (size_t at : {12, 116, 148}) {
    BSTR text = nullptr;
    std::memcpy(&text, d + at, sizeof(text));
    SysFreeString(text);
  }
}

// Each test starts with kXmlDoc loaded and the mode active. A failed ASSERT here keeps the test
// body from running, so no test reports errors that only come from a missing document.
class XmlMessages : public XmlEditorTest {
 protected:
  void SetUp() override {
    XmlEditorTest::SetUp();
    ASSERT_EQ(LoadXml(kXmlDoc), 1);
    ASSERT_EQ(Xml(QDM_XMLISACTIVE), 1);
  }
};

TEST_F(XmlMessages, MessagesNeedTheModeAndKnownNames) {
  QDXMLELEMENTREQUEST r = Request(u"para");
  EXPECT_EQ(Xml(QDM_XMLGETELEMENTCOUNT, 0, reinterpret_cast<LPARAM>(&r)), 2);
  r = Request(u"doc");
  EXPECT_EQ(Xml(QDM_XMLGETELEMENTCOUNT, 0, reinterpret_cast<LPARAM>(&r)), 1);
  // The same name counted under the first "doc" gives 2 again, because both paragraphs lie inside
  // that element.
  r = Request(u"para", 0, u"doc", 1);
  EXPECT_EQ(Xml(QDM_XMLGETELEMENTCOUNT, 0, reinterpret_cast<LPARAM>(&r)), 2);
  // Names are compared with case: "para" was counted twice above, "Para" is unknown. The count is
  // 0 in that case, so the error code is what tells the reason.
  r = Request(u"Para");
  EXPECT_EQ(Xml(QDM_XMLGETELEMENTCOUNT, 0, reinterpret_cast<LPARAM>(&r)), 0);
  EXPECT_EQ(TakeError(), PublicError(QDERR_XML_UNKNOWN_ELEMENT));
  r = Request(u"para", 2, u"doc", 1);
  EXPECT_EQ(Xml(QDM_XMLGETELEMENTINDEX, 0, reinterpret_cast<LPARAM>(&r)), 2);
  // After closing, the request that gave 2 at the start gives 0, with a different error from the
  // one for an unknown name.
  SendMessageW(editor_, QDM_XMLCLOSE, 2, 0);
  r = Request(u"para");
  EXPECT_EQ(Xml(QDM_XMLGETELEMENTCOUNT, 0, reinterpret_cast<LPARAM>(&r)), 0);
  EXPECT_EQ(TakeError(), PublicError(QDERR_XML_NO_DOCUMENT));
}

TEST_F(XmlMessages, ElementTextIsReadAndReplacedPerTextNode) {
  EXPECT_EQ(ElementText(u"para", 2), u"C");
  EXPECT_EQ(ElementText(u"doc", 1), u"T\nAB\nC\nN") << "text nodes joined by character 10";
  QDXMLELEMENTREQUEST r = Request(u"para", 1);
  // Character 11 is dropped instead of splitting the text, so "new" and "one" join into one node.
  EXPECT_EQ(Xml(QDM_XMLSETELEMENTTEXT, reinterpret_cast<WPARAM>(u"new\x0Bone"), reinterpret_cast<LPARAM>(&r)), 1);
  EXPECT_EQ(Plain(), u"T\nnewone\nC\nN") << "a line break has no place in element text";
  EXPECT_EQ(ElementText(u"para", 1), u"newone");
  r = Request(u"doc", 1);
  // The element holds four text nodes and the new text has only one piece, so the call is refused
  // and the document stays as it was.
  EXPECT_EQ(Xml(QDM_XMLSETELEMENTTEXT, reinterpret_cast<WPARAM>(u"one line"), reinterpret_cast<LPARAM>(&r)), 0);
  EXPECT_EQ(TakeError(), PublicError(0xA5D0));
  EXPECT_EQ(Plain(), u"T\nnewone\nC\nN");
  // Four pieces match the four nodes in document order. The empty third piece empties the second
  // "para", which is saved as an element without text and not removed.
  EXPECT_EQ(Xml(QDM_XMLSETELEMENTTEXT, reinterpret_cast<WPARAM>(u"1\n2\n\n4"), reinterpret_cast<LPARAM>(&r)), 1);
  EXPECT_EQ(Plain(), u"1\n2\n\n4");
  const std::string saved = SaveXml();
  EXPECT_NE(saved.find("<title>1</title>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<para></para>"), std::string::npos) << saved;
}

TEST_F(XmlMessages, SelectAndFindWorkOnTheElementAtTheCaret) {
  QDXMLELEMENTREQUEST r = Request(u"para", 2);
  EXPECT_EQ(Xml(QDM_XMLSELECTELEMENT, 0, reinterpret_cast<LPARAM>(&r)), 1);
  DWORD start = 0, end = 0;
  SendMessageW(editor_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // In "T\nAB\nC\nN" the second paragraph's "C" sits at position 5, so the selection covers 5 to 6
  // and leaves out the line break.
  EXPECT_EQ(start, 5u);
  EXPECT_EQ(end, 6u);
  // The answer is the number of the named element around the selection, counted from 1: the second
  // "para", the first "doc". A 0 says the selection is not inside an element of that name.
  EXPECT_EQ(Xml(QDM_XMLFINDELEMENT, 0, reinterpret_cast<LPARAM>(u"para")), 2);
  EXPECT_EQ(Xml(QDM_XMLFINDELEMENT, 0, reinterpret_cast<LPARAM>(u"doc")), 1);
  EXPECT_EQ(Xml(QDM_XMLFINDELEMENT, 0, reinterpret_cast<LPARAM>(u"note")), 0);
}

TEST_F(XmlMessages, EveryRefusedMessageAnswersZeroAndChangesNothing) {
  const UINT refused[] = {
      12,   1158, 1177, 1178, 1181, 1182, 1199, 1200, 1202, 1208, 1217, 1230, 1231, 1233, 1237, 1241, 1250,
      1251, 1252, 1253, 1254, 1256, 1257, 1258, 1261, 1262, 1263, 1269, 1273, 1274, 1277, 1282, 1283, 1306,
      1307, 1332, 1359, 1369, 1624, 1627, 1628, 1630, 1634, 1637, 1638, 1639, 1641, 1645, 1647, 1649, 1655,
      1660, 1880, 1882, 1884, 1890, 1891, 1893, 1894, 1905, 1919, 1922, 1923, 1927, 1929, 1931, 1936, 1938,
      1952, 1954, 1955, 1956, 1957, 1962, 1964, 1965, 1968, 1972, 1974, 1976, 1977, 1978, 2003, 2008, 2019,
      2020, 2021, 2024, 2026, 2027, 2029, 2330, 2332, 2335, 2336, 2351, 2353, 2355,
  };
  // The fixed count makes a number lost or added by accident while editing the list fail at once.
  ASSERT_EQ(std::size(refused), 98u);
  // The whole document is saved before and after, so a change that leaves the plain text alone is
  // noticed too.
  const std::string before = SaveNative();
  // Parameters that would crash a handler that got them: the filter must stop each first.
  std::vector<uint8_t> junk(4096, 0x41);
  for (UINT message : refused) {
    EXPECT_EQ(SendMessageW(editor_, message, 1, reinterpret_cast<LPARAM>(junk.data())), 0) << message;
    EXPECT_EQ(TakeError(), PublicError(QDERR_XML_MODE_REFUSED)) << message;
  }
  QdTestPump();
  EXPECT_EQ(SaveNative(), before);
  EXPECT_EQ(Xml(QDM_XMLISACTIVE), 1);
}

TEST_F(XmlMessages, FormattingChangesTheStyleOfTheElementAtTheCaret) {
  Select(3, 3);  // in "AB"
  EXPECT_EQ(Xml(QDM_SETFONTNAME, 2000, 0), 1);
  uint8_t d[206] = {};
  // The record begins with its own size as a 16-bit value, which is written before each
  // QDM_GETSTYLE.
  const uint16_t size = 206;
  std::memcpy(d, &size, 2);
  ASSERT_EQ(Xml(QDM_GETSTYLE, reinterpret_cast<WPARAM>(u"para"), reinterpret_cast<LPARAM>(d)), 1);
  uint16_t twips = 0;
  std::memcpy(&twips, d + 20, 2);
  EXPECT_EQ(twips, 32000);
  // The strings are freed before the buffer is cleared for the next call, since the record holds
  // the only pointers to them.
  FreeStrings(d);
  // Alignment reaches every paragraph of the element name at once.
  EXPECT_EQ(Xml(QDM_SETPARAALIGNMENT, 3, 0), 1);
  std::memset(d, 0, sizeof(d));
  std::memcpy(d, &size, 2);
  ASSERT_EQ(Xml(QDM_GETSTYLE, reinterpret_cast<WPARAM>(u"para"), reinterpret_cast<LPARAM>(d)), 1);
  uint16_t alignment = 0;
  std::memcpy(&alignment, d + 38, 2);
  EXPECT_EQ(alignment, 3) << "the message's value goes into the style record as it is";
  FreeStrings(d);
  // The title answers 1 and not the 3 given to "para", so the change stayed with the element name
  // at the caret.
  Select(0, 0);  // in the title
  EXPECT_EQ(SendMessageW(editor_, QDM_GETPARAALIGNMENT, 0, 0), 1);
}

}  // namespace
}  // namespace qdtest
