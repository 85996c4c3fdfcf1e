/*
 * Classifies DOM nodes by type, name and parent for the tree walks, a failed query counting as no
 * match, and obtains a document's node interface.
 */
#include "xml/xml_dom_walk.h"

namespace qd {

DOMNodeType NodeTypeOf(IXMLDOMNode* node) {
  DOMNodeType type = NODE_INVALID;
  if (node == nullptr || FAILED(node->get_nodeType(&type))) return NODE_INVALID;
  return type;
}

bool NodeNameIs(IXMLDOMNode* node, const WCHAR* name) {
  Bstr node_name;
  if (name == nullptr || FAILED(node->get_nodeName(node_name.out()))) return false;
  const WCHAR* a = node_name.get() != nullptr ? node_name.get() : u"";
  UINT i = 0;
  for (; i < node_name.length(); ++i) {
    // A shorter name stops here at its terminator, so it is not read past its end: "It" fails
    // against "Item" at index 2.
    if (name[i] != a[i]) return false;
  }
  return name[i] == 0;
}

bool IsElementNamed(IXMLDOMNode* node, const WCHAR* name) {
  return NodeTypeOf(node) == NODE_ELEMENT && NodeNameIs(node, name);
}

bool IsElementText(IXMLDOMNode* node) {
  if (NodeTypeOf(node) != NODE_TEXT) return false;
  ComPtr<IXMLDOMNode> parent;
  node->get_parentNode(parent.out());
  // A text node without a parent passes null, which NodeTypeOf answers with NODE_INVALID.
  return NodeTypeOf(parent.get()) == NODE_ELEMENT;
}

ComPtr<IXMLDOMNode> DocumentNode(IXMLDOMDocument* document) {
  ComPtr<IXMLDOMNode> node;
  if (document != nullptr) (void)document->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(node.out()));
  return node;
}

}  // namespace qd
