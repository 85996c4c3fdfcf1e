// Whether exported SVG text is well-formed XML with an <svg> root, read by libxml2 without
// network access.
#pragma once

#include <libxml/parser.h>

#include <string>

namespace qdtest {

inline bool ParsesAsSvg(const std::string& utf8) {
  xmlDocPtr doc = xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), "page.svg", "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) return false;
  const xmlNode* root = xmlDocGetRootElement(doc);
  const bool svg = root && std::string(reinterpret_cast<const char*>(root->name)) == "svg";
  xmlFreeDoc(doc);
  return svg;
}

}  // namespace qdtest
