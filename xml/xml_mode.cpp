// The message filter of XML editing mode: editing messages that would change text,
// selection or structure behind the DOM's back are refused; formatting messages become
// changes of the style of the element at the caret, so they apply to an element name as a
// whole.
#include "xml/xml_mode.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/message_families.h"
#include "core/record_initializers.h"
#include "format/style_description.h"
#include "qd34.h"
#include "store/text_block.h"
#include "xml/xml_document_state.h"
#include "xml/xml_element_lookup.h"
#include "xml/xml_element_ops.h"

namespace qd {
namespace {

constexpr UINT kRefused[] = {
    12,   1158, 1177, 1178, 1181, 1182, 1199, 1200, 1202, 1208, 1217, 1230, 1231, 1233, 1237, 1241, 1250,
    1251, 1252, 1253, 1254, 1256, 1257, 1258, 1261, 1262, 1263, 1269, 1273, 1274, 1277, 1282, 1283, 1306,
    1307, 1332, 1359, 1369, 1624, 1627, 1628, 1630, 1634, 1637, 1638, 1639, 1641, 1645, 1647, 1649, 1655,
    1660, 1880, 1882, 1884, 1890, 1891, 1893, 1894, 1905, 1919, 1922, 1923, 1927, 1929, 1931, 1936, 1938,
    1952, 1954, 1955, 1956, 1957, 1962, 1964, 1965, 1968, 1972, 1974, 1976, 1977, 1978, 2003, 2008, 2019,
    2020, 2021, 2024, 2026, 2027, 2029, 2330, 2332, 2335, 2336, 2351, 2353, 2355,
};
static_assert(std::size(kRefused) == 98);

constexpr UINT kSetFontAttributes = 1154;
constexpr UINT kSetParaAlignment = 1155;
constexpr UINT kSetTabs = 1159;
constexpr UINT kSetBaseline = 1160;
constexpr UINT kSetLineSpacing = 1161;
constexpr UINT kSetIndents = 1163;
constexpr UINT kSetCharColors = 1168;
constexpr UINT kSetParaFrame = 1171;
constexpr UINT kSetTabPositions = 1320;
constexpr UINT kSetTabTypes = 1321;
constexpr UINT kSetFontName = 1644;
constexpr UINT kSetListFormat = 1657;
constexpr UINT kSetListAttributes = 1911;
constexpr int kTabCount = 14;
constexpr uint16_t kMaxPoints = 1600;

template <typename T>
T At(LPARAM lparam, size_t index) {
  T value;
  std::memcpy(&value, reinterpret_cast<const uint8_t*>(lparam) + index * sizeof(T), sizeof(T));
  return value;
}

// Writes what the message carries into the record; false when the message is not one of them.
bool DescribeChange(UINT message, WPARAM wparam, LPARAM lparam, StyleDescription* d) {
  switch (message) {
    case kSetFontAttributes: d->font_attributes = static_cast<int32_t>(wparam); return true;
    case kSetParaAlignment: d->alignment = static_cast<uint16_t>(wparam); return true;
    case kSetTabs:
      if (lparam != 0) std::memcpy(d->tab_stops, reinterpret_cast<const void*>(lparam), sizeof(d->tab_stops));
      return true;
    case kSetBaseline:
      d->baseline_kind = static_cast<uint16_t>(wparam);
      d->baseline_amount = static_cast<uint16_t>(lparam);
      return true;
    case kSetLineSpacing:
      if (lparam == 0) d->proportional_spacing = static_cast<uint16_t>(wparam);
      else d->exact_spacing = static_cast<uint16_t>(wparam);
      return true;
    case kSetIndents:
      if (lparam != 0) {
        int16_t* fields[5] = {&d->left_indent, &d->right_indent, &d->first_line_indent, &d->space_before,
                              &d->space_after};
        for (size_t i = 0; i < 5; ++i) *fields[i] = static_cast<int16_t>(At<int32_t>(lparam, i));
      }
      return true;
    case kSetCharColors:
      if (wparam == 0) {
        d->text_color = static_cast<uint32_t>(lparam);
        return true;
      }
      if (wparam & 1) d->text_color = 0x40000000;
      if ((wparam & 2) && lparam != 0) d->text_color = At<uint32_t>(lparam, 0);
      if (wparam & 4) d->background_color = 0x40000000;
      if (wparam & 0x10) d->background_color = 0x50000000;
      if ((wparam & 8) && lparam != 0) d->background_color = At<uint32_t>(lparam, 1);
      return true;
    case kSetParaFrame:
      d->frame_flags = static_cast<uint32_t>(wparam);
      d->frame_line_width = static_cast<uint16_t>(lparam & 0xFFFF);
      d->frame_distance = static_cast<uint16_t>((lparam >> 16) & 0xFFFF);
      return true;
    case kSetTabPositions:
      if (lparam != 0) {
        for (int i = 0; i < kTabCount; ++i) d->tab_stops[i].position = static_cast<int16_t>(At<int32_t>(lparam, i));
      }
      return true;
    case kSetTabTypes:
      if (lparam != 0) {
        for (int i = 0; i < kTabCount; ++i) d->tab_stops[i].kind = static_cast<uint8_t>(At<int32_t>(lparam, i));
      }
      return true;
    case kSetFontName:
      if (lparam != 0) d->face_name = SysAllocString(reinterpret_cast<const WCHAR*>(lparam));
      if (wparam != 0) {
        d->font_size = (wparam & 0x8000) ? static_cast<uint16_t>(wparam & 0x7FFF)
                                         : static_cast<uint16_t>(std::min<WPARAM>(wparam, kMaxPoints) * 20);
      }
      return true;
    case kSetListFormat:
      d->list_format = reinterpret_cast<void*>(lparam);
      d->list_kind = static_cast<uint16_t>(wparam);
      return true;
    case kSetListAttributes:
      d->list_attributes = reinterpret_cast<ListAttributes*>(lparam);
      d->list_kind = static_cast<uint16_t>(wparam);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsXmlDocumentBound(const CEditorInstance* instance) { return BoundXmlState(instance) != nullptr; }

bool IsXmlSelectionEditable(const CEditorInstance* instance) {
  if (!IsXmlDocumentBound(instance)) return true;
  const CTextBlock* block = instance->caret.block;
  if (block != instance->anchor.block) return false;
  if (block == nullptr || block->elements.empty()) return true;
  const uint16_t low = std::min(instance->caret.offset, instance->anchor.offset);
  const uint16_t high = std::max(instance->caret.offset, instance->anchor.offset);
  const XmlElementEntry& last = block->elements[block->elements.size() - 1];
  if (low > last.end) return true;  // text after the last element's mark
  const uint16_t i = FindXmlElementEntry(block->elements.data(), low, block->element_count());
  const XmlElementEntry& entry = block->elements[i];
  return low >= entry.start && high <= entry.end;
}

std::u16string FlattenForXmlElement(const WCHAR* text) {
  std::u16string flat;
  for (const WCHAR* c = text; *c != 0; ++c) {
    if (*c == 13 && c[1] == 10) continue;
    flat.push_back(*c == 10 || *c == 13 || IsXmlForbiddenCharacter(*c) ? u' ' : *c);
  }
  return flat;
}

int DropXmlForbiddenCharacters(const CEditorInstance* instance, WCHAR* text, int length) {
  if (!IsXmlDocumentBound(instance)) return length;
  int kept = 0;
  for (int i = 0; i < length; ++i) {
    if (!IsXmlForbiddenCharacter(text[i])) text[kept++] = text[i];
  }
  if (kept < length) text[kept] = 0;
  return kept;
}

int FilterXmlModeMessage(HWND window, CEditorInstance* instance, UINT message, WPARAM wparam, LPARAM lparam,
                         LRESULT* result) {
  *result = 0;
  if (std::find(std::begin(kRefused), std::end(kRefused), message) != std::end(kRefused)) {
    ReportError(window, xml_error::kModeRefused);
    return 1;
  }
  StyleDescription d{};
  (void)InitStyleRecord(&d);
  if (!DescribeChange(message, wparam, lparam, &d)) return 0;
  WCHAR name[256] = {};
  (void)HandleStyleMessage(window, QDM_GETCURRENTSTYLENAME, 255, reinterpret_cast<LPARAM>(name), instance);
  if (name[0] != 0) {
    *result = HandleStyleMessage(window, QDM_MODIFYSTYLE, reinterpret_cast<WPARAM>(name), reinterpret_cast<LPARAM>(&d),
                                 instance);
  }
  SysFreeString(d.face_name);
  return 1;
}

}  // namespace qd
