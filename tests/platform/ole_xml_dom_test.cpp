// The XML DOM document class: creation through the class registry, loading with its parse
// rules, walks, text in UTF-16 units, structural changes, validation and saving to a
// stream on global memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qdwin/kernel.h"
#include "qdwin/msxml.h"
#include "qdwin/test_ole.h"

namespace qdtest {
namespace {

// Takes over the string and frees it. The length comes from the BSTR itself, so nulls inside would
// be kept, and a null BSTR counts as length 0 and gives an empty string.
std::u16string Take(BSTR text) {
  std::u16string result(text != nullptr ? text : u"", SysStringLen(text));
  SysFreeString(text);
  return result;
}

// Gives each test a fresh, empty document in an initialised COM. The helpers return plain strings,
// nodes and codes, so the tests need little of the reference counting themselves; only nodes from
// Element have to be released by the caller.
class XmlDom : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                               reinterpret_cast<void**>(&doc)),
              S_OK);
  }
  // The document goes before COM is closed. A test that gives up its document early sets the
  // pointer to null to prevent a second release.
  void TearDown() override {
    if (doc != nullptr) doc->Release();
    CoUninitialize();
  }
  // Starts from false, so a load that never writes its answer counts as failed. VARIANT_TRUE is
  // -1, which is why the result is compared with the constant and not with 1 or true.
  bool Load(const char16_t* text) {
    BSTR source = SysAllocString(text);
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->loadXML(source, &ok);
    SysFreeString(source);
    return ok == VARIANT_TRUE;
  }
  // Text nodes in elements, in document order, as parent:text lines.
  std::u16string Walk(IXMLDOMNode* node) {
    std::u16string out;
    DOMNodeType type{};
    node->get_nodeType(&type);
    // Only text nodes add a line; elements, comments and the document itself just lead on to their
    // children. The parent is asked for its name because a text node has none of its own worth
    // showing.
    if (type == NODE_TEXT) {
      IXMLDOMNode* parent = nullptr;
      node->get_parentNode(&parent);
      BSTR name = nullptr;
      parent->get_nodeName(&name);
      parent->Release();
      VARIANT value{};
      node->get_nodeValue(&value);
      out += Take(name) + u":" + std::u16string(value.bstrVal, SysStringLen(value.bstrVal)) + u"\n";
      // Frees the BSTR inside the variant, after its characters were copied into the line.
      VariantClear(&value);
    }
    // Stays null for a node without children, and the loop is then skipped.
    IXMLDOMNode* child = nullptr;
    node->get_firstChild(&child);
    while (child != nullptr) {
      out += Walk(child);
      // The sibling is fetched while the child is still held; released first, the child could no
      // longer be asked.
      IXMLDOMNode* next = nullptr;
      child->get_nextSibling(&next);
      child->Release();
      child = next;
    }
    return out;
  }
  std::u16string All() { return Walk(doc); }
  // Finds the element by name and zero-based position in document order. The list is released
  // here, but the returned node carries its own reference, which the caller must release.
  IXMLDOMNode* Element(const char16_t* name, LONG index) {
    IXMLDOMNodeList* list = nullptr;
    BSTR tag = SysAllocString(name);
    doc->getElementsByTagName(tag, &list);
    SysFreeString(tag);
    IXMLDOMNode* item = nullptr;
    list->get_item(index, &item);
    list->Release();
    return item;
  }
  // Returns 0 for a valid document and the parser's error code otherwise. The -1 it starts with is
  // no success either, so an error object that writes nothing makes the test fail.
  LONG Validate() {
    IXMLDOMDocument2* doc2 = nullptr;
    EXPECT_EQ(doc->QueryInterface(IID_IXMLDOMDocument2, reinterpret_cast<void**>(&doc2)), S_OK);
    IXMLDOMParseError* error = nullptr;
    doc2->validate(&error);
    doc2->Release();
    LONG code = -1;
    error->get_errorCode(&code);
    error->Release();
    return code;
  }
  IXMLDOMDocument* doc = nullptr;
};

// The DTD wants one title, one or more paras and at most one note, in that order. The body adds
// what the loader has to treat specially: an entity, a CDATA section, a comment and the blank text
// between elements.
constexpr const char16_t* kDoc =
    u"<?xml version=\"1.0\"?>\n"
    u"<!DOCTYPE doc [<!ELEMENT doc (title, para+, note?)> <!ELEMENT title (#PCDATA)>"
    u" <!ELEMENT para (#PCDATA)> <!ELEMENT note (#PCDATA)> <!ENTITY who \"World\">]>\n"
    u"<doc>\n  <title>T</title>\n  <para>A&who;</para>\n  <para><![CDATA[<C>]]></para>\n  <!-- c -->\n"
    u"  <note>N</note>\n</doc>\n";

TEST_F(XmlDom, ComInitialisationIsCountedPerThread) {
  EXPECT_EQ(QdTestComInitCount(), 1);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(QdTestComInitCount(), 2);
  CoUninitialize();
  EXPECT_EQ(QdTestComInitCount(), 1);
}

// Does not use the fixture, because the first call must run while COM is not initialised.
TEST(XmlDomClass, CreationNeedsComAndAKnownClass) {
  // A pointer that is not null, so the check after the failed call proves that the output was
  // cleared.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument, &object),
            CO_E_NOTINITIALIZED);
  EXPECT_EQ(object, nullptr);
  CoInitialize(nullptr);
  // An interface id stands in for a class id that nobody registered.
  EXPECT_EQ(CoCreateInstance(IID_IXMLDOMNode, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument, &object),
            REGDB_E_CLASSNOTREG);
  QdTestFailCoCreateInstance(TRUE);
  EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument, &object),
            REGDB_E_CLASSNOTREG);
  // The switch stays on until it is turned off, and would make later creations fail too.
  QdTestFailCoCreateInstance(FALSE);
  ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStreamInit, &object),
            S_OK);
  static_cast<IUnknown*>(object)->Release();
  CoUninitialize();
}

TEST_F(XmlDom, LoadExpandsEntitiesReadsCdataAsTextAndDropsBlankText) {
  ASSERT_TRUE(Load(kDoc));
  // The entity is joined with the text before it into one node, "AWorld". The CDATA section shows
  // up as ordinary text, while the comment and the blanks between elements leave no line.
  EXPECT_EQ(All(), u"title:T\npara:AWorld\npara:<C>\nnote:N\n");
  EXPECT_EQ(Validate(), 0);
}

TEST_F(XmlDom, TextLengthsCountUtf16Units) {
  ASSERT_TRUE(Load(u"<a>x\U0001F600\u00e9</a>"));
  IXMLDOMNode* a = Element(u"a", 0);
  IXMLDOMNode* text = nullptr;
  a->get_firstChild(&text);
  IXMLDOMText* t = nullptr;
  ASSERT_EQ(text->QueryInterface(IID_IXMLDOMText, reinterpret_cast<void**>(&t)), S_OK);
  LONG length = 0;
  t->get_length(&length);
  // The emoji lies outside the 16-bit range and takes a surrogate pair: 1 for x, 2 for the emoji
  // and 1 for the accented letter make 4.
  EXPECT_EQ(length, 4);
  BSTR data = nullptr;
  t->get_data(&data);
  EXPECT_EQ(Take(data), u"x\U0001F600\u00e9");
  void* element = nullptr;
  // A node answers only for interfaces of its own kind, so text refuses to be an element.
  EXPECT_EQ(text->QueryInterface(IID_IXMLDOMElement, &element), E_NOINTERFACE);
  t->Release();
  text->Release();
  a->Release();
}

TEST_F(XmlDom, MalformedInputKeepsItsParseError) {
  // The wrong end tag stands on the second line. The first line takes 6 characters with its
  // newline, so a file position above 6 lies past it.
  EXPECT_FALSE(Load(u"<doc>\n<a>x</b>\n</doc>"));
  IXMLDOMParseError* error = nullptr;
  ASSERT_EQ(doc->get_parseError(&error), S_OK);
  LONG code = 0, line = 0, position = 0, file_position = 0;
  error->get_errorCode(&code);
  error->get_line(&line);
  error->get_linepos(&position);
  error->get_filepos(&file_position);
  BSTR reason = nullptr;
  error->get_reason(&reason);
  EXPECT_NE(code, 0);
  EXPECT_EQ(line, 2);
  EXPECT_GT(position, 0);
  EXPECT_GT(file_position, 6);
  EXPECT_FALSE(Take(reason).empty());
  error->Release();
  // A failed load leaves no partly built tree behind.
  EXPECT_EQ(All(), u"");
}

TEST_F(XmlDom, RemovedNodesStayInsertableAndFragmentsGiveUpTheirChildren) {
  ASSERT_TRUE(Load(kDoc));
  IXMLDOMNode* root = Element(u"doc", 0);
  IXMLDOMNode* note = Element(u"note", 0);
  IXMLDOMNode* removed = nullptr;
  // The node comes back as a second reference to the same object. It can be released at once,
  // since note still holds the one from Element.
  ASSERT_EQ(root->removeChild(note, &removed), S_OK);
  removed->Release();
  EXPECT_EQ(All(), u"title:T\npara:AWorld\npara:<C>\n");
  EXPECT_EQ(Validate(), 0);  // note is optional
  // A second para after the first one, built in a fragment.
  IXMLDOMDocumentFragment* fragment = nullptr;
  ASSERT_EQ(doc->createDocumentFragment(&fragment), S_OK);
  IXMLDOMElement* para = nullptr;
  BSTR name = SysAllocString(u"para");
  doc->createElement(name, &para);
  SysFreeString(name);
  BSTR text = SysAllocString(u"B & <b>");
  // The text is taken literally and not parsed, so the ampersand and the brackets stay characters
  // and create no child element.
  para->put_text(text);
  SysFreeString(text);
  IXMLDOMNode* appended = nullptr;
  fragment->appendChild(para, &appended);
  appended->Release();
  // The new para is still in the fragment and not in the document, so index 1 is the CDATA para,
  // and the insertion lands between the two.
  IXMLDOMNode* second = Element(u"para", 1);
  VARIANT reference{};
  reference.vt = VT_UNKNOWN;
  // The variant only borrows the reference of second. It must not be cleared, because second is
  // released at the end of the test.
  reference.punkVal = second;
  // Inserting a fragment moves its children and not the fragment itself, which is left empty. The
  // output pointer may be null when the caller does not want the node back.
  ASSERT_EQ(root->insertBefore(fragment, reference, nullptr), S_OK);
  VARIANT_BOOL has = VARIANT_TRUE;
  fragment->hasChildNodes(&has);
  EXPECT_EQ(has, VARIANT_FALSE);
  // The note goes back at the end; a title at the end breaks the DTD.
  VARIANT none{};
  // An empty variant as the reference means the end of the child list.
  ASSERT_EQ(root->insertBefore(note, none, nullptr), S_OK);
  EXPECT_EQ(All(), u"title:T\npara:AWorld\npara:B & <b>\npara:<C>\nnote:N\n");
  EXPECT_EQ(Validate(), 0);
  IXMLDOMNode* title = Element(u"title", 0);
  // The title is already in the tree, so appending moves it behind the note, and the order that
  // the DTD asks for is broken.
  ASSERT_EQ(root->appendChild(title, nullptr), S_OK);
  EXPECT_NE(Validate(), 0);
  // A node cannot go under itself.
  EXPECT_EQ(title->appendChild(root, nullptr), E_INVALIDARG);
  for (IXMLDOMNode* n : {root, note, para, fragment, second, title}) n->Release();
}

TEST_F(XmlDom, WithoutADtdEveryDocumentValidates) {
  ASSERT_TRUE(Load(u"<a><b>1</b><b>2</b></a>"));
  EXPECT_EQ(Validate(), 0);
}

TEST_F(XmlDom, PutNodeValueKeepsTheNodeAndSaveWritesIntoAStream) {
  ASSERT_TRUE(Load(u"<a><b>1</b><c>2</c></a>"));
  IXMLDOMNode* b = Element(u"b", 0);
  IXMLDOMNode* text = nullptr;
  b->get_firstChild(&text);
  VARIANT value{};
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(u"x<y");
  ASSERT_EQ(text->put_nodeValue(value), S_OK);
  // Frees the test's own string; the saved text below still has the value, so the node does not
  // depend on it.
  VariantClear(&value);
  IXMLDOMNode* parent = nullptr;
  text->get_parentNode(&parent);
  IPersistStreamInit* persist = nullptr;
  ASSERT_EQ(doc->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)), S_OK);
  IStream* stream = nullptr;
  // FALSE keeps the memory block alive when the stream is released, so the test can read it
  // afterwards and must free it itself.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, FALSE, &stream), S_OK);
  ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
  ULARGE_INTEGER end{};
  // Moving by 0 from the current position only reports it, which is the number of bytes written.
  // The size of the block would not do, as it can be larger than its contents.
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &end);
  HGLOBAL block = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
  stream->Release();
  const std::string saved(static_cast<const char*>(GlobalLock(block)), end.QuadPart);
  GlobalUnlock(block);
  GlobalFree(block);
  // The angle bracket that was set as plain text has to be written escaped, or the saved file
  // would not parse again.
  EXPECT_NE(saved.find("<a><b>x&lt;y</b><c>2</c></a>"), std::string::npos) << saved;
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // output begins with a declaration, though the loaded text had none.
  EXPECT_EQ(saved.rfind("<?xml", 0), 0u);
  for (IUnknown* n : {static_cast<IUnknown*>(b), static_cast<IUnknown*>(text), static_cast<IUnknown*>(parent),
                      static_cast<IUnknown*>(persist)}) {
    n->Release();
  }
}

TEST_F(XmlDom, OneObjectStandsForOneNode) {
  ASSERT_TRUE(Load(u"<a><b>1</b><b>2</b></a>"));
  IXMLDOMNode* first = Element(u"b", 0);
  IXMLDOMNode* again = Element(u"b", 0);
  IXMLDOMNode* second = Element(u"b", 1);
  // Equal pointers let callers compare nodes by address. Each lookup still adds a reference of its
  // own, so the two objects here need four releases.
  EXPECT_EQ(first, again);
  EXPECT_NE(first, second);
  IXMLDOMNode* sibling = nullptr;
  first->get_nextSibling(&sibling);
  EXPECT_EQ(sibling, second);
  for (IXMLDOMNode* n : {first, again, second, sibling}) n->Release();
  // Released objects come back for the same node, still usable.
  IXMLDOMNode* later = Element(u"b", 1);
  BSTR text = nullptr;
  ASSERT_EQ(later->get_text(&text), S_OK);
  EXPECT_EQ(Take(text), u"2");
  later->Release();
}

TEST_F(XmlDom, NodesKeepTheirDocumentAlive) {
  ASSERT_TRUE(Load(u"<a><b>1</b></a>"));
  IXMLDOMNode* b = Element(u"b", 0);
  // Drops the only reference that the test has on the document, so from here on just the node b
  // can keep the tree alive.
  doc->Release();
  doc = nullptr;
  BSTR text = nullptr;
  ASSERT_EQ(b->get_text(&text), S_OK);
  EXPECT_EQ(Take(text), u"1");
  b->Release();
}

TEST_F(XmlDom, LoadsFromAStreamAndTheListPastItsEndFails) {
  const char bytes[] = "<r><i>1</i><i>2</i></r>";
  // One less than the array, since the terminating null is not part of the XML.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(bytes) - 1);
  std::memcpy(GlobalLock(block), bytes, sizeof(bytes) - 1);
  GlobalUnlock(block);
  IStream* stream = nullptr;
  // TRUE hands the block to the stream, which frees it with its last release; the test must not
  // free it.
  ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
  VARIANT source{};
  source.vt = VT_UNKNOWN;
  source.punkVal = stream;
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(doc->load(source, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  // The load has read what it needs by now. The variant only borrowed this reference, so it is not
  // cleared as well.
  stream->Release();
  IXMLDOMNodeList* list = nullptr;
  BSTR tag = SysAllocString(u"i");
  doc->getElementsByTagName(tag, &list);
  SysFreeString(tag);
  LONG length = 0;
  list->get_length(&length);
  EXPECT_EQ(length, 2);
  IXMLDOMNode* item = nullptr;
  // The two items have the indexes 0 and 1, so 2 is the first one past the end. The call must fail
  // and leave the pointer null.
  EXPECT_TRUE(FAILED(list->get_item(2, &item)));
  EXPECT_EQ(item, nullptr);
  list->Release();
}

}  // namespace
}  // namespace qdtest
