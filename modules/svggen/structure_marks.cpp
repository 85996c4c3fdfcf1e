// Structure marks: paragraphs, languages, links, form fields, footnote references and
// signature fields as groups (links as <a>) whose data- attributes carry what the
// component knows of them, and named targets as empty groups with an id that internal
// links point at. A link's address is written as a live link only when following it
// cannot run script; otherwise it is kept as data.
#include <cctype>
#include <string>

#include "document_access.h"
#include "qdsvggen.h"

namespace qdsvg {
namespace {

// Marks parts of a drawing by wrapping them in elements. A Begin call checks its pointer and
// length pairs, builds the whole start tag in a separate buffer and hands it with its end tag to
// the document's bracket list; the matching End call closes by kind through CloseBracket. Drawing
// calls made in between land inside the element. Targets are the exception: they are written
// straight to the body as complete elements, and share their numbers with links through the
// document's TargetId.
constexpr WORD kLinkToAddress = 1;
constexpr WORD kLinkToTarget = 2;

// A null rectangle is allowed and writes nothing, so form and signature fields without a place
// simply lack these attributes.
void AppendRectAttributes(TextBuffer& out, const RECT* rect) {
  if (rect == nullptr) return;
  Box box = ToBox(*rect);
  out.AppendIntAttribute("data-x", box.left);
  out.AppendIntAttribute("data-y", box.top);
  out.AppendIntAttribute("data-width", box.right - box.left);
  out.AppendIntAttribute("data-height", box.bottom - box.top);
}

// Writes two digits per byte, high half first, so the bytes 3F 0A become 3f0a. Hex digits need no
// escaping inside the quotes. A size of 0 would still write an empty attribute, which is why
// BeginFormField tests the size first.
void AppendHexAttribute(TextBuffer& out, std::string_view name, const BYTE* data, int size) {
  static const char kHex[] = "0123456789abcdef";
  out.Append(' ');
  out.Append(name);
  out.Append("=\"");
  for (int i = 0; i < size; ++i) {
    out.Append(kHex[data[i] >> 4]);
    out.Append(kHex[data[i] & 15]);
  }
  out.Append('"');
}

// A scheme that runs code or embeds a document when followed.
bool IsUnsafeAddress(std::u16string_view address) {
  // Collects the text before the first colon in lower case, so that JavaScript:x and javascript:x
  // compare alike.
  std::string scheme;
  for (char16_t c : address) {
    if (c <= 0x20) continue;  // browsers skip these inside a scheme
    if (c == u':') break;
    if (c > 0x7F || scheme.size() > 16) return false;
    scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return scheme == "javascript" || scheme == "vbscript" || scheme == "data";
}

// Null with length 0 counts as empty text and is accepted; null with a positive length, or any
// negative length, is refused. The exported calls test this before they build a view or touch the
// document, so a refused call writes nothing.
bool IsValidRange(const void* data, int length) { return length >= 0 && (data != nullptr || length == 0); }

// Ends the start tag, so every attribute must already be in the buffer. The end tag is handed over
// together with the start tag, which lets Close work from the kind alone.
void OpenGroup(Document& doc, BracketKind kind, TextBuffer& opening) {
  opening.Append(">\n");
  doc.brackets.Open(doc.body, {kind, opening.Text(), "</g>\n", true});
}

// All four numbers are written even when they are 0, so a reader can rely on finding the
// attributes.
bool BeginParagraph(Document& doc, int owner, int level, int number, BYTE list_level) {
  TextBuffer opening;
  opening.Append("<g class=\"paragraph\"");
  opening.AppendIntAttribute("data-owner", owner);
  opening.AppendIntAttribute("data-level", level);
  opening.AppendIntAttribute("data-paragraph", number);
  opening.AppendIntAttribute("data-list-level", list_level);
  OpenGroup(doc, BracketKind::Paragraph, opening);
  return true;
}

// The language identifier is written in decimal: 0x0409 becomes data-language="1033".
bool BeginLanguage(Document& doc, LANGID language) {
  TextBuffer opening;
  opening.Append("<g class=\"language\"");
  opening.AppendIntAttribute("data-language", language);
  OpenGroup(doc, BracketKind::Language, opening);
  return true;
}

bool BeginLink(Document& doc, WORD field_type, std::u16string_view target, std::u16string_view name) {
  TextBuffer opening;
  opening.Append("<a class=\"link\"");
  // The link is given the target's number, not its name, so the name needs no cleaning to serve as
  // an id. With number 7 the link points at #qdt7 and SetTarget writes the id qdt7; the prefix
  // must stay the same in both places. The target need not have been placed yet when the link is
  // opened.
  if (field_type == kLinkToTarget && !target.empty()) {
    opening.Append(" xlink:href=\"#qdt");
    opening.AppendInt(doc.TargetId(std::u16string(target)));
    opening.Append('"');
  } else if (field_type == kLinkToAddress && !target.empty() && !IsUnsafeAddress(target)) {
    opening.AppendTextAttribute("xlink:href", target);
  }
  // Written for every link, with or without a live address, so an unknown field type, an empty
  // target or a withheld address still leaves a marked element, and a non-empty target stays
  // readable in data-target.
  opening.AppendIntAttribute("data-field-type", field_type);
  if (!target.empty()) opening.AppendTextAttribute("data-target", target);
  if (!name.empty()) opening.AppendTextAttribute("data-name", name);
  opening.Append(">\n");
  // Does not go through OpenGroup, because that would end the element with the tag of a group
  // instead of a link.
  doc.brackets.Open(doc.body, {BracketKind::Link, opening.Text(), "</a>\n", true});
  return true;
}

// The arguments of one form field call, bundled for BeginFormField. The views and pointers borrow
// the caller's memory, so a value must not outlive the call it was made in.
struct FormField {
  WORD field_type;
  BYTE flags;
  BYTE extra;
  const RECT* rect;
  std::u16string_view host_data;
  const BYTE* type_data;
  int type_data_size;
  std::u16string_view name;
};

// The numeric attributes are written each time, while the rectangle, host data, type data and name
// appear only when given; an absent attribute therefore means that the caller passed nothing.
bool BeginFormField(Document& doc, const FormField& field) {
  TextBuffer opening;
  opening.Append("<g class=\"form-field\"");
  opening.AppendIntAttribute("data-field-type", field.field_type);
  opening.AppendIntAttribute("data-flags", field.flags);
  opening.AppendIntAttribute("data-extra", field.extra);
  AppendRectAttributes(opening, field.rect);
  if (!field.host_data.empty()) opening.AppendTextAttribute("data-host-data", field.host_data);
  if (field.type_data_size > 0) AppendHexAttribute(opening, "data-type-data", field.type_data, field.type_data_size);
  if (!field.name.empty()) opening.AppendTextAttribute("data-name", field.name);
  OpenGroup(doc, BracketKind::FormField, opening);
  return true;
}

bool SetTarget(Document& doc, POINT point, std::u16string_view name) {
  int id = doc.TargetId(std::u16string(name));
  TextBuffer& out = doc.body;
  out.Append("<g class=\"target\"");
  // An id must be unique within an XML document. Only the first mark placed for a target carries
  // it, so links lead there; a later mark with the same name keeps its data attributes but gets no
  // id.
  if (doc.FirstPlacementOfTarget(id)) {
    out.Append(" id=\"qdt");
    out.AppendInt(id);
    out.Append('"');
  }
  out.AppendTextAttribute("data-name", name);
  out.AppendIntAttribute("data-x", point.x);
  out.AppendIntAttribute("data-y", point.y);
  // The element is closed at once and opens no bracket, so there is no End call for a target.
  out.Append("/>\n");
  return true;
}

bool BeginFootnoteReference(Document& doc, std::u16string_view text) {
  TextBuffer opening;
  opening.Append("<g class=\"footnote-reference\"");
  if (!text.empty()) opening.AppendTextAttribute("data-text", text);
  OpenGroup(doc, BracketKind::FootnoteReference, opening);
  return true;
}

bool BeginSignatureField(Document& doc, const RECT* rect, std::u16string_view name, std::u16string_view info) {
  TextBuffer opening;
  opening.Append("<g class=\"signature-field\"");
  AppendRectAttributes(opening, rect);
  if (!name.empty()) opening.AppendTextAttribute("data-name", name);
  if (!info.empty()) opening.AppendTextAttribute("data-info", info);
  OpenGroup(doc, BracketKind::SignatureField, opening);
  return true;
}

// Shared by the End calls of all the marks here. The answer is that of the bracket list's Close
// for the given kind.
BOOL CloseBracket(HSVGDOC document, BracketKind kind) {
  return WithDocument(document, [&](Document& doc) { return doc.brackets.Close(doc.body, kind); });
}

}  // namespace
}  // namespace qdsvg

using qdsvg::BracketKind;
using qdsvg::Document;
using qdsvg::TextView;

QD_EXPORT BOOL SVG_BeginParagraph(HSVGDOC document, INT owner, INT structure_level,
                                  INT paragraph_number, BYTE list_level, INT reserved) {
  (void)reserved;
  return qdsvg::WithDocument(document, [&](Document& doc) {
    return qdsvg::BeginParagraph(doc, owner, structure_level, paragraph_number, list_level);
  });
}

QD_EXPORT BOOL SVG_EndParagraph(HSVGDOC document, INT owner, INT paragraph_number) {
  (void)owner;  // paragraphs nest in drawing order; the innermost open one ends
  (void)paragraph_number;
  return qdsvg::CloseBracket(document, BracketKind::Paragraph);
}

QD_EXPORT BOOL SVG_BeginLanguage(HSVGDOC document, LANGID language) {
  return qdsvg::WithDocument(document, [&](Document& doc) { return qdsvg::BeginLanguage(doc, language); });
}

QD_EXPORT BOOL SVG_EndLanguage(HSVGDOC document) { return qdsvg::CloseBracket(document, BracketKind::Language); }

QD_EXPORT BOOL SVG_BeginLinkEx(HSVGDOC document, WORD field_type, const WCHAR* target,
                               INT target_length, const WCHAR* name, INT name_length,
                               INT reserved) {
  (void)reserved;
  if (!qdsvg::IsValidRange(target, target_length) || !qdsvg::IsValidRange(name, name_length)) return FALSE;
  return qdsvg::WithDocument(document, [&](Document& doc) {
    return qdsvg::BeginLink(doc, field_type, TextView(target, target_length), TextView(name, name_length));
  });
}

QD_EXPORT BOOL SVG_EndLink(HSVGDOC document) { return qdsvg::CloseBracket(document, BracketKind::Link); }

QD_EXPORT BOOL SVG_BeginFormFieldEx(HSVGDOC document, WORD field_type, BYTE field_flags,
                                    BYTE extra, const RECT* rect, const WCHAR* host_data,
                                    INT host_data_length, const BYTE* type_data,
                                    INT type_data_size, const WCHAR* name, INT name_length,
                                    INT reserved) {
  (void)reserved;
  if (!qdsvg::IsValidRange(host_data, host_data_length) || !qdsvg::IsValidRange(type_data, type_data_size) ||
      !qdsvg::IsValidRange(name, name_length)) {
    return FALSE;
  }
  // The values are matched to FormField by position, so their order must follow the order of its
  // members. Several neighbours convert into each other, and swapping them could go unnoticed by
  // the compiler.
  qdsvg::FormField field{field_type, field_flags, extra, rect, TextView(host_data, host_data_length),
                         type_data, type_data_size, TextView(name, name_length)};
  return qdsvg::WithDocument(document, [&](Document& doc) { return qdsvg::BeginFormField(doc, field); });
}

QD_EXPORT BOOL SVG_EndFormField(HSVGDOC document) { return qdsvg::CloseBracket(document, BracketKind::FormField); }

QD_EXPORT BOOL SVG_SetDocumentTarget(HSVGDOC document, POINT point, const WCHAR* name, INT length) {
  if (!qdsvg::IsValidRange(name, length)) return FALSE;
  return qdsvg::WithDocument(document, [&](Document& doc) {
    return qdsvg::SetTarget(doc, point, TextView(name, length));
  });
}

QD_EXPORT BOOL SVG_BeginFootnoteReference(HSVGDOC document, const WCHAR* text, INT length) {
  if (!qdsvg::IsValidRange(text, length)) return FALSE;
  return qdsvg::WithDocument(document, [&](Document& doc) {
    return qdsvg::BeginFootnoteReference(doc, TextView(text, length));
  });
}

QD_EXPORT BOOL SVG_EndFootnoteReference(HSVGDOC document) {
  return qdsvg::CloseBracket(document, BracketKind::FootnoteReference);
}

QD_EXPORT BOOL SVG_BeginSignatureField(HSVGDOC document, const RECT* rect, const WCHAR* name,
                                       INT name_length, const WCHAR* info, INT info_length) {
  // Only the two texts are checked here; a null rectangle passes through and is handled by
  // AppendRectAttributes.
  if (!qdsvg::IsValidRange(name, name_length) || !qdsvg::IsValidRange(info, info_length)) return FALSE;
  return qdsvg::WithDocument(document, [&](Document& doc) {
    return qdsvg::BeginSignatureField(doc, rect, TextView(name, name_length), TextView(info, info_length));
  });
}

QD_EXPORT BOOL SVG_EndSignatureField(HSVGDOC document) {
  return qdsvg::CloseBracket(document, BracketKind::SignatureField);
}
