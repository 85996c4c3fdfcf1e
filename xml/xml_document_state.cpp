/*
 * Ties a COM DOM document to the editor's text blocks. Loading does not insert text: it walks the
 * DOM's text nodes over characters already in the blocks and gives each node an entry for its
 * stretch. Syncing walks the DOM again and writes the stretches back, pairing nodes and entries by
 * order alone, so both must still be in the same sequence. Saving syncs first and then streams the
 * DOM out. Opening starts COM, and the close that releases the document ends it.
 */
#include "xml/xml_document_state.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <new>

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "format/style_sheet.h"
#include "qd34.h"
#include "store/text_block.h"
#include "xml/xml_dom_walk.h"
#include "xml/xml_element_lookup.h"

namespace qd {
namespace {

// Copies the terminator too, so "ab" takes three units. The result is null when memory runs out;
// CloseXmlDocument frees it with delete[].
WCHAR* CopyName(const WCHAR* name) {
  size_t n = 0;
  while (name[n] != 0) ++n;
  auto* copy = new (std::nothrow) WCHAR[n + 1];
  if (copy != nullptr) std::memcpy(copy, name, (n + 1) * sizeof(WCHAR));
  return copy;
}

// SysFreeString accepts null, so an empty record may be cleared too. The reset after it keeps a
// second call from freeing the strings twice.
void ClearParseError(XmlParseErrorRecord* record) {
  SysFreeString(record->reason);
  SysFreeString(record->url);
  *record = XmlParseErrorRecord{};
}

// Stops at the first getter that fails, so the fields behind it keep their cleared values. The
// record owns the two strings until ClearParseError frees them.
void CopyParseError(IXMLDOMParseError* error, XmlParseErrorRecord* record) {
  ClearParseError(record);
  LONG line = 0, position = 0, file_position = 0, code = 0;
  if (FAILED(error->get_line(&line))) return;
  record->line = line;
  if (FAILED(error->get_linepos(&position))) return;
  record->line_position = position;
  if (FAILED(error->get_filepos(&file_position))) return;
  record->file_position = file_position;
  if (FAILED(error->get_errorCode(&code))) return;
  record->code = code;
  if (SUCCEEDED(error->get_url(&record->url))) (void)error->get_reason(&record->reason);
}

// The name comes with a length and may be null, while the lookup wants a terminated string, hence
// the copy. Returns null when the style sheet cannot be locked.
StyleNode* StyleNamed(CEditorInstance* instance, const WCHAR* name, UINT length) {
  SheetLock lock(instance->style_sheet);
  if (lock.get() == nullptr) return nullptr;
  std::u16string zero_terminated(name != nullptr ? name : u"", length);
  return FindStyleByName(lock.get()->paragraph_root, zero_terminated.c_str());
}

}  // namespace

// A state closed with keep still exists but has no document, and counts as not bound here.
XmlDocumentState* BoundXmlState(const CEditorInstance* instance) {
  XmlDocumentState* state = instance->xml_state;
  return state != nullptr && state->document != nullptr ? state : nullptr;
}

void ClearXmlElementEntries(CEditorInstance* instance) {
  for (CTextBlock* block = instance->first_block; block != nullptr; block = block->next) block->elements.Free();
}

// Each failure undoes the CoInitialize; success leaves it in force until CloseXmlDocument releases
// the document. A state kept by an earlier close still counts as open. The instance gets the state
// only at the end, so a failed open leaves it without one.
ErrorCode OpenXmlDocument(CEditorInstance* instance, const WCHAR* file_name) {
  (void)CoInitialize(nullptr);
  if (instance->xml_state != nullptr) {
    CoUninitialize();
    return xml_error::kAlreadyOpen;
  }
  auto* state = new (std::nothrow) XmlDocumentState{};
  if (state == nullptr) {
    CoUninitialize();
    return xml_error::kStateAlloc;
  }
  if (FAILED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                              reinterpret_cast<void**>(&state->document))) ||
      state->document == nullptr) {
    delete state;
    CoUninitialize();
    return xml_error::kNoDom;
  }
  // A failed copy only leaves the name null; the document opens all the same.
  if (file_name != nullptr) state->file_name = CopyName(file_name);
  instance->xml_state = state;
  return kOk;
}

// With keep, the file name and parse error outlive the document, and a later call without keep
// frees them. The element entries go in either case, even when no state exists.
void CloseXmlDocument(CEditorInstance* instance, bool keep) {
  XmlDocumentState* state = instance->xml_state;
  if (state != nullptr) {
    if (state->fragment != nullptr) state->fragment->Release();
    state->fragment = nullptr;
    // CoUninitialize hangs on the document pointer, so closing twice ends COM once, and only after
    // the interfaces are released.
    if (state->document != nullptr) {
      state->document->Release();
      state->document = nullptr;
      CoUninitialize();
    }
    if (!keep) {
      delete[] state->file_name;
      ClearParseError(&state->parse_error);
      delete state;
      instance->xml_state = nullptr;
    }
  }
  ClearXmlElementEntries(instance);
}

// False only when validation reports a nonzero code, which is then copied into the state. Without
// IXMLDOMDocument2 or an error object there is no verdict, and that counts as valid. The state
// must have a document.
bool ValidateXmlDocument(XmlDocumentState* state) {
  ComPtr<IXMLDOMDocument2> document2;
  if (FAILED(state->document->QueryInterface(IID_IXMLDOMDocument2, reinterpret_cast<void**>(document2.out())))) {
    return true;
  }
  ComPtr<IXMLDOMParseError> error;
  (void)document2->validate(error.out());
  LONG code = 0;
  if (!error || FAILED(error->get_errorCode(&code)) || code == 0) return true;
  CopyParseError(error.get(), &state->parse_error);
  return false;
}

// A zero code leaves the earlier record as it was, so it does not clear an old error.
void RecordXmlParseError(XmlDocumentState* state) {
  if (state->document == nullptr) return;
  ComPtr<IXMLDOMParseError> error;
  if (FAILED(state->document->get_parseError(error.out())) || !error) return;
  LONG code = 0;
  if (SUCCEEDED(error->get_errorCode(&code)) && code != 0) CopyParseError(error.get(), &state->parse_error);
}

// Each text node takes its length plus one character. In an inner block of length 9, "abc" and
// "defg" get the stretches at 0 and 4, and the offset runs 4, 9; reaching 9 moves on to the next
// block. The last block may lack the final extra character, so there a length of 8 fits as well. A
// failed validation returns before the old entries are touched.
ErrorCode LoadXmlIntoDocument(XmlDocumentState* state, CEditorInstance* instance, bool validate_first) {
  if (validate_first && !ValidateXmlDocument(state)) {
    QueueNotification(instance, QDN_XMLSTRUCTURECHANGED, 0, 1);
    return xml_error::kStatusInvalid;
  }
  ClearXmlElementEntries(instance);
  ComPtr<IXMLDOMNode> root = DocumentNode(state->document);
  if (!root) return xml_error::kRebuildNoNode;
  CTextBlock* block = instance->first_block;
  uint32_t offset = 0;
  // Neighbouring text nodes mostly share their element's name: the last lookup is kept.
  std::u16string last_name;
  StyleNode* last_style = nullptr;
  // Needed because an empty last_name would otherwise match a first element with an empty name and
  // skip its lookup.
  bool looked_up = false;
  const int rc = WalkDom(root.get(), [&](IXMLDOMNode* node) -> int {
    if (NodeTypeOf(node) != NODE_TEXT) return 0;
    ComPtr<IXMLDOMNode> parent;
    if (FAILED(node->get_parentNode(parent.out())) || !parent) return xml_error::kRebuildNoParent;
    // Text whose parent is not an element takes no room in the blocks, so the offset stays.
    if (NodeTypeOf(parent.get()) != NODE_ELEMENT) return 0;
    if (block == nullptr) return xml_error::kRebuildBeyondLastBlock;
    ComPtr<IXMLDOMText> text;
    if (FAILED(node->QueryInterface(IID_IXMLDOMText, reinterpret_cast<void**>(text.out())))) {
      return xml_error::kRebuildNoText;
    }
    LONG length = 0;
    if (FAILED(text->get_length(&length)) || length < 0) return xml_error::kRebuildNoLength;
    if (offset + static_cast<uint32_t>(length) > block->length) return xml_error::kRebuildBeyondBlock;
    Bstr name;
    if (FAILED(parent->get_nodeName(name.out()))) return xml_error::kRebuildNoName;
    const std::u16string_view name_view(name.get() != nullptr ? name.get() : u"", name.length());
    if (!looked_up || name_view != last_name) {
      last_name.assign(name_view);
      last_style = StyleNamed(instance, name.get(), name.length());
      looked_up = true;
    }
    StyleNode* style = last_style;
    const ErrorCode added = AddXmlElementEntry(block, static_cast<uint16_t>(offset),
                                               static_cast<uint16_t>(length), style);
    if (added != kOk) return added;
    offset += static_cast<uint32_t>(length) + 1;
    if (block->next != nullptr) {
      if (offset == block->length) {
        block = block->next;
        offset = 0;
      } else if (offset > block->length) {
        return xml_error::kRebuildBeyondInnerBlock;
      }
    } else if (offset > static_cast<uint32_t>(block->length) + 1) {
      return xml_error::kRebuildBeyondLastBlock;
    }
    return 0;
  });
  // All or nothing: entries made before the error are dropped, so no later sync works from half a
  // set.
  if (rc != 0) {
    ClearXmlElementEntries(instance);
    return static_cast<ErrorCode>(rc);
  }
  return kOk;
}

// Gives the nth element text the characters of the nth entry. Entries left over are ignored, but a
// node without an entry is an error, and nodes written before it keep their new values.
ErrorCode SyncXmlTextToDom(XmlDocumentState* state, CEditorInstance* instance) {
  ComPtr<IXMLDOMNode> root = DocumentNode(state->document);
  if (!root) return xml_error::kSyncNoNode;
  CTextBlock* block = instance->first_block;
  uint32_t index = 0;
  const int rc = WalkDom(root.get(), [&](IXMLDOMNode* node) -> int {
    if (!IsElementText(node)) return 0;
    // A loop rather than one step, since blocks without entries may follow one another.
    while (block != nullptr && index >= block->element_count()) {
      block = block->next;
      index = 0;
    }
    if (block == nullptr) return xml_error::kSyncTooManyNodes;
    const XmlElementEntry& entry = block->elements[index];
    // Never past the block, whatever an edit left in the entry.
    const uint32_t end = std::min<uint32_t>(entry.end, block->length);
    // An entry 6..9 in a block cut to length 4 becomes 4..4 and writes an empty string.
    const uint32_t start = std::min<uint32_t>(entry.start, end);
    VARIANT value{};
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocStringLen(block->chars() + start, end - start);
    const HRESULT hr = node->put_nodeValue(value);
    // Frees the string allocated above, and does so before the result is tested, so a failure does
    // not leak it.
    VariantClear(&value);
    if (FAILED(hr)) return xml_error::kSyncNoNode;
    ++index;
    return 0;
  });
  return static_cast<ErrorCode>(rc);
}

// On success the caller owns the returned block; on an error the result is null and the size 0.
// The DOM is brought up to date with the text first, so saving changes it.
HGLOBAL SaveXmlToMemory(CEditorInstance* instance, uint32_t* size, ErrorCode* error) {
  *size = 0;
  XmlDocumentState* state = BoundXmlState(instance);
  if (state == nullptr) {
    *error = xml_error::kNotOpen;
    return nullptr;
  }
  *error = SyncXmlTextToDom(state, instance);
  if (*error != kOk) return nullptr;
  ComPtr<IStream> stream;
  // FALSE keeps the memory alive when the stream is released, which is why the error path below
  // has to free it.
  if (FAILED(CreateStreamOnHGlobal(nullptr, FALSE, stream.out()))) {
    *error = xml_error::kSaveStream;
    return nullptr;
  }
  ComPtr<IPersistStreamInit> persist;
  if (FAILED(state->document->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(persist.out())))) {
    *error = xml_error::kSavePersist;
  } else if (FAILED(persist->Save(stream.get(), TRUE))) {
    *error = xml_error::kSaveWrite;
  } else {
    // The write position gives the bytes written; the memory block itself may be larger.
    ULARGE_INTEGER position{};
    (void)stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position);
    *size = static_cast<uint32_t>(position.QuadPart);
  }
  // The handle has to be fetched while the stream still exists.
  HGLOBAL block = nullptr;
  (void)GetHGlobalFromStream(stream.get(), &block);
  stream.reset();
  if (*error != kOk && block != nullptr) {
    GlobalFree(block);
    block = nullptr;
  }
  return block;
}

}  // namespace qd
