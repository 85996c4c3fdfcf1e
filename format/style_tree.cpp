// The links of the style tree: creating, appending, finding, walking and unlinking nodes.
// Walks follow the parent links instead of recursing, so a deep chain of styles cannot
// exhaust the stack.
#include <cstring>
#include <new>
#include <vector>

#include "format/style_sheet.h"

namespace qd {
namespace {

size_t NameLength(const WCHAR* name) {
  size_t length = 0;
  while (name[length] != 0) ++length;
  return length;
}

bool SameName(const WCHAR* a, const WCHAR* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

// Does nothing for a root. The node keeps its own children, so a whole subtree comes off in one
// step.
void DetachFromParent(StyleNode* style) {
  StyleNode* parent = style->parent;
  if (!parent) return;
  if (style->previous_sibling) style->previous_sibling->next_sibling = style->next_sibling;
  else parent->first_child = style->next_sibling;
  if (style->next_sibling) style->next_sibling->previous_sibling = style->previous_sibling;
  else parent->last_child = style->previous_sibling;
  style->parent = style->next_sibling = style->previous_sibling = nullptr;
}

// Backups are searched as well, because a backup that is restored later would bring a dangling
// pointer back.
void ClearFollowingStyleRefs(StyleNode* tree, const StyleNode* target) {
  for (StyleNode* node = tree; node; node = NextInPreOrder(tree, node)) {
    if (node->following == target) node->following = nullptr;
    if (node->backup && node->backup->following == target) node->backup->following = nullptr;
  }
}

void FreeOneNode(StyleNode* node) {
  if (node->backup) FreeOneNode(node->backup);
  delete[] node->name;
  delete node;
}

}  // namespace

StyleNode* CreateStyleNode(const StyleFormat& format, const WCHAR* name, StyleNode* following) {
  auto* node = new (std::nothrow) StyleNode{};
  if (!node) return nullptr;
  const size_t length = name ? NameLength(name) : 0;
  node->name = new (std::nothrow) WCHAR[length + 1]();
  if (!node->name) {
    delete node;
    return nullptr;
  }
  if (length) std::memcpy(node->name, name, length * sizeof(WCHAR));
  node->format = format;
  node->following = following;
  return node;
}

// Appends as the last child. The node must already be detached, since its old sibling links are
// overwritten without repairing the neighbours.
void AddChildStyle(StyleNode* parent, StyleNode* node, uint32_t flags) {
  node->parent = parent;
  node->next_sibling = nullptr;
  node->previous_sibling = parent->last_child;
  if (parent->last_child) parent->last_child->next_sibling = node;
  else parent->first_child = node;
  parent->last_child = node;
  node->flags |= flags;
}

StyleNode* NextInPreOrder(const StyleNode* tree, const StyleNode* node) {
  if (node->first_child) return node->first_child;
  // Climbs until an ancestor has a next sibling. Stopping at tree keeps the walk inside the
  // subtree, so the siblings of tree are not visited.
  while (node && node != tree) {
    if (node->next_sibling) return node->next_sibling;
    node = node->parent;
  }
  return nullptr;
}

StyleNode* FindStyleByName(StyleNode* tree, const WCHAR* name) {
  if (!tree || !name) return nullptr;
  for (StyleNode* node = tree; node; node = NextInPreOrder(tree, node)) {
    if ((node->flags & style_flag::kDeleted) == 0 && SameName(node->name, name)) return node;
  }
  return nullptr;
}

// A root is its own base. The climb over deleted ancestors ends at the root, which is returned
// whatever its flags.
StyleNode* GetBaseStyle(StyleNode* style) {
  if (!style || !style->parent) return style;
  StyleNode* base = style->parent;
  while (base->parent && (base->flags & style_flag::kDeleted) != 0) base = base->parent;
  return base;
}

StyleNode* GetLiveStyle(StyleNode* style) {
  if (!style || (style->flags & style_flag::kDeleted) == 0) return style;
  return GetBaseStyle(style);
}

StyleNode* GetRootStyle(StyleNode* style) {
  while (style && style->parent) style = style->parent;
  return style;
}

void UnlinkStyle(StyleNode* style, uint32_t flag) {
  if (!style || !style->parent) return;  // roots stay
  if (flag == style_flag::kDeleted) {
    style->flags |= style_flag::kDeleted;
    return;
  }
  StyleNode* parent = style->parent;
  DetachFromParent(style);
  // The next child is saved in first_child before AddChildStyle overwrites the links. Children go
  // to the end: with A, S, B under the parent and C, D under S, removing S leaves A, B, C, D.
  while (StyleNode* child = style->first_child) {
    style->first_child = child->next_sibling;
    AddChildStyle(parent, child, 0);
  }
  style->last_child = nullptr;
  // Runs after the node has left the tree and before it is freed, so that no following pointer in
  // the tree still names it. References from the text are not handled here.
  ClearFollowingStyleRefs(GetRootStyle(parent), style);
  FreeOneNode(style);
}

void FreeStyleNode(StyleNode* node) {
  if (!node) return;
  // The nodes are collected first because the walk reads links that would be gone once a node is
  // freed.
  std::vector<StyleNode*> nodes;
  for (StyleNode* n = node; n; n = NextInPreOrder(node, n)) nodes.push_back(n);
  for (StyleNode* n : nodes) FreeOneNode(n);
}

void FreeStyleTree(StyleNode* style) {
  if (!style) return;
  // Without this the parent and siblings would keep links to freed nodes.
  DetachFromParent(style);
  FreeStyleNode(style);
}

}  // namespace qd
