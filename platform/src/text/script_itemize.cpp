// ScriptItemize: runs of one bidirectional level (ICU's bidi algorithm, the paragraph level
// from SCRIPT_STATE) and one script (ICU's script property, with Common and Inherited
// characters joining the run they stand in).
#include <unicode/ubidi.h>
#include <unicode/uscript.h>

#include <vector>

#include "qdwin/script.h"
#include "text/c_boundary.h"
#include "text/text_run.h"

using namespace qdwin::text;

namespace {

bool IsNeutralScript(UScriptCode script) { return script == USCRIPT_COMMON || script == USCRIPT_INHERITED; }

// The script of every code unit. Common and Inherited characters take the script of the
// character before them when it has their level, else of the next real script at their
// level (so a blank between a Hebrew and a Latin word joins the Latin word in a left-to-right
// paragraph), else of the one before.
std::vector<UScriptCode> ResolveScripts(const WCHAR* text, int count, const UBiDiLevel* levels) {
  std::vector<UScriptCode> scripts(static_cast<size_t>(count), USCRIPT_COMMON);
  for (int i = 0; i < count;) {
    const int units = CodeUnitsAt(text, count, i);
    UErrorCode status = U_ZERO_ERROR;
    UScriptCode script = uscript_getScript(static_cast<UChar32>(CodepointAt(text, count, i)), &status);
    if (U_FAILURE(status)) script = USCRIPT_COMMON;
    if (script == USCRIPT_INHERITED) script = USCRIPT_COMMON;
    for (int k = 0; k < units; ++k) scripts[static_cast<size_t>(i + k)] = script;
    i += units;
  }
  std::vector<UScriptCode> resolved = scripts;
  for (int i = 0; i < count; ++i) {
    if (!IsNeutralScript(scripts[static_cast<size_t>(i)])) continue;
    UScriptCode choice = USCRIPT_COMMON;
    if (i > 0 && levels[i - 1] == levels[i]) {
      choice = resolved[static_cast<size_t>(i - 1)];
    } else {
      for (int j = i + 1; j < count && levels[j] == levels[i]; ++j) {
        if (!IsNeutralScript(scripts[static_cast<size_t>(j)])) {
          choice = scripts[static_cast<size_t>(j)];
          break;
        }
      }
      if (choice == USCRIPT_COMMON && i > 0) choice = resolved[static_cast<size_t>(i - 1)];
    }
    resolved[static_cast<size_t>(i)] = choice;
  }
  return resolved;
}

HRESULT Itemize(const WCHAR* text, int count, int max_items, const SCRIPT_STATE* state, SCRIPT_ITEM* items,
                int* item_count) {
  UErrorCode status = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(count, 0, &status);
  if (U_FAILURE(status)) return E_OUTOFMEMORY;
  const UBiDiLevel paragraph = state != nullptr ? static_cast<UBiDiLevel>(state->uBidiLevel) : 0;
  ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text), count, paragraph, nullptr, &status);
  const UBiDiLevel* levels = U_SUCCESS(status) ? ubidi_getLevels(bidi, &status) : nullptr;
  if (U_FAILURE(status) || levels == nullptr) {
    ubidi_close(bidi);
    return E_FAIL;
  }
  const std::vector<UScriptCode> scripts = ResolveScripts(text, count, levels);
  int n = 0;
  HRESULT result = S_OK;
  for (int start = 0; start < count;) {
    int end = start + 1;
    while (end < count && levels[end] == levels[start] && scripts[static_cast<size_t>(end)] == scripts[static_cast<size_t>(start)]) ++end;
    if (n + 1 >= max_items) {  // room for this item and the terminator
      result = E_OUTOFMEMORY;
      break;
    }
    SCRIPT_ITEM item{};
    item.iCharPos = start;
    const UBiDiLevel level = levels[start];
    item.a.eScript = static_cast<WORD>(scripts[static_cast<size_t>(start)] + 1) & 0x3FF;
    item.a.fRTL = level & 1;
    item.a.fLayoutRTL = level & 1;
    item.a.s.uBidiLevel = level & 0x1F;
    items[n++] = item;
    start = end;
  }
  ubidi_close(bidi);
  if (result != S_OK) return result;
  SCRIPT_ITEM terminator{};
  terminator.iCharPos = count;
  items[n] = terminator;
  *item_count = n;
  return S_OK;
}

}  // namespace

QDWIN_API HRESULT ScriptItemize(const WCHAR* text, int count, int max_items, const SCRIPT_CONTROL*,
                                const SCRIPT_STATE* state, SCRIPT_ITEM* items, int* item_count) {
  if (text == nullptr || count <= 0 || max_items < 2 || items == nullptr || item_count == nullptr) {
    return E_INVALIDARG;
  }
  return Guarded<HRESULT>(E_OUTOFMEMORY, [&] { return Itemize(text, count, max_items, state, items, item_count); });
}
