// XmlDocumentState: what binds an editor window to an XML DOM document, and opening,
// closing, rebuilding the element entries from the DOM, writing the text back, validation,
// the parse error record and saving the DOM.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "qdwin/msxml.h"

namespace qd {

struct CEditorInstance;
struct StyleNode;

#pragma pack(push, 1)
// The public parse error record of QDM_XMLGETPARSEERROR.
struct XmlParseErrorRecord {
  int32_t file_position;
  int32_t line;
  int32_t line_position;
  int32_t code;  // 0: no error stored
  BSTR reason;
  BSTR url;
};
#pragma pack(pop)
static_assert(sizeof(XmlParseErrorRecord) == 32);
static_assert(offsetof(XmlParseErrorRecord, code) == 12 && offsetof(XmlParseErrorRecord, reason) == 16 &&
              offsetof(XmlParseErrorRecord, url) == 24);

struct XmlDocumentState {
  IXMLDOMDocument* document;  // one reference; null in a state that keeps a parse error only
  IXMLDOMDocumentFragment* fragment;  // set while an insertion hands it to the filter module
  WCHAR* file_name;                   // owned
  XmlParseErrorRecord parse_error;
};

namespace xml_error {
inline constexpr ErrorCode kAlreadyOpen = 0xA940;
inline constexpr ErrorCode kStateAlloc = 0x1941;
inline constexpr ErrorCode kNoDom = 0x942;
inline constexpr ErrorCode kNotOpen = 0xA943;
inline constexpr ErrorCode kSaveStream = 0x1944;
inline constexpr ErrorCode kSavePersist = 0x2945;
inline constexpr ErrorCode kSaveWrite = 0x4946;
inline constexpr ErrorCode kSyncNoNode = 0x3947;
inline constexpr ErrorCode kSyncTooManyNodes = 0x3948;
inline constexpr ErrorCode kRebuildNoNode = 0x3949;
inline constexpr ErrorCode kRebuildNoText = 0x394A;
inline constexpr ErrorCode kRebuildNoLength = 0x394B;
inline constexpr ErrorCode kRebuildBeyondBlock = 0x394C;
inline constexpr ErrorCode kRebuildNoParent = 0x394D;
inline constexpr ErrorCode kRebuildNoName = 0x394E;
inline constexpr ErrorCode kRebuildBeyondInnerBlock = 0x394F;
inline constexpr ErrorCode kRebuildBeyondLastBlock = 0x3950;
inline constexpr ErrorCode kEntryGrow = 0x1600;
inline constexpr ErrorCode kUnknownElement = 0xA881;
inline constexpr ErrorCode kTextGone = 0x3882;
inline constexpr ErrorCode kNoDocument = 0xA883;
inline constexpr ErrorCode kModeRefused = 0xB880;
inline constexpr ErrorCode kStatusInvalid = 15;
inline constexpr ErrorCode kStatusParseError = 16;
// The XML filter module's parse error (its status 11) as the filter bridge reports it.
inline constexpr ErrorCode kFilterParseError = 0x740 | 11;
}  // namespace xml_error

// The state when a DOM document is bound, else null.
XmlDocumentState* BoundXmlState(const CEditorInstance* instance);

[[nodiscard]] ErrorCode OpenXmlDocument(CEditorInstance* instance, const WCHAR* file_name);
[[nodiscard]] ErrorCode LoadXmlIntoDocument(XmlDocumentState* state, CEditorInstance* instance, bool validate_first);
[[nodiscard]] ErrorCode SyncXmlTextToDom(XmlDocumentState* state, CEditorInstance* instance);
bool ValidateXmlDocument(XmlDocumentState* state);
void RecordXmlParseError(XmlDocumentState* state);
// The serialised DOM in a movable block, or null with the error.
HGLOBAL SaveXmlToMemory(CEditorInstance* instance, uint32_t* size, ErrorCode* error);
// Frees every block's entry array.
void ClearXmlElementEntries(CEditorInstance* instance);

}  // namespace qd
