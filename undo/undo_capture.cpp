// The capture rows of typing and insertion, character and paragraph formatting, lists,
// sections, headers and footers, and text replacement; styles have their own file.
#include "undo/undo_capture.h"

#include <cstring>

#include "core/editor_instance.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "store/section_entries.h"
#include "undo/field_undo.h"
#include "undo/footnote_undo.h"
#include "undo/object_content_undo.h"
#include "undo/toc_undo.h"
#include "undo/range_field_undo.h"
#include "undo/flat_copies.h"
#include "undo/replace_all_undo.h"
#include "undo/ime_undo.h"
#include "undo/object_undo.h"
#include "undo/style_undo.h"
#include "undo/table_undo.h"
#include "undo/undo_blocks.h"
#include "undo/undo_list.h"

namespace qd {
namespace {

constexpr UINT kMessageSetImageInfo = 1200;
constexpr UINT kMessageXmlInsertElement = 1826;
constexpr UINT kMessageXmlRemoveElement = 1828;
constexpr UINT kMessageXmlSetElementText = 1832;

// What a plain row stores when the record opens.
enum class Store {
  kValues,        // wParam value and lParam value
  kWParam,        // wParam value only
  kLParam,        // lParam value only
  kZeroBlock8,    // wParam value and a zero-filled 8-byte lParam block
  kBytes,         // wParam value and a copy of `bytes` bytes at lParam (when given)
  kBytesOnly,     // a copy of `bytes` bytes at lParam, no wParam value
  kString,        // wParam value and a copy of the string at lParam (when given)
};

// One table-driven capture. CaptureUndoData finds the row by its message, copies kind into the
// record, lets StoreData act on store and bytes, and returns flags unchanged. A row whose flags
// contain kRecSubstitute returns before StoreData, so its store and bytes have no effect.
struct CaptureRow {
  UINT message;
  uint32_t kind;
  uint32_t flags;
  Store store;
  // Read only for kBytes and kBytesOnly. Exactly this many bytes are read at lParam, so the number
  // must not exceed the structure the sender passes.
  uint32_t bytes;
};

// Character and paragraph formatting, lists and text replacement.
constexpr CaptureRow kFormatRows[] = {
    {QDM_SETFONTATTRIBUTES, 28, 0x1, Store::kZeroBlock8, 0},
    {QDM_STEPFONTSIZE, 28, 0x1, Store::kZeroBlock8, 0},
    {QDM_SETBASELINE, 28, 0x1, Store::kValues, 0},
    {QDM_SETCHAREFFECTS, 28, 0x1, Store::kValues, 0},
    {QDM_SETFONTNAME, 28, 0x1, Store::kString, 0},
    {QDM_SETCHARFORMAT, 28, 0x1, Store::kBytesOnly, 108},
    {QDM_SETPARAALIGNMENT, 29, 0x1, Store::kValues, 0},
    {QDM_SETLINESPACING, 29, 0x1, Store::kValues, 0},
    {QDM_SETPARAFRAME, 29, 0x1, Store::kValues, 0},
    {QDM_SETPARAFLAGS, 29, 0x1, Store::kValues, 0},
    {QDM_SETLEFTINDENT, 29, 0x1, Store::kValues, 0},
    {QDM_SETPARADIRECTION, 29, 0x1, Store::kValues, 0},
    {QDM_SETSTRUCTURELEVEL, 29, 0x1, Store::kWParam, 0},
    {QDM_SETTABS, 29, 0x1, Store::kBytes, 42},
    {QDM_SETTABPOSITIONS, 29, 0x1, Store::kBytes, 56},
    {QDM_SETTABTYPES, 29, 0x1, Store::kBytes, 56},
    {QDM_SETTABSTOPS, 29, 0x1, Store::kBytes, 56},
    {QDM_SETINDENTS, 29, 0x3, Store::kBytesOnly, 20},
    {QDM_SETPARAFORMAT, 29, 0x3, Store::kBytesOnly, 128},
    {QDM_SETPARACOLORS, 29, 0x1, Store::kBytesOnly, 8},
    {QDM_PARAGRAPHDIALOG, 29, 0xB, Store::kLParam, 0},
    {QDM_TABSDIALOG, 29, 0xB, Store::kLParam, 0},
    {QDM_SETLISTFORMAT, 30, 0x1, Store::kBytes, 26},
    {QDM_SETLISTATTRIBUTES, 30, 0x1, Store::kBytes, 166},
    {QDM_LISTDIALOG, 30, 0xB, Store::kLParam, 0},
    {QDM_FONTDIALOG, 28, 0xB, Store::kLParam, 0},
    {QDM_TABLEATTRDIALOG, 22, 0xB, Store::kLParam, 0},
    {QDM_REPLACESEL, 34, 0x3, Store::kBytesOnly, 0},  // the text, below
    {QDM_CHANGECASE, 34, 0x3, Store::kWParam, 0},
    {QDM_INSERTSYMBOL, 1, 0x1, Store::kString, 0},
};

// Section rows: the section comes from the high word of wParam for some, else the low word.
struct SectionRow {
  UINT message;
  uint32_t kind;
  Store store;
  uint32_t bytes;  // 0 with kBytesOnly: measured from the record
  // Selects the word CaptureSection takes the section from. For QDM_SETSECTIONCOLUMNS with wParam
  // 0x00020003 the high word gives section 2, while the low word is the column count 3; the wrong
  // setting would bound the snapshot by another section.
  bool high_word;
};

constexpr SectionRow kSectionRows[] = {
    {QDM_SETPAGEMARGINS, 42, Store::kBytesOnly, 16, true},
    {QDM_SETPAGESIZE, 42, Store::kBytesOnly, 8, false},
    {QDM_SETSECTIONFORMAT, 42, Store::kBytesOnly, 0, false},
    {QDM_SETSECTIONCOLUMNS, 42, Store::kBytesOnly, 0, true},
    {QDM_SETPAGEBORDERS, 42, Store::kBytesOnly, 44, false},
    {QDM_SETHEADERFOOTERPOS, 42, Store::kLParam, 0, true},
    {QDM_SETSECTIONFLAGS, 42, Store::kLParam, 0, false},
    {QDM_SETEQUALCOLUMNS, 42, Store::kLParam, 0, true},
    {QDM_ADDHEADERFOOTER, 44, Store::kLParam, 0, false},
    {QDM_REMOVEHEADERFOOTER, 45, Store::kLParam, 0, false},
    {QDM_CLEARHEADERFOOTERUNDO, 46, Store::kLParam, 0, false},
};

// Answers false when a block could not be allocated, which callers turn into kNoMemory. A null
// lParam is not a failure for the copying kinds: the record simply keeps no block.
bool StoreData(Store store, uint32_t bytes, WPARAM wparam, LPARAM lparam, UndoRecord* record) {
  const void* data = reinterpret_cast<const void*>(lparam);
  switch (store) {
    case Store::kValues:
      record->wparam_value = wparam;
      record->lparam_value = static_cast<uint64_t>(lparam);
      return true;
    case Store::kWParam:
      record->wparam_value = wparam;
      return true;
    case Store::kLParam:
      record->lparam_value = static_cast<uint64_t>(lparam);
      return true;
    case Store::kZeroBlock8:
      record->wparam_value = wparam;
      // The lParam of the message is not kept; the replay gets eight zero bytes in its place.
      record->lparam_block = AllocCopyBlock(nullptr, 8);
      return record->lparam_block != nullptr;
    case Store::kBytes:
      record->wparam_value = wparam;
      [[fallthrough]];
    case Store::kBytesOnly:
      if (data == nullptr) return true;
      record->lparam_block = AllocCopyBlock(data, bytes);
      return record->lparam_block != nullptr;
    case Store::kString:
      record->wparam_value = wparam;
      if (data == nullptr) return true;
      record->lparam_block = CopyStringBlock(static_cast<const WCHAR*>(data));
      return record->lparam_block != nullptr;
  }
  return false;
}

// Makes the snapshot span everything, from 0 to the current length. The callers pair it with
// kRecOwnPositions in the flags they return.
void SetWholeDocument(const CEditorInstance* instance, UndoRecord* record) {
  record->caret_position = 0;
  record->anchor_position = instance->document_length;
}

uint32_t CaptureTyping(UINT message, WPARAM wparam, LPARAM lparam, UndoRecord* record, ErrorCode* error) {
  const auto* text = reinterpret_cast<const WCHAR*>(lparam);
  record->replay_message = message;
  record->wparam_value = wparam;
  // A text that starts with character 8, the backspace, gets kind 2, the same as WM_CUT and
  // WM_CLEAR; other text gets kind 1, shared with pasting and symbols.
  record->kind = text != nullptr && text[0] == 8 ? 2 : 1;
  // Null text still yields a block with an empty string, so a null block here can only mean that
  // memory was short.
  record->lparam_block = CopyStringBlock(text);
  if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
  return kRecDropOnZero | kRecDropOnOne | kRecComplete;
}

// Stores the parameters first and then finds the section that bounds the snapshot. Each failure
// sets *error and returns early with the flags gathered so far, so the flags alone don't tell
// success from failure.
uint32_t CaptureSection(const SectionRow& row, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                        UndoRecord* record, ErrorCode* error) {
  record->replay_message = row.message;
  record->kind = row.kind;
  record->wparam_value = wparam;
  uint32_t flags = row.message == QDM_CLEARHEADERFOOTERUNDO ? kRecDropOnZero | kRecDropOnOne | kRecComplete
                                                             : kRecDropOnZero | kRecDropOnOne;
  uint32_t bytes = row.bytes;
  const auto* data = reinterpret_cast<const uint8_t*>(lparam);
  if (row.message == QDM_SETSECTIONFORMAT) {
    // The record and the column values the handler reads after it, no byte more or less.
    if (data != nullptr && (record->lparam_block = CopySectionRecordForUndo(data)) == nullptr) {
      *error = undo_error::kNoMemory;
      return flags;
    }
    // The block is already in place, so zero bytes steers the code below past StoreData, which
    // would otherwise overwrite lparam_block.
    bytes = 0;
  } else if (row.message == QDM_SETSECTIONCOLUMNS) {
    const uint32_t c = wparam & 0xFFFF;
    // The size follows from the column count: 1 column gives 4 bytes, 3 columns give 20. Zero is
    // handled apart because 8 * 0 - 4 would wrap to a huge unsigned size.
    bytes = c == 0 ? 0 : 8 * c - 4;
  }
  if (row.message == QDM_CLEARHEADERFOOTERUNDO) {
    record->lparam_value = 0;
  } else if (row.store == Store::kBytesOnly && bytes == 0) {
    // nothing to copy
  } else if (!StoreData(row.store, bytes, wparam, lparam, record)) {
    *error = undo_error::kNoMemory;
    return flags;
  }
  // This message has no section to look up, so the record leaves here without kRecOwnPositions and
  // with its positions untouched.
  if (row.message == QDM_CLEARHEADERFOOTERUNDO) return flags;
  const uint32_t section = row.high_word ? (wparam >> 16) & 0xFFFF : wparam & 0xFFFF;
  // 0xFFFF is -1 seen as a 16-bit word and names no single section. The positions then stay as
  // they were and kRecOwnPositions is not set. Word value 0 does go on, and bounds the whole
  // document.
  if (section != 0xFFFF) {
    if (!GetSectionUndoRange(instance, static_cast<int>(section), record)) {
      *error = undo_error::kBadPosition;
      return flags;
    }
    flags |= kRecOwnPositions;
    // Set together with kRecOwnPositions, so both apply only when the positions came from a
    // section.
    record->flags |= kRecordCollapseAfter;
  }
  return flags;
}

// Records a break either at the given position or, for lParam -1, at the positions the record
// already has. Only the first case claims its own positions.
uint32_t CaptureSectionBreak(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance, UndoRecord* record) {
  record->replay_message = QDM_INSERTSECTIONBREAK;
  record->kind = 43;
  record->wparam_value = wparam;
  record->lparam_value = static_cast<uint64_t>(lparam);
  if (lparam == -1) return kRecDropOnZero;
  // A position past the end is pulled back to it: lParam 500 in a document of length 120 gives 120
  // for caret and anchor. The stored lparam_value stays 500, so the replay gets the original
  // parameter.
  const int32_t at = lparam < instance->document_length ? static_cast<int32_t>(lparam) : instance->document_length;
  record->caret_position = at;
  record->anchor_position = at;
  return kRecDropOnZero | kRecOwnPositions;
}

// The inverse puts the old background colour back.
uint32_t CaptureBackColorUndo(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance, UndoRecord* record,
                              ErrorCode* error) {
  record->replay_message = QDM_SETBACKCOLOR;
  record->kind = 42;
  record->wparam_value = wparam;
  record->lparam_value = static_cast<uint64_t>(lparam);
  record->flags |= kRecordCollapseAfter;
  // The inverse is a complete record of its own inside a fixed global block, whose handle is also
  // its address. The block is zero-filled, so fields not set below are zero. It belongs to the
  // global heap and must be released there, not with delete.
  auto* inverse = static_cast<UndoRecord*>(static_cast<void*>(AllocCopyBlock(nullptr, sizeof(UndoRecord))));
  if (inverse == nullptr) {
    *error = undo_error::kNoMemory;
    return kRecDropOnZero;
  }
  inverse->flags = kRecordKeepSelection;
  inverse->replay_message = QDM_SETBACKCOLOR;
  inverse->kind = 42;
  // The old colour is read now, before the message is carried out. A stored value of 0x40000000
  // gives wParam 1; another value, such as 0x00FF0000, gives wParam 0 with that colour in lParam.
  inverse->wparam_value = instance->background_color == 0x40000000u ? 1 : 0;
  inverse->lparam_value = instance->background_color;
  record->inverse = inverse;
  return kRecDropOnZero;
}

// The form of lParam depends on wParam: with 0 it is a plain value, with a bit of 0x60 set the
// dialog supplies the data later, and otherwise it points to 8 bytes that are copied.
uint32_t CaptureCharColors(WPARAM wparam, LPARAM lparam, UndoRecord* record, ErrorCode* error) {
  record->replay_message = QDM_SETCHARCOLORS;
  record->kind = 28;
  if (wparam == 0) {
    // wparam_value is not written, because the record arrives zeroed and 0 is the value to replay.
    record->lparam_value = static_cast<uint64_t>(lparam);
    return kRecDropOnZero;
  }
  if (wparam & 0x60) return kRecDropOnZero | kRecDropOnOne | kRecSubstitute;  // the colour dialog
  if (!StoreData(Store::kBytes, 8, wparam, lparam, record)) *error = undo_error::kNoMemory;
  return kRecDropOnZero;
}

// Replace all: the whole document, with both texts copied one after the other. Over plain
// text the inverse record of the replaced pieces stands in for the document's snapshot.
uint32_t CaptureFindText(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance, UndoRecord* record,
                         ErrorCode* error) {
  const auto* search = reinterpret_cast<const WCHAR*>(lparam);
  // Nothing has been written to the record yet, so the message can be left unrecorded.
  if (search == nullptr) return 0;
  const size_t a = WideLength(search);
  // The replacement starts right after the terminator of the search text, so the sender must
  // always supply both strings, even if the second is empty.
  const size_t b = WideLength(search + a + 1);
  record->replay_message = QDM_FINDTEXT;
  record->kind = 34;
  record->wparam_value = wparam;
  SetWholeDocument(instance, record);
  // Both terminators are copied too, which lets the replay find the second string the same way.
  // For "ab" and "xyz" that is 2 + 1 + 3 + 1 = 7 characters, or 14 bytes.
  record->lparam_block = AllocCopyBlock(search, (a + 1 + b + 1) * sizeof(WCHAR));
  if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
  else (void)CaptureReplacedPieces(instance, wparam, search, search + a + 1, record, error);
  return kRecDropOnZero | kRecOwnPositions;
}

// Only the low word counts. 0xFFFF there means that the language is not known yet, so the record
// asks for its data to be attached later.
uint32_t CaptureTextLanguage(WPARAM wparam, UndoRecord* record) {
  record->replay_message = QDM_SETTEXTLANGUAGE;
  record->kind = 28;
  record->wparam_value = wparam & 0xFFFF;
  return (wparam & 0xFFFF) == 0xFFFF ? kRecDropOnZero | kRecDropOnOne | kRecSubstitute : kRecDropOnZero;
}

}  // namespace

// Sorts messages before any capture. A message not listed here gets kCapture, yet CaptureUndoData
// may still answer 0 for it and leave it unrecorded.
UndoGate GetUndoGate(UINT message, LPARAM lparam) {
  switch (message) {
    case WM_SETTEXT:
    case kMessageSetImageInfo:
    case QDM_CLEARDOCUMENT:
    case QDM_INSERTDATA:
    case QDM_INSERTFILEDATA:
    case QDM_SETTEXT:
    case kMessageXmlInsertElement:
    case kMessageXmlRemoveElement:
    case kMessageXmlSetElementText:
    case QDM_SETUSERNAMES:
    case QDM_LOADNATIVEFILE:
    case QDM_LOADNATIVEMEMORY:
      return UndoGate::kClear;
    case QDM_LOAD: {
      const auto* request = reinterpret_cast<const LoadSaveRequest*>(lparam);
      // The request's flags are read here, so lParam must point to a valid LoadSaveRequest or be
      // null. Only a load that inserts can be captured; a null request counts as a full load.
      return request != nullptr && (request->flags & QDLS_INSERT) ? UndoGate::kCapture : UndoGate::kClear;
    }
    case 1166:
    case 1324:
    case 1325:
    case 1326:
    case 1327:
    case 1328:
    case 1329:
    case 1330:
      return UndoGate::kDestroy;
    default:
      return UndoGate::kCapture;
  }
}

// Section -1 succeeds without touching the record, and 0 spans the whole document. Another section
// puts caret and anchor on one and the same position, next to where its range begins.
int GetSectionUndoRange(const CEditorInstance* instance, int section, UndoRecord* record) {
  if (section == -1) return 1;
  if (section == 0) {
    SetWholeDocument(instance, record);
    return 1;
  }
  int32_t range[2] = {0, 0};
  if (!GetSectionRange(instance, section, range)) return 0;
  // Steps one position back from range[0], but not below 0: a range beginning at 120 gives 119,
  // one beginning at 0 gives 0.
  const int32_t at = range[0] > 0 ? range[0] - 1 : 0;
  record->caret_position = at;
  record->anchor_position = at;
  return 1;
}

// The first match wins: messages with logic of their own in the switch, then the families that
// recognise their messages themselves, then the two tables. Out of memory sets *error while the
// flags are still returned, so the caller has to test *error as well as the result.
uint32_t CaptureUndoData(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                         UndoRecord* record, ErrorCode* error) {
  switch (message) {
    case WM_CHAR:
      return CaptureTyping(message, wparam, lparam, record, error);
    case WM_IME_STARTCOMPOSITION:
      record->replay_message = message;
      record->kind = 1;
      return kRecImeStart;
    case WM_IME_ENDCOMPOSITION:
      // An end without an open composition (its start was refused) changed nothing.
      if (!IsComposing(instance)) return 0;
      record->replay_message = message;
      record->kind = 1;
      return kRecImeStart | kRecComplete;
    case WM_INPUTLANGCHANGE:
      record->replay_message = message;
      record->kind = 28;
      // Stored as 64 one bits, as a placeholder until the real data is attached, which
      // kRecSubstitute requests.
      record->wparam_value = static_cast<uint64_t>(-1);
      return kRecDropOnZero | kRecSubstitute;
    case WM_CUT:
    case WM_CLEAR:
      // Object deletion is tried first. A result of 0 falls through to the plain deletion of kind
      // 2, which sets only the message and the kind.
      if (const uint32_t flags = CaptureObjectClear(window, message, instance, record, error); flags != 0) return flags;
      record->replay_message = message;
      record->kind = 2;
      return kRecDropOnZero | kRecDropOnOne;
    case WM_PASTE:
    case QDM_PASTEFORMAT:
      // The completion learns what went in (CompletePasteRecord).
      record->replay_message = message;
      record->kind = 1;
      if (message == QDM_PASTEFORMAT) record->wparam_value = wparam;
      return kRecDropOnZero | kRecDropOnOne | kRecComplete;
    case QDM_INSERTSYMBOL:
      if (wparam == 0) return 0;  // the symbol dialog
      // A symbol given directly leaves the switch and is recorded by its row in kFormatRows, which
      // keeps wParam and copies the string.
      break;
    case QDM_SETCHARCOLORS:
      return CaptureCharColors(wparam, lparam, record, error);
    case QDM_SETTEXTLANGUAGE:
      return CaptureTextLanguage(wparam, record);
    case QDM_REPLACESEL:
      record->replay_message = message;
      record->kind = 34;
      // A null lParam is kept as an empty string, so the replay still gets a text block; StoreData
      // would have left the block null. wParam is not kept.
      record->lparam_block = CopyStringBlock(reinterpret_cast<const WCHAR*>(lparam));
      if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
      return kRecDropOnZero | kRecDropOnOne;
    case QDM_FINDTEXT:
      return CaptureFindText(wparam, lparam, instance, record, error);
    case QDM_PAGESETUPDIALOG:
      record->replay_message = message;
      record->kind = 42;
      SetWholeDocument(instance, record);
      return kRecDropOnZero | kRecDropOnOne | kRecSubstitute | kRecOwnPositions;
    case QDM_INSERTSECTIONBREAK:
      return CaptureSectionBreak(wparam, lparam, instance, record);
    case QDM_SETBACKCOLOR:
      return CaptureBackColorUndo(wparam, lparam, instance, record, error);
    case QDM_STYLESDIALOG:
    case QDM_APPLYSTYLE:
    case QDM_APPLYPARASTYLE:
    case QDM_MODIFYSTYLE:
    case QDM_DELETESTYLE:
    case QDM_CREATESTYLE:
      return CaptureStyleUndo(window, message, wparam, lparam, instance, record, error);
    default:
      break;
  }
  if (IsObjectUndoMessage(message)) return CaptureObjectUndo(window, message, wparam, lparam, instance, record, error);
  if (IsTableUndoMessage(message)) return CaptureTableUndo(message, wparam, lparam, instance, record, error);
  if (IsFieldUndoMessage(message)) return CaptureFieldUndo(message, wparam, lparam, instance, record, error);
  if (IsRangeFieldUndoMessage(message)) return CaptureRangeFieldUndo(message, wparam, lparam, instance, record, error);
  if (IsFootnoteUndoMessage(message)) return CaptureFootnoteUndo(message, wparam, lparam, instance, record, error);
  if (IsObjectContentUndoMessage(message)) return CaptureObjectContentUndo(window, wparam, instance, record, error);
  if (message == kMessageObjectDataChange) return CaptureObjectDataChange(window, wparam, instance, record, error);
  if (IsTocUndoMessage(message)) return CaptureTocUndo(wparam, lparam, record, error);
  for (const SectionRow& row : kSectionRows) {
    if (row.message == message) return CaptureSection(row, wparam, lparam, instance, record, error);
  }
  for (const CaptureRow& row : kFormatRows) {
    if (row.message != message) continue;
    record->replay_message = message;
    record->kind = row.kind;
    if (row.flags & kRecSubstitute) return row.flags;  // dialogs: the data is attached afterwards
    // On failure the row's flags are still returned on the next line, with *error telling the
    // caller that the record is incomplete.
    if (!StoreData(row.store, row.bytes, wparam, lparam, record)) *error = undo_error::kNoMemory;
    return row.flags;
  }
  return 0;
}

}  // namespace qd
