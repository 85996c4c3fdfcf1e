/*
 * Reads, replaces, selects, counts, inserts and removes XML elements while keeping the DOM and the
 * editor text in step. The link between the two is the numbering: the k-th text node under an
 * element in document order is the k-th entry of the blocks, so node counts turn into paragraph
 * positions. Insertion and removal change the DOM first, validate it, and touch the text only if
 * it is still valid; then the entries are rebuilt. If the text cannot follow the DOM, the XML
 * document is closed rather than left out of step.
 */
#include "xml/xml_element_ops.h"

#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "core/record_initializers.h"
#include "core/window_dc.h"
#include "edit/deleting.h"
#include "edit/edit_bits.h"
#include "edit/edit_positions.h"
#include "edit/selection.h"
#include "edit/selection_ends.h"
#include "edit/selection_positions.h"
#include "exchange/transfer_insert.h"
#include "format/section_format.h"
#include "format/section_ops.h"
#include "format/style_application.h"
#include "format/style_sheet.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "io/filter_bridge.h"
#include "io/filter_settings.h"
#include "layout/twips_mapping.h"
#include "store/insert_delete.h"
#include "store/text_block.h"
#include "tables/cell_navigation.h"
#include "xml/xml_document_state.h"
#include "xml/xml_dom_queries.h"
#include "xml/xml_element_lookup.h"
#include "xml/xml_mode.h"

namespace qd {
namespace {

constexpr size_t kPlaceholderNameLength = 252;
// Bits of the request's flags: 1 leaves elements without supplied text empty, 2 puts the caret at
// the start of the new text instead of selecting it.
constexpr uint32_t kNoPlaceholders = 1;
constexpr uint32_t kCaretAtStart = 2;
constexpr uint32_t kDeleteKeepTables = 0x20;
constexpr uint32_t kDeleteAtDocumentEnd = 0x40;
constexpr uint32_t kInsertElementOptions = 0x208001;
constexpr uint32_t kBackgroundNone = 0x60000000;
constexpr uint32_t kBackgroundUndefined = 0x80000000;

// The module's image, freed on every road out.
class HeldImage {
 public:
  HeldImage() = default;
  HeldImage(const HeldImage&) = delete;
  HeldImage& operator=(const HeldImage&) = delete;
  ~HeldImage() {
    if (image_ != nullptr) GlobalFree(image_);
  }
  HGLOBAL get() const { return image_; }
  // Does not free an image already held, so it may be handed out for filling once per object.
  HGLOBAL* out() { return &image_; }

 private:
  HGLOBAL image_ = nullptr;
};

// Needs a bound document: the state is used without a null check, so callers must have made sure
// of it.
IXMLDOMDocument* Dom(CEditorInstance* instance) { return BoundXmlState(instance)->document; }

// The element a target names: by number in the whole document, or among its parent's
// children.
ComPtr<IXMLDOMNode> Address(CEditorInstance* instance, const XmlTarget& target, ErrorCode missing_child,
                            ErrorCode* error) {
  *error = kOk;
  // Number 0 does not mean the caret here; it ends in an error on both roads. Callers that allow 0
  // resolve it themselves.
  if (target.parent == nullptr) return FindXmlElementByName(Dom(instance), target.style->name, target.number, error);
  ComPtr<IXMLDOMNode> parent = FindXmlElementByName(Dom(instance), target.parent->name, target.parent_number, error);
  ComPtr<IXMLDOMNode> child;
  if (*error != kOk) return child;
  child = FindChildElement(parent.get(), target.style->name, target.number);
  if (!child) *error = missing_child;
  return child;
}

// Drops the forbidden characters without a substitute, so the result can be shorter than the
// input.
std::u16string Clean(std::u16string_view text) {
  std::u16string out;
  for (WCHAR c : text) {
    if (!IsXmlForbiddenCharacter(c)) out.push_back(c);
  }
  return out;
}

std::vector<std::u16string> SplitLines(const WCHAR* text) {
  // Starts with one line, so null or empty text counts as one empty line, and "a" followed by a
  // line feed gives two: "a" and "".
  std::vector<std::u16string> lines(1);
  for (const WCHAR* c = text; c != nullptr && *c != 0; ++c) {
    if (*c == 10) lines.emplace_back();
    else lines.back().push_back(*c);
  }
  return lines;
}

void Relayout(HWND window, CEditorInstance* instance) {
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, instance->zoom, 2, instance);
  (void)ReformatAndDisplay(window, dc.get(), nullptr, instance, kReformatAll);
}

// Element, text per leaf: one line each, else the placeholder; one line consumed per leaf.
ErrorCode BuildXmlElementSubtree(IXMLDOMDocument* document, IXMLDOMNode* parent, StyleNode* style,
                                 const WCHAR** cursor, bool placeholders) {
  Bstr name(style->name);
  ComPtr<IXMLDOMNode> element;
  if (FAILED(document->createElement(name.get(), element.out())) || !element) return xml_op_error::kBuildElement;
  // Only styles without child styles carry text; the others get theirs through the recursion
  // below.
  if (style->first_child == nullptr) {
    std::u16string text;
    const WCHAR* at = *cursor;
    if (at != nullptr && *at != 0 && *at != 10) {
      while (*at != 0 && *at != 10) text.push_back(*at++);
      *cursor = at;
    } else if (placeholders) {
      // Names beyond 252 characters are cut, so the placeholder has at most 254 with its brackets.
      text = u"[" + std::u16string(style->name).substr(0, kPlaceholderNameLength) + u"]";
    }
    // Even an empty leaf gets its text node, so that the text holds a paragraph for it.
    text = Clean(text);
    Bstr value(text.c_str(), static_cast<UINT>(text.size()));
    (void)element->put_text(value.get());
    // Steps over the line feed even when the line was empty, so each leaf uses up one line. With
    // "A", an empty line and "C" for four leaves, the second and fourth get the placeholder or
    // stay empty, and the third gets "C".
    if (*cursor != nullptr && **cursor == 10) ++*cursor;
  }
  ComPtr<IXMLDOMNode> appended;
  // The element joins its parent before its children are built. A failure further down leaves a
  // partial tree, which is harmless as long as the parent is the insertion's own fragment.
  if (FAILED(parent->appendChild(element.get(), appended.out())) || !appended) return xml_op_error::kBuildElement;
  for (StyleNode* child = style->first_child; child != nullptr; child = child->next_sibling) {
    const ErrorCode rc = BuildXmlElementSubtree(document, element.get(), child, cursor, placeholders);
    if (rc != kOk) return rc;
  }
  return kOk;
}

struct InsertPlace {
  // Left empty together with kOk when PlaceUnderParent has no place to offer and the search by
  // name should decide.
  ComPtr<IXMLDOMNode> parent;
  ComPtr<IXMLDOMNode> reference;  // insert before it; none: append
};

ErrorCode PlaceUnderParent(CEditorInstance* instance, const XmlTarget& target, int16_t placement, InsertPlace* place) {
  IXMLDOMDocument* document = Dom(instance);
  StyleNode* parent_style = target.parent != nullptr ? target.parent : GetBaseStyle(target.style);
  // Without a separate base style there is no element type to insert under.
  if (parent_style == nullptr || parent_style == target.style) return xml_op_error::kParentIsStyle;
  ComPtr<IXMLDOMNodeList> parents;
  LONG count = 0;
  ErrorCode rc = GetElementsByName(document, parent_style->name, &parents, &count);
  if (rc != kOk) return rc;
  if (count == 0) return xml_op_error::kNoParentElements;
  int32_t parent_number = static_cast<int32_t>(target.parent_number);
  if (parent_number == 0) {
    const uint32_t caret_text = GetXmlElementAtCaret(instance, nullptr, nullptr);
    // With placement 1, a caret outside the parents gives the last parent begun before it, or the
    // first if none was. The adjusted value of p is not needed afterwards.
    int16_t p = 1;
    parent_number = caret_text == 0 ? 1
                                    : LocateCaretXmlElement(document, parent_style->name, caret_text,
                                                            static_cast<uint32_t>(count), &p, false);
  }
  ComPtr<IXMLDOMNode> parent;
  if (parent_number < 1 || FAILED(parents->get_item(parent_number - 1, parent.out())) || !parent) {
    return xml_op_error::kNoParentNode;
  }
  // No parent was named and the one found already has such a child: place stays empty, and
  // FindXmlInsertPosition goes on to place the new element beside one of its own name.
  if (target.parent == nullptr && CountChildElements(parent.get(), target.style->name) > 0) return kOk;
  ComPtr<IXMLDOMNode> reference;
  if (target.number != 0) {
    // Placement 2 on child 2 means before child 3 of that name. If there is no third, the
    // reference stays empty and the loop below looks for a later style, failing which the element
    // is appended.
    reference = FindChildElement(parent.get(), target.style->name, placement == 2 ? target.number + 1 : target.number);
  }
  // Else before the first child of a later sibling style: children keep their styles' order.
  for (StyleNode* later = target.style->next_sibling; !reference && later != nullptr; later = later->next_sibling) {
    reference = FindChildElement(parent.get(), later->name, 1);
  }
  place->parent = std::move(parent);
  place->reference = std::move(reference);
  return kOk;
}

ErrorCode FindXmlInsertPosition(CEditorInstance* instance, const XmlTarget& target, int16_t placement,
                                InsertPlace* place) {
  IXMLDOMDocument* document = Dom(instance);
  // Bits of the style's xml_flags: 0x04 tries the base style's element first when no number is
  // given, 0x08 refuses the element while the document has none of that name.
  constexpr uint16_t kUnderParent = 0x04;
  constexpr uint16_t kNotFirst = 0x08;
  if (target.parent != nullptr || (target.number == 0 && (target.style->format.xml_flags & kUnderParent))) {
    if (target.parent != nullptr && target.parent != GetBaseStyle(target.style)) return xml_op_error::kParentNotBase;
    const ErrorCode rc = PlaceUnderParent(instance, target, placement, place);
    // An empty parent with kOk falls through to the search among elements of the same name.
    if (rc != kOk || place->parent) return rc;
  }
  ComPtr<IXMLDOMNodeList> list;
  LONG count = 0;
  ErrorCode rc = GetElementsByName(document, target.style->name, &list, &count);
  if (rc != kOk) return rc;
  if (count == 0 && (target.style->format.xml_flags & kNotFirst)) return xml_op_error::kNoneYet;
  int32_t number = static_cast<int32_t>(target.number);
  if (number == 0) {
    // May change placement as well as choose the number, so both must be used together below.
    number = LocateCaretXmlElement(document, target.style->name, GetXmlElementAtCaret(instance, nullptr, nullptr),
                                   static_cast<uint32_t>(count), &placement, false);
  }
  // A number outside the list, including the -1 of a caret text that was not reached, becomes
  // "after the last one". With no elements it becomes 0 and ends in kNoAnchor.
  if (number < 1 || number > count) {
    number = count;
    placement = 2;
  }
  ComPtr<IXMLDOMNode> anchor;
  if (number < 1 || FAILED(list->get_item(number - 1, anchor.out())) || !anchor) return xml_op_error::kNoAnchor;
  if (FAILED(anchor->get_parentNode(place->parent.out())) || !place->parent) return xml_op_error::kNoAnchorParent;
  // The last child has no next sibling, so the reference stays empty and the element is appended.
  if (placement == 2) (void)anchor->get_nextSibling(place->reference.out());
  else place->reference = std::move(anchor);
  return kOk;
}

VARIANT NodeVariant(IXMLDOMNode* node) {
  // For a null node this stays VT_EMPTY, which makes insertBefore append.
  VARIANT v{};
  if (node != nullptr) {
    v.vt = VT_UNKNOWN;
    v.punkVal = node;  // borrowed: never cleared
  }
  return v;
}

// The filter module turns the fragment into a native image of the element's text with its
// styles; the page and background it is given are the document's.
ErrorCode ConvertFragment(HWND window, CEditorInstance* instance, IXMLDOMNode* fragment, HGLOBAL* image) {
  XmlDocumentState* state = BoundXmlState(instance);
  DocumentSettings settings;
  InitFilterSettings(&settings);
  SectionValues common{};
  // If the common section format cannot be read, the page fields keep what InitFilterSettings gave
  // them.
  if (GetCommonSectionFormat(instance, kAllSections, &common, nullptr, nullptr, false) == kOk) {
    settings.page_width = PageWidth(common.format);
    settings.page_height = PageHeight(common.format);
    for (int i = 0; i < 4; ++i) settings.page_margins[i] = static_cast<uint16_t>(common.format.margins[i]);
  }
  settings.page_color = instance->background_color == kBackgroundNone ? kBackgroundUndefined : instance->background_color;
  // The state holds a reference of its own during the call, because the source passed to the
  // filter is empty and the fragment is reached through the state. It is released and cleared
  // before the result is looked at, so a failure leaves no pointer behind.
  fragment->AddRef();
  state->fragment = fragment;
  int32_t size = 0;
  ErrorCode rc = kOk;
  *image = CallFilterModule(window, instance, kFilterFormatXml, nullptr, FilterSource{}, &settings, true, &size, &rc);
  state->fragment->Release();
  state->fragment = nullptr;
  // A missing image without an error becomes one, so kOk from here means that there is an image.
  if (*image == nullptr && rc == kOk) rc = xml_op_error::kNoImage;
  return rc;
}

// The converted element goes in as paragraphs of its own: a mark opens an empty paragraph
// after the entry of text node `before` (at the document start when 0), the paragraph
// takes the element's style and the image is inserted at its start.
ErrorCode InsertXmlElementText(HWND window, CEditorInstance* instance, uint32_t before, HGLOBAL image,
                               StyleNode* style) {
  CTextBlock* block = instance->first_block;
  uint16_t offset = 0;
  if (before != 0) {
    uint16_t start = 0;
    // offset receives the entry's end, which is where the new paragraph mark goes.
    block = FindXmlElementByNumber(instance, before, &start, &offset);
    if (block == nullptr) return xml_error::kTextGone;
  }
  const uint32_t in_cell = block->cell_count() > 0 && GetCellAtPos(offset, block) != 0 ? edit_flags::kCellBoundsLater : 0;
  // If the entry before ends at 5, the mark goes in at 5 and the caret to 6, in the new paragraph.
  // At the document start the mark goes in at 0 and the caret stays at 0, ahead of it.
  ErrorCode rc = InsertDeleteText(instance, block, offset, 1, u"\n", true, in_cell);
  if (rc != kOk) return rc;
  // At the document start the empty paragraph is the one the mark ends; elsewhere the one
  // after it.
  PlaceCaretAndAnchor(instance, block, static_cast<uint16_t>(before == 0 ? 0 : offset + 1));
  {
    ErrorCode applied = kOk;
    (void)ApplyStyle(window, instance, style, static_cast<int32_t>(before + 1), &applied);
    if (applied != kOk) return applied;
  }
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, instance->zoom, 2, instance);
  TransferSource source;
  source.native_image = image;
  uint32_t count = 0;
  uint16_t object_id = 0;
  const uint32_t result =
      InsertTransferData(window, dc.get(), QDM_INSERTDATA, source, instance, kInsertElementOptions, &count, &object_id);
  // The high word carries an error, the low word a status. A run without error that changed
  // nothing still fails, since the DOM already has the element.
  if ((result >> 16) != 0) return static_cast<ErrorCode>(result >> 16);
  return (result & 0xFFFF) == kStatusChanged ? kOk : xml_op_error::kNoImage;
}

// Maps the outcome to the result of insertion and removal: 2 done, 1 refused by validation with no
// error set, 0 failed with the error.
LRESULT Answer(ErrorCode rc, ErrorCode* error) {
  if (rc == xml_error::kStatusInvalid) {
    *error = kOk;
    return 1;
  }
  *error = rc;
  return rc == kOk ? 2 : 0;
}

}  // namespace

bool IsXmlForbiddenCharacter(WCHAR c) { return c == 11 || c == 12 || c == 14 || c == 31; }

int SelectXmlElement(HWND window, CEditorInstance* instance, HDC dc, uint32_t n) {
  uint16_t start = 0, end = 0;
  CTextBlock* block = FindXmlElementByNumber(instance, n, &start, &end);
  if (block == nullptr) return 0;
  // Entry offsets count within the block, while the selection call takes document positions.
  const int32_t base = GetBlockStartPos(instance, block);
  if (IsCaretBeforeAnchor(instance)) {
    (void)SetSelectionRange(window, instance, dc, base + start, base + end, 0, 0, 0);
  } else {
    (void)SetSelectionRange(window, instance, dc, base + end, base + start, 0, 0, 0);
  }
  return 1;
}

void MoveCaretToXmlElement(HWND window, CEditorInstance* instance, HDC dc, uint32_t n) {
  uint16_t start = 0, end = 0;
  CTextBlock* block = FindXmlElementByNumber(instance, n, &start, &end);
  if (block != nullptr) SetCaretAt(window, instance, dc, block, start, true);
}

// The caller owns the returned BSTR; null comes with the error set. The text nodes are joined by
// line feeds, the same form that SetXmlElementText splits again.
BSTR GetXmlElementText(CEditorInstance* instance, const XmlTarget& target, ErrorCode* error) {
  ComPtr<IXMLDOMNode> element = Address(instance, target, xml_op_error::kNoChild, error);
  if (*error != kOk) return nullptr;
  std::u16string text;
  // Tells a first node from an empty one: the texts "" and "b" must read as a line feed and "b",
  // which testing text for emptiness would lose.
  bool any = false;
  const int rc = WalkDom(element.get(), [&](IXMLDOMNode* at) -> int {
    if (!IsElementText(at)) return 0;
    ComPtr<IXMLDOMText> node;
    if (FAILED(at->QueryInterface(IID_IXMLDOMText, reinterpret_cast<void**>(node.out())))) {
      // A non-zero answer ends the walk and comes back as its result, so error codes travel
      // through WalkDom unchanged.
      return xml_op_error::kReadNoText;
    }
    Bstr data;
    if (FAILED(node->get_data(data.out()))) return xml_op_error::kReadData;
    if (any) text.push_back(10);
    text.append(data.get() != nullptr ? data.get() : u"", data.length());
    any = true;
    return 0;
  });
  if (rc != 0) {
    *error = static_cast<ErrorCode>(rc);
    return nullptr;
  }
  // An element without text nodes reads as "".
  BSTR result = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
  if (result == nullptr) *error = xml_op_error::kReadAlloc;
  return result;
}

LRESULT SetXmlElementText(HWND window, CEditorInstance* instance, const XmlTarget& target, const WCHAR* text,
                          ErrorCode* error) {
  ComPtr<IXMLDOMNode> element = Address(instance, target, xml_op_error::kSetNoChild, error);
  if (*error != kOk) return 0;
  const uint32_t count = CountTextNodesInSubtree(element.get());
  // Entry numbers follow from text node counts: with 4 text nodes before the element and 2 inside,
  // its lines belong to entries 5 and 6.
  const uint32_t first = CountTextNodesBefore(Dom(instance), element.get()) + 1;
  if (count == 0) {
    *error = xml_op_error::kSetNoTextNodes;
    return 0;
  }
  const std::vector<std::u16string> lines = SplitLines(text);
  // Checked before the text is touched, so a wrong number of lines changes nothing.
  if (lines.size() != count) {
    *error = xml_op_error::kSetLineCount;
    return 0;
  }
  LRESULT result = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t start = 0, end = 0;
    // Looked up anew for each line, because replacing the previous one may have moved the offsets.
    CTextBlock* block = FindXmlElementByNumber(instance, first + i, &start, &end);
    if (block == nullptr) {
      *error = xml_op_error::kSetNoEntry;
      break;
    }
    const std::u16string line = Clean(lines[i]);
    ErrorCode rc = kOk;
    // The old text goes first, backwards from the end, so start remains the right place for the
    // new line. An empty entry skips the deletion.
    if (end > start) rc = InsertDeleteText(instance, block, end, -(end - start), nullptr, true, 0);
    if (rc == kOk && !line.empty()) {
      rc = InsertDeleteText(instance, block, start, static_cast<int>(line.size()), line.c_str(), true, 0);
    }
    if (rc != kOk) {
      *error = rc;
      break;
    }
    result = 1;
  }
  // The selection may point past what the replacement left.
  if (instance->caret.block != nullptr && instance->caret.offset > instance->caret.block->length) {
    instance->caret.offset = instance->caret.block->length;
  }
  if (instance->anchor.block != nullptr && instance->anchor.offset > instance->anchor.block->length) {
    instance->anchor.offset = instance->anchor.block->length;
  }
  Relayout(window, instance);
  // Also sent when a later line failed, since earlier lines may already have been replaced.
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return *error == kOk ? result : 0;
}

LRESULT SelectXmlElementByName(HWND window, CEditorInstance* instance, const XmlTarget& target, ErrorCode* error) {
  ComPtr<IXMLDOMNode> element = Address(instance, target, xml_op_error::kNoChild, error);
  if (*error != kOk) return 1;
  const uint32_t first = CountTextNodesBefore(Dom(instance), element.get()) + 1;
  // An element without text nodes has no entry; first would then name the entry of whatever text
  // follows it. Otherwise the first entry alone is selected, even if the element has several.
  if (CountTextNodesInSubtree(element.get()) > 0) {
    WindowDc dc(window);
    if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, instance->zoom, 2, instance);
    (void)SelectXmlElement(window, instance, dc.get(), first);
  }
  return 1;
}

LRESULT CountXmlElements(CEditorInstance* instance, const XmlTarget& target, ErrorCode* error) {
  *error = kOk;
  if (target.parent != nullptr) {
    ComPtr<IXMLDOMNode> parent =
        FindXmlElementByName(Dom(instance), target.parent->name, target.parent_number, error);
    // With a parent only its direct children count; without one the list below covers the whole
    // document at any depth.
    return *error == kOk ? CountChildElements(parent.get(), target.style->name) : 0;
  }
  ComPtr<IXMLDOMNodeList> list;
  LONG length = 0;
  *error = GetElementsByName(Dom(instance), target.style->name, &list, &length);
  return *error == kOk ? length : 0;
}

LRESULT GetXmlElementIndex(CEditorInstance* instance, const XmlTarget& target, ErrorCode* error) {
  // Without a parent there is no child to count from.
  if (target.parent == nullptr) {
    *error = xml_op_error::kIndexNoChild;
    return 0;
  }
  ComPtr<IXMLDOMNode> parent = FindXmlElementByName(Dom(instance), target.parent->name, target.parent_number, error);
  if (*error != kOk) return 0;
  ComPtr<IXMLDOMNode> child = FindChildElement(parent.get(), target.style->name, target.number);
  if (!child) {
    *error = xml_op_error::kIndexNoChild;
    return 0;
  }
  // Turns a number among one parent's children into the document-wide one. If the first parent
  // holds 2 such elements and no others come before, child 1 of the second parent gives 3.
  return CountElementsBefore(Dom(instance), child.get(), target.style->name);
}

LRESULT FindXmlElementAtCaret(CEditorInstance* instance, const WCHAR* name) {
  // Without a placement the total is not used, so 0 will do. A caret outside the elements gives 0
  // and an unreached text -1; both are answered with 0.
  const int32_t n =
      LocateCaretXmlElement(Dom(instance), name, GetXmlElementAtCaret(instance, nullptr, nullptr), 0, nullptr, true);
  return n < 1 ? 0 : n;
}

LRESULT InsertXmlElement(HWND window, CEditorInstance* instance, const QDXMLELEMENTREQUEST& request,
                         const XmlTarget& target, const WCHAR* text, ErrorCode* error) {
  XmlDocumentState* state = BoundXmlState(instance);
  IXMLDOMDocument* document = state->document;
  {
    WindowDc dc(window);
    CollapseSelectionToCaret(window, instance, dc.get());
  }
  ComPtr<IXMLDOMNode> fragment;
  if (FAILED(document->createDocumentFragment(fragment.out())) || !fragment) return Answer(xml_op_error::kFragment, error);
  const WCHAR* cursor = text;
  ErrorCode rc = BuildXmlElementSubtree(document, fragment.get(), target.style, &cursor,
                                        (request.flags & kNoPlaceholders) == 0);
  if (rc != kOk) return Answer(rc, error);
  InsertPlace place;
  // Subtree, place and image are prepared before the DOM changes, so a failure up to insertBefore
  // leaves the document's tree and text as they were.
  rc = FindXmlInsertPosition(instance, target, request.placement, &place);
  if (rc != kOk) return Answer(rc, error);
  // Kept separately because insertBefore moves the nodes out of the fragment. The pointer is
  // needed later to take the element out again and to count the text before it.
  ComPtr<IXMLDOMNode> inserted;
  (void)fragment->get_firstChild(inserted.out());
  if (!inserted) return Answer(xml_op_error::kInsertFailed, error);
  HeldImage image;
  // Must run before insertBefore, which empties the fragment that the filter reads.
  rc = ConvertFragment(window, instance, fragment.get(), image.out());
  if (rc != kOk) return Answer(rc, error);
  if (FAILED(place.parent->insertBefore(fragment.get(), NodeVariant(place.reference.get()), nullptr))) {
    return Answer(xml_op_error::kInsertFailed, error);
  }
  // Validation needs the element in its place, so it is inserted first and removed again on
  // refusal. The text has not been touched at this point.
  if (!ValidateXmlDocument(state)) {
    ComPtr<IXMLDOMNode> removed;
    if (FAILED(place.parent->removeChild(inserted.get(), removed.out()))) {
      // The DOM holds an element the text lacks: the mirror is broken.
      CloseXmlDocument(instance, false);
      return Answer(xml_op_error::kInsertBackOut, error);
    }
    QueueNotification(instance, QDN_XMLSTRUCTURECHANGED, 0, 1);
    return Answer(xml_error::kStatusInvalid, error);
  }
  // The number of the entry after which the new text goes, 0 for the document start. The new
  // element's first entry is therefore before + 1.
  const uint32_t before = CountTextNodesBefore(document, inserted.get());
  rc = InsertXmlElementText(window, instance, before, image.get(), target.style);
  // The new paragraphs have no usable entries until the document is reloaded; the selection by
  // number further down depends on it.
  if (rc == kOk) rc = LoadXmlIntoDocument(state, instance, false);
  if (rc != kOk) {
    CloseXmlDocument(instance, false);
    Relayout(window, instance);
    return Answer(rc, error);
  }
  Relayout(window, instance);
  {
    WindowDc dc(window);
    if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, instance->zoom, 2, instance);
    if (request.flags & kCaretAtStart) MoveCaretToXmlElement(window, instance, dc.get(), before + 1);
    else (void)SelectXmlElement(window, instance, dc.get(), before + 1);
  }
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return Answer(kOk, error);
}

LRESULT RemoveXmlElement(HWND window, CEditorInstance* instance, const XmlTarget& target, ErrorCode* error) {
  XmlDocumentState* state = BoundXmlState(instance);
  IXMLDOMDocument* document = state->document;
  ComPtr<IXMLDOMNode> element;
  ErrorCode rc = kOk;
  if (target.parent != nullptr) {
    element = Address(instance, target, xml_op_error::kRemoveNoChild, &rc);
    if (rc != kOk) return Answer(rc, error);
  } else {
    ComPtr<IXMLDOMNodeList> list;
    LONG count = 0;
    rc = GetElementsByName(document, target.style->name, &list, &count);
    if (rc != kOk) return Answer(rc, error);
    if (count == 0) return Answer(xml_op_error::kRemoveNoElements, error);
    int32_t number = static_cast<int32_t>(target.number);
    if (number == 0) {
      // With the caret outside the elements of this name, placement 2 picks the next one, or the
      // last if none follows.
      int16_t placement = 2;
      number = LocateCaretXmlElement(document, target.style->name, GetXmlElementAtCaret(instance, nullptr, nullptr),
                                     static_cast<uint32_t>(count), &placement, false);
    }
    if (number < 1 || number > count) return Answer(xml_op_error::kRemoveNumber, error);
    if (FAILED(list->get_item(number - 1, element.out())) || !element) return Answer(xml_op_error::kRemoveItem, error);
  }
  ComPtr<IXMLDOMNode> parent;
  if (FAILED(element->get_parentNode(parent.out())) || !parent) return Answer(xml_op_error::kRemoveParent, error);
  // Both counts must be taken while the element is still in the tree, since they give the entries
  // to delete afterwards.
  const uint32_t count = CountTextNodesInSubtree(element.get());
  const uint32_t first = CountTextNodesBefore(document, element.get()) + 1;
  if (count == 0) return Answer(xml_op_error::kRemoveNoText, error);
  const uint32_t last = first + count - 1;
  // Remembered before the removal so that a refused removal can put the element back in the same
  // place. Null means that it was the last child and is appended.
  ComPtr<IXMLDOMNode> next;
  (void)element->get_nextSibling(next.out());
  ComPtr<IXMLDOMNode> removed;
  if (FAILED(parent->removeChild(element.get(), removed.out()))) return Answer(xml_op_error::kRemoveFailed, error);
  // Decided before the text is touched: a refusal only has to restore the DOM, and is answered
  // with 1 if that works.
  if (!ValidateXmlDocument(state)) {
    const ErrorCode back = FAILED(parent->insertBefore(element.get(), NodeVariant(next.get()), nullptr))
                               ? xml_op_error::kRemoveBackFailed
                               : xml_error::kStatusInvalid;
    QueueNotification(instance, QDN_XMLSTRUCTURECHANGED, 0, 1);
    return Answer(back, error);
  }
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, instance->zoom, 2, instance);
  CollapseSelectionToCaret(window, instance, dc.get());
  uint16_t first_start = 0, first_end = 0, last_start = 0, last_end = 0;
  CTextBlock* first_block = FindXmlElementByNumber(instance, first, &first_start, &first_end);
  CTextBlock* last_block = FindXmlElementByNumber(instance, last, &last_start, &last_end);
  if (first_block == nullptr || last_block == nullptr) {
    CloseXmlDocument(instance, false);
    return Answer(xml_error::kTextGone, error);
  }
  int32_t from = GetBlockStartPos(instance, first_block) + first_start;
  int32_t to = GetBlockStartPos(instance, last_block) + last_end;
  const bool at_end = last_block->next == nullptr && last_end >= last_block->length;
  // One paragraph mark goes with the text, the following one if the block has it, else the one
  // before. In a block of length 7 starting at 0 with entries 0 to 3 and 4 to 7, removing the
  // first deletes 0 to 4 and removing the second 3 to 7.
  if (last_end < last_block->length) ++to;
  else if (from > 0) --from;
  (void)SetSelectionRange(window, instance, dc.get(), from, to, 0, 0, 0);
  // Not a tracked user edit: the text must go with the element.
  const uint32_t deleted =
      DeleteSelectedText(window, dc.get(), instance, at_end ? kDeleteKeepTables | kDeleteAtDocumentEnd : kDeleteKeepTables);
  rc = static_cast<ErrorCode>(deleted >> 16);
  // Rebuilds the entries from the DOM. If the deletion or this step fails, text and DOM no longer
  // match and the document is closed.
  if (rc == kOk) rc = LoadXmlIntoDocument(state, instance, false);
  if (rc != kOk) CloseXmlDocument(instance, false);
  Relayout(window, instance);
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return Answer(rc, error);
}

}  // namespace qd
