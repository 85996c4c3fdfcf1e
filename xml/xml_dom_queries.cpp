/*
 * Answers questions about a DOM document, either by walking its tree or by asking it for a list of
 * elements by tag name. Element numbers are 1-based and follow document order. The text-node
 * counts line up with the global numbers of the blocks' element entries, which is how callers get
 * from a node to its paragraph and back. Counting and locating share the test IsElementText, so
 * their numbers agree. Nothing is kept between calls and the tree is not changed.
 */
#include "xml/xml_dom_queries.h"

namespace qd {
namespace {

// Node identity: the DOM hands out one object per node.
bool SameNode(IXMLDOMNode* a, IXMLDOMNode* b) { return a == b; }

struct Locate {
  const WCHAR* name;
  uint32_t left;  // text nodes still to pass
  uint32_t entered = 0;
  bool found = false;
  bool inside = false;
};

// Each node before its children; true once the target text node was reached.
bool LocateWalk(IXMLDOMNode* node, int open_named, Locate* at) {
  // open_named is passed by value, so it drops back when the walk leaves a named element, while
  // entered keeps growing. At the target text, entered is the number of the last such element
  // begun, and open_named tells whether one still encloses it.
  const bool named = IsElementNamed(node, at->name);
  if (named) {
    ++at->entered;
    ++open_named;
  }
  if (IsElementText(node) && --at->left == 0) {
    at->found = true;
    at->inside = open_named > 0;
    return true;
  }
  ComPtr<IXMLDOMNode> child;
  node->get_firstChild(child.out());
  while (child) {
    if (LocateWalk(child.get(), open_named, at)) return true;
    ComPtr<IXMLDOMNode> next;
    child->get_nextSibling(next.out());
    child = std::move(next);
  }
  return false;
}

}  // namespace

ErrorCode GetElementsByName(IXMLDOMDocument* document, const WCHAR* name, ComPtr<IXMLDOMNodeList>* list,
                            LONG* length) {
  *length = 0;
  Bstr tag(name);
  if (tag.get() == nullptr) return xml_query_error::kNameAlloc;
  if (FAILED(document->getElementsByTagName(tag.get(), list->out())) || !*list) return xml_query_error::kNoList;
  (void)(*list)->get_length(length);
  return kOk;
}

ComPtr<IXMLDOMNode> FindXmlElementByName(IXMLDOMDocument* document, const WCHAR* name, uint32_t number,
                                         ErrorCode* error) {
  ComPtr<IXMLDOMNodeList> list;
  LONG length = 0;
  *error = GetElementsByName(document, name, &list, &length);
  ComPtr<IXMLDOMNode> item;
  if (*error != kOk) return item;
  if (number < 1 || number > static_cast<uint32_t>(length)) {
    *error = xml_query_error::kNumberOutside;
    return item;
  }
  if (FAILED(list->get_item(static_cast<LONG>(number - 1), item.out())) || !item) {
    *error = xml_query_error::kItemUnreadable;
  }
  return item;
}

ComPtr<IXMLDOMNode> FindChildElement(IXMLDOMNode* node, const WCHAR* name, uint32_t n) {
  ComPtr<IXMLDOMNode> child;
  if (node == nullptr || n < 1) return child;
  node->get_firstChild(child.out());
  while (child) {
    // n drops only on a name match. When the children run out first, child ends up null and that
    // empty pointer is the answer.
    if (IsElementNamed(child.get(), name) && --n == 0) return child;
    ComPtr<IXMLDOMNode> next;
    child->get_nextSibling(next.out());
    child = std::move(next);
  }
  return child;
}

uint32_t CountChildElements(IXMLDOMNode* node, const WCHAR* name) {
  uint32_t count = 0;
  ComPtr<IXMLDOMNode> child;
  if (node != nullptr) node->get_firstChild(child.out());
  while (child) {
    if (IsElementNamed(child.get(), name)) ++count;
    ComPtr<IXMLDOMNode> next;
    child->get_nextSibling(next.out());
    child = std::move(next);
  }
  return count;
}

uint32_t CountElementsBefore(IXMLDOMDocument* document, IXMLDOMNode* node, const WCHAR* name) {
  uint32_t count = 0;
  ComPtr<IXMLDOMNode> root = DocumentNode(document);
  if (!root) return 0;
  WalkDom(root.get(), [&](IXMLDOMNode* at) -> int {
    // Counted before the identity test, so a node of that name includes itself: the third such
    // element gives 3.
    if (IsElementNamed(at, name)) ++count;
    return SameNode(at, node) ? 1 : 0;
  });
  return count;
}

uint32_t CountTextNodesBefore(IXMLDOMDocument* document, IXMLDOMNode* node) {
  uint32_t count = 0;
  ComPtr<IXMLDOMNode> root = DocumentNode(document);
  if (!root) return 0;
  WalkDom(root.get(), [&](IXMLDOMNode* at) -> int {
    // Tested before counting and ending the walk, so neither the node nor its subtree is counted.
    if (SameNode(at, node)) return 1;
    if (IsElementText(at)) ++count;
    return 0;
  });
  return count;
}

uint32_t CountTextNodesInSubtree(IXMLDOMNode* node) {
  uint32_t count = 0;
  WalkDom(node, [&](IXMLDOMNode* at) -> int {
    if (IsElementText(at)) ++count;
    return 0;
  });
  return count;
}

int32_t LocateCaretXmlElement(IXMLDOMDocument* document, const WCHAR* name, uint32_t text_number, uint32_t total,
                              int16_t* placement, bool inside_only) {
  ComPtr<IXMLDOMNode> root = DocumentNode(document);
  if (!root) return -1;
  Locate at{name, text_number};
  if (text_number > 0) LocateWalk(root.get(), 0, &at);
  uint32_t c = at.entered;
  if (placement != nullptr) {
    // Example: three elements of the name, the text between the second and third, so c is 2.
    // Placement 1 becomes 2 (after element 2); placement 2 becomes 1 with c raised to 3 (before
    // element 3). Text ahead of the first element gives element 1, placement 1.
    if (c == 0) {
      *placement = 1;
      c = 1;
    } else if (at.found && !at.inside) {
      if (*placement == 1) {
        *placement = 2;
      } else if (c < total) {
        ++c;
        *placement = 1;
      }
    }
  }
  if (inside_only && !at.inside) c = 0;
  return at.found ? static_cast<int32_t>(c) : -1;
}

}  // namespace qd
