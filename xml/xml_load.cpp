/*
 * Carries the instance's XML state through a load in two calls, with the text read between them.
 * The first call replaces whatever state was there, and the second returns the load's result
 * unchanged when nothing is bound, and otherwise fills the document from the DOM or closes the
 * binding.
 */
#include "xml/xml_load.h"

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "io/filter_settings.h"
#include "qd34.h"
#include "xml/xml_document_state.h"
#include "xml/xml_mode.h"

namespace qd {

XmlStateAside::XmlStateAside(CEditorInstance* instance) : instance_(instance), state_(instance->xml_state) {
  instance_->xml_state = nullptr;
}

XmlStateAside::~XmlStateAside() { instance_->xml_state = state_; }

ErrorCode BeginXmlLoad(CEditorInstance* instance, const DocumentSettings* settings) {
  if (instance->xml_state != nullptr) CloseXmlDocument(instance, false);
  if (settings == nullptr) return kOk;
  return OpenXmlDocument(instance, settings->document_path);
}

ErrorCode EndXmlLoad(CEditorInstance* instance, ErrorCode rc) {
  XmlDocumentState* state = BoundXmlState(instance);
  if (state == nullptr) return rc;
  // Skipped after a failed load; its own failure takes the same path below as one passed in.
  if (rc == kOk) rc = LoadXmlIntoDocument(state, instance, true);
  if (rc == kOk) return kOk;
  if (rc == xml_error::kFilterParseError) {
    // Must come before the close, while the state is still open to take the record.
    RecordXmlParseError(state);
    QueueNotification(instance, QDN_XMLPARSEERROR, 0, 1);
    rc = xml_error::kStatusParseError;
  }
  CloseXmlDocument(instance, true);
  return rc == xml_error::kStatusInvalid ? kOk : rc;
}

}  // namespace qd
