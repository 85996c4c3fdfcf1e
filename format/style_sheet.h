// StyleSheet and StyleNode: the per-window tree of named styles.
//
// Least form of the style model: a new window gets its two default roots (the paragraph
// root of kind 1 and the character root of kind 2), each with a complete default format;
// nothing yet adds, changes or applies styles. The sheet is a movable zero-filled block
// that holds only pointers to its nodes; it is freed only by its owner window.
#pragma once

#include <cstdint>

#include "format/paragraph_format.h"
#include "qdwin/gdi_text.h"

namespace qd {

struct CEditorInstance;

constexpr int kStyleNameLength = 80;

struct StyleNode {
  uint16_t kind;  // 1 paragraph root, 2 character root
  LOGFONTW font;
  int16_t baseline;
  uint32_t text_color;
  uint32_t background_color;
  uint16_t language;
  uint16_t effects;
  int16_t spacing;
  uint16_t scaling;
  ParagraphFormat paragraph;
  WCHAR name[kStyleNameLength];
  StyleNode* parent;
  StyleNode* first_child;
  StyleNode* next_sibling;
  StyleNode* following;
};

struct StyleSheet {
  StyleNode* paragraph_root;
  StyleNode* character_root;
  HWND owner;
};

// A default style of the kind from the font; null when memory is short.
StyleNode* CreateDefaultStyle(const CEditorInstance* instance, const LOGFONTW& font, uint16_t kind);
// Frees the node with its descendants.
void FreeStyleTree(StyleNode* style);
// Frees both trees and the sheet when the window owns it; the instance's handle goes null.
void FreeStyleSheet(HWND owner, CEditorInstance* instance);

}  // namespace qd
