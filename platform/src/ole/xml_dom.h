// The XML DOM objects over libxml2. A node object wraps one xmlNode and holds a reference
// to its document, so no wrapper outlives the tree it points into. Nodes taken out of the
// tree (removed, replaced or never inserted) stay alive in the document's list of loose
// nodes until the document goes, and can be inserted again.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <vector>

#include "qdwin/msxml.h"

namespace qdwin::ole {

HRESULT CreateXmlDocumentObject(REFIID iid, void** object);

// The libxml2 tree with its loose nodes (roots of detached subtrees).
struct XmlTree {
  xmlDocPtr doc = nullptr;
  std::vector<xmlNodePtr> loose;
};
void FreeXmlTree(XmlTree* tree);

// The document's side of the node objects.
class XmlDocumentCore {
 public:
  virtual ULONG AddDocumentRef() = 0;
  virtual ULONG ReleaseDocumentRef() = 0;
  // The document object as a node (a new reference).
  virtual IXMLDOMNode* DocumentNode() = 0;
  XmlTree& tree() { return tree_; }
  void MarkLoose(xmlNodePtr node);
  void Unmark(xmlNodePtr node);

 protected:
  ~XmlDocumentCore() = default;
  XmlTree tree_;
};

// What every node object shares, reached from an interface pointer by dynamic_cast.
class XmlNodeHandle {
 public:
  XmlNodeHandle(XmlDocumentCore* owner, xmlNodePtr node) : owner_(owner), node_(node) {}
  XmlDocumentCore* owner() const { return owner_; }
  xmlNodePtr node() const { return node_; }

 protected:
  ~XmlNodeHandle() = default;
  XmlDocumentCore* owner_;
  xmlNodePtr node_;
};

XmlNodeHandle* HandleOf(IUnknown* object);

// The parse error record of a load or a validation.
struct XmlErrorData {
  LONG code = 0;
  LONG line = 0;
  LONG line_position = 0;
  LONG file_position = 0;
  std::u16string reason;
  std::u16string url;
};
HRESULT NewParseErrorObject(const XmlErrorData& data, IXMLDOMParseError** error);
HRESULT NewNodeList(XmlDocumentCore* owner, std::vector<xmlNodePtr> nodes, IXMLDOMNodeList** list);
// A new reference: the document object itself for the document node.
IXMLDOMNode* WrapNode(XmlDocumentCore* owner, xmlNodePtr node);
// S_FALSE with null when there is no node.
HRESULT WrapOut(XmlDocumentCore* owner, xmlNodePtr node, IXMLDOMNode** out);

BSTR Utf8ToBstr(const xmlChar* text);
std::string BstrToUtf8(BSTR text);
// The qualified name of an element, "#text" and the like for the other kinds.
std::string NodeName(xmlNodePtr node);

// The node methods, shared by the node and document objects.
namespace node_ops {
HRESULT GetType(xmlNodePtr node, DOMNodeType* type);
HRESULT GetName(xmlNodePtr node, BSTR* name);
HRESULT GetValue(xmlNodePtr node, VARIANT* value);
HRESULT PutValue(xmlNodePtr node, const VARIANT& value);
HRESULT InsertBefore(XmlDocumentCore* owner, xmlNodePtr parent, IXMLDOMNode* node, const VARIANT& reference,
                     IXMLDOMNode** inserted);
HRESULT RemoveChild(XmlDocumentCore* owner, xmlNodePtr parent, IXMLDOMNode* child, IXMLDOMNode** removed);
HRESULT GetText(xmlNodePtr node, BSTR* text);
HRESULT PutText(XmlDocumentCore* owner, xmlNodePtr node, BSTR text);
HRESULT ChildNodes(XmlDocumentCore* owner, xmlNodePtr node, IXMLDOMNodeList** list);
}  // namespace node_ops

// The node methods of a class with owner_ and node_, forwarded.
#define QDWIN_XML_NODE_METHODS                                                                              \
  HRESULT get_nodeType(DOMNodeType* type) override { return node_ops::GetType(node_, type); }               \
  HRESULT get_nodeName(BSTR* name) override { return node_ops::GetName(node_, name); }                      \
  HRESULT get_nodeValue(VARIANT* value) override { return node_ops::GetValue(node_, value); }               \
  HRESULT put_nodeValue(VARIANT value) override { return node_ops::PutValue(node_, value); }                \
  HRESULT get_parentNode(IXMLDOMNode** out) override { return WrapOut(owner_, node_->parent, out); }        \
  HRESULT get_childNodes(IXMLDOMNodeList** out) override { return node_ops::ChildNodes(owner_, node_, out); } \
  HRESULT get_firstChild(IXMLDOMNode** out) override { return WrapOut(owner_, node_->children, out); }      \
  HRESULT get_lastChild(IXMLDOMNode** out) override { return WrapOut(owner_, node_->last, out); }           \
  HRESULT get_previousSibling(IXMLDOMNode** out) override { return WrapOut(owner_, node_->prev, out); }     \
  HRESULT get_nextSibling(IXMLDOMNode** out) override { return WrapOut(owner_, node_->next, out); }         \
  HRESULT insertBefore(IXMLDOMNode* node, VARIANT reference, IXMLDOMNode** out) override {                 \
    return node_ops::InsertBefore(owner_, node_, node, reference, out);                                     \
  }                                                                                                         \
  HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** out) override {                                     \
    return node_ops::RemoveChild(owner_, node_, child, out);                                                \
  }                                                                                                         \
  HRESULT appendChild(IXMLDOMNode* node, IXMLDOMNode** out) override {                                      \
    return node_ops::InsertBefore(owner_, node_, node, VARIANT{}, out);                                     \
  }                                                                                                         \
  HRESULT hasChildNodes(VARIANT_BOOL* has) override {                                                       \
    if (has == nullptr) return E_POINTER;                                                                   \
    *has = node_->children != nullptr ? VARIANT_TRUE : VARIANT_FALSE;                                       \
    return *has ? S_OK : S_FALSE;                                                                           \
  }                                                                                                         \
  HRESULT get_text(BSTR* text) override { return node_ops::GetText(node_, text); }                          \
  HRESULT put_text(BSTR text) override { return node_ops::PutText(owner_, node_, text); }

}  // namespace qdwin::ole
