// The style editor's procedure. It edits a copy of one style's formats in the shared record
// (the format block) and, on OK, leaves a new node (and for a new style its base) there for
// the styles dialog. The nested dialogs it opens are kept in the record too, so that the
// styles dialog can end them when it closes first.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/localized_strings.h"
#include "core/owner_road.h"
#include "core/window_helpers.h"
#include "dialogs/border_preview.h"
#include "dialogs/bullets_dialog.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/font_dialog.h"
#include "dialogs/tabbed_dialog.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/language_dialog.h"
#include "dialogs/paragraph_dialog.h"
#include "core/record_initializers.h"
#include "dialogs/styles_dialog.h"
#include "dialogs/tabs_dialog.h"
#include "core/flag_words.h"
#include "format/font_attributes.h"
#include "format/language_dialog_marks.h"
#include "format/list_numbering.h"

namespace qd {
namespace {

constexpr UINT kHostTextBase = 900;
constexpr UINT kCaptionNew = 58;
constexpr UINT kCaptionModify = 59;
constexpr UINT kTypeParagraph = 60;
constexpr UINT kTypeCharacter = 61;
constexpr UINT kNameExists = 62;
constexpr UINT kTabsTemplate = 6;
// Longest style name in characters without its terminator, which is why reads of the name field
// pass kNameLimit + 1.
constexpr int kNameLimit = 79;
// The order is part of the agreement with the host: entry i takes text 900 + i, so control 81
// takes 900 and control 2, the last, takes 910. An entry put in between would shift the texts of
// those behind it.
const int kHostTextIds[] = {81, 82, 71, 83, 51, 52, 53, 54, 55, 1, 2};
const int kParagraphOnly[] = {kStyleFollowing, kStyleParagraph, kStyleTabs, kStyleNumbering};

// Null until Start stores the record, and again once Close or WM_DESTROY has cleared the slot, so
// the procedure has to check it before use.
StylesDialogRecord* RecordOf(HWND dialog) {
  return reinterpret_cast<StylesDialogRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

bool Hosted(const StylesDialogRecord& r) { return r.values.header.hosted != 0; }

// The node the dialog starts from: for a new style the one selected in the styles dialog, which
// Start offers as the base, otherwise the style being changed. It can be null, for which Start
// falls back to the root.
StyleNode* Target(const StylesDialogRecord& r) { return r.new_style != 0 ? r.selected : r.modify_target; }

std::u16string LoadText(const StylesDialogRecord& r, UINT id) {
  WCHAR text[128] = {};
  const int n = LoadLocalizedString(id, text, 128, static_cast<uint16_t>(r.values.header.language),
                                    r.values.header.string_module);
  // A negative count is raised to 0, so a failed load gives an empty text and not a huge length.
  return std::u16string(text, static_cast<size_t>(std::max(n, 0)));
}

void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

// The selected entry, or an empty string when nothing is selected. CB_GETLBTEXT takes no buffer
// size, so the length is asked first and an entry that would not fit with its terminator is
// refused, not cut.
std::u16string ComboText(HWND dialog, int id) {
  HWND box = GetDlgItem(dialog, id);
  const auto index = SendMessageW(box, CB_GETCURSEL, 0, 0);
  if (index < 0) return {};
  const auto length = SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0 || length >= kStyleNameLength) return {};
  WCHAR text[kStyleNameLength] = {};
  SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

// Without a match the search answers CB_ERR (-1), and CB_SETCURSEL with -1 clears the selection.
// Start depends on this to notice that a following style is not in the list.
void SelectExact(HWND dialog, int id, const WCHAR* name) {
  HWND box = GetDlgItem(dialog, id);
  const auto index = SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
  SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Clearing the whole field first keeps the copy terminated and removes the tail of a longer
// earlier name. A null name counts as empty.
void SetOwnName(StylesDialogRecord* r, const WCHAR* name) {
  std::memset(r->own_name, 0, sizeof(r->own_name));
  for (int i = 0; i < kNameLimit && name != nullptr && name[i] != 0; ++i) r->own_name[i] = name[i];
}

// The following style, paragraph, tabs and numbering controls are usable only when the kind is not
// a character style; font and language stay open to both.
void EnableForKind(HWND dialog, uint16_t kind) {
  for (int id : kParagraphOnly) Enable(dialog, id, kind != style_kind::kCharacter);
}

// Fills the controls for a new or an existing style and then copies the formats into the block.
// The record goes into the user slot first, because setting the controls below already sends
// notifications to StyleModifyDlg, which looks the record up there.
void Start(HWND dialog, StylesDialogRecord* r) {
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(r));
  // Setting the name field below raises EN_CHANGE. While this is 0, NameEdited only switches the
  // OK button and leaves own_name and the following list alone.
  r->editor_ready = 0;
  const DialogHeader& h = r->values.header;
  if (h.language == kHostTextLanguage) {
    SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(h.string_module), dialog, kHostTextIds,
                           static_cast<int>(std::size(kHostTextIds)), kHostTextBase, true);
  }
  StyleNode* style = Target(*r);
  StyleNode* root = r->values.root;
  if (style == nullptr) style = root;
  ListStyleNames(GetDlgItem(dialog, kStyleFollowing), root, style_kind::kParagraph, true);
  HWND type = GetDlgItem(dialog, kStyleType);
  SendMessageW(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(*r, kTypeParagraph).c_str()));
  SendMessageW(type, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(*r, kTypeCharacter).c_str()));
  const uint16_t kind = style->format.kind;
  if (r->new_style != 0) {
    ListStyleNames(GetDlgItem(dialog, kStyleBase), root, kind, true);
    SetWindowTextW(dialog, LoadText(*r, kCaptionNew).c_str());
    SelectExact(dialog, kStyleBase, style->name);
    // A new style begins without a name; NameEdited enables OK as soon as one is typed.
    Enable(dialog, IDOK, false);
    SetOwnName(r, u"");
    // A new style follows itself until the user picks another. Its entry appears in the list once
    // a name is typed, and NameEdited then selects it.
    r->following_own = 1;
  } else {
    ListStyleNames(GetDlgItem(dialog, kStyleBase), root, 0, true);
    SetWindowTextW(dialog, LoadText(*r, kCaptionModify).c_str());
    SetDlgItemTextW(dialog, kStyleName, style->name);
    Enable(dialog, kStyleBase, false);
    Enable(dialog, kStyleType, false);
    StyleNode* base = GetBaseStyle(style);
    if (base != nullptr) SelectExact(dialog, kStyleBase, base->name);
    if (kind != style_kind::kCharacter) {
      StyleNode* following = style->following;
      // No following node means that the style follows itself, so its own name is shown.
      SelectExact(dialog, kStyleFollowing, following != nullptr ? following->name : style->name);
      // The following style's name may be absent from the list, which leaves the box without a
      // selection; the style's own name is then tried.
      if (SendDlgItemMessageW(dialog, kStyleFollowing, CB_GETCURSEL, 0, 0) < 0) {
        SelectExact(dialog, kStyleFollowing, style->name);
      }
    }
    SetOwnName(r, style->name);
    // Set only for the null case: a paragraph style without a following node stays tied to its own
    // name while that name is edited.
    r->following_own = style->following == nullptr && kind != style_kind::kCharacter ? 1 : 0;
  }
  if (kind == style_kind::kParagraph || kind == style_kind::kCharacter) {
    // The paragraph entry was added first and the character entry second, so a kind is its list
    // index plus one. TypeChosen and Ok turn the index back in the same way.
    SendMessageW(type, CB_SETCURSEL, static_cast<WPARAM>(kind - 1), 0);
  }
  EnableForKind(dialog, kind);
  if (r->values.xml_mode == 1) {
    Enable(dialog, kStyleName, false);
    // The box is only hidden; it keeps its entries and selection, and Ok still reads them.
    ShowWindow(GetDlgItem(dialog, kStyleFollowing), SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kStyleFollowingLabel), SW_HIDE);
  }
  // From here on edits go to this copy. The style's own node is not written to, so Cancel has
  // nothing to undo.
  r->block = style->format;
  SendDlgItemMessageW(dialog, kStyleBase, CB_SETMINVISIBLE, 10, 0);
  SendDlgItemMessageW(dialog, kStyleFollowing, CB_SETMINVISIBLE, 6, 0);
  r->editor_ready = 1;
}

// Keeps the name being typed as an entry of the following list, so that a style can follow itself
// before it exists. For a new style, typing "A" inserts "A" at the top; typing on to "Ab" takes
// that entry out and inserts "Ab" in its place.
void NameEdited(HWND dialog, StylesDialogRecord* r) {
  WCHAR name[kStyleNameLength] = {};
  GetDlgItemTextW(dialog, kStyleName, name, kNameLimit + 1);
  Enable(dialog, IDOK, name[0] != 0);
  // The OK button must match the name even during Start, so this check comes after it; the list
  // work has to wait until the list and own_name are filled.
  if (r->editor_ready == 0) return;
  HWND following = GetDlgItem(dialog, kStyleFollowing);
  if (r->own_name[0] != 0) {
    const auto index =
        SendMessageW(following, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(r->own_name));
    if (index >= 0) SendMessageW(following, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
  }
  SetOwnName(r, name);
  if (r->own_name[0] == 0) return;
  SendMessageW(following, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(r->own_name));
  // CB_INSERTSTRING does not sort, so the new entry is at 0. Removing the old entry dropped the
  // selection, and a style that follows itself needs it set again.
  if (r->following_own != 0) SendMessageW(following, CB_SETCURSEL, 0, 0);
}

// Remembers whether the entry chosen is the style's own name. If so, a later rename moves the
// selection along; if not, NameEdited leaves the user's choice alone.
void FollowingChosen(HWND dialog, StylesDialogRecord* r) {
  r->following_own = ComboText(dialog, kStyleFollowing) == std::u16string(r->own_name) ? 1 : 0;
}

// Changing the type starts the style afresh: the base list is filled for the new kind, the root is
// looked up as base, and the block takes the root's formats. Font, paragraph and other edits made
// before are discarded.
void TypeChosen(HWND dialog, StylesDialogRecord* r) {
  const auto index = SendDlgItemMessageW(dialog, kStyleType, CB_GETCURSEL, 0, 0);
  if (index < 0) return;
  const auto kind = static_cast<uint16_t>(index + 1);
  // Picking the current type again ends here, so it does not discard the edits.
  if (kind == r->block.kind) return;
  EnableForKind(dialog, kind);
  if (kind == style_kind::kCharacter) {
    // A character style has no following style, so the box is cleared and following_own with it;
    // otherwise a later rename would select an entry again.
    SendDlgItemMessageW(dialog, kStyleFollowing, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    r->following_own = 0;
  } else {
    SelectExact(dialog, kStyleFollowing, r->own_name);
    r->following_own = 1;
  }
  StyleNode* root = r->values.root;
  ListStyleNames(GetDlgItem(dialog, kStyleBase), root, kind, true);
  SelectExact(dialog, kStyleBase, root->name);
  r->block = root->format;
  // The copy above also brought the root's kind, which may differ from the type just chosen.
  r->block.kind = kind;
}

// A new style takes over the formats of the base chosen, replacing edits made so far. For an
// existing style the box is disabled and the call does nothing.
void BaseChosen(HWND dialog, StylesDialogRecord* r) {
  if (r->new_style == 0) return;
  const std::u16string name = ComboText(dialog, kStyleBase);
  StyleNode* base = FindStyleByName(r->values.root, name.c_str());
  if (base == nullptr) return;
  // Kept across the copy, since the base's kind would otherwise replace the type chosen in the
  // dialog.
  const uint16_t kind = r->block.kind;
  r->block = base->format;
  r->block.kind = kind;
}

// Ends the dialog in either mode. A modal one returns 1 or 0 to its caller; a hosted one reports
// OK by sending the styles dialog a command from the button that opened the editor, with the
// result already in the record. Cancel sends no report.
void Close(HWND dialog, StylesDialogRecord* r, bool ok) {
  if (!Hosted(*r)) {
    // EndDialog does not destroy the window at once; with the slot empty, messages that still
    // arrive find no record.
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    EndDialog(dialog, ok ? 1 : 0);
    return;
  }
  if (ok && r->styles_window != nullptr) {
    const int button = r->new_style != 0 ? kStylesNew : kStylesModify;
    // The styles dialog takes the node and destroys this dialog while it handles the report.
    SendMessageW(r->styles_window, WM_COMMAND, static_cast<WPARAM>(button),
                 reinterpret_cast<LPARAM>(GetDlgItem(r->styles_window, button)));
  }
  // After a report the handle may already be dead and nothing is left to do. After Cancel, or
  // without a styles window, the dialog is still there and is destroyed here.
  if (!IsWindow(dialog)) return;
  SetWindowLongPtrW(dialog, DWLP_USER, 0);
  DestroyWindow(dialog);
}

// Checks the name, builds the node from the block and the controls, and closes. Everything is put
// into the record before Close, because a hosted dialog's result is fetched during that call.
void Ok(HWND dialog, StylesDialogRecord* r) {
  WCHAR name[kStyleNameLength] = {};
  GetDlgItemTextW(dialog, kStyleName, name, kNameLimit + 1);
  StyleNode* root = r->values.root;
  StyleNode* found = FindStyleByName(root, name);
  // A name in use is accepted only when it belongs to the very style being changed, so saving
  // without a rename passes. For a new style each hit is a clash, including the selected style,
  // which Target returns in that case.
  if (found != nullptr && (found != Target(*r) || r->new_style != 0)) {
    ShowDialogMessageById(dialog, kNameExists, kStyleName, &r->values.header, false);
    return;
  }
  const std::u16string following = ComboText(dialog, kStyleFollowing);
  const auto type = SendDlgItemMessageW(dialog, kStyleType, CB_GETCURSEL, 0, 0);
  if (type >= 0) r->block.kind = static_cast<uint16_t>(type + 1);
  // The record keeps one produced node; an earlier one that is still there must be freed before
  // the pointer is overwritten.
  if (r->produced != nullptr) FreeStyleNode(r->produced);
  // A new style that follows itself is not in the tree yet, so the lookup of its name finds
  // nothing and the node gets a null following style, which Start shows as following itself.
  r->produced = CreateStyleNode(r->block, name, following.empty() ? nullptr : FindStyleByName(root, following.c_str()));
  // Only a new style can have its base chosen, so r->base is left untouched for a change.
  if (r->new_style != 0) r->base = FindStyleByName(root, ComboText(dialog, kStyleBase).c_str());
  Close(dialog, r, true);
}

// ---- nested dialogs ----

int NestedSlot(int button) { return button - kStyleFont; }

// The table is replaced whole, without merging. OpenTabs copies it the other way, so both arrays
// must keep the same layout.
void TakeTabs(StylesDialogRecord* r, const TabsDialogRecord& tabs) {
  std::memcpy(r->block.paragraph.tabs, tabs.tabs, sizeof(r->block.paragraph.tabs));
}

// The numbering record from the block's paragraph format and the current list level.
void FillNumbering(const StylesDialogRecord& r, ListChangeRecord* v) {
  const ParagraphFormat& p = r.block.paragraph;
  // Without a current level the values start from a record in which only the leading size is
  // given.
  const ListAttributes current =
      r.values.current_level != nullptr ? *r.values.current_level : ListAttributes{sizeof(ListAttributes)};
  // List type 1 means no list and 2 bullets; other values are numbering types. TakeNumbering makes
  // the same split on the way back.
  v->kind = static_cast<int16_t>(p.list_type == 1 ? kListKindNone : p.list_type == 2 ? kListKindBullets : kListKindNumbers);
  v->record = current;
  for (int i = 0; i < kListLevelRecords; ++i) {
    v->levels[i] = current;
    // Each slot gets the current values, but only the slot of the current level keeps its number:
    // with level 2, slot 1 holds 2 and the others hold 0.
    if (current.level != i + 1) v->levels[i].level = 0;
  }
  ListAttributes& l0 = v->record;
  if (v->kind != kListKindNone) {
    l0.level = p.list_level;
    // The paragraph stores the first line relative to the left indent, the list record stores
    // absolute positions. A left indent of 360 with a first line of -360 gives number position 0
    // and text position 360.
    l0.number_position = static_cast<int16_t>(p.left_indent + p.first_line_indent);
    l0.text_position = p.left_indent;
    l0.separator = p.number_separator;
  }
  if (v->kind == kListKindBullets) {
    l0.bullet_char = p.list_format.bullet_char;
    l0.bullet_size = p.list_format.bullet_size;
    std::memcpy(l0.bullet_font, p.list_format.bullet_font, sizeof(l0.bullet_font));
  } else if (v->kind == kListKindNumbers) {
    // For numbers the list type doubles as the numbering type, so it is passed on unchanged.
    l0.numbering_type = static_cast<int16_t>(p.list_type);
    l0.list_flags = p.list_format.list_flags;
    l0.start_number = p.list_format.start_number;
    std::memcpy(l0.number_prefix, p.list_format.number_prefix, sizeof(l0.number_prefix));
    std::memcpy(l0.number_suffix, p.list_format.number_suffix, sizeof(l0.number_suffix));
  }
  v->text_area = r.values.text_area;
  v->unit = r.values.unit;
}

// A mixed or unset value keeps what the style had.
void TakeNumbering(StylesDialogRecord* r, const ListChangeRecord& v) {
  ParagraphFormat& p = r->block.paragraph;
  // Turning the list off changes only the type; indents, level and list formats stay as they were.
  if (v.kind == kListKindNone) {
    p.list_type = 1;
    return;
  }
  const ListAttributes& l0 = v.record;
  if (l0.level != 0) p.list_level = l0.level;
  if (l0.text_position != -1) p.left_indent = l0.text_position;
  // Must come after the left indent is set, since it converts back against the new one: text
  // position 720 and number position 360 give a left indent of 720 and a first line of -360.
  if (l0.number_position != -1) p.first_line_indent = static_cast<int16_t>(l0.number_position - p.left_indent);
  if (l0.separator != 0) p.number_separator = l0.separator;
  if (v.kind == kListKindBullets) {
    p.list_type = 2;
    if (l0.bullet_char != 0) p.list_format.bullet_char = l0.bullet_char;
    p.list_format.bullet_size = l0.bullet_size;
    std::memcpy(p.list_format.bullet_font, l0.bullet_font, sizeof(p.list_format.bullet_font));
  } else {
    // A numbering type outside 3 to 7 leaves the list type alone; in particular 1 and 2 would mean
    // no list and bullets there.
    if (l0.numbering_type >= 3 && l0.numbering_type <= 7) p.list_type = static_cast<uint16_t>(l0.numbering_type);
    p.list_format.list_flags = l0.list_flags;
    p.list_format.start_number = l0.start_number;
    std::memcpy(p.list_format.number_prefix, l0.number_prefix, sizeof(p.list_format.number_prefix));
    std::memcpy(p.list_format.number_suffix, l0.number_suffix, sizeof(p.list_format.number_suffix));
  }
}

// ---- the font dialog ----

constexpr int32_t kFontCaption = 225;
constexpr int32_t kFontFaceTab = 226;
constexpr int32_t kFontEffectsTab = 227;
constexpr UINT kFontEffectsTemplate = 35;
// This and the next two stand for an attribute without a definite value. FillFontData uses them
// for what a character style does not define, and TakeFont leaves such attributes undefined again.
constexpr uint32_t kMixedColour = 0x80000000u;
constexpr uint16_t kMixedScaling = 0xFFFF;
constexpr int16_t kMixedLength = static_cast<int16_t>(0x8000);
// The two masks share no bit, so the position and the capitals within one effects request can be
// filtered and judged separately.
constexpr uint32_t kPositionRequest = 0x1000F;
constexpr uint32_t kCapitalsRequest = 0x20070;
constexpr uint32_t kFontDialogBits = 0x7DFF;  // every character bit but the language
constexpr LONG kUndefinedWeight = -1;
constexpr BYTE kUndefinedByte = 255;

// The descriptor's page_data points at the data beside it. With both in one allocation, a hosted
// dialog that outlives OpenFont keeps a single block, and one GlobalFree releases the two
// together.
struct FontBlock {
  TabbedDialogDescriptor descriptor;
  FontPageData data;
};

// Translates the block into what the font pages show. A paragraph style passes on all its values;
// a character style passes on an attribute only when its bit in given_bits is set, and the mixed
// mark otherwise.
void FillFontData(const StylesDialogRecord& r, FontPageData* data) {
  const StyleFormat& f = r.block;
  LOGFONTW font{};
  StyleFontToLogFont(f, &font);
  data->formatting_device = r.formatting_device;
  data->font_options = 0;
  // Copies at most 31 characters and writes no terminator; the zeroed memory from OpenFont
  // supplies it.
  for (int i = 0; i < 31 && font.lfFaceName[i] != 0; ++i) data->face[i] = font.lfFaceName[i];
  // LOGFONTW uses a negative height for the character height. The page gets the plain size, so -12
  // becomes 12, and TakeFont puts the minus back.
  data->size = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
  data->attributes = ReadFontAttributes(&font, 1);
  const bool character = f.kind == style_kind::kCharacter;
  const auto has = [&](uint32_t bit) { return !character || (f.given_bits & bit) != 0; };
  data->baseline = has(given::kBaseline) ? f.baseline : kMixedLength;
  data->text_colour = has(given::kTextColor) ? f.text_color : kMixedColour;
  data->background_colour = has(given::kBackground) ? f.background_color : kMixedColour;
  const uint32_t request = MakeGroupedFlagRequest(f.effects);
  if (!character) {
    data->effects = static_cast<int32_t>(request);
  } else {
    // The groups a character style does not define are masked out. TakeFont reads an empty group
    // as undefined, so the state survives a round trip.
    data->effects = static_cast<int32_t>((has(given::kPosition) ? request & kPositionRequest : 0) |
                                         (has(given::kCapitals) ? request & kCapitalsRequest : 0));
  }
  data->spacing = has(given::kSpacing) ? f.spacing : kMixedLength;
  data->scaling = has(given::kScaling) ? static_cast<uint16_t>(f.scaling) : kMixedScaling;
}

// An attribute left mixed in the dialog becomes undefined; the others take their value.
void ApplyFontWord(LOGFONTW* font, uint16_t word) {
  // The high byte of the word marks mixed attributes, the low byte holds the values. Attributes
  // are first set to undefined or off, and those that are on are applied afterwards.
  const uint16_t mixed = word >> 8;
  constexpr uint16_t kUnderline = attr::kSingle | attr::kDouble | attr::kWordsOnly;
  // Limits the work to the attributes handled here and drops the mixed ones, so a stray value bit
  // under a mixed mark has no effect.
  const uint16_t defined = static_cast<uint16_t>(~mixed & (attr::kBold | attr::kItalic | attr::kStrike | kUnderline));
  font->lfWeight = (mixed & attr::kBold) != 0 ? kUndefinedWeight : FW_NORMAL;
  font->lfItalic = (mixed & attr::kItalic) != 0 ? kUndefinedByte : BYTE{0};
  font->lfStrikeOut = (mixed & attr::kStrike) != 0 ? kUndefinedByte : BYTE{0};
  font->lfUnderline = (mixed & kUnderline) != 0 ? kUndefinedByte : BYTE{0};
  const uint16_t values = static_cast<uint16_t>(word & defined);
  // In this call the high byte names the attributes with a definite value, the reverse of the
  // incoming word. With bold on and italic mixed, bold is applied, the italic byte stays 255 and
  // strikeout stays 0.
  if (defined != 0 && values != 0) ApplyFontAttributes(font, 1, static_cast<uint16_t>(values | defined << 8), false);
}

// Brings the font pages' values back into the block. For a character style the result also decides
// which attributes it defines; a paragraph style takes the values directly.
void TakeFont(StylesDialogRecord* r, const FontPageData& data) {
  StyleFormat& f = r->block;
  if (f.kind == style_kind::kCharacter) {
    // The bits are cleared first and set again below for each definite value, so an attribute
    // emptied in the dialog ends up undefined. The language bit lies outside the mask and
    // survives.
    f.given_bits &= ~kFontDialogBits;
    if (data.baseline != kMixedLength) f.baseline = data.baseline, f.given_bits |= given::kBaseline;
    if (data.text_colour != kMixedColour) f.text_color = data.text_colour, f.given_bits |= given::kTextColor;
    if (data.background_colour != kMixedColour) {
      f.background_color = data.background_colour;
      f.given_bits |= given::kBackground;
    }
    const auto effects = static_cast<uint32_t>(data.effects);
    // An empty group means that the position is undefined: neither the effects nor the bit are
    // then touched.
    if ((effects & kPositionRequest) != 0) {
      f.effects = ApplyGroupedFlagChange(effects & kPositionRequest, f.effects);
      f.given_bits |= given::kPosition;
    }
    if ((effects & kCapitalsRequest) != 0) {
      f.effects = ApplyGroupedFlagChange(effects & kCapitalsRequest, f.effects);
      f.given_bits |= given::kCapitals;
    }
    if (data.spacing != kMixedLength) f.spacing = data.spacing, f.given_bits |= given::kSpacing;
    if (data.scaling != kMixedScaling) f.scaling = static_cast<int16_t>(data.scaling), f.given_bits |= given::kScaling;
  } else {
    f.baseline = data.baseline;
    f.text_color = data.text_colour;
    f.background_color = data.background_colour;
    f.effects = ApplyGroupedFlagChange(static_cast<uint32_t>(data.effects), f.effects);
    f.spacing = data.spacing;
    f.scaling = static_cast<int16_t>(data.scaling);
  }
  // Face, size and weight go through a LOGFONTW filled from the block, so a field the dialog left
  // empty can keep the paragraph style's value.
  LOGFONTW font{};
  StyleFontToLogFont(f, &font);
  if (data.face[0] != 0) {
    std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
    for (int i = 0; i < 31 && data.face[i] != 0; ++i) font.lfFaceName[i] = data.face[i];
  } else if (f.kind == style_kind::kCharacter) {
    // For a character style an empty face, and below a size of 0, must be written as empty;
    // otherwise the earlier value would remain. A paragraph style keeps its old one.
    std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
  }
  if (data.size != 0) font.lfHeight = -data.size;
  else if (f.kind == style_kind::kCharacter) font.lfHeight = 0;
  ApplyFontWord(&font, data.attributes);
  LogFontToStyleFont(font, &f);
}

// Runs the tabbed font dialog in the mode of the styles dialog. Modal, the result is taken and the
// block freed here; hosted, the function returns while the dialog is open and NestedButton
// collects the result later.
void OpenFont(HWND dialog, StylesDialogRecord* r) {
  HGLOBAL memory = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(FontBlock));
  if (memory == nullptr) return;
  auto* block = static_cast<FontBlock*>(memory);
  FillFontData(*r, &block->data);
  TabbedDialogDescriptor& d = block->descriptor;
  d.header = r->values.header;
  d.header.owner = dialog;
  d.unit = 0;
  d.page_count = 2;
  d.caption_id = kFontCaption;
  // Index 0 is the face page and 1 the effects page; template, tab caption and procedure have to
  // agree at each index.
  d.template_ids[0] = kFontFirstTemplate;
  d.template_ids[1] = kFontEffectsTemplate;
  d.tab_caption_ids[0] = kFontFaceTab;
  d.tab_caption_ids[1] = kFontEffectsTab;
  d.procedures[0] = SelectFontDlg;
  d.procedures[1] = FontTab2Dlg;
  d.page_data = &block->data;
  const DialogHeader& h = d.header;
  if (h.hosted == 0) {
    if (RunModalDialog(TabbedDlg, kTabbedTemplate, h.language, h.string_module, dialog, &d) == 1) {
      TakeFont(r, block->data);
    }
    GlobalFree(memory);
    return;
  }
  d.opener_button = kStyleFont;
  d.opener_window = dialog;
  HWND nested = CreateHostedDialog(TabbedDlg, kTabbedTemplate, h.language, h.string_module, dialog,
                                   static_cast<UINT>(h.resolution), &d);
  if (nested == nullptr || !IsWindow(nested)) {
    GlobalFree(memory);
    return;
  }
  // The block now has to outlive this function, because TakeNested reads it through the nested
  // window's user slot.
  r->nested[NestedSlot(kStyleFont)] = nested;
  SendMessageW(dialog, kHostNestedDialog, 0, reinterpret_cast<LPARAM>(nested));
}

// ---- the paragraph dialog ----

constexpr int32_t kMixedDistance = 0x8000;

// Values left mixed (empty fields) keep what the style had.
void TakeParagraph(StylesDialogRecord* r, const ParagraphAttributes& a) {
  ParagraphFormat& p = r->block.paragraph;
  // The alignment is handled apart from the low 14 flag bits: a value from 0 to 3 replaces it,
  // another value keeps the old one, while the low bits go through ApplyFlagChange.
  uint16_t alignment = p.flags & kAlignmentMask;
  if (a.alignment >= 0 && a.alignment <= 3) alignment = static_cast<uint16_t>(a.alignment << kAlignmentShift);
  p.flags = static_cast<uint16_t>(alignment | (ApplyFlagChange(p.flags & 0x3FFF, a.paragraph_flags) & 0x3FFF));
  const auto take = [](int32_t value, int16_t* field) {
    // As an int32_t the mark is +32768, which no int16_t distance can equal. The mask keeps the
    // low 16 bits, so -1 arrives as -1.
    if (value != kMixedDistance) *field = static_cast<int16_t>(value & 0xFFFF);
  };
  take(a.left_indent, &p.left_indent);
  take(a.right_indent, &p.right_indent);
  take(a.first_line_indent, &p.first_line_indent);
  take(a.space_before, &p.space_before);
  take(a.space_after, &p.space_after);
  if (a.line_spacing != 0) p.line_spacing = a.line_spacing;
  uint16_t frame = ApplyFlagChange(p.frame_flags, a.frame_flags) & 0x9F;
  if ((a.frame_flags & 0x60) != 0) frame = static_cast<uint16_t>((frame & ~0x60) | (a.frame_flags & 0x60));
  p.frame_flags = frame;
  // What counts as left mixed depends on the field: 0 for line width and line spacing, -1 for the
  // frame distance, kMixedColour for the colours and a negative value for the structure level.
  if (a.frame_line_width != 0) p.frame_line_width = a.frame_line_width;
  if (a.frame_distance != -1) p.frame_distance = a.frame_distance;
  if (a.frame_line_color != kMixedColour) p.list_format.frame_line_color = a.frame_line_color;
  if (a.background_color != kMixedColour) p.list_format.background_color = a.background_color;
  if (a.structure_level >= 0) p.structure_level = static_cast<uint8_t>(a.structure_level);
}

void OpenParagraph(HWND dialog, StylesDialogRecord* r) {
  ParagraphAttributes a{};
  (void)GetParagraphAttributes(&r->block.paragraph, &a);
  const DialogHeader& h = r->values.header;
  a.language = h.language;
  a.string_module = h.string_module;
  a.owner = dialog;
  // Stays 0 in both modes; the hosted way is taken by calling OpenNestedParagraphDialog instead of
  // by this field.
  a.hosted = 0;
  a.host_setting = h.host_setting;
  a.resolution = h.resolution;
  a.first_page = 0;
  a.text_area = r->values.text_area;
  if (!Hosted(*r)) {
    if (OpenParagraphDialog(nullptr, &a, r->values.unit) == kDialogConfirmed) TakeParagraph(r, a);
    return;
  }
  HWND nested = OpenNestedParagraphDialog(a, r->values.unit, dialog, kStyleParagraph);
  if (nested == nullptr || !IsWindow(nested)) return;
  r->nested[NestedSlot(kStyleParagraph)] = nested;
  SendMessageW(dialog, kHostNestedDialog, 0, reinterpret_cast<LPARAM>(nested));
}

// A character style defines its language only with its mask bit; 0xFFFF reads as none.
uint16_t EditedLanguage(const StyleFormat& f) {
  return DefinesAttribute(f, given::kLanguage) ? f.language : kLanguageMixed;
}

void TakeLanguage(StylesDialogRecord* r, uint16_t language) {
  StyleFormat& f = r->block;
  if (f.kind != style_kind::kCharacter) {
    f.language = language;
    return;
  }
  // Cleared first, so that a mixed choice ends with the language undefined. The old value stays in
  // f.language but does not count without its bit.
  f.given_bits &= ~given::kLanguage;
  if (language == kLanguageMixed) return;
  f.language = language;
  f.given_bits |= given::kLanguage;
}

// Reads the result out of the nested window's user slot, so it must run while that window still
// exists. Each dialog keeps another record type there and the button decides the cast; a result
// other than 1 changes nothing.
void TakeNested(StylesDialogRecord* r, int button, HWND nested) {
  if (button == kStyleFont) {
    const auto* d = reinterpret_cast<const TabbedDialogDescriptor*>(GetWindowLongPtrW(nested, DWLP_USER));
    if (d != nullptr && d->result == 1 && d->page_data != nullptr) TakeFont(r, *static_cast<const FontPageData*>(d->page_data));
    return;
  }
  if (button == kStyleParagraph) {
    const auto* d = reinterpret_cast<const TabbedDialogDescriptor*>(GetWindowLongPtrW(nested, DWLP_USER));
    if (d != nullptr && d->result == 1 && d->page_data != nullptr) {
      TakeParagraph(r, static_cast<const ParagraphPageData*>(d->page_data)->record);
    }
  } else if (button == kStyleTabs) {
    const auto* tabs = reinterpret_cast<const TabsDialogRecord*>(GetWindowLongPtrW(nested, DWLP_USER));
    if (tabs != nullptr && tabs->result == 1) TakeTabs(r, *tabs);
  } else if (button == kStyleNumbering) {
    const auto* bullets = reinterpret_cast<const BulletsDialogRecord*>(GetWindowLongPtrW(nested, DWLP_USER));
    if (bullets != nullptr && bullets->result == 1) TakeNumbering(r, bullets->values);
  } else if (button == kStyleLanguage) {
    const auto* language = reinterpret_cast<const LanguageDialogValues*>(GetWindowLongPtrW(nested, DWLP_USER));
    if (language != nullptr && language->opener_result == 1) TakeLanguage(r, language->language);
  }
}

void OpenLanguage(HWND dialog, StylesDialogRecord* r) {
  LanguageDialogValues values;
  std::memset(static_cast<void*>(&values), 0, sizeof(values));
  values.header = r->values.header;
  values.header.owner = dialog;
  values.language = EditedLanguage(r->block);
  values.has_language_callback = r->values.language_options;
  if (r->values.host_flag == 1) {
    LoadLanguageListMarks(CheckMarkHeightAt(dialog, static_cast<UINT>(r->values.header.resolution)), &values);
    for (int i = 0; i < 2; ++i) {
      // The question goes to the owner of the styles dialog, taken from r, because
      // values.header.owner already names this editor.
      values.lists[i] = reinterpret_cast<HGLOBAL>(
          NotifyOwnerOfWindow(r->values.header.owner, kOwnerLanguageLists, static_cast<WPARAM>(i), 0));
    }
  }
  if (values.header.hosted == 0) {
    if (OpenLanguageDialog(&values) == kDialogConfirmed) TakeLanguage(r, values.language);
    FreeLanguageDialogExtras(&values);
    return;
  }
  values.opener_button = kStyleLanguage;
  values.opener_window = dialog;
  // A hosted dialog takes the marks and lists; on failure they are still ours.
  auto* nested = reinterpret_cast<HWND>(OpenLanguageDialog(&values));
  FreeLanguageDialogExtras(&values);
  if (nested == nullptr) return;
  r->nested[NestedSlot(kStyleLanguage)] = nested;
  SendMessageW(dialog, kHostNestedDialog, 0, reinterpret_cast<LPARAM>(nested));
}

void OpenTabs(HWND dialog, StylesDialogRecord* r) {
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(TabsDialogRecord));
  if (block == nullptr) return;
  auto* tabs = static_cast<TabsDialogRecord*>(block);
  tabs->header = r->values.header;
  tabs->header.owner = dialog;
  std::memcpy(tabs->tabs, r->block.paragraph.tabs, sizeof(tabs->tabs));
  // The field has 16 bits: a right edge of 40000 is cut to 32767 and a negative one is raised to
  // 0, where a plain cast would change the sign.
  tabs->largest_position = static_cast<int16_t>(std::clamp<int32_t>(r->values.text_area.right, 0, 0x7FFF));
  tabs->unit = r->values.unit;
  const DialogHeader& h = tabs->header;
  if (h.hosted == 0) {
    if (RunModalDialog(TabDlg, kTabsTemplate, h.language, h.string_module, dialog, tabs) == 1) TakeTabs(r, *tabs);
    // Modal, the record is no longer needed once the tabs are taken. A hosted dialog goes on using
    // it, so the path below frees it only when no window came up.
    GlobalFree(block);
    return;
  }
  tabs->opener_button = kStyleTabs;
  tabs->opener_window = dialog;
  HWND nested = CreateHostedDialog(TabDlg, kTabsTemplate, h.language, h.string_module, dialog,
                                   static_cast<UINT>(h.resolution), tabs);
  if (nested == nullptr || !IsWindow(nested)) {
    GlobalFree(block);
    return;
  }
  r->nested[NestedSlot(kStyleTabs)] = nested;
  SendMessageW(dialog, kHostNestedDialog, 0, reinterpret_cast<LPARAM>(nested));
}

void OpenNumbering(HWND dialog, StylesDialogRecord* r) {
  ListChangeRecord values{};
  const DialogHeader& h = r->values.header;
  // Copied field by field because this record has a header type of its own, in which the string
  // module goes by text_source.
  values.header.language = h.language;
  values.header.text_source = h.string_module;
  values.header.owner = dialog;
  values.header.hosted = h.hosted;
  values.header.host_setting = h.host_setting;
  values.header.resolution = h.resolution;
  FillNumbering(*r, &values);
  BulletsDialogRecord* bullets = NewBulletsDialogRecord(values, r->formatting_device, 0);
  if (bullets == nullptr) return;
  if (h.hosted == 0) {
    if (RunBulletsDialog(bullets) == 1) TakeNumbering(r, bullets->values);
    // Only the pointer was kept, so the handle to free is looked up from it.
    GlobalFree(GlobalHandle(bullets));
    return;
  }
  bullets->opener_button = kStyleNumbering;
  bullets->opener_window = dialog;
  // The same call returns the dialog's result when modal and its window when hosted, hence the
  // cast.
  auto* nested = reinterpret_cast<HWND>(RunBulletsDialog(bullets));
  if (nested == nullptr) return;
  r->nested[NestedSlot(kStyleNumbering)] = nested;
  SendMessageW(dialog, kHostNestedDialog, 0, reinterpret_cast<LPARAM>(nested));
}

// One button both opens and closes its nested dialog. With nothing in the slot the dialog is
// opened; otherwise a confirmed result is taken, the window destroyed and the slot emptied. A
// second click on the button therefore closes a hosted dialog that was not confirmed, without
// changes.
void NestedButton(HWND dialog, StylesDialogRecord* r, int button) {
  HWND& kept = r->nested[NestedSlot(button)];
  if (kept != nullptr) {
    // The nested window may already be gone; then only the stale handle is cleared. For a live
    // one, taking the result has to come before DestroyWindow, which ends access to its user slot.
    if (IsWindow(kept)) {
      TakeNested(r, button, kept);
      DestroyWindow(kept);
    }
    kept = nullptr;
    SetFocus(GetDlgItem(dialog, button));
    return;
  }
  if (button == kStyleFont) OpenFont(dialog, r);
  else if (button == kStyleParagraph) OpenParagraph(dialog, r);
  else if (button == kStyleTabs) OpenTabs(dialog, r);
  else if (button == kStyleNumbering) OpenNumbering(dialog, r);
  else if (button == kStyleLanguage) OpenLanguage(dialog, r);
}

}  // namespace

// Hosted-dialog handling sees each message first once the record is stored, except WM_DESTROY,
// which has its own case below. The rest is passed to the functions above, with the record from
// the user slot as their only shared state.
INT_PTR CALLBACK StyleModifyDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  StylesDialogRecord* r = RecordOf(dialog);
  INT_PTR handled = FALSE;
  if (r != nullptr && message != WM_DESTROY &&
      PassHostedDialogMessage(dialog, message, wparam, lparam, static_cast<UINT>(r->values.header.resolution),
                              &handled)) {
    return handled;
  }
  switch (message) {
    case WM_INITDIALOG: {
      auto* given = reinterpret_cast<StylesDialogRecord*>(lparam);
      // Without a style tree there is nothing to list or copy, so the dialog ends before Start
      // stores the record.
      if (given == nullptr || given->values.root == nullptr) {
        if (given != nullptr && given->values.header.hosted == 0) EndDialog(dialog, 0);
        else DestroyWindow(dialog);
        return TRUE;
      }
      Start(dialog, given);
      return TRUE;
    }
    case WM_SETFONT:
      // WM_SETFONT arrives before WM_INITDIALOG, so this case must manage without the record.
      if (CreationOwner() != nullptr) MirrorWindowLikeOwner(dialog, CreationOwner());
      return FALSE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (r == nullptr || item == nullptr || item->CtlID != 240) return FALSE;
      if ((item->itemAction & ODA_DRAWENTIRE) != 0) {
        DrawTitleRule(dialog, 240, *item, PictureResolution(dialog, static_cast<UINT>(r->values.header.resolution)));
      }
      return TRUE;
    }
    case WM_COMMAND: {
      if (r == nullptr) return FALSE;
      const int id = LOWORD(wparam);
      const UINT code = HIWORD(wparam);
      switch (id) {
        case kStyleName:
          if (code == EN_CHANGE) NameEdited(dialog, r);
          return TRUE;
        case kStyleFollowing:
          if (code == CBN_SELCHANGE) FollowingChosen(dialog, r);
          return TRUE;
        case kStyleType:
          if (code == CBN_SELCHANGE) TypeChosen(dialog, r);
          return TRUE;
        case kStyleBase:
          if (code == CBN_SELCHANGE) BaseChosen(dialog, r);
          return TRUE;
        case kStyleFont:
        case kStyleParagraph:
        case kStyleTabs:
        case kStyleNumbering:
        case kStyleLanguage: NestedButton(dialog, r, id); return TRUE;
        case IDOK: Ok(dialog, r); return TRUE;
        case IDCANCEL: Close(dialog, r, false); return TRUE;
        default: return FALSE;
      }
    }
    case WM_DESTROY:
      (void)HandleHostedDialogMessage(dialog, WM_DESTROY, 0, 0, 0);
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace qd
