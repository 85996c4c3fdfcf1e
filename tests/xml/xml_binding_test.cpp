// Binding a window to an XML DOM document through QDM_LOAD format 12: the mode's states,
// parse and validation errors, typing into elements and saving the DOM.
#include <gtest/gtest.h>

#include "tests/xml/xml_fixture.h"
#include "qdwin/test_ole.h"

namespace qdtest {
namespace {

// Drives the editor window through its XML messages and checks which condition a load leaves it
// in: a DOM bound to the text, no DOM, or only an error kept for collection. Valid XML binds,
// malformed XML answers 0 and leaves the old text alone, and XML that breaks its DTD still loads,
// but as plain text. The active query answers 1 for a bound DOM and 2 otherwise. A kept error is
// handed out once, so the order of reads, resets and loads within a test matters.
class XmlBinding : public XmlEditorTest {};

TEST_F(XmlBinding, ModeIsActiveOnlyWhileADomIsBound) {
  EXPECT_EQ(Xml(QDM_XMLISACTIVE), 2);
  ASSERT_EQ(LoadXml(kXmlDoc), 1);
  EXPECT_EQ(Plain(), u"T\nAB\nC\nN");
  EXPECT_EQ(Xml(QDM_XMLISACTIVE), 1);
  // The wParam decides what closing does: 1 leaves the DOM bound, 2 ends the binding. Both answer
  // 0, so only the active query tells them apart.
  EXPECT_EQ(Xml(QDM_XMLCLOSE, 1), 0);
  EXPECT_EQ(Xml(QDM_XMLISACTIVE), 1);
  EXPECT_EQ(Xml(QDM_XMLCLOSE, 2), 0);
  EXPECT_EQ(Xml(QDM_XMLISACTIVE), 2);
  EXPECT_EQ(Plain(), u"T\nAB\nC\nN") << "the text stays as an ordinary document";
  // Without settings the file is an ordinary document.
  ASSERT_EQ(LoadXml(kXmlDoc, false), 1);
  EXPECT_EQ(Plain(), u"T\nAB\nC\nN");
  EXPECT_EQ(Xml(QDM_XMLISACTIVE), 2);
}

TEST_F(XmlBinding, EachBindingHoldsOneComInitialisation) {
  const int before = QdTestComInitCount();
  ASSERT_EQ(LoadXml(kXmlDoc), 1);
  EXPECT_EQ(QdTestComInitCount(), before + 1);
  ASSERT_EQ(LoadXml(kXmlDoc), 1) << "a new load closes the old binding first";
  EXPECT_EQ(QdTestComInitCount(), before + 1);
  SendMessageW(editor_, QDM_XMLCLOSE, 2, 0);
  EXPECT_EQ(QdTestComInitCount(), before);
  ASSERT_EQ(LoadXml(kXmlDoc), 1);
  // Destroying the window while a DOM is bound must give the initialisation back too, with no
  // close message before it.
  DestroyWindow(editor_);
  editor_ = nullptr;
  EXPECT_EQ(QdTestComInitCount(), before);
}

TEST_F(XmlBinding, AMalformedFileKeepsItsParseErrorForOneRead) {
  SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"kept"));
  EXPECT_EQ(LoadXml("<doc>\n<title>T</titel>\n</doc>"), 0);
  EXPECT_EQ(TakeError(), 0u) << "status 16 is no error";
  EXPECT_EQ(Notified(QDN_XMLPARSEERROR), 1);
  EXPECT_EQ(Xml(QDM_XMLISACTIVE), 2);
  EXPECT_EQ(Plain(), u"kept");
  QDXMLPARSEERROR error{};
  ASSERT_EQ(Xml(QDM_XMLGETPARSEERROR, 0, reinterpret_cast<LPARAM>(&error)), 1);
  EXPECT_NE(error.code, 0);
  EXPECT_EQ(error.line, 2);
  EXPECT_GT(error.line_position, 0);
  EXPECT_NE(error.reason, nullptr);
  // The caller frees both strings. SysFreeString accepts null, so url needs no check.
  SysFreeString(error.reason);
  SysFreeString(error.url);
  // Filling the record with 0x5A proves that the second read itself clears it, padding included;
  // leftover zeros could otherwise pass the comparison.
  std::memset(&error, 0x5A, sizeof(error));
  EXPECT_EQ(Xml(QDM_XMLGETPARSEERROR, 0, reinterpret_cast<LPARAM>(&error)), 0);
  const QDXMLPARSEERROR zero{};
  EXPECT_EQ(std::memcmp(&error, &zero, sizeof(error)), 0);
  // The state is gone: a new XML load opens again.
  ASSERT_EQ(LoadXml(kXmlDoc), 1);
  EXPECT_EQ(Xml(QDM_XMLISACTIVE), 1);
}

TEST_F(XmlBinding, AStateKeptForItsErrorDoesNotBlockTheNextLoad) {
  EXPECT_EQ(LoadXml("<doc><a></doc>"), 0);
  // A reset frees the kept record; the next XML load is not refused as already open.
  ASSERT_EQ(SendMessageW(editor_, QDM_CLEARDOCUMENT, 0, 0), 1);
  QDXMLPARSEERROR error{};
  EXPECT_EQ(Xml(QDM_XMLGETPARSEERROR, 0, reinterpret_cast<LPARAM>(&error)), 0);
  EXPECT_EQ(LoadXml("<doc><a></doc>"), 0);
  // This load directly follows a failed one, with neither a read nor a reset between, so loading
  // itself must get past the kept error.
  ASSERT_EQ(LoadXml(kXmlDoc), 1);
  EXPECT_EQ(Xml(QDM_XMLISACTIVE), 1);
}

TEST_F(XmlBinding, ADocumentBreakingItsDtdLoadsAsText) {
  std::string invalid = kXmlDoc;
  // The 16 characters are the whole title element. The XML stays well formed but lacks the title
  // its DTD requires, so only validation can object.
  invalid.replace(invalid.find("<title>T</title>"), 16, "");
  ASSERT_EQ(LoadXml(invalid), 1);
  EXPECT_EQ(Plain(), u"AB\nC\nN");
  EXPECT_EQ(Notified(QDN_XMLSTRUCTURECHANGED), 1);
  EXPECT_EQ(Xml(QDM_XMLISACTIVE), 2);
  QDXMLPARSEERROR error{};
  ASSERT_EQ(Xml(QDM_XMLGETPARSEERROR, 0, reinterpret_cast<LPARAM>(&error)), 1) << "the validation error";
  EXPECT_NE(error.code, 0);
  SysFreeString(error.reason);
  SysFreeString(error.url);
  EXPECT_EQ(Xml(QDM_XMLGETPARSEERROR, 0, reinterpret_cast<LPARAM>(&error)), 0);
}

TEST_F(XmlBinding, TypingAtAnElementsEdgesJoinsItAndTheSaveWritesTheTexts) {
  ASSERT_EQ(LoadXml(kXmlDoc), 1);
  Select(2, 2);  // the first character of "AB"
  Type(u"x");
  Select(5, 5);  // right before the mark after "xAB"
  Type(u"y");
  EXPECT_EQ(Plain(), u"T\nxABy\nC\nN");
  const std::string saved = SaveXml();
  EXPECT_NE(saved.find("<para>xABy</para>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<title>T</title>"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<note>N</note>"), std::string::npos) << saved;
  EXPECT_EQ(ElementText(u"para", 1), u"xABy");
}

TEST_F(XmlBinding, SavingWithoutADomFails) {
  LoadSaveRequest request{};
  request.caller_version = 3405;
  request.file = UINT64_MAX;
  request.format = 12;
  EXPECT_EQ(SendMessageW(editor_, QDM_SAVE, 0, reinterpret_cast<LPARAM>(&request)), 0);
  EXPECT_EQ(TakeError(), PublicError(QDERR_XML_NOT_OPEN));
  EXPECT_EQ(LoadXml("<doc><a></doc>"), 0);  // a state with its error only
  EXPECT_EQ(SendMessageW(editor_, QDM_SAVE, 0, reinterpret_cast<LPARAM>(&request)), 0);
  EXPECT_EQ(TakeError(), PublicError(QDERR_XML_NOT_OPEN));
}

TEST_F(XmlBinding, ElementsAreStylesMirroringTheNesting) {
  ASSERT_EQ(LoadXml(kXmlDoc), 1);
  auto names = reinterpret_cast<HGLOBAL>(Xml(QDM_XMLGETELEMENTNAMES, 2));
  ASSERT_NE(names, nullptr);
  const auto* at = static_cast<const char16_t*>(GlobalLock(names));
  std::u16string listed;
  // Each name has its own terminator and an empty name ends the list, so the step is the length
  // plus one.
  for (; *at != 0; at += std::char_traits<char16_t>::length(at) + 1) listed += std::u16string(at) + u",";
  GlobalUnlock(names);
  GlobalFree(names);
  EXPECT_NE(listed.find(u"doc,title,para,note,"), std::u16string::npos) << std::string(listed.begin(), listed.end());
  // Style creation and deletion are the DOM's business now.
  EXPECT_EQ(SendMessageW(editor_, QDM_DELETESTYLE, 0, reinterpret_cast<LPARAM>(u"note")), 0);
  EXPECT_EQ(TakeError(), PublicError(QDERR_STYLE_XML_MODE));
}

}  // namespace
}  // namespace qdtest
