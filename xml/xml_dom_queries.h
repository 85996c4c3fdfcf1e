// Lookups and counts over the DOM: elements by name and number, child elements, and the
// numbers of elements and text nodes in document order that tie the DOM to the entries.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "xml/xml_dom_walk.h"

namespace qd {

namespace xml_query_error {
inline constexpr ErrorCode kNameAlloc = 0x1D43;
inline constexpr ErrorCode kNoList = 0xD44;
inline constexpr ErrorCode kNumberOutside = 0xAD40;
inline constexpr ErrorCode kItemUnreadable = 0x3D41;
}  // namespace xml_query_error

ErrorCode GetElementsByName(IXMLDOMDocument* document, const WCHAR* name, ComPtr<IXMLDOMNodeList>* list,
                            LONG* length);
// The number-th (1-based) element of the name in document order.
ComPtr<IXMLDOMNode> FindXmlElementByName(IXMLDOMDocument* document, const WCHAR* name, uint32_t number,
                                         ErrorCode* error);
// The n-th direct child element of the name, or none.
ComPtr<IXMLDOMNode> FindChildElement(IXMLDOMNode* node, const WCHAR* name, uint32_t n);
uint32_t CountChildElements(IXMLDOMNode* node, const WCHAR* name);
// Elements of the name at or before the node in document order (its document-wide number).
uint32_t CountElementsBefore(IXMLDOMDocument* document, IXMLDOMNode* node, const WCHAR* name);
// Text nodes in elements before the node in document order, and in its subtree.
uint32_t CountTextNodesBefore(IXMLDOMDocument* document, IXMLDOMNode* node);
uint32_t CountTextNodesInSubtree(IXMLDOMNode* node);
// The number of the element of the name that the text node's position relates to, or -1
// when the text node is not reached; placement (or null) is adjusted as insertion needs.
int32_t LocateCaretXmlElement(IXMLDOMDocument* document, const WCHAR* name, uint32_t text_number, uint32_t total,
                              int16_t* placement, bool inside_only);

}  // namespace qd
