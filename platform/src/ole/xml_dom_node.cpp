// The node, text, fragment, node list and parse error objects of the XML DOM, and the node
// methods the document object shares.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "kernel/unicode_text.h"
#include "ole/xml_dom.h"

namespace qdwin::ole {
namespace {

bool IsIid(REFIID a, const IID& b) { return IsEqualGUID(&a, &b) != FALSE; }

// UTF-16 units of UTF-8 text, counted without converting: one per lead byte, two for the
// four-byte forms (a surrogate pair).
LONG Utf16Length(const xmlChar* text) {
  // Null text counts as empty. For a, é and then one four-byte character, the lead bytes add 1, 1
  // and 2 and the continuation bytes add nothing, so the result is 4.
  LONG n = 0;
  for (const xmlChar* c = text; c != nullptr && *c != 0; ++c) {
    if ((*c & 0xC0) != 0x80) n += (*c >= 0xF0) ? 2 : 1;
  }
  return n;
}

// Whether UTF-8 text equals UTF-16 text; ASCII is compared unit by unit, anything else
// after converting.
bool SameText(const xmlChar* utf8, BSTR text) {
  const UINT length = SysStringLen(text);
  // Null stands for empty on both sides: SysStringLen gives 0 for a null BSTR, so the loop does
  // not run and text is not read.
  const xmlChar* at = utf8 != nullptr ? utf8 : reinterpret_cast<const xmlChar*>("");
  UINT i = 0;
  for (; i < length && at[i] != 0; ++i) {
    // The first unit outside ASCII on either side ends the walk; both strings are then compared
    // whole, from their start, as UTF-8.
    if (at[i] >= 0x80 || text[i] >= 0x80) return BstrToUtf8(text) == reinterpret_cast<const char*>(at);
    if (at[i] != text[i]) return false;
  }
  // Both must end together: "ab" against "abc" stops at i = 2 with one side unfinished, which is
  // unequal.
  return i == length && at[i] == 0;
}

// The wrapper of one libxml2 node, found again through the node's _private field. While it has
// interface references it holds exactly one document reference, however many callers share it.
// Interface counts going 1, 2, 1, 0, 1 change the document's count by +1, 0, 0, -1, +1.
class XmlNodeObject final : public IXMLDOMText, public XmlNodeHandle {
 public:
  XmlNodeObject(XmlDocumentCore* owner, xmlNodePtr node) : XmlNodeHandle(owner, node) {
    // The first interface reference is set without a call to AddRef, so the document reference
    // that goes with it is taken here.
    owner_->AddDocumentRef();
    node_->_private = this;
  }
  // An idle object (no references) stays with its node for the next walk; the document
  // deletes it with the node.
  static void DeleteIdle(xmlNodePtr node) { delete static_cast<XmlNodeObject*>(node->_private); }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    const bool text = node_->type == XML_TEXT_NODE || node_->type == XML_CDATA_SECTION_NODE;
    // One class stands for all node types, so the node's type decides which ids are answered: a
    // text node accepts IXMLDOMText and refuses IXMLDOMElement, an element the reverse. An
    // accepted id yields the same pointer in each case.
    if (IsIid(iid, IID_IUnknown) || IsIid(iid, IID_IXMLDOMNode) ||
        (IsIid(iid, IID_IXMLDOMElement) && node_->type == XML_ELEMENT_NODE) ||
        (IsIid(iid, IID_IXMLDOMDocumentFragment) && node_->type == XML_DOCUMENT_FRAG_NODE) ||
        (IsIid(iid, IID_IXMLDOMText) && text)) {
      *object = static_cast<IXMLDOMText*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG AddRef() override {
    const ULONG count = ++references_;
    if (count == 1) owner_->AddDocumentRef();  // revived from idle
    return count;
  }
  ULONG Release() override {
    const ULONG left = --references_;
    // The object may go with the document here; it is not touched afterwards.
    if (left == 0) owner_->ReleaseDocumentRef();
    return left;
  }

  QDWIN_XML_NODE_METHODS

  HRESULT get_data(BSTR* data) override {
    if (data == nullptr) return E_POINTER;
    *data = Utf8ToBstr(node_->content);
    return *data != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT put_data(BSTR data) override {
    // xmlNodeSetContent copies the string, so the temporary UTF-8 text may end with this
    // statement.
    xmlNodeSetContent(node_, reinterpret_cast<const xmlChar*>(BstrToUtf8(data).c_str()));
    return S_OK;
  }
  HRESULT get_length(LONG* length) override {
    if (length == nullptr) return E_POINTER;
    *length = Utf16Length(node_->content);
    return S_OK;
  }

 private:
  // Writes to the node, so the object has to be deleted while its node still exists. FreeXmlTree
  // keeps that order.
  ~XmlNodeObject() { node_->_private = nullptr; }
  ULONG references_ = 1;  // the DOM is used on one thread only
};

// A snapshot: later inserts and removals do not change the list. Its raw pointers stay valid
// because RemoveChild and PutText move nodes to the loose list instead of freeing them, and
// because the list holds a document reference for its whole life.
class XmlNodeListObject final : public IXMLDOMNodeList {
 public:
  XmlNodeListObject(XmlDocumentCore* owner, std::vector<xmlNodePtr> nodes) : owner_(owner), nodes_(std::move(nodes)) {
    owner_->AddDocumentRef();
  }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsIid(iid, IID_IUnknown) && !IsIid(iid, IID_IXMLDOMNodeList)) return E_NOINTERFACE;
    *object = static_cast<IXMLDOMNodeList*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      // owner_ dies with the list, so it is copied first. The document reference goes last, since
      // the document may end with it.
      XmlDocumentCore* owner = owner_;
      delete this;
      owner->ReleaseDocumentRef();
    }
    return left;
  }
  HRESULT get_item(LONG index, IXMLDOMNode** item) override {
    if (item == nullptr) return E_POINTER;
    *item = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= nodes_.size()) return E_INVALIDARG;
    *item = WrapNode(owner_, nodes_[static_cast<size_t>(index)]);
    return S_OK;
  }
  HRESULT get_length(LONG* length) override {
    if (length == nullptr) return E_POINTER;
    *length = static_cast<LONG>(nodes_.size());
    return S_OK;
  }

 private:
  ~XmlNodeListObject() = default;
  ULONG references_ = 1;  // the DOM is used on one thread only
  XmlDocumentCore* owner_;
  std::vector<xmlNodePtr> nodes_;
};

// Owns a copy of the error data and holds no document reference, so neither the end of the
// document nor a later change to the source data affects it.
class XmlParseErrorObject final : public IXMLDOMParseError {
 public:
  explicit XmlParseErrorObject(XmlErrorData data) : data_(std::move(data)) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (!IsIid(iid, IID_IUnknown) && !IsIid(iid, IID_IXMLDOMParseError)) return E_NOINTERFACE;
    *object = static_cast<IXMLDOMParseError*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT get_errorCode(LONG* code) override { return Give(data_.code, code); }
  HRESULT get_url(BSTR* url) override { return Give(data_.url, url); }
  HRESULT get_reason(BSTR* reason) override { return Give(data_.reason, reason); }
  HRESULT get_srcText(BSTR* text) override { return Give(std::u16string(), text); }
  HRESULT get_line(LONG* line) override { return Give(data_.line, line); }
  HRESULT get_linepos(LONG* position) override { return Give(data_.line_position, position); }
  HRESULT get_filepos(LONG* position) override { return Give(data_.file_position, position); }

 private:
  ~XmlParseErrorObject() = default;
  static HRESULT Give(LONG value, LONG* out) {
    if (out == nullptr) return E_POINTER;
    *out = value;
    return S_OK;
  }
  static HRESULT Give(const std::u16string& value, BSTR* out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // An empty value goes out as a null BSTR with S_FALSE, which the caller can tell from a failed
    // allocation by the result code.
    if (value.empty()) return S_FALSE;
    *out = SysAllocStringLen(value.c_str(), static_cast<UINT>(value.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  ULONG references_ = 1;  // the DOM is used on one thread only
  XmlErrorData data_;
};

// Follows the parent chain up from node. InsertBefore uses it to refuse a move that would put a
// node below itself and close the tree into a loop.
bool IsAncestorOrSelf(xmlNodePtr candidate, xmlNodePtr node) {
  for (xmlNodePtr at = node; at != nullptr; at = at->parent) {
    if (at == candidate) return true;
  }
  return false;
}

// The node types that may be linked below a parent. A fragment is not one of them: InsertBefore
// moves its children in its place.
bool CanBeChild(xmlNodePtr node) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE:
      return true;
    default:
      return false;
  }
}

// Linked by hand: libxml2's own linking merges neighbouring text nodes and frees the one
// added, which would leave its wrappers dangling.
void Link(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before) {
  // The child must already be out of its old place, and before must be null or a child of parent.
  // Putting c before b in the list a, b gives c the neighbours a and b, then points a->next and
  // b->prev at c; parent->last stays b. Put before a, c has no previous node, so parent->children
  // becomes c.
  child->parent = parent;
  if (before != nullptr) {
    child->next = before;
    child->prev = before->prev;
    if (before->prev != nullptr) before->prev->next = child;
    else parent->children = child;
    before->prev = child;
  } else {
    child->next = nullptr;
    // Appending to an empty parent finds last null, so the child becomes both first and last.
    child->prev = parent->last;
    if (parent->last != nullptr) parent->last->next = child;
    else parent->children = child;
    parent->last = child;
  }
  // xmlSetTreeDoc updates the document pointer throughout the child's subtree, not just in the
  // child.
  if (child->doc != parent->doc) xmlSetTreeDoc(child, parent->doc);
}

// Out of its parent (or off the loose list): the node is about to be linked elsewhere.
void Detach(XmlDocumentCore* owner, xmlNodePtr node) {
  // A node without a parent is on the loose list. It must leave that list before it is linked, or
  // FreeXmlTree would free it once as a loose node and again with the tree.
  if (node->parent != nullptr) xmlUnlinkNode(node);
  else owner->Unmark(node);
}

// Appends the text below node in document order, leaving out comments and processing instructions.
// An element holding x, a child element with y, a comment and then w gives "xyw".
void CollectText(xmlNodePtr node, std::string* text) {
  for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      if (child->content != nullptr) text->append(reinterpret_cast<const char*>(child->content));
    } else if (child->type == XML_ELEMENT_NODE || child->type == XML_ENTITY_REF_NODE) {
      CollectText(child, text);
    }
  }
}

}  // namespace

// Takes over a node that hangs below no parent, so that FreeXmlTree reaches it. The node must not
// be listed already, as each entry is freed once.
void XmlDocumentCore::MarkLoose(xmlNodePtr node) { tree_.loose.push_back(node); }

void XmlDocumentCore::Unmark(xmlNodePtr node) {
  auto& loose = tree_.loose;
  loose.erase(std::remove(loose.begin(), loose.end(), node), loose.end());
}

namespace {

// The idle node objects of the nodes from node on and their subtrees (a node reached twice
// has lost its object the first time).
void DeleteIdleObjects(xmlNodePtr node) {
  // Children are visited before the node's own object goes. The document node is passed over
  // because WrapNode makes no XmlNodeObject for it.
  for (xmlNodePtr at = node; at != nullptr; at = at->next) {
    if (at->type != XML_DTD_NODE && at->children != nullptr) {
      DeleteIdleObjects(at->children);
    }
    if (at->type != XML_DOCUMENT_NODE && at->_private != nullptr) XmlNodeObject::DeleteIdle(at);
  }
}

}  // namespace

// No node object may have references left, since DeleteIdle does not look at the count. The
// objects all go before the first node is freed, because their destructors write to the nodes.
void FreeXmlTree(XmlTree* tree) {
  for (xmlNodePtr node : tree->loose) {
    if (node->children != nullptr) DeleteIdleObjects(node->children);
    if (node->_private != nullptr) XmlNodeObject::DeleteIdle(node);
  }
  if (tree->doc != nullptr && tree->doc->children != nullptr) DeleteIdleObjects(tree->doc->children);
  // Loose nodes first: their names may live in the document's dictionary.
  for (xmlNodePtr node : tree->loose) xmlFreeNode(node);
  tree->loose.clear();
  if (tree->doc != nullptr) xmlFreeDoc(tree->doc);
  tree->doc = nullptr;
}

// Casts across from the COM interface to the handle base. Null comes back for a null pointer and
// for an object that is no XmlNodeHandle; InsertBefore and RemoveChild turn that into
// E_INVALIDARG.
XmlNodeHandle* HandleOf(IUnknown* object) { return object == nullptr ? nullptr : dynamic_cast<XmlNodeHandle*>(object); }

IXMLDOMNode* WrapNode(XmlDocumentCore* owner, xmlNodePtr node) {
  if (node == nullptr) return nullptr;
  if (node->type == XML_DOCUMENT_NODE) return owner->DocumentNode();
  // One object per node, so that interface pointers compare as nodes do.
  if (node->_private != nullptr) {
    auto* existing = static_cast<XmlNodeObject*>(node->_private);
    existing->AddRef();
    return existing;
  }
  // The new object's first reference passes to the caller, as the AddRef above does for an
  // existing one. The constructor stores the object in the node, where the next call finds it.
  return new XmlNodeObject(owner, node);
}

// A missing node is not an error: out becomes null and the result is S_FALSE.
HRESULT WrapOut(XmlDocumentCore* owner, xmlNodePtr node, IXMLDOMNode** out) {
  if (out == nullptr) return E_POINTER;
  // The document type declaration is no node of ours.
  while (node != nullptr && node->type == XML_DTD_NODE) node = node->next;
  *out = WrapNode(owner, node);
  return *out != nullptr ? S_OK : S_FALSE;
}

HRESULT NewParseErrorObject(const XmlErrorData& data, IXMLDOMParseError** error) {
  if (error == nullptr) return E_POINTER;
  *error = new XmlParseErrorObject(data);
  return S_OK;
}

HRESULT NewNodeList(XmlDocumentCore* owner, std::vector<xmlNodePtr> nodes, IXMLDOMNodeList** list) {
  if (list == nullptr) return E_POINTER;
  *list = new XmlNodeListObject(owner, std::move(nodes));
  return S_OK;
}

BSTR Utf8ToBstr(const xmlChar* text) {
  // Names and most texts are ASCII: no conversion needed.
  size_t n = 0;
  while (text != nullptr && text[n] != 0 && text[n] < 0x80) ++n;
  // Null text gives an empty BSTR, so a null result means a failed allocation. For a followed by
  // é, n stops at 1, short of the end, and the whole text is converted from its start.
  if (text == nullptr || text[n] == 0) {
    // With a null source SysAllocStringLen reserves n units and adds the terminator itself, so the
    // loop fills just the units.
    BSTR ascii = SysAllocStringLen(nullptr, static_cast<UINT>(n));
    if (ascii != nullptr) {
      for (size_t i = 0; i < n; ++i) ascii[i] = text[i];
    }
    return ascii;
  }
  const std::u16string wide =
      text == nullptr ? std::u16string() : kernel::FromUtf8(reinterpret_cast<const char*>(text));
  return SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
}

std::string BstrToUtf8(BSTR text) {
  if (text == nullptr) return std::string();
  // The length comes from the BSTR's own prefix, not from a search for a terminator.
  return kernel::ToUtf8(std::u16string_view(text, SysStringLen(text)));
}

std::string NodeName(xmlNodePtr node) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE: {
      std::string name;
      // Only elements get a prefix: prefix p and name item give "p:item". A default namespace has
      // a null prefix and leaves the bare name.
      if (node->type == XML_ELEMENT_NODE && node->ns != nullptr && node->ns->prefix != nullptr) {
        name = reinterpret_cast<const char*>(node->ns->prefix);
        name += ':';
      }
      if (node->name != nullptr) name += reinterpret_cast<const char*>(node->name);
      return name;
    }
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE: return "#document";
    case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
    default: return "";
  }
}

namespace node_ops {

HRESULT GetType(xmlNodePtr node, DOMNodeType* type) {
  if (type == nullptr) return E_POINTER;
  switch (node->type) {
    case XML_ELEMENT_NODE: *type = NODE_ELEMENT; break;
    case XML_TEXT_NODE: *type = NODE_TEXT; break;
    case XML_CDATA_SECTION_NODE: *type = NODE_CDATA_SECTION; break;
    case XML_ENTITY_REF_NODE: *type = NODE_ENTITY_REFERENCE; break;
    case XML_PI_NODE: *type = NODE_PROCESSING_INSTRUCTION; break;
    case XML_COMMENT_NODE: *type = NODE_COMMENT; break;
    case XML_DOCUMENT_NODE: *type = NODE_DOCUMENT; break;
    case XML_DTD_NODE: *type = NODE_DOCUMENT_TYPE; break;
    case XML_DOCUMENT_FRAG_NODE: *type = NODE_DOCUMENT_FRAGMENT; break;
    // A type without a counterpart is reported as NODE_INVALID, still with S_OK.
    default: *type = NODE_INVALID; break;
  }
  return S_OK;
}

HRESULT GetName(xmlNodePtr node, BSTR* name) {
  if (name == nullptr) return E_POINTER;
  *name = Utf8ToBstr(reinterpret_cast<const xmlChar*>(NodeName(node).c_str()));
  return *name != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT GetValue(xmlNodePtr node, VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  // The variant is taken as uninitialised: VariantInit marks it empty without freeing what it may
  // have held.
  VariantInit(value);
  const bool has_value = node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE ||
                         node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE;
  if (!has_value) {
    value->vt = VT_NULL;
    return S_FALSE;
  }
  value->vt = VT_BSTR;
  value->bstrVal = Utf8ToBstr(node->content);
  return S_OK;
}

HRESULT PutValue(xmlNodePtr node, const VARIANT& value) {
  const bool has_value = node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE ||
                         node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE;
  // The node's kind is tested before the value's type, so an element answers E_FAIL whatever is
  // passed. Values are not converted: a number for a text node is E_INVALIDARG.
  if (!has_value) return E_FAIL;
  if (value.vt != VT_BSTR) return E_INVALIDARG;
  // For text nodes the content is taken as it is: no entity references are made of it.
  if (SameText(node->content, value.bstrVal)) return S_OK;
  xmlNodeSetContent(node, reinterpret_cast<const xmlChar*>(BstrToUtf8(value.bstrVal).c_str()));
  return S_OK;
}

HRESULT InsertBefore(XmlDocumentCore* owner, xmlNodePtr parent, IXMLDOMNode* node, const VARIANT& reference,
                     IXMLDOMNode** inserted) {
  // Cleared first, so a refused call leaves null here. The checks all come before the first change
  // to the tree, which a refusal therefore leaves as it was.
  if (inserted != nullptr) *inserted = nullptr;
  XmlNodeHandle* handle = HandleOf(node);
  if (handle == nullptr || handle->owner() != owner) return E_INVALIDARG;
  if (parent->type != XML_ELEMENT_NODE && parent->type != XML_DOCUMENT_NODE &&
      parent->type != XML_DOCUMENT_FRAG_NODE) {
    return E_FAIL;
  }
  xmlNodePtr before = nullptr;
  if (reference.vt == VT_UNKNOWN || reference.vt == VT_DISPATCH) {
    XmlNodeHandle* ref = HandleOf(reference.punkVal);
    // Link splices around the reference without checking it, so it must be a direct child of
    // parent. An empty or null variant leaves before null, which means append.
    if (ref == nullptr || ref->node()->parent != parent) return E_INVALIDARG;
    before = ref->node();
  } else if (reference.vt != VT_EMPTY && reference.vt != VT_NULL) {
    return E_INVALIDARG;
  }
  xmlNodePtr moving = handle->node();
  if (moving->type == XML_DOCUMENT_FRAG_NODE) {
    if (moving == parent) return E_INVALIDARG;
    // The fragment stays behind, empty. Each turn takes its first child and links it before the
    // same node, which keeps the order: a, b moved before x gives a, b, x.
    while (moving->children != nullptr) {
      xmlNodePtr child = moving->children;
      xmlUnlinkNode(child);
      Link(parent, child, before);
    }
  } else {
    if (!CanBeChild(moving) || IsAncestorOrSelf(moving, parent) || moving == before) return E_INVALIDARG;
    Detach(owner, moving);
    Link(parent, moving, before);
  }
  if (inserted != nullptr) {
    *inserted = node;
    node->AddRef();
  }
  return S_OK;
}

HRESULT RemoveChild(XmlDocumentCore* owner, xmlNodePtr parent, IXMLDOMNode* child, IXMLDOMNode** removed) {
  if (removed != nullptr) *removed = nullptr;
  XmlNodeHandle* handle = HandleOf(child);
  if (handle == nullptr || handle->owner() != owner || handle->node()->parent != parent) return E_INVALIDARG;
  xmlUnlinkNode(handle->node());
  // Once unlinked, the node is out of reach of xmlFreeDoc. The loose list takes it over, so its
  // wrappers stay usable and it can be inserted again.
  owner->MarkLoose(handle->node());
  if (removed != nullptr) {
    *removed = child;
    child->AddRef();
  }
  return S_OK;
}

HRESULT GetText(xmlNodePtr node, BSTR* text) {
  if (text == nullptr) return E_POINTER;
  std::string collected;
  if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
    if (node->content != nullptr) collected = reinterpret_cast<const char*>(node->content);
  } else {
    CollectText(node, &collected);
  }
  *text = Utf8ToBstr(reinterpret_cast<const xmlChar*>(collected.c_str()));
  return *text != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT PutText(XmlDocumentCore* owner, xmlNodePtr node, BSTR text) {
  if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
    xmlNodeSetContent(node, reinterpret_cast<const xmlChar*>(BstrToUtf8(text).c_str()));
    return S_OK;
  }
  if (node->type != XML_ELEMENT_NODE && node->type != XML_DOCUMENT_FRAG_NODE) return E_FAIL;
  // Made before the old children are taken out, so a failed allocation leaves the node unchanged.
  // Empty text still gives one empty text node.
  xmlNodePtr fresh = xmlNewDocText(node->doc, reinterpret_cast<const xmlChar*>(BstrToUtf8(text).c_str()));
  if (fresh == nullptr) return E_OUTOFMEMORY;
  // The old children may still be referenced: they go to the loose list.
  while (node->children != nullptr) {
    xmlNodePtr child = node->children;
    xmlUnlinkNode(child);
    owner->MarkLoose(child);
  }
  Link(node, fresh, nullptr);
  return S_OK;
}

HRESULT ChildNodes(XmlDocumentCore* owner, xmlNodePtr node, IXMLDOMNodeList** list) {
  std::vector<xmlNodePtr> children;
  // The DTD is left out, as in WrapOut, so the list's length and indexes do not count it.
  for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
    if (child->type != XML_DTD_NODE) children.push_back(child);
  }
  return NewNodeList(owner, std::move(children), list);
}

}  // namespace node_ops
}  // namespace qdwin::ole
