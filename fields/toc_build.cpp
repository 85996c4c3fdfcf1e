/*
 * Collects the paragraphs whose structure level lies in the requested range, writes one line for
 * each into a helper editor, and saves that text as a native image. The image is inserted at the
 * caret and a range field is laid over it. Headings point into text blocks, so they hold only
 * until the document is edited and are collected again after the insertion. Links are written
 * before the insertion and targets after it; they meet only through names computed from the table
 * id and the heading's running number, so both sides must count the same headings in the same
 * order.
 */
#include "fields/toc_build.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/editor_window.h"
#include "core/errors.h"
#include "core/notifications.h"
#include "core/record_initializers.h"
#include "edit/edit_positions.h"
#include "edit/selection_positions.h"
#include "exchange/transfer_insert.h"
#include "fields/caret_field.h"
#include "fields/helper_editor.h"
#include "fields/range_field_entries.h"
#include "fields/range_field_list.h"
#include "fields/range_field_queries.h"
#include "format/list_labels.h"
#include "format/list_paragraphs.h"
#include "format/style_description.h"
#include "format/style_description_ops.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "store/font_table.h"
#include "store/insert_delete.h"
#include "store/position_lookup.h"
#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

// The two kinds serve both as index into instance->range_fields and as the kind of a
// RangeFieldInfo, so a changed value has to fit both uses.
constexpr int kTocKind = 4;
constexpr int kTargetKind = 3;
constexpr UINT kHelperControlId = 32790;
// Raised for a missing image or an empty insertion, and also when a title, heading or page number
// cannot be loaded into the helper.
constexpr ErrorCode kErrorNoImage = 0xA058;
constexpr ErrorCode kErrorParagraphFormat = 0xA059;
constexpr ErrorCode kErrorNumberLoad = 0x305A;
constexpr ErrorCode kErrorLinkField = 0x305C;
constexpr uint32_t kTargetFlags = 0x0180;
constexpr uint32_t kInsertOptions = 0x8000001;
constexpr WCHAR kParagraphMark = 10;

// One heading as found at collection time. The block and offset (counted from 0) are used to read
// its page and font, and start is the same place as a document position. An edit of the text makes
// all three stale.
struct Heading {
  CTextBlock* block;  // where the heading's first character lies
  int offset;
  int32_t start;
  int level;
  ParagraphFormat format;
  ListParagraph paragraph;
  std::u16string text;
};

// The visible paragraph's text without its mark, from a split entry's first part on.
std::u16string ParagraphText(ListParagraph p, CTextBlock** first_block, int* first_offset) {
  const ParagraphEntry& entry = p.entry();
  std::u16string text;
  *first_block = p.block;
  *first_offset = entry.start - 1;
  // A paragraph split between blocks has its front part as the last entry of the previous block.
  // When that part has text, the heading's place moves back to it, so page, font and target come
  // from the true beginning.
  if (p.index == 1 && p.block->prev != nullptr) {
    CTextBlock* prev = p.block->prev;
    const ParagraphEntry& head = prev->Paragraph(prev->paragraph_count());
    text.assign(prev->chars() + head.start - 1, prev->chars() + prev->length);
    if (!text.empty()) {
      *first_block = prev;
      *first_offset = head.start - 1;
    }
  }
  const uint32_t end = EndPosition(entry.end);
  // Entry positions count from 1 and offsets from 0, so stop is the offset just behind the last
  // character taken. With start 5 and end 9 the characters at offsets 4 to 7 are taken and the
  // mark at 8 is left out. An end beyond the block is cut to the block's length.
  const uint32_t stop = end > p.block->length ? p.block->length : end - 1;
  if (stop + 1 > entry.start) text.append(p.block->chars() + entry.start - 1, p.block->chars() + stop);
  return text;
}

// Walks the list paragraphs in order and keeps those with a level from first to last, both
// included. The order of the result gives each heading its running number. A format that cannot be
// read ends the build with an exception.
std::vector<Heading> CollectHeadings(const CEditorInstance* instance, int first, int last) {
  std::vector<Heading> headings;
  for (ListParagraph p = FirstListParagraph(instance); p.valid(); p = NextListParagraph(p)) {
    ParagraphFormat format{};
    if (!ReadListFormat(p, &format)) ThrowError(kErrorParagraphFormat);
    const int level = format.structure_level;
    if (level < first || level > last) continue;
    Heading h{};
    h.text = ParagraphText(p, &h.block, &h.offset);
    // A paragraph without text gets no entry and uses up no running number.
    if (h.text.empty()) continue;
    h.start = PositionInDocument(instance, h.block, h.offset);
    h.level = level;
    h.format = format;
    h.paragraph = p;
    headings.push_back(std::move(h));
  }
  return headings;
}

// Reads the page from the current layout, so the answer is only as fresh as the last layout pass.
// A place without a line, or a line without a page yet, counts as page 1.
int HeadingPage(const Heading& h) {
  const int32_t line = FindLineAtPosInBlock(h.block, h.offset);
  if (line < 1 || line > h.block->line_count) return 1;
  const int page = h.block->Line(static_cast<uint32_t>(line)).page;
  return page < 1 ? 1 : page;
}

// Decides both the hanging indent in PrepareStyles and the number text in AddTocLine; the two have
// to agree, or numbers would stand in lines with no tab stop for them.
bool IsNumbered(const ParagraphFormat& format) { return format.list_type >= 3; }

// Takes 64 bits because target numbers go up to 65535 * 65536 and more, which a signed 32-bit
// value cannot hold.
std::u16string NumberText(int64_t n) {
  std::u16string text;
  for (const char c : std::to_string(n)) text.push_back(static_cast<char16_t>(c));
  return text;
}

// Level 3 gives "TOC_Level3". Document styles of this name are looked up, helper styles are
// created and lines are styled through it, so all must build the name here.
std::u16string LevelStyleName(int level) { return u"TOC_Level" + NumberText(level); }

// The face name of the heading's first run.
std::u16string HeadingFace(const Heading& h) {
  // The offset counts from 0 while the run lookup takes a position from 1, hence the added one.
  const uint16_t run = FindRunAtPos(h.block->runs.data(), h.offset + 1, h.block->run_count(), 1);
  LOGFONTW font{};
  uint16_t size = 0, width = 0;
  // An empty face makes the callers pass a null face name instead of a pointer to an empty string.
  if (GetFontDescription(h.block->Run(run).font_id, &font, &size, &width) == 0) return u"";
  return std::u16string(font.lfFaceName);
}

// The window's helper editor, destroyed on every road.
class HelperWindow {
 public:
  HelperWindow(HWND owner, const CEditorInstance* instance) {
    ThrowIfError(CreateHelperEditor(owner, instance, kHelperControlId, &window_));
  }
  ~HelperWindow() {
    if (window_ != nullptr) DestroyControlWindow(window_);
  }
  // The destructor destroys the window, so a copy would destroy it a second time.
  HelperWindow(const HelperWindow&) = delete;
  HelperWindow& operator=(const HelperWindow&) = delete;

  LRESULT Send(UINT message, WPARAM wparam, LPARAM lparam) { return SendMessageW(window_, message, wparam, lparam); }
  template <typename T>
  LRESULT Send(UINT message, WPARAM wparam, T* lparam) {
    return Send(message, wparam, reinterpret_cast<LPARAM>(lparam));
  }
  // Appends text; flags 7 open a paragraph of its own, 3 continue the current one.
  bool Load(const std::u16string& text, DWORD flags) {
    // Empty text counts as loaded and sends nothing.
    if (text.empty()) return true;
    LoadSaveRequest request{};
    request.caller_version = 3405;
    request.file = ~0ull;
    // Only the address is passed; the string has to live until the message returns, which
    // SendMessageW waits for.
    request.memory = reinterpret_cast<ULONGLONG>(text.c_str());
    request.format = 9;
    request.flags = flags;
    return Send(QDM_LOAD, 0, &request) != 0;
  }
  int32_t Length() { return static_cast<int32_t>(Send(QDM_GETDOCUMENTLENGTH, 0, 0)); }
  // Starts a new paragraph unless the document is still empty.
  bool OpenParagraph() { return Length() == 0 || Load(std::u16string(1, kParagraphMark), 3); }
  // Returns null when the save fails. The block is used after the helper window is gone, and
  // BuildAndInsertToc frees it once it is inserted.
  HGLOBAL SaveNative() {
    LoadSaveRequest request{};
    request.caller_version = 1800;
    request.file = ~0ull;
    request.format = 10;
    if (Send(QDM_SAVE, 0, &request) == 0) return nullptr;
    return reinterpret_cast<HGLOBAL>(request.result);
  }

 private:
  HWND window_ = nullptr;
};

// Copies the document's style of that name into the helper; false when it has none.
bool CopyDocumentStyle(HWND window, HelperWindow* helper, const std::u16string& name) {
  if (SendMessageW(window, QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(name.c_str())) == 0) return false;
  StyleDescription d{};
  InitStyleRecord(&d);
  if (SendMessageW(window, QDM_GETSTYLE, reinterpret_cast<WPARAM>(name.c_str()), reinterpret_cast<LPARAM>(&d)) == 0) {
    FreeStyleDescriptionStrings(&d);
    return false;
  }
  d.name = name.c_str();
  d.list_format = nullptr;
  d.list_attributes = nullptr;
  // Freed here because the next line drops the pointer, and the later cleanup could no longer
  // reach it.
  if (d.following_style != nullptr) SysFreeString(d.following_style);
  d.following_style = nullptr;
  (void)helper->Send(QDM_CREATESTYLE, reinterpret_cast<WPARAM>(u""), &d);
  FreeStyleDescriptionStrings(&d);
  return true;
}

void CreateHelperStyle(HelperWindow* helper, StyleDescription* d) {
  (void)helper->Send(QDM_CREATESTYLE, reinterpret_cast<WPARAM>(u""), d);
}

// The pointer goes into the vector and holds as long as the vector is unchanged; null when no
// heading has the level.
const Heading* FirstOfLevel(const std::vector<Heading>& headings, int level) {
  for (const Heading& h : headings) {
    if (h.level == level) return &h;
  }
  return nullptr;
}

// A style the document already has under the expected name wins. Otherwise one is made from the
// first heading of the level, and a level without headings gets none. This has to run before the
// lines are written, since AddTocLine asks for the tab stops and applies the styles.
void PrepareStyles(HWND window, HelperWindow* helper, const TocRequest& request,
                   const std::vector<Heading>& headings) {
  if (!request.title.empty() && !CopyDocumentStyle(window, helper, u"TOC_Title")) {
    // The title borrows from the first level 1 heading, so a table that starts at level 2 finds
    // none here and makes no title style.
    if (const Heading* h = FirstOfLevel(headings, 1)) {
      StyleDescription d{};
      InitStyleRecord(&d);
      // The description only points at this string, so it must outlive the call that creates the
      // style.
      const std::u16string face = HeadingFace(*h);
      d.name = u"TOC_Title";
      d.face_name = const_cast<WCHAR*>(face.empty() ? nullptr : face.c_str());
      LOGFONTW font{};
      uint16_t size = 0, width = 0;
      const uint16_t run = FindRunAtPos(h->block->runs.data(), h->offset + 1, h->block->run_count(), 1);
      if (GetFontDescription(h->block->Run(run).font_id, &font, &size, &width) != 0 && font.lfHeight != 0) {
        // Windows gives the height as negative when it means character height, so only the amount
        // is used.
        d.font_size = static_cast<uint16_t>(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight);
      }
      d.left_indent = 0;
      CreateHelperStyle(helper, &d);
    }
  }
  for (int level = request.first_level; level <= request.last_level; ++level) {
    const std::u16string name = LevelStyleName(level);
    if (CopyDocumentStyle(window, helper, name)) continue;
    const Heading* h = FirstOfLevel(headings, level);
    if (h == nullptr) continue;
    StyleDescription d{};
    InitStyleRecord(&d);
    const std::u16string face = HeadingFace(*h);
    d.name = name.c_str();
    d.face_name = const_cast<WCHAR*>(face.empty() ? nullptr : face.c_str());
    d.font_size = level == 1 ? 240 : (level == 2 ? 200 : 180);
    int tab = 0;
    if (IsNumbered(h->format)) {
      // The number hangs one step left of the text. At level 2 with step 360 the left indent is
      // 720 and the first line starts at 360; the tab stop at 720 then lines the text up with its
      // wrapped lines. With step 720 the values are 1440 and 720.
      const int step = (h->format.list_format.list_flags & 8) != 0 ? 720 : 360;
      d.left_indent = static_cast<int16_t>(step * level);
      d.first_line_indent = static_cast<int16_t>(-step);
      d.tab_stops[tab] = StyleTabStop{1, d.left_indent};
      d.tab_leaders[tab] = 0;
      ++tab;
    } else {
      // Without a number there is no hanging indent: level 1 starts at 0 and level 3 at 720.
      d.left_indent = static_cast<int16_t>(360 * (level - 1));
    }
    // The right-most stop carries the leader. It is the first stop when no number stop was set
    // before it, which is what StyleStartsWithRightmostTab looks for.
    d.tab_stops[tab] = StyleTabStop{5, 0};
    d.tab_leaders[tab] = static_cast<uint8_t>(request.leader);
    CreateHelperStyle(helper, &d);
  }
}

// Whether the helper's level style begins with a right-most tab stop.
bool StyleStartsWithRightmostTab(HelperWindow* helper, int level) {
  const std::u16string name = LevelStyleName(level);
  StyleDescription d{};
  InitStyleRecord(&d);
  const bool got = helper->Send(QDM_GETSTYLE, reinterpret_cast<WPARAM>(name.c_str()), &d) != 0;
  FreeStyleDescriptionStrings(&d);
  return got && d.tab_stops[0].kind == 5;
}

// Inserts the heading text as a link field. Both records are packed, with pointers at odd places,
// so the values are copied in byte by byte rather than through a struct. The target does not exist
// yet; AddTocTargets makes it later under the same name.
void AddTocLink(HelperWindow* helper, const std::u16string& text, int n, uint16_t table) {
  const std::u16string target = TocTargetName(table, n);
  uint8_t record[61] = {};
  const uint16_t size = 61;
  const WCHAR* text_pointer = text.c_str();
  const uint32_t flags = 0x80000;
  // The size is in bytes and includes the closing zero: "TOC_65537" has 9 characters and gives 20.
  const uint32_t target_bytes = static_cast<uint32_t>((target.size() + 1) * sizeof(WCHAR));
  const WCHAR* target_pointer = target.c_str();
  std::memcpy(record, &size, 2);
  std::memcpy(record + 2, &text_pointer, 8);
  std::memcpy(record + 10, &flags, 4);
  record[14] = 2;
  std::memcpy(record + 19, &target_bytes, 4);
  std::memcpy(record + 23, &target_pointer, 8);
  const auto id = static_cast<uint16_t>(helper->Send(QDM_INSERTTYPEDFIELD, 0, record));
  if (id == 0) ThrowError(kErrorLinkField);
  uint8_t properties[82] = {};
  const uint16_t properties_size = 82;
  const uint32_t attributes = 8;
  const uint32_t colour = 0x00FF0000;
  std::memcpy(properties, &properties_size, 2);
  std::memcpy(properties + 2, &attributes, 4);
  std::memcpy(properties + 6, &colour, 4);
  properties[10] = 60;
  (void)helper->Send(QDM_SETFIELDPROPERTIES, id, properties);
}

// Writes one line in the order number, text, page number, and applies the level style when the
// line is complete. The running number n goes into the link target only.
void AddTocLine(HelperWindow* helper, const TocRequest& request, const Heading& h, int n, uint16_t table) {
  bool opened = false;
  if (IsNumbered(h.format)) {
    std::u16string number;
    GetListNumberText(h.paragraph, h.paragraph.entry().list_number, h.format, &number);
    // If the style's first stop is the right-most one, a tab here would push the heading text to
    // the right edge, so a space parts number and text instead.
    number.push_back(StyleStartsWithRightmostTab(helper, h.level) ? u' ' : u'\t');
    if (!helper->OpenParagraph() || !helper->Load(number, 3)) ThrowError(kErrorNumberLoad);
    opened = true;
  }
  size_t skip = 0;
  while (skip < h.text.size() && (h.text[skip] == 12 || h.text[skip] == 14)) ++skip;
  // Leading characters 12 and 14 are left out of the line. A heading made only of them still gets
  // its line, with number and page, so lines and headings stay paired.
  const std::u16string text = h.text.substr(skip);
  if (!opened) {
    if (!helper->OpenParagraph()) ThrowError(kErrorNoImage);
  }
  if (!text.empty()) {
    if ((request.options & kTocHyperlinkOption) != 0) {
      AddTocLink(helper, text, n, table);
    } else if (!helper->Load(text, 3)) {
      ThrowError(kErrorNoImage);
    }
  }
  if ((request.options & kTocPageNumberOption) != 0) {
    // RefreshTocPageNumbers finds the number again by searching back for this tab or space, so a
    // different separator has to be added there too.
    std::u16string page((request.options & kTocRightAlignOption) != 0 ? u"\t" : u" ");
    page += NumberText(HeadingPage(h));
    if (!helper->Load(page, 3)) ThrowError(kErrorNoImage);
  }
  const std::u16string style = LevelStyleName(h.level);
  (void)helper->Send(QDM_APPLYSTYLE, 0, style.c_str());
}

void BuildTocText(HelperWindow* helper, const TocRequest& request, const std::vector<Heading>& headings,
                  uint16_t table) {
  if (!request.title.empty()) {
    if (!helper->Load(request.title, 7)) ThrowError(kErrorNoImage);
    (void)helper->Send(QDM_APPLYSTYLE, 0, u"TOC_Title");
  }
  int n = 0;
  for (const Heading& h : headings) AddTocLine(helper, request, h, ++n, table);
}

// With ids 1, 2 and 4 in use the answer is 3; 0 means that every id is taken. The counter has 32
// bits so that a limit of 65535 still ends the loop.
uint16_t LowestFreeId(const RangeFieldList* list) {
  for (uint32_t id = 1; id <= list->id_limit; ++id) {
    if (!IsRangeFieldIdUsed(list, static_cast<uint16_t>(id))) return static_cast<uint16_t>(id);
  }
  return 0;
}

int32_t CaretPos(const CEditorInstance* instance) {
  return PositionInDocument(instance, instance->caret.block, instance->caret.offset);
}

// The caret goes into an empty paragraph of its own, made in one edit.
void MakeOwnParagraph(HWND window, CEditorInstance* instance) {
  int32_t caret = CaretPos(instance);
  (void)SetSelectionNoRedraw(instance, caret, 0);
  // Read only after the selection has been collapsed, since that call sets the caret.
  CTextBlock* block = instance->caret.block;
  const int offset = instance->caret.offset;
  std::u16string marks;
  const bool at_start = IsParagraphStart(block, offset);
  // Inside a paragraph two marks go in, one to end the text before and one to end the new empty
  // paragraph: "ab|cd" becomes "ab", an empty paragraph and "cd". At a paragraph's start one mark
  // is enough, and an empty paragraph is used as it is.
  if (!at_start) marks.push_back(kParagraphMark);
  const bool mark_follows = offset < block->length && block->chars()[offset] == kParagraphMark;
  if (!mark_follows || !at_start) marks.push_back(kParagraphMark);
  if (at_start && mark_follows) return;
  ThrowIfError(InsertDeleteText(instance, block, offset, static_cast<int>(marks.size()), marks.data(), true, 0));
  // Steps over the first of the two marks, so the caret stands in the empty paragraph between
  // them.
  if (!at_start) ++caret;
  (void)SetSelectionNoRedraw(instance, caret, 0);
  (void)window;
}

// Walks the table's lines and the headings side by side and corrects each number that differs. The
// pairing is by order alone, so the headings must be exactly the listed ones.
void RefreshTocPageNumbers(HWND window, CEditorInstance* instance, int32_t table_start, bool title,
                           const std::vector<Heading>& headings) {
  SelectionPositions saved{};
  GetSelectionPositions(instance, &saved);
  uint16_t offset16 = 0;
  CTextBlock* block = FindBlockAtPos(instance, table_start, &offset16);
  int offset = offset16;
  auto line_end = [](CTextBlock* b, int from) {
    int end = from;
    while (end < b->length && b->chars()[end] != kParagraphMark) ++end;
    return end;
  };
  if (title && block != nullptr) offset = line_end(block, offset) + 1;
  for (const Heading& h : headings) {
    if (block == nullptr) break;
    // The table may run over several blocks; a line that would begin behind the block's end begins
    // at the start of the next one.
    if (offset >= block->length && block->next != nullptr) {
      block = block->next;
      offset = 0;
    }
    const int end = line_end(block, offset);
    // Goes back to the start of the last word: in "Intro", tab, "12" it stops at the "1". If no
    // separator is found, word reaches the line's start and the line is left alone.
    int word = end;
    while (word > offset && block->chars()[word - 1] != u' ' && block->chars()[word - 1] != u'\t') --word;
    const std::u16string page = NumberText(HeadingPage(h));
    const std::u16string old(block->chars() + word, block->chars() + end);
    if (old != page && word > offset) {
      const int32_t at = PositionInDocument(instance, block, word);
      // The shared length is overwritten and the rest inserted or deleted. From "9" to "10" the 9
      // becomes 1 and a 0 is added; from "12" to "9" the 1 becomes 9 and the 2 is deleted
      // backwards from the line's end.
      const auto common = static_cast<int>(std::min(old.size(), page.size()));
      // A failed edit ends the walk without an exception; the remaining numbers stay as they are
      // and the selection is still restored.
      if (InsertDeleteText(instance, block, word, common, page.data(), false, 0) != kOk) break;
      if (page.size() > old.size()) {
        if (InsertDeleteText(instance, block, word + common, static_cast<int>(page.size() - old.size()),
                             page.data() + common, true, 0) != kOk) {
          break;
        }
      } else if (old.size() > page.size()) {
        if (InsertDeleteText(instance, block, end, -static_cast<int>(old.size() - page.size()), nullptr, true, 0) !=
            kOk) {
          break;
        }
      }
      // The pass starts at the number, the caret standing behind it.
      (void)SetSelectionNoRedraw(instance, at + static_cast<int32_t>(page.size()), 0);
      // The layout pass needs the change in length before it runs: "9" to "10" adds 1, "12" to "9"
      // takes 1 away, and equal lengths add nothing.
      instance->pending_insertion_length += static_cast<int32_t>(page.size()) - static_cast<int32_t>(old.size());
      (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
    }
    // Searched anew from the line's start, because the old end no longer fits once the number has
    // changed length.
    offset = line_end(block, offset) + 1;
  }
  (void)SetSelectionPositions(window, instance, nullptr, &saved, 0);
}

// Puts a target of length 0 at the start of each heading, named as the link of the same running
// number. Without a target list in the instance nothing is added.
void AddTocTargets(HWND window, CEditorInstance* instance, uint16_t table, const std::vector<Heading>& headings) {
  RangeFieldList* targets = instance->range_fields[kTargetKind];
  if (targets == nullptr) return;
  int n = 0;
  for (const Heading& h : headings) {
    const std::u16string name = TocTargetName(table, ++n);
    RangeFieldInfo probe{};
    probe.size = sizeof(probe);
    probe.second = const_cast<WCHAR*>(name.c_str());
    probe.kind = kTargetKind;
    probe.index = 0;
    bool exists = false;
    for (uint16_t i = 0; i < targets->count; ++i) {
      const WCHAR* s = targets->entries[i].second;
      if (s != nullptr && name == s) exists = true;
    }
    // A name already in the list is kept and not added twice, but its number is still used up, so
    // the following names stay right.
    if (exists) continue;
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.kind = kTargetKind;
    info.start = h.start;
    info.length = 0;
    info.flags = static_cast<SHORT>(kTargetFlags);
    info.color = 0x80000000;
    info.second = const_cast<WCHAR*>(name.c_str());
    ErrorCode error = kOk;
    (void)AddRangeField(targets, window, instance, &info, true, &error);
    ThrowIfError(error);
  }
}

}  // namespace

TocRequest TocRequestFromSettings(const TocSettings& s) {
  TocRequest r;
  r.first_level = s.first_level;
  r.last_level = s.last_level;
  r.leader = s.leader;
  // Keeps only the three known option bits.
  r.options = static_cast<uint16_t>(s.options & 7);
  r.entry_flags = s.entry_flags;
  r.colour = s.color;
  r.percent = s.percent;
  const WCHAR* title = s.title;
  // A null title leaves the string empty, which means a table without a title line.
  if (title != nullptr) r.title = title;
  return r;
}

uint32_t TocExtraValue(const TocRequest& r) {
  // Options 6 with levels 1 to 2 give 0x00060201.
  return (static_cast<uint32_t>(r.options & 7) << 16) | (static_cast<uint32_t>(r.last_level & 0xFF) << 8) |
         static_cast<uint32_t>(r.first_level & 0xFF);
}

std::u16string TocTargetName(uint16_t table, int n) {
  // Table 2 and heading 3 give 2 * 65536 + 3, so "TOC_131075". Names of different tables cannot
  // meet while n stays below 65536.
  return u"TOC_" + NumberText(static_cast<int64_t>(table) * 65536 + n);
}

// The checks and the helper's work come first, so the early results leave the document unchanged.
// After that the order is fixed: own paragraph, insertion, range field, layout, page numbers,
// targets.
LRESULT BuildAndInsertToc(HWND window, CEditorInstance* instance, const TocRequest& request, uint16_t* id) {
  *id = 0;
  RangeFieldList* tocs = instance->range_fields[kTocKind];
  if (tocs == nullptr || instance->caret.block == nullptr) return kTocNothing;
  if (GetCaretFieldId(instance, nullptr, nullptr, nullptr) != 0) return kTocNothing;
  if (FindRangeFieldAtPos(*tocs, CaretPos(instance)) != 0) return kTocNothing;
  const uint16_t table = LowestFreeId(tocs);
  if (table == 0) return kTocNothing;
  // Levels run from 1 to 10; a range outside that or in reverse order is answered like one without
  // headings.
  if (request.first_level < 1 || request.last_level > 10 || request.first_level > request.last_level) {
    return kTocNoHeadings;
  }
  const std::vector<Heading> headings = CollectHeadings(instance, request.first_level, request.last_level);
  if (headings.empty()) return kTocNoHeadings;
  HGLOBAL image = nullptr;
  {
    // The block ends the helper's life before the document is edited, also when building the text
    // throws.
    HelperWindow helper(window, instance);
    PrepareStyles(window, &helper, request, headings);
    BuildTocText(&helper, request, headings, table);
    image = helper.SaveNative();
  }
  if (image == nullptr) ThrowError(kErrorNoImage);
  // Taken before MakeOwnParagraph so that the marks it adds count as inserted text too.
  const int32_t length_before = instance->document_length;
  MakeOwnParagraph(window, instance);
  const int32_t start = CaretPos(instance);
  TransferSource source;
  source.native_image = image;
  uint32_t count = 0;
  uint16_t object_id = 0;
  const uint32_t inserted =
      InsertTransferData(window, nullptr, QDM_INSERTDATA, source, instance, kInsertOptions, &count, &object_id);
  GlobalFree(image);
  // The high 16 bits carry an error; the low 16 must be 2 for a completed insertion.
  ThrowIfError(static_cast<ErrorCode>(inserted >> 16));
  if ((inserted & 0xFFFF) != 2 || count == 0) ThrowError(kErrorNoImage);
  RangeFieldInfo info{};
  info.size = sizeof(info);
  info.kind = kTocKind;
  info.start = start;
  info.length = static_cast<INT>(count);
  info.flags = request.entry_flags;
  info.color = request.colour;
  info.percent = request.percent;
  info.extra = TocExtraValue(request);
  // The links inside the inserted text were already named with this id, so the field asks for the
  // same one.
  info.id = table;
  info.second = request.title.empty() ? nullptr : const_cast<WCHAR*>(request.title.c_str());
  ErrorCode error = kOk;
  (void)AddRangeField(tocs, window, instance, &info, false, &error);
  ThrowIfError(error);
  const uint16_t made = info.id;
  // The inserted range only, the marks included: the lines behind take over where they
  // begin as before, moved by what went in.
  instance->layout_request_bits |= kRequestFromPreviousParagraph;
  // With two added marks and 120 inserted characters this adds 122.
  instance->pending_insertion_length += instance->document_length - length_before;
  // Start 50 and count 120 give 49 to 171, one position more on either side of the table.
  const int32_t changed[2] = {start - 1, start + static_cast<int32_t>(count) + 1};
  (void)ReformatAndDisplay(window, nullptr, changed, instance, kReformatRange);
  if ((request.options & kTocPageNumberOption) != 0) {
    // Inserting the table may have moved the headings to later pages.
    const std::vector<Heading> moved = CollectHeadings(instance, request.first_level, request.last_level);
    std::vector<Heading> listed;
    for (const Heading& h : moved) {
      // Paragraphs of the table itself may carry a level in the range; counted as headings they
      // would shift every later pairing.
      if (h.start < start || h.start >= start + static_cast<int32_t>(count)) listed.push_back(h);
    }
    RefreshTocPageNumbers(window, instance, start, !request.title.empty(), listed);
  }
  if ((request.options & kTocHyperlinkOption) != 0) {
    // Collected once more because a page number that changed length has moved the headings behind
    // it, and the targets need exact positions.
    const std::vector<Heading> moved = CollectHeadings(instance, request.first_level, request.last_level);
    std::vector<Heading> listed;
    for (const Heading& h : moved) {
      if (h.start < start || h.start >= start + static_cast<int32_t>(count)) listed.push_back(h);
    }
    AddTocTargets(window, instance, made, listed);
  }
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 0);
  QueueNotification(instance, QDN_TOCFIELDENTERED, made, 0);
  *id = made;
  return kTocBuilt;
}

}  // namespace qd
