// The XML DOM document object: creation of nodes, lookups by tag name, loading through
// libxml2, validation against the document's DTD and saving into a stream.
#include <libxml/parser.h>
#include <libxml/valid.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <atomic>
#include <cstring>

#include "kernel/unicode_text.h"
#include "ole/xml_dom.h"
#include "qdwin/kernel.h"

namespace qdwin::ole {
namespace {

// No network, entities expanded, CDATA sections read as text, no messages on stderr.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOCDATA | XML_PARSE_NODICT |
                              XML_PARSE_DTDLOAD | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

bool IsIid(REFIID a, const IID& b) { return IsEqualGUID(&a, &b) != FALSE; }

// Null and empty text count as blank. Only the four XML white space characters do so otherwise, so
// a no-break space keeps its text node.
bool IsBlank(const xmlChar* text) {
  if (text == nullptr) return true;
  for (; *text != 0; ++text) {
    if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
  }
  return true;
}

// Text nodes of white space only (indentation) are no text of the document.
void DropBlankText(xmlNodePtr node) {
  xmlNodePtr child = node->children;
  while (child != nullptr) {
    // The sibling is read first because the child may be freed below. Unlinking must come before
    // freeing, since xmlFreeNode does not repair the links of the neighbours.
    xmlNodePtr next = child->next;
    if (child->type == XML_TEXT_NODE && IsBlank(child->content)) {
      xmlUnlinkNode(child);
      xmlFreeNode(child);
    } else if (child->type == XML_ELEMENT_NODE) {
      DropBlankText(child);
    }
    child = next;
  }
}

// Walks depth first, adding a parent before its descendants, so the result is in document order.
// The start node itself is never added. For "b" in <a><b/><c><b/></c></a>, the direct child comes
// first and the one inside c second; "*" takes every element.
void CollectElements(xmlNodePtr node, const std::string& name, std::vector<xmlNodePtr>* found) {
  for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_ELEMENT_NODE) continue;
    if (name == "*" || NodeName(child) == name) found->push_back(child);
    CollectElements(child, name, found);
  }
}

// libxml2 ends its messages with a line break, which is cut off here; a null message gives an
// empty reason.
std::u16string Reason(const char* message) {
  std::string text = message != nullptr ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return kernel::FromUtf8(text);
}

// UTF-16 units from the start of the source up to a 1-based line and column.
LONG FilePosition(const std::string& source, int line, int column) {
  if (line < 1) return 0;
  size_t at = 0;
  for (int l = 1; l < line && at < source.size(); ++l) {
    const size_t end = source.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (column > 1) at = std::min(source.size(), at + static_cast<size_t>(column - 1));
  return static_cast<LONG>(kernel::FromUtf8(std::string_view(source).substr(0, at)).size());
}

// Swallows the text that libxml2 would report during validation; validate reads the error from
// xmlGetLastError instead.
void SilentValidityMessage(void*, const char*, ...) {}

// One object plays three parts: the COM document, the owner that node wrappers refer to, and the
// node handle of the document node itself. The shared node methods work on node_, which therefore
// has to follow tree_.doc whenever the tree changes; Replace is the one place that sets both.
// Loads go through Parse, and output goes through Serialise.
class XmlDocumentObject final : public IXMLDOMDocument2, public IPersistStreamInit, public XmlDocumentCore,
                                public XmlNodeHandle {
 public:
  // The handle starts with a null node; Reset then builds an empty document and points node_ at
  // it, so the node methods have a node from the start.
  XmlDocumentObject() : XmlNodeHandle(this, nullptr) { Reset(); }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // IUnknown is answered through the IXMLDOMDocument2 base whichever interface is asked, so the
    // identity pointer stays the same, as COM requires.
    if (IsIid(iid, IID_IUnknown) || IsIid(iid, IID_IXMLDOMNode) || IsIid(iid, IID_IXMLDOMDocument) ||
        IsIid(iid, IID_IXMLDOMDocument2)) {
      *object = static_cast<IXMLDOMDocument2*>(this);
    } else if (IsIid(iid, IID_IPersistStreamInit)) {
      *object = static_cast<IPersistStreamInit*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // Node wrappers count on the same counter as outside callers, so the document and its trees live
  // until the last of either lets go.
  ULONG AddDocumentRef() override { return AddRef(); }
  ULONG ReleaseDocumentRef() override { return Release(); }
  IXMLDOMNode* DocumentNode() override {
    AddRef();
    return static_cast<IXMLDOMDocument2*>(this);
  }

  QDWIN_XML_NODE_METHODS

  HRESULT get_documentElement(IXMLDOMElement** element) override {
    // A document just created or reset has no root element, and WrapOut then answers S_FALSE with
    // null.
    return WrapOut(this, xmlDocGetRootElement(tree_.doc), element);
  }
  HRESULT createElement(BSTR name, IXMLDOMElement** element) override {
    if (element == nullptr) return E_POINTER;
    *element = nullptr;
    const std::string utf8 = BstrToUtf8(name);
    if (utf8.empty()) return E_INVALIDARG;
    xmlNodePtr node = xmlNewDocNode(tree_.doc, nullptr, reinterpret_cast<const xmlChar*>(utf8.c_str()), nullptr);
    if (node == nullptr) return E_OUTOFMEMORY;
    // The new node has no parent, so freeing the document tree would not reach it. The loose list
    // takes ownership until the node is inserted.
    MarkLoose(node);
    *element = WrapNode(this, node);
    return S_OK;
  }
  HRESULT createDocumentFragment(IXMLDOMDocumentFragment** fragment) override {
    if (fragment == nullptr) return E_POINTER;
    xmlNodePtr node = xmlNewDocFragment(tree_.doc);
    if (node == nullptr) return E_OUTOFMEMORY;
    MarkLoose(node);
    *fragment = WrapNode(this, node);
    return S_OK;
  }
  HRESULT createTextNode(BSTR data, IXMLDOMText** text) override {
    if (text == nullptr) return E_POINTER;
    xmlNodePtr node = xmlNewDocText(tree_.doc, reinterpret_cast<const xmlChar*>(BstrToUtf8(data).c_str()));
    if (node == nullptr) return E_OUTOFMEMORY;
    MarkLoose(node);
    IXMLDOMNode* wrapped = WrapNode(this, node);
    // QueryInterface adds the caller's reference and the Release below drops the one from
    // WrapNode. If the interface is refused, only the wrapper goes; the node stays in the loose
    // list.
    const HRESULT hr = wrapped->QueryInterface(IID_IXMLDOMText, reinterpret_cast<void**>(text));
    wrapped->Release();
    return hr;
  }
  HRESULT getElementsByTagName(BSTR name, IXMLDOMNodeList** list) override {
    std::vector<xmlNodePtr> found;
    // The search starts at the document node, so the root element can match too.
    CollectElements(node_, BstrToUtf8(name), &found);
    return NewNodeList(this, std::move(found), list);
  }
  HRESULT get_parseError(IXMLDOMParseError** error) override { return NewParseErrorObject(parse_error_, error); }

  HRESULT load(VARIANT source, VARIANT_BOOL* loaded) override {
    if (loaded != nullptr) *loaded = VARIANT_FALSE;
    std::string bytes;
    std::u16string url;
    if (source.vt == VT_BSTR) {
      // The length comes from the BSTR, not from a terminator; a null BSTR has length 0 and gives
      // an empty name.
      url.assign(source.bstrVal != nullptr ? source.bstrVal : u"", SysStringLen(source.bstrVal));
      if (!ReadFileBytes(url, &bytes)) {
        // A file that cannot be opened also replaces the current document with an empty one and
        // records the error. An unsupported variant type, by contrast, returns E_INVALIDARG and
        // leaves the document as it was.
        Fail(url, 1, u"The file cannot be read.");
        return S_FALSE;
      }
    } else if ((source.vt == VT_UNKNOWN || source.vt == VT_DISPATCH) && source.punkVal != nullptr) {
      IStream* stream = nullptr;
      if (FAILED(source.punkVal->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream)))) return E_INVALIDARG;
      ReadStreamBytes(stream, &bytes);
      stream->Release();
    } else {
      return E_INVALIDARG;
    }
    const bool ok = Parse(bytes, url);
    // Malformed XML is no COM failure: the call returns S_FALSE and VARIANT_FALSE, and the details
    // wait in get_parseError.
    if (loaded != nullptr) *loaded = ok ? VARIANT_TRUE : VARIANT_FALSE;
    return ok ? S_OK : S_FALSE;
  }
  HRESULT loadXML(BSTR text, VARIANT_BOOL* loaded) override {
    std::string bytes = BstrToUtf8(text);
    // The text is UTF-16 already; a declared encoding would mislead the parser.
    const bool ok = Parse(bytes, std::u16string(), "UTF-8");
    if (loaded != nullptr) *loaded = ok ? VARIANT_TRUE : VARIANT_FALSE;
    return ok ? S_OK : S_FALSE;
  }
  HRESULT get_xml(BSTR* text) override {
    if (text == nullptr) return E_POINTER;
    const std::string bytes = Serialise();
    const std::u16string wide = kernel::FromUtf8(bytes);
    *text = SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
    return *text != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT validate(IXMLDOMParseError** error) override {
    XmlErrorData result;
    xmlDtdPtr internal = tree_.doc->intSubset;
    // A document with neither subset skips the check, so the code stays 0 and the answer is S_OK.
    if (internal != nullptr || tree_.doc->extSubset != nullptr) {
      // An external subset that was not read at load time is not fetched now.
      const xmlChar* system_id = internal != nullptr ? internal->SystemID : nullptr;
      const xmlChar* external_id = internal != nullptr ? internal->ExternalID : nullptr;
      // xmlValidateDocument loads an external subset itself when the identifiers are set and
      // extSubset is null, so they are hidden during the call.
      if (internal != nullptr && tree_.doc->extSubset == nullptr) {
        internal->SystemID = nullptr;
        internal->ExternalID = nullptr;
      }
      xmlValidCtxtPtr context = xmlNewValidCtxt();
      if (context == nullptr) return E_OUTOFMEMORY;
      context->error = &SilentValidityMessage;
      context->warning = &SilentValidityMessage;
      // The last error is kept per thread by libxml2; clearing it stops an earlier, unrelated
      // error from being reported as this validation's.
      xmlResetLastError();
      const int valid = xmlValidateDocument(context, tree_.doc);
      xmlFreeValidCtxt(context);
      // The tree owns these strings and Serialise writes them into the DOCTYPE, so they are put
      // back after the check.
      if (internal != nullptr) {
        internal->SystemID = system_id;
        internal->ExternalID = external_id;
      }
      if (valid == 0) {
        const xmlError* last = xmlGetLastError();
        // The code doubles as the failure flag for the return value, so an invalid document needs
        // a nonzero one even when libxml2 gives none.
        result.code = last != nullptr && last->code != 0 ? last->code : XML_ERR_INTERNAL_ERROR;
        result.line = last != nullptr ? last->line : 0;
        result.reason = Reason(last != nullptr ? last->message : "The document does not validate.");
        result.url = url_;
      }
      xmlResetLastError();
    }
    // The result goes only to the caller; parse_error_ still describes the last load.
    if (error == nullptr) return result.code == 0 ? S_OK : S_FALSE;
    NewParseErrorObject(result, error);
    return result.code == 0 ? S_OK : S_FALSE;
  }

  HRESULT GetClassID(CLSID* clsid) override {
    if (clsid == nullptr) return E_POINTER;
    *clsid = CLSID_DOMDocument;
    return S_OK;
  }
  HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
  HRESULT Load(IStream* stream) override {
    if (stream == nullptr) return E_POINTER;
    std::string bytes;
    ReadStreamBytes(stream, &bytes);
    // Unlike load, this persistence method reports malformed XML as a failing HRESULT.
    return Parse(bytes, std::u16string()) ? S_OK : E_FAIL;
  }
  HRESULT Save(IStream* stream, BOOL clear_dirty) override {
    if (stream == nullptr) return E_POINTER;
    const std::string bytes = Serialise();
    ULONG written = 0;
    const HRESULT hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    // A stream that succeeds but takes fewer bytes than offered counts as a failure, since the
    // saved XML would be cut short.
    if (FAILED(hr) || written != bytes.size()) return FAILED(hr) ? hr : E_FAIL;
    if (clear_dirty) dirty_ = false;
    return S_OK;
  }
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
    if (size == nullptr) return E_POINTER;
    // Builds the whole output just to count its bytes, which makes the size the one Save would
    // write for the present tree.
    size->QuadPart = Serialise().size();
    return S_OK;
  }
  HRESULT InitNew() override {
    Reset();
    return S_OK;
  }

 private:
  // Private, so the object can end only through Release. Retired trees need freeing as well as the
  // current one, each with its loose nodes.
  ~XmlDocumentObject() {
    for (XmlTree& old : retired_) FreeXmlTree(&old);
    FreeXmlTree(&tree_);
  }

  // The old tree is kept until the document goes: nodes of it may still be referenced.
  void Replace(xmlDocPtr doc) {
    // The move takes the loose list along with its tree, and the assignment below starts a fresh
    // one. Each replacement adds a retired tree: after two loads the object holds three trees,
    // namely the initial empty one, the first load's and the current one.
    if (tree_.doc != nullptr) retired_.push_back(std::move(tree_));
    tree_ = XmlTree{};
    tree_.doc = doc;
    node_ = reinterpret_cast<xmlNodePtr>(doc);
    dirty_ = false;
  }
  void Reset() {
    Replace(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
    parse_error_ = XmlErrorData{};
    url_.clear();
  }
  void Fail(const std::u16string& url, LONG code, const std::u16string& reason) {
    // Reset comes first because it clears the error record that the next lines fill in.
    Reset();
    parse_error_.code = code;
    parse_error_.reason = reason;
    parse_error_.url = url;
  }

  // Builds the new tree fully before touching the current one. Success swaps it in and clears the
  // error; failure leaves an empty document with the error record set. A given encoding overrides
  // the one declared in the bytes, and null lets the parser detect it.
  bool Parse(const std::string& bytes, const std::u16string& url, const char* encoding = nullptr) {
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context == nullptr) {
      Fail(url, XML_ERR_NO_MEMORY, u"Out of memory.");
      return false;
    }
    // The URL serves as the base against which a relative DTD reference is resolved; text and
    // stream loads have none, so the parser gets null.
    const std::string url_utf8 = kernel::ToUtf8(url);
    xmlDocPtr doc = xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()),
                                      url_utf8.empty() ? nullptr : url_utf8.c_str(), encoding, kParseOptions);
    const bool well_formed = doc != nullptr && context->wellFormed != 0;
    XmlErrorData error;
    if (!well_formed) {
      // The error belongs to the parser context, so its fields are copied out before the context
      // is freed.
      const xmlError* last = xmlCtxtGetLastError(context);
      error.code = last != nullptr && last->code != 0 ? last->code : XML_ERR_DOCUMENT_EMPTY;
      error.line = last != nullptr ? last->line : 0;
      error.line_position = last != nullptr ? last->int2 : 0;
      error.file_position = FilePosition(bytes, error.line, error.line_position);
      error.reason = Reason(last != nullptr ? last->message : "The document is empty.");
      error.url = url;
    }
    xmlFreeParserCtxt(context);
    if (!well_formed) {
      if (doc != nullptr) xmlFreeDoc(doc);
      Fail(url, error.code, error.reason);
      // Fail stores only code, reason and URL, so the full record with line and positions is
      // written over it afterwards.
      parse_error_ = error;
      return false;
    }
    // The cast works because xmlDoc begins with the same link fields as xmlNode, including type
    // and children.
    DropBlankText(reinterpret_cast<xmlNodePtr>(doc));
    Replace(doc);
    parse_error_ = XmlErrorData{};
    url_ = url;
    return true;
  }

  std::string Serialise() {
    xmlChar* memory = nullptr;
    int size = 0;
    // The bytes are UTF-8 and the XML declaration names that encoding. libxml2 allocates the
    // buffer, so it is returned through xmlFree after the copy.
    xmlDocDumpMemoryEnc(tree_.doc, &memory, &size, "UTF-8");
    std::string bytes(reinterpret_cast<const char*>(memory), static_cast<size_t>(size > 0 ? size : 0));
    xmlFree(memory);
    return bytes;
  }

  static bool ReadFileBytes(const std::u16string& name, std::string* bytes) {
    HANDLE file = CreateFileW(reinterpret_cast<LPCWSTR>(name.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes->append(buffer, read);
    CloseHandle(file);
    return true;
  }
  // Reads from the stream's present position without rewinding. S_FALSE passes SUCCEEDED, so a
  // short last chunk is kept: 5000 bytes from an HGlobalStream arrive as 4096, then 904 with
  // S_FALSE, and the next read of 0 ends the loop.
  static void ReadStreamBytes(IStream* stream, std::string* bytes) {
    char buffer[4096];
    ULONG read = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof(buffer), &read)) && read > 0) bytes->append(buffer, read);
  }

  ULONG references_ = 1;  // the DOM is used on one thread only
  std::vector<XmlTree> retired_;
  // Code 0 means that the last load succeeded or that the document was reset.
  XmlErrorData parse_error_;
  std::u16string url_;
  bool dirty_ = false;
};

}  // namespace

HRESULT CreateXmlDocumentObject(REFIID iid, void** object) {
  auto* document = new XmlDocumentObject();
  // The new object holds one reference and a successful query adds the caller's. The Release below
  // leaves exactly that one, or destroys the document when the interface is not supported.
  const HRESULT hr = document->QueryInterface(iid, object);
  document->Release();
  return hr;
}

}  // namespace qdwin::ole

// In C++ a const object at namespace scope is otherwise private to its source file; the linkage
// and visibility given here let other modules link to these identifiers. They are compared by
// value, so a changed byte makes QueryInterface refuse callers that use the former one.
#define QD_XML_IID(name, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7) \
  QDWIN_EXTERN_C __attribute__((visibility("default"))) const IID name = {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}}
QD_XML_IID(CLSID_DOMDocument, 0xF6D90F11, 0x9C73, 0x11D3, 0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4);
QD_XML_IID(IID_IXMLDOMNode, 0x2933BF80, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
QD_XML_IID(IID_IXMLDOMDocument, 0x2933BF81, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
QD_XML_IID(IID_IXMLDOMNodeList, 0x2933BF82, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
QD_XML_IID(IID_IXMLDOMDocumentFragment, 0x3EFAA413, 0x272F, 0x11D2, 0x83, 0x6F, 0x00, 0x00, 0xF8, 0x7A, 0x77, 0x82);
QD_XML_IID(IID_IXMLDOMElement, 0x2933BF86, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
QD_XML_IID(IID_IXMLDOMText, 0x2933BF87, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
QD_XML_IID(IID_IXMLDOMDocument2, 0x2933BF95, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
QD_XML_IID(IID_IXMLDOMParseError, 0x3EFAA426, 0x272F, 0x11D2, 0x83, 0x6F, 0x00, 0x00, 0xF8, 0x7A, 0x77, 0x82);
QD_XML_IID(IID_IPersistStreamInit, 0x7FD52380, 0x4E07, 0x101B, 0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13);
#undef QD_XML_IID
