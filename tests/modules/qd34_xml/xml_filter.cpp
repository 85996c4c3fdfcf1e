// A stand-in for the XML filter module. It loads the XML into the DOM document it is handed
// (or one of its own), or converts the fragment it is handed, and returns the text nodes
// in elements as paragraphs of a native image built in the filter helper: one paragraph
// style per element name, each style under the style of the element it was first seen in.
// XML flags come from a processing instruction <?qd34-flags name=value ...?> and go into
// the reserved byte (258) of the image's style records; a name there that no element has
// yet becomes a style under the root element's. A fragment whose first text is
// "unconvertible" is refused with status 7.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "qd34.h"
#include "qdwin/msxml.h"
#include "qdwin/windows.h"

namespace {

// The two failures QD_Import reports. 11 means the document could not be created or loaded; 7
// covers a refused fragment, no editor window and no saved image. Success is 0.
constexpr uint16_t kParseError = 11;
constexpr uint16_t kNoText = 7;
// The fixed part of a style record; the zero-terminated UTF-16 name follows it directly. A style
// named "p" therefore takes 274 + 4 = 278 bytes, the total PatchFlags compares with the record's
// own size field.
constexpr size_t kStyleRecordHead = 274;
constexpr size_t kFlagsAt = 258;

// Copies bytes instead of casting the pointer because fields are not aligned: the document pointer
// sits at 218, which is not a multiple of 8. Nothing checks the offset, so the record must reach
// past it.
template <typename T>
T At(const void* record, size_t offset) {
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof(value));
  return value;
}

// T decides how many bytes are written, so callers spell it out: Put<uint16_t>(d, 60, 0xFFFF)
// writes two bytes, where a deduced int would write four and spill into the next field.
template <typename T>
void Put(void* record, size_t offset, T value) {
  std::memcpy(static_cast<uint8_t*>(record) + offset, &value, sizeof(value));
}

// Takes ownership of the BSTR, copying it before freeing it, so a caller must not use it
// afterwards. A null BSTR has length 0 and gives an empty string.
std::u16string Take(BSTR text) {
  std::u16string s(text != nullptr ? text : u"", SysStringLen(text));
  SysFreeString(text);
  return s;
}

std::u16string NameOf(IXMLDOMNode* node) {
  BSTR name = nullptr;
  node->get_nodeName(&name);
  return Take(name);
}

// A null node, or a failed query, stays NODE_INVALID, which matches none of Walk's branches.
DOMNodeType TypeOf(IXMLDOMNode* node) {
  DOMNodeType type = NODE_INVALID;
  if (node != nullptr) node->get_nodeType(&type);
  return type;
}

// texts and paragraph_styles run in parallel: entry i of both describes paragraph i + 1, so they
// must grow together. styles keeps the order of first sighting, which puts a parent before its
// children.
struct Collected {
  std::vector<std::u16string> texts;
  std::vector<std::u16string> paragraph_styles;
  std::vector<std::pair<std::u16string, std::u16string>> styles;  // name, parent name, in order
  std::map<std::u16string, uint8_t> flags;
};

// Reads pairs separated by spaces: "p=3 b=12" gives p 3 and b 12. Only the low eight bits of a
// value are kept, so 300 becomes 44, and a repeated name keeps its last value. Text with no
// further "=" ends the scan.
void ReadFlags(const std::u16string& data, Collected* out) {
  size_t at = 0;
  while (at < data.size()) {
    while (at < data.size() && data[at] == u' ') ++at;
    const size_t eq = data.find(u'=', at);
    if (eq == std::u16string::npos) break;
    size_t end = data.find(u' ', eq);
    if (end == std::u16string::npos) end = data.size();
    const std::u16string name = data.substr(at, eq - at);
    uint32_t value = 0;
    for (size_t i = eq + 1; i < end; ++i) value = value * 10 + static_cast<uint32_t>(data[i] - u'0');
    out->flags[name] = static_cast<uint8_t>(value);
    // Continues at the space after the value, or at the end of the data. That is always past the
    // "=", so each round moves forward.
    at = end;
  }
}

// Goes depth first, handing down the name of the nearest enclosing element. For <a><b>x</b></a> it
// records style a with an empty parent, style b under a, and the paragraph "x" in style b. Text
// outside an element is dropped.
void Walk(IXMLDOMNode* node, const std::u16string& parent_element, Collected* out) {
  const DOMNodeType type = TypeOf(node);
  std::u16string element = parent_element;
  if (type == NODE_ELEMENT) {
    element = NameOf(node);
    bool known = false;
    // Only the first sighting adds a style, so an element met again under another parent keeps its
    // first one.
    for (const auto& style : out->styles) known = known || style.first == element;
    if (!known) out->styles.emplace_back(element, parent_element);
  } else if (type == NODE_TEXT && !parent_element.empty()) {
    // Starts zeroed, so if no value is delivered the pointer is null and the text is empty.
    // VariantClear frees the string once it has been copied.
    VARIANT value{};
    node->get_nodeValue(&value);
    out->texts.emplace_back(value.bstrVal != nullptr ? value.bstrVal : u"", SysStringLen(value.bstrVal));
    VariantClear(&value);
    out->paragraph_styles.push_back(parent_element);
  } else if (type == NODE_PROCESSING_INSTRUCTION && NameOf(node) == u"qd34-flags") {
    VARIANT value{};
    node->get_nodeValue(&value);
    ReadFlags(std::u16string(value.bstrVal != nullptr ? value.bstrVal : u"", SysStringLen(value.bstrVal)), out);
    VariantClear(&value);
  }
  IXMLDOMNode* child = nullptr;
  node->get_firstChild(&child);
  while (child != nullptr) {
    Walk(child, type == NODE_TEXT ? parent_element : element, out);
    // The next sibling has to be fetched while the child is still held. Each node reference
    // obtained here is released exactly once.
    IXMLDOMNode* next = nullptr;
    child->get_nextSibling(&next);
    child->Release();
    child = next;
  }
}

// A block wins over memory, and memory over the file. The block is taken at its full GlobalSize,
// while memory text ends at its first zero byte. An empty result makes LoadInto turn to the path.
std::string SourceBytes(HGLOBAL block, HANDLE file, const void* memory) {
  std::string bytes;
  if (block != nullptr) {
    bytes.assign(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
    GlobalUnlock(block);
  } else if (memory != nullptr) {
    bytes = static_cast<const char*>(memory);
  } else if (file != INVALID_HANDLE_VALUE && file != nullptr) {
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) bytes.append(buffer, read);
  }
  return bytes;
}

bool LoadInto(IXMLDOMDocument* doc, const std::string& bytes, const WCHAR* path) {
  VARIANT source{};
  IStream* stream = nullptr;
  if (!bytes.empty()) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    // TRUE hands the block to the stream, which frees it with its last reference, so there is no
    // GlobalFree here.
    CreateStreamOnHGlobal(block, TRUE, &stream);
    source.vt = VT_UNKNOWN;
    source.punkVal = stream;
  } else if (path != nullptr) {
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(path);
  }
  VARIANT_BOOL loaded = VARIANT_FALSE;
  doc->load(source, &loaded);
  // Releases the stream or frees the path string, whichever the variant holds.
  VariantClear(&source);
  return loaded == VARIANT_TRUE;
}

// Fills the 206-byte description sent with QDM_CREATESTYLE. It stores the name's address, not its
// characters, so the string must stay alive until the message has been handled.
void StyleDescription(uint8_t* d, const WCHAR* name) {
  std::memset(d, 0, 206);
  Put<uint16_t>(d, 0, 206);
  Put<const WCHAR*>(d, 2, name);
  Put<uint16_t>(d, 10, 1);
  Put<uint32_t>(d, 30, 0x80000000);
  Put<uint32_t>(d, 34, 0x80000000);
  for (size_t i = 0; i < 5; ++i) Put<uint16_t>(d, 40 + 2 * i, 0x8000);
  Put<uint16_t>(d, 60, 0xFFFF);
  Put<uint32_t>(d, 140, 0x80000000);
  Put<uint32_t>(d, 144, 0x80000000);
  Put<uint16_t>(d, 158, 0xFFFF);
  Put<uint16_t>(d, 178, 0xFFFF);
  Put<uint16_t>(d, 180, 0x8000);
  Put<uint16_t>(d, 182, 0xFFFF);
}

// The style record named name gets the flags in its reserved byte.
void PatchFlags(HGLOBAL image, const std::u16string& name, uint8_t flags) {
  auto* bytes = static_cast<uint8_t*>(GlobalLock(image));
  const size_t size = GlobalSize(image);
  // Includes the closing zero, so "p" cannot match the beginning of "para".
  const size_t name_bytes = (name.size() + 1) * 2;
  // Starting one head length in keeps the whole head inside the block for every candidate.
  for (size_t at = kStyleRecordHead; at + name_bytes <= size; ++at) {
    if (std::memcmp(bytes + at, name.c_str(), name_bytes) != 0) continue;
    uint8_t* head = bytes + at - kStyleRecordHead;
    // The same characters may also occur in the document's text, so a match counts only if the
    // head in front of it agrees: for "p", a record size of 278 and a name length of 4 bytes.
    if (At<uint32_t>(head, 0) == kStyleRecordHead + name_bytes && At<uint16_t>(head, 246) == name_bytes) {
      head[kFlagsAt] = flags;
    }
  }
  GlobalUnlock(image);
}

// The order matters: paragraphs must exist before styles are applied to them, and styles must
// exist before they are applied. The caller owns the returned image. Without an image, size is
// left untouched.
HGLOBAL BuildImage(HWND editor, const Collected& c, int32_t* size) {
  std::u16string text;
  for (size_t i = 0; i < c.texts.size(); ++i) {
    if (i > 0) text.push_back(u'\n');
    text += c.texts[i];
  }
  SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  uint8_t description[206];
  // Follows the order of first sighting, so a parent style has been created before a child names
  // it.
  for (const auto& style : c.styles) {
    StyleDescription(description, style.first.c_str());
    SendMessageW(editor, QDM_CREATESTYLE, reinterpret_cast<WPARAM>(style.second.c_str()),
                 reinterpret_cast<LPARAM>(description));
  }
  // The message counts paragraphs from 1, hence i + 1.
  for (size_t i = 0; i < c.paragraph_styles.size(); ++i) {
    SendMessageW(editor, QDM_APPLYPARASTYLE, i + 1, reinterpret_cast<LPARAM>(c.paragraph_styles[i].c_str()));
  }
  auto image = reinterpret_cast<HGLOBAL>(SendMessageW(editor, QDM_SAVENATIVE, 0, 0));
  if (image == nullptr) return nullptr;
  for (const auto& [name, flags] : c.flags) PatchFlags(image, name, flags);
  *size = static_cast<int32_t>(text.size());
  return image;
}

}  // namespace

// Only the 32-bit word at offset 12 is written; the rest of the caller's record stays as it was.
QD_EXPORT int GetFilterInfo(void* info) {
  const uint32_t usable = 1;
  std::memcpy(static_cast<uint8_t*>(info) + 12, &usable, sizeof(usable));
  return 1;
}

// A fragment in the options takes precedence over the document and the sources. On success result
// receives the image handle and size the length of the joined text in UTF-16 units; on failure
// neither is written.
QD_EXPORT uint16_t QD_Import(HGLOBAL source, HANDLE file, const void* memory, uintptr_t* result, void* options,
                             int32_t* size) {
  auto* doc = At<IXMLDOMDocument*>(options, 218);
  auto* fragment = At<IXMLDOMNode*>(options, 226);
  const auto* path = At<const WCHAR*>(options, 210);
  Collected collected;
  bool own_com = false;
  IXMLDOMDocument* own = nullptr;
  if (fragment != nullptr) {
    Walk(fragment, u"", &collected);
    // Lets the tests see a conversion fail.
    if (!collected.texts.empty() && collected.texts.front() == u"unconvertible") return kNoText;
  } else {
    if (doc == nullptr) {
      CoInitialize(nullptr);
      own_com = true;
      CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                       reinterpret_cast<void**>(&own));
      doc = own;
    }
    // A document that could not be created skips the load and ends in kParseError like a failed
    // one.
    const bool loaded = doc != nullptr && LoadInto(doc, SourceBytes(source, file, memory), path);
    if (loaded) Walk(doc, u"", &collected);
    for (const auto& [name, flags] : collected.flags) {
      bool known = false;
      for (const auto& style : collected.styles) known = known || style.first == name;
      // The first style belongs to the first element met, the root, so it serves as the parent.
      // Without any element there is nothing to attach the name to.
      if (!known && !collected.styles.empty()) collected.styles.emplace_back(name, collected.styles.front().first);
    }
    // The document must be released before COM is shut down. The collected strings are copies and
    // outlive it.
    if (own != nullptr) own->Release();
    if (own_com) CoUninitialize();
    if (!loaded) return kParseError;
  }
  auto helper = At<HWND>(options, 260);
  const bool own_editor = helper == nullptr;
  HWND editor = helper != nullptr ? helper
                                  : CreateWindowExW(0, u"QD34", u"", WS_CHILD, -200, -32000, 100, 31900,
                                                    GetDesktopWindow(), nullptr, nullptr, nullptr);
  if (editor == nullptr) return kNoText;
  HGLOBAL image = BuildImage(editor, collected, size);
  // Only a window created here is destroyed; a helper from the options stays with the caller.
  if (own_editor) DestroyWindow(editor);
  if (image == nullptr) return kNoText;
  *result = reinterpret_cast<uintptr_t>(image);
  return 0;
}
