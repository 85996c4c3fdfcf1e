/*
 * Parses SVG text with libxml2 and looks at the name of its root element. A failed parse is
 * explained from the error the library recorded.
 */
#include "hostkit/svg_check.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <memory>

namespace host {
namespace {

struct DocumentDeleter {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

std::string LastParserError() {
  const xmlError* error = xmlGetLastError();
  if (!error || !error->message) return "not well-formed XML";
  std::string message = "line " + std::to_string(error->line) + ": " + error->message;
  while (!message.empty() && message.back() == '\n') message.pop_back();
  return message;
}

}  // namespace

bool CheckSvg(const std::string& utf8, std::string* why) {
  // Clears what an earlier check on this thread left behind, so that LastParserError cannot report
  // a stale error.
  xmlResetLastError();
  constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;
  const std::unique_ptr<xmlDoc, DocumentDeleter> document(
      xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), "page.svg", "UTF-8", kOptions));
  if (!document) {
    *why = LastParserError();
    return false;
  }
  const xmlNode* root = xmlDocGetRootElement(document.get());
  // libxml2 keeps the namespace prefix apart from the name, so a root written as <svg:svg> with
  // its prefix declared passes too.
  if (!root || std::strcmp(reinterpret_cast<const char*>(root->name), "svg") != 0) {
    *why = "the root element is not <svg>";
    return false;
  }
  return true;
}

void PrepareSvgChecks() { xmlInitParser(); }

}  // namespace host
