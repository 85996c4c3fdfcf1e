// The element operations of XML editing: read and replace an element's text, select, count
// and number elements, find the element at the caret, insert and remove elements. Every
// structural change is made in the DOM first and validated there; only an accepted change
// reaches the text, after which the entries are rebuilt from the DOM.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qd34.h"
#include "qdwin/oleauto.h"

namespace qd {

struct CEditorInstance;
struct StyleNode;
struct XmlDocumentState;

namespace xml_op_error {
inline constexpr ErrorCode kRemoveNoChild = 0xA5C0;
inline constexpr ErrorCode kRemoveNoElements = 0x5C1;
inline constexpr ErrorCode kRemoveNumber = 0xA5C2;
inline constexpr ErrorCode kRemoveItem = 0x35C3;
inline constexpr ErrorCode kRemoveParent = 0x35C4;
inline constexpr ErrorCode kRemoveNoText = 0xA5C5;
inline constexpr ErrorCode kRemoveFailed = 0x35C6;
inline constexpr ErrorCode kRemoveBackFailed = 0x35C7;
inline constexpr ErrorCode kNoChild = 0xA5C8;
inline constexpr ErrorCode kReadAlloc = 0x15C9;
inline constexpr ErrorCode kReadNoText = 0x35CA;
inline constexpr ErrorCode kReadData = 0x35CB;
inline constexpr ErrorCode kSetNoChild = 0xA5CE;
inline constexpr ErrorCode kSetNoTextNodes = 0xA5CF;
inline constexpr ErrorCode kSetLineCount = 0xA5D0;
inline constexpr ErrorCode kSetNoEntry = 0x35D1;
inline constexpr ErrorCode kIndexNoChild = 0xA5D2;
inline constexpr ErrorCode kFragment = 0x3C00;
inline constexpr ErrorCode kInsertFailed = 0x3C01;
inline constexpr ErrorCode kInsertBackOut = 0xAC02;
inline constexpr ErrorCode kBuildElement = 0x3C03;
inline constexpr ErrorCode kParentNotBase = 0x1C04;
inline constexpr ErrorCode kNoneYet = 0xC05;
inline constexpr ErrorCode kNoAnchor = 0x3C06;
inline constexpr ErrorCode kNoAnchorParent = 0x3C07;
inline constexpr ErrorCode kParentIsStyle = 0x1C08;
inline constexpr ErrorCode kNoParentElements = 0xC09;
inline constexpr ErrorCode kNoParentNode = 0x3C0A;
// The filter module gave no image, or the text took none of it.
inline constexpr ErrorCode kNoImage = 0xA058;
}  // namespace xml_op_error

// What a request names, looked up in the style sheet.
struct XmlTarget {
  StyleNode* style;
  uint32_t number;
  StyleNode* parent;  // null: no parent
  uint32_t parent_number;
};

BSTR GetXmlElementText(CEditorInstance* instance, const XmlTarget& target, ErrorCode* error);
LRESULT SetXmlElementText(HWND window, CEditorInstance* instance, const XmlTarget& target, const WCHAR* text,
                          ErrorCode* error);
LRESULT SelectXmlElementByName(HWND window, CEditorInstance* instance, const XmlTarget& target, ErrorCode* error);
LRESULT CountXmlElements(CEditorInstance* instance, const XmlTarget& target, ErrorCode* error);
LRESULT GetXmlElementIndex(CEditorInstance* instance, const XmlTarget& target, ErrorCode* error);
LRESULT FindXmlElementAtCaret(CEditorInstance* instance, const WCHAR* name);
// 2 inserted, 1 refused by validation, 0 failed with the error.
LRESULT InsertXmlElement(HWND window, CEditorInstance* instance, const QDXMLELEMENTREQUEST& request,
                         const XmlTarget& target, const WCHAR* text, ErrorCode* error);
LRESULT RemoveXmlElement(HWND window, CEditorInstance* instance, const XmlTarget& target, ErrorCode* error);

// Selects entry n keeping the selection's direction; 1 when it exists.
int SelectXmlElement(HWND window, CEditorInstance* instance, HDC dc, uint32_t n);
void MoveCaretToXmlElement(HWND window, CEditorInstance* instance, HDC dc, uint32_t n);

// Characters XML cannot hold that the text store keeps as breaks and hyphens.
bool IsXmlForbiddenCharacter(WCHAR c);

}  // namespace qd
