// The XML side of a load in the XML format: the binding opened before the filter module
// fills the DOM, and the entries built (or the binding closed) after the text was read.
#pragma once

#include "core/errors.h"

namespace qd {

struct CEditorInstance;
struct DocumentSettings;
struct XmlDocumentState;

// Closes any earlier state; opens a binding when the request carries settings.
[[nodiscard]] ErrorCode BeginXmlLoad(CEditorInstance* instance, const DocumentSettings* settings);
// The load's result after the XML steps: the filter's parse error becomes status 16, a
// document that does not validate loads as ordinary text.
[[nodiscard]] ErrorCode EndXmlLoad(CEditorInstance* instance, ErrorCode rc);

// Keeps the window's XML state out of the instance for one scope (a reset would close it).
class XmlStateAside {
 public:
  explicit XmlStateAside(CEditorInstance* instance);
  ~XmlStateAside();
  XmlStateAside(const XmlStateAside&) = delete;
  XmlStateAside& operator=(const XmlStateAside&) = delete;

 private:
  CEditorInstance* instance_;
  XmlDocumentState* state_;
};

}  // namespace qd
