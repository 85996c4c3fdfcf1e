// The XML editing messages. Every message but 1824, 1843 and 1844 needs a bound DOM
// document; names in a request are looked up as styles of the paragraph tree.
#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "core/message_families.h"
#include "format/style_sheet.h"
#include "qd34.h"
#include "xml/xml_document_state.h"
#include "xml/xml_element_ops.h"
#include "xml/xml_mode.h"

namespace qd {
namespace {

constexpr WPARAM kCloseBinding = 2;

// Hands out a pending parse error once: the first call with a buffer returns 1, the next finds
// code 0, zeroes the buffer and returns 0. A null buffer leaves a pending error in place for a
// later call.
LRESULT TakeParseError(CEditorInstance* instance, LPARAM lparam) {
  auto* out = reinterpret_cast<XmlParseErrorRecord*>(lparam);
  XmlDocumentState* state = instance->xml_state;
  if (state == nullptr || state->parse_error.code == 0) {
    if (out != nullptr) std::memset(out, 0, sizeof(*out));
    return 0;
  }
  if (out == nullptr) return 0;
  // The strings belong to the host now.
  *out = state->parse_error;
  // Clearing the record leaves the host as the strings' only owner and marks the error as taken.
  state->parse_error = XmlParseErrorRecord{};
  // A state without a document has nothing left to offer once its error is taken.
  if (state->document == nullptr) CloseXmlDocument(instance, false);
  return 1;
}

// Bit 1 character styles (kind 2), 2 paragraph styles (kind 1), 4 the third kind; 0x100 and
// 0x200 add the styles with XML flags 0x04 and 0x20.
bool NameListed(const StyleNode& style, WPARAM kinds) {
  if (style.flags & (style_flag::kDeleted | style_flag::kLoaded)) return false;
  const uint16_t kind = style.format.kind;
  // A kind outside 1 to 3 gets bit 0, which matches no mask, so only its XML flags can list it.
  // With kinds 0x102, a kind 1 style is listed by bit 2, while a kind 2 style needs XML flag 0x04.
  const WPARAM bit = kind == 2 ? 1 : kind == 1 ? 2 : kind == 3 ? 4 : 0;
  if (kinds & bit) return true;
  if ((kinds & 0x100) && (style.format.xml_flags & 0x04)) return true;
  return (kinds & 0x200) && (style.format.xml_flags & 0x20);
}

// Returns a movable global block of null-terminated names closed by one more null: "a" and "bc"
// give a, 0, b, c, 0, 0, and no names give a single null. The handle is not kept here, so the
// block passes to the receiver; 0 means the allocation failed.
LRESULT ElementNames(CEditorInstance* instance, WPARAM kinds) {
  SheetLock sheet(instance->style_sheet);
  std::vector<WCHAR> names;
  StyleNode* tree = sheet.get() != nullptr ? sheet.get()->paragraph_root : nullptr;
  for (StyleNode* n = tree; n != nullptr; n = NextInPreOrder(tree, n)) {
    if (!NameListed(*n, kinds)) continue;
    for (const WCHAR* c = n->name; *c != 0; ++c) names.push_back(*c);
    names.push_back(0);
  }
  names.push_back(0);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, names.size() * sizeof(WCHAR));
  if (block == nullptr) return 0;
  std::memcpy(GlobalLock(block), names.data(), names.size() * sizeof(WCHAR));
  GlobalUnlock(block);
  return reinterpret_cast<LRESULT>(block);
}

// Works in stages, each relying on the one before: messages that need no binding, then the binding
// check, then the two messages without a request structure, then name lookup, text sync and the
// operation itself.
LRESULT Dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                 ErrorCode* error) {
  switch (message) {
    case QDM_XMLGETPARSEERROR: return TakeParseError(instance, lparam);
    case QDM_XMLISACTIVE: return IsXmlDocumentBound(instance) ? 1 : 2;
    case QDM_XMLCLOSE:
      if (wparam == kCloseBinding) CloseXmlDocument(instance, false);
      return 0;
    default: break;
  }
  XmlDocumentState* state = BoundXmlState(instance);
  if (state == nullptr) {
    *error = xml_error::kNoDocument;
    return 0;
  }
  // This message and the next must be handled before the cast below, because their lparam is not a
  // request structure.
  if (message == QDM_XMLGETELEMENTNAMES) return ElementNames(instance, wparam);
  if (message == QDM_XMLFINDELEMENT) {
    if (lparam == 0) return 0;
    return FindXmlElementAtCaret(instance, reinterpret_cast<const WCHAR*>(lparam));
  }
  const auto* request = reinterpret_cast<const QDXMLELEMENTREQUEST*>(lparam);
  if (request == nullptr || request->name == nullptr) {
    *error = xml_error::kUnknownElement;
    return 0;
  }
  XmlTarget target{};
  {
    // The block ends the sheet lock before the sync and the operation run. Without a sheet or tree
    // both styles stay null, and the request ends as an unknown element.
    SheetLock sheet(instance->style_sheet);
    StyleNode* root = sheet.get() != nullptr ? sheet.get()->paragraph_root : nullptr;
    target.style = root != nullptr ? FindStyleByName(root, request->name) : nullptr;
    target.parent = root != nullptr && request->parent_name != nullptr ? FindStyleByName(root, request->parent_name)
                                                                        : nullptr;
  }
  target.number = request->number;
  target.parent_number = request->parent_number;
  if (target.style == nullptr) {
    *error = xml_error::kUnknownElement;
    return 0;
  }
  // Edits made in the text since the last call reach the DOM first.
  *error = SyncXmlTextToDom(state, instance);
  // Stopping here keeps an operation from working on a DOM that lags behind the text.
  if (*error != kOk) return 0;
  switch (message) {
    case QDM_XMLINSERTELEMENT:
      return InsertXmlElement(window, instance, *request, target, reinterpret_cast<const WCHAR*>(wparam), error);
    case QDM_XMLREMOVEELEMENT: return RemoveXmlElement(window, instance, target, error);
    case QDM_XMLGETELEMENTTEXT: return reinterpret_cast<LRESULT>(GetXmlElementText(instance, target, error));
    case QDM_XMLSETELEMENTTEXT: {
      const LRESULT result = SetXmlElementText(window, instance, target, reinterpret_cast<const WCHAR*>(wparam), error);
      // The new text has to reach the DOM as well. The binding is looked up again because the
      // state fetched earlier is usable only while one is still bound.
      if (*error == kOk && BoundXmlState(instance) != nullptr) *error = SyncXmlTextToDom(state, instance);
      return result;
    }
    case QDM_XMLSELECTELEMENT: return SelectXmlElementByName(window, instance, target, error);
    case QDM_XMLGETELEMENTCOUNT: return CountXmlElements(instance, target, error);
    case QDM_XMLGETELEMENTINDEX: return GetXmlElementIndex(instance, target, error);
    default: return 0;
  }
}

}  // namespace

// An ErrorException thrown below becomes an ordinary error code with result 0, so both ways of
// failing reach the single ReportError call, which also runs with kOk.
LRESULT HandleXmlMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  ErrorCode error = kOk;
  LRESULT result = 0;
  try {
    result = Dispatch(window, message, wparam, lparam, instance, &error);
  } catch (const ErrorException& e) {
    error = e.code;
    result = 0;
  }
  ReportError(window, error);
  return result;
}

}  // namespace qd
