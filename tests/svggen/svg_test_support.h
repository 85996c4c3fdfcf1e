// Helpers of the SVG module's tests: a document that deletes itself, the text taken with
// the two-call protocol, and the text parsed by libxml2 with XPath queries over the SVG
// namespace (prefix "s"; "x" for xlink).
#pragma once

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>
#include <string>
#include <vector>

#include "qdsvggen.h"
#include "support/utf8_text.h"

namespace svgtest {

inline RECT Rect(LONG left, LONG top, LONG right, LONG bottom) { return RECT{left, top, right, bottom}; }
inline POINT Point(LONG x, LONG y) { return POINT{x, y}; }

class Document {
 public:
  explicit Document(RECT box = Rect(0, 0, 12240, 15840)) : handle_(SVG_Create(&box)) {}
  ~Document() {
    if (handle_) (void)SVG_Delete(handle_);
  }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  HSVGDOC get() const { return handle_; }
  operator HSVGDOC() const { return handle_; }

 private:
  HSVGDOC handle_;
};

// The text by the two-call protocol, into a zero-filled buffer of exactly the length.
inline std::u16string CloseText(HSVGDOC document) {
  INT length = SVG_Close(document, nullptr, 0);
  if (length <= 0) return {};
  std::vector<WCHAR> buffer(static_cast<size_t>(length), 0);
  INT written = SVG_Close(document, buffer.data(), length);
  if (written != length) return {};
  return std::u16string(buffer.begin(), buffer.end());
}

// A parsed document; Ok() is false when libxml2 found it malformed.
class Parsed {
 public:
  explicit Parsed(const std::u16string& text) {
    // Parsed as UTF-16 bytes, the form SVG_Close hands out.
    doc_ = xmlReadMemory(reinterpret_cast<const char*>(text.data()), static_cast<int>(text.size() * 2),
                         "page.svg", "UTF-16LE", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc_) {
      xpath_ = xmlXPathNewContext(doc_);
      xmlXPathRegisterNs(xpath_, BAD_CAST "s", BAD_CAST "http://www.w3.org/2000/svg");
      xmlXPathRegisterNs(xpath_, BAD_CAST "x", BAD_CAST "http://www.w3.org/1999/xlink");
    }
  }
  ~Parsed() {
    if (xpath_) xmlXPathFreeContext(xpath_);
    if (doc_) xmlFreeDoc(doc_);
  }
  Parsed(const Parsed&) = delete;
  Parsed& operator=(const Parsed&) = delete;

  bool Ok() const { return doc_ != nullptr; }

  std::vector<xmlNodePtr> Nodes(const std::string& expression) const {
    std::vector<xmlNodePtr> nodes;
    if (!xpath_) return nodes;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST expression.c_str(), xpath_);
    if (result && result->nodesetval) {
      for (int i = 0; i < result->nodesetval->nodeNr; ++i) nodes.push_back(result->nodesetval->nodeTab[i]);
    }
    if (result) xmlXPathFreeObject(result);
    return nodes;
  }
  size_t Count(const std::string& expression) const { return Nodes(expression).size(); }
  // The string value of an XPath expression ("string(...)").
  std::string Value(const std::string& expression) const {
    if (!xpath_) return {};
    xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST ("string(" + expression + ")").c_str(), xpath_);
    std::string value;
    if (result && result->stringval) value = reinterpret_cast<const char*>(result->stringval);
    if (result) xmlXPathFreeObject(result);
    return value;
  }

 private:
  xmlDocPtr doc_ = nullptr;
  xmlXPathContextPtr xpath_ = nullptr;
};

inline std::string Attribute(xmlNodePtr node, const char* name) {
  xmlChar* value = xmlGetProp(node, BAD_CAST name);
  if (!value) return {};
  std::string text = reinterpret_cast<const char*>(value);
  xmlFree(value);
  return text;
}

inline std::vector<double> Numbers(const std::string& list) {
  std::vector<double> values;
  size_t pos = 0;
  while (pos < list.size()) {
    size_t used = 0;
    try {
      values.push_back(std::stod(list.substr(pos), &used));
    } catch (...) {
      break;
    }
    pos += used;
    while (pos < list.size() && (list[pos] == ' ' || list[pos] == ',')) ++pos;
  }
  return values;
}

}  // namespace svgtest
