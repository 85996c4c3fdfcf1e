/* The XML DOM reached through COM: a document class created with CoCreateInstance and the
 * node, text, node list and parse error objects it hands out.
 *
 * Only the methods the component and its XML filter module call are offered, so the
 * interface tables are shorter than a full DOM's. Parsing never touches the network,
 * expands entities, reads CDATA sections as text and drops text nodes of white space
 * only. Lengths and positions of text count UTF-16 units. A document without a DTD
 * validates. */
#ifndef QDWIN_MSXML_H
#define QDWIN_MSXML_H

#include "qdwin/ole.h"

typedef SHORT VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

typedef enum tagDOMNodeType {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_ENTITY_REFERENCE = 5,
  NODE_ENTITY = 6,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
  NODE_DOCUMENT_TYPE = 10,
  NODE_DOCUMENT_FRAGMENT = 11,
  NODE_NOTATION = 12
} DOMNodeType;

QDWIN_BEGIN_DECLS
QDWIN_DATA const CLSID CLSID_DOMDocument;
QDWIN_DATA const IID IID_IXMLDOMNode;
QDWIN_DATA const IID IID_IXMLDOMDocument;
QDWIN_DATA const IID IID_IXMLDOMDocument2;
QDWIN_DATA const IID IID_IXMLDOMText;
QDWIN_DATA const IID IID_IXMLDOMElement;
QDWIN_DATA const IID IID_IXMLDOMDocumentFragment;
QDWIN_DATA const IID IID_IXMLDOMNodeList;
QDWIN_DATA const IID IID_IXMLDOMParseError;
QDWIN_DATA const IID IID_IPersistStreamInit;
QDWIN_END_DECLS

#ifdef __cplusplus

struct IXMLDOMNodeList;

/* Walks answer S_FALSE with a null node where there is no such node. */
struct IXMLDOMNode : IUnknown {
  virtual HRESULT get_nodeType(DOMNodeType* type) = 0;
  virtual HRESULT get_nodeName(BSTR* name) = 0;
  virtual HRESULT get_nodeValue(VARIANT* value) = 0;
  /* Text nodes only: a VT_BSTR value replaces the data, the node stays where it is. */
  virtual HRESULT put_nodeValue(VARIANT value) = 0;
  virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
  virtual HRESULT get_childNodes(IXMLDOMNodeList** children) = 0;
  virtual HRESULT get_firstChild(IXMLDOMNode** child) = 0;
  virtual HRESULT get_lastChild(IXMLDOMNode** child) = 0;
  virtual HRESULT get_previousSibling(IXMLDOMNode** sibling) = 0;
  virtual HRESULT get_nextSibling(IXMLDOMNode** sibling) = 0;
  /* A fragment given as the new node gives up its children, which move in its place. */
  virtual HRESULT insertBefore(IXMLDOMNode* node, VARIANT reference, IXMLDOMNode** inserted) = 0;
  /* The node leaves the tree but lives on while referenced, and can be inserted again. */
  virtual HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** removed) = 0;
  virtual HRESULT appendChild(IXMLDOMNode* node, IXMLDOMNode** appended) = 0;
  virtual HRESULT hasChildNodes(VARIANT_BOOL* has) = 0;
  /* The text of the subtree, joined. */
  virtual HRESULT get_text(BSTR* text) = 0;
  /* Replaces the children by one text node holding the text (an empty one for ""). */
  virtual HRESULT put_text(BSTR text) = 0;
};

struct IXMLDOMText : IXMLDOMNode {
  virtual HRESULT get_data(BSTR* data) = 0;
  virtual HRESULT put_data(BSTR data) = 0;
  virtual HRESULT get_length(LONG* length) = 0;
};

/* Elements and fragments add nothing the component calls. */
typedef IXMLDOMNode IXMLDOMElement;
typedef IXMLDOMNode IXMLDOMDocumentFragment;

/* A list taken when it is asked for; items are 0-based. */
struct IXMLDOMNodeList : IUnknown {
  virtual HRESULT get_item(LONG index, IXMLDOMNode** item) = 0;
  virtual HRESULT get_length(LONG* length) = 0;
};

/* errorCode 0: no error. filepos counts UTF-16 units from the start of the source. */
struct IXMLDOMParseError : IUnknown {
  virtual HRESULT get_errorCode(LONG* code) = 0;
  virtual HRESULT get_url(BSTR* url) = 0;
  virtual HRESULT get_reason(BSTR* reason) = 0;
  virtual HRESULT get_srcText(BSTR* text) = 0;
  virtual HRESULT get_line(LONG* line) = 0;
  virtual HRESULT get_linepos(LONG* position) = 0;
  virtual HRESULT get_filepos(LONG* position) = 0;
};

struct IXMLDOMDocument : IXMLDOMNode {
  virtual HRESULT get_documentElement(IXMLDOMElement** element) = 0;
  virtual HRESULT createElement(BSTR name, IXMLDOMElement** element) = 0;
  virtual HRESULT createDocumentFragment(IXMLDOMDocumentFragment** fragment) = 0;
  virtual HRESULT createTextNode(BSTR data, IXMLDOMText** text) = 0;
  virtual HRESULT getElementsByTagName(BSTR name, IXMLDOMNodeList** list) = 0;
  /* The parse error of the last load. */
  virtual HRESULT get_parseError(IXMLDOMParseError** error) = 0;
  /* From a file name (VT_BSTR) or a stream (VT_UNKNOWN holding an IStream). On failure the
   * document is empty and its parse error tells why; the answer is S_FALSE. */
  virtual HRESULT load(VARIANT source, VARIANT_BOOL* loaded) = 0;
  virtual HRESULT loadXML(BSTR text, VARIANT_BOOL* loaded) = 0;
  virtual HRESULT get_xml(BSTR* text) = 0;
};

struct IXMLDOMDocument2 : IXMLDOMDocument {
  /* Against the document's DTD as it stands now. */
  virtual HRESULT validate(IXMLDOMParseError** error) = 0;
};

struct IPersist : IUnknown {
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
};

/* Save writes the document as UTF-8 with an XML declaration. */
struct IPersistStreamInit : IPersist {
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* stream) = 0;
  virtual HRESULT Save(IStream* stream, BOOL clear_dirty) = 0;
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* size) = 0;
  virtual HRESULT InitNew() = 0;
};

#endif /* __cplusplus */

#endif
