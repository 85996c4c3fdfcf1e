/*
 * Turns the records of a loaded table into style nodes in two passes. ResolveLoadedStyles gives
 * the records their nodes in the paragraph tree, bases before the styles built on them, and reuses
 * a style that already has the name. MergeLoadedStyles has to run afterwards, while the table's
 * names can still be read, and turns the kept following indexes into node pointers. Record states
 * persist between calls, so they must start at 0.
 */
#include "format/style_loading.h"

#include <vector>

namespace qd {
namespace {

bool InRange(const LoadedStyleTable& table, uint32_t index) { return index >= 1 && index <= table.count; }

LoadedStyle& Record(LoadedStyleTable* table, uint32_t index) { return table->records[index - 1]; }

// The base of record i when it can be used: in range, not i itself, not being resolved.
uint32_t UsableBase(LoadedStyleTable* table, uint32_t i) {
  const uint32_t base = Record(table, i).base_index;
  if (!InRange(*table, base) || base == i || Record(table, base).state == 1) return 0;
  return base;
}

StyleNode* ResolveOne(StyleNode* tree, LoadedStyleTable* table, uint32_t i, StyleNode* base) {
  LoadedStyle& record = Record(table, i);
  if (StyleNode* existing = FindStyleByName(tree, record.name)) return existing;
  StyleNode* node = CreateStyleNode(record.format, record.name, nullptr);
  if (!node) return nullptr;
  // The following style may have no node yet, so only its index is kept here.
  node->following_index = record.following_index;
  AddChildStyle(base ? base : tree, node, style_flag::kLoaded);
  return node;
}

}  // namespace

StyleNode* ResolveStyleRecord(StyleNode* tree, LoadedStyleTable* table, uint32_t i) {
  if (!InRange(*table, i)) return tree;
  // Walk the base chain without recursion; a cycle ends at a record already on the path.
  std::vector<uint32_t> path;
  for (uint32_t at = i; at != 0 && Record(table, at).state == 0; at = UsableBase(table, at)) {
    Record(table, at).state = 1;
    path.push_back(at);
  }
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    LoadedStyle& record = Record(table, *it);
    const uint32_t base = record.base_index;
    // If 2 names 3 and 3 names 2, the walk from 2 collects 2, 3. Going backwards, 3 finds 2 still
    // in state 1 and goes under the root; then 2 finds 3 in state 2 and becomes its child.
    const bool usable = InRange(*table, base) && base != *it && Record(table, base).state == 2;
    record.resolved = ResolveOne(tree, table, *it, usable ? Record(table, base).resolved : nullptr);
    record.state = record.resolved ? 2 : 0;
    if (!record.resolved) {
      // Back to 0, so that a later call tries these records again instead of taking them for a
      // cycle.
      for (uint32_t at : path) {
        if (Record(table, at).state == 1) Record(table, at).state = 0;
      }
      return nullptr;
    }
  }
  return Record(table, i).resolved;
}

bool ResolveLoadedStyles(StyleSheet* sheet, LoadedStyleTable* table) {
  for (uint32_t i = 1; i <= table->count; ++i) {
    if (!ResolveStyleRecord(sheet->paragraph_root, table, i)) return false;
  }
  return true;
}

uint32_t MergeLoadedStyles(StyleSheet* sheet, const LoadedStyleTable& table) {
  StyleNode* tree = sheet->paragraph_root;
  uint32_t taken = 0;
  for (StyleNode* n = tree; n; n = NextInPreOrder(tree, n)) {
    if ((n->flags & style_flag::kLoaded) == 0) continue;
    const uint32_t index = n->following_index;
    n->following = InRange(table, index) ? FindStyleByName(tree, table.records[index - 1].name) : nullptr;
    n->following_index = 0;
    n->flags &= ~style_flag::kLoaded;
    ++taken;
  }
  return taken;
}

}  // namespace qd
