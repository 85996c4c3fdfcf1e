// Reading a classic dialog template: the header, its menu, class, title and font, then the
// DWORD-aligned items. Strings and ordinals are copied out, so the parsed form does not
// point into the template.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "qdwin/controls.h"

namespace qdwin::user {

// A name that is either an ordinal (0xFFFF, n) or a string; empty and 0 for none.
struct TemplateName {
  WORD ordinal = 0;
  std::u16string text;
  bool IsOrdinal() const { return ordinal != 0; }
};

struct DialogItem {
  DLGITEMTEMPLATE item{};
  TemplateName class_name;
  TemplateName title;
  std::vector<BYTE> creation_data;
};

struct ParsedDialog {
  DLGTEMPLATE header{};
  TemplateName menu;
  TemplateName class_name;
  std::u16string title;
  WORD point_size = 0;
  std::u16string face;
  std::vector<DialogItem> items;
};

// False for a template that is not the classic form (the extended one starts 1, 0xFFFF).
// `size` bounds the read; 0 means the caller does not know it (read as Windows does).
bool ParseDialogTemplate(const void* data, size_t size, ParsedDialog* out);

// The class name of an item: the string, or the system class of ordinal 0x80 to 0x85.
std::u16string ItemClassName(const TemplateName& name);

}  // namespace qdwin::user
