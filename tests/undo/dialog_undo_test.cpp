// The data the styles and page setup dialogs attach to their open records, attached here as
// the dialogs will attach it when they close with OK: the style-change snapshot replayed by
// QDM_RESTORESTYLES and the section record replayed by QDM_SETSECTIONFORMAT; and section
// formatting undone through its whole-document snapshot.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/record_initializers.h"
#include "format/section_format.h"
#include "format/style_description.h"
#include "format/style_sheet.h"
#include "undo/undo_data.h"
#include "undo/undo_record.h"
#include "undo_fixture.h"

namespace qdtest {
namespace {

class DialogUndoTest : public UndoTest {
 protected:
  static void CreateStyle(HWND window, const char16_t* name, const char16_t* parent) {
    qd::StyleDescription style;
    qd::InitStyleRecord(&style);
    style.name = name;
    ASSERT_EQ(1, SendMessageW(window, QDM_CREATESTYLE, reinterpret_cast<WPARAM>(parent),
                              reinterpret_cast<LPARAM>(&style)));
  }
  static bool StyleExists(HWND window, const char16_t* name) {
    return SendMessageW(window, QDM_STYLEEXISTS, 0, reinterpret_cast<LPARAM>(name)) == 1;
  }
  // What BeginUndoRecord leaves for a dialog message: its record open at the top.
  void OpenDialogRecord(UINT message, uint32_t kind) {
    (void)Send(QDM_CLEARUNDO, 0, 0);
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      qd::UndoList* list = instance->undo_list;
      qd::UndoRecords records(list);
      records[0].replay_message = message;
      records[0].kind = kind;
      records[0].anchor_position = instance->document_length;
      records[0].flags = qd::kRecordBeginsStep | qd::kRecordCollapseAfter;
      list->position = list->count = 1;
      list->flags |= qd::kListRecordOpen;
    });
  }
  void Attach(UINT message, WPARAM value, const void* pointer) {
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      qd::AttachUndoData(editor_, message, value, pointer, instance);
    });
  }
  void Close(UINT message, uintptr_t flags) {
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      qd::EndUndoRecord(editor_, message, 0, 0, instance, 2, flags);
    });
  }
  // The top record's wParam value and a copy of its lParam block.
  std::pair<uint64_t, std::vector<uint8_t>> TopData() {
    std::pair<uint64_t, std::vector<uint8_t>> out;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      qd::UndoRecords records(instance->undo_list);
      const qd::UndoRecord& top = records[instance->undo_list->count - 1];
      out.first = top.wparam_value;
      if (top.lparam_block != nullptr) {
        const auto* bytes = static_cast<const uint8_t*>(static_cast<void*>(top.lparam_block));
        out.second.assign(bytes, bytes + GlobalSize(top.lparam_block));
      }
    });
    return out;
  }
};

// A dialog that created A (based on B), deleted C and renamed D to E gives one entry per
// change in the order of the tree walk: kinds 1, 2, 4 named B, C, D. Replayed in a window
// that holds B, C and D, they make the same changes.
TEST_F(DialogUndoTest, TheStylesDialogsChangesAreReplayedFromTheirSnapshot) {
  CreateStyle(editor_, u"B", u"");
  CreateStyle(editor_, u"A", u"B");
  CreateStyle(editor_, u"C", u"");
  CreateStyle(editor_, u"E", u"");
  OpenDialogRecord(QDM_STYLESDIALOG, 17);
  qd::StyleNode* backup = nullptr;
  qd::StyleNode* a = nullptr;
  qd::StyleNode* c = nullptr;
  qd::StyleNode* e = nullptr;
  // The pending changes as the dialog leaves them before it commits (nodes do not move).
  WithInstance(editor_, [&](qd::CEditorInstance* instance) {
    qd::SheetLock lock(instance->style_sheet);
    qd::StyleNode* root = lock.get()->paragraph_root;
    a = qd::FindStyleByName(root, u"A");
    c = qd::FindStyleByName(root, u"C");
    e = qd::FindStyleByName(root, u"E");
    ASSERT_TRUE(a != nullptr && c != nullptr && e != nullptr);
    a->flags |= qd::style_flag::kNew;
    c->flags |= qd::style_flag::kDeleted;
    backup = qd::CreateStyleNode(e->format, u"D", nullptr);
    e->backup = backup;
    e->flags |= qd::style_flag::kModified;
  });
  ASSERT_NE(backup, nullptr);
  Attach(QDM_STYLESDIALOG, 0, nullptr);
  a->flags &= ~qd::style_flag::kNew;
  c->flags &= ~qd::style_flag::kDeleted;
  e->flags &= ~qd::style_flag::kModified;
  e->backup = nullptr;
  qd::FreeStyleNode(backup);
  const auto [count, entries] = TopData();
  ASSERT_EQ(3u, count);
  struct Entry {
    uint32_t kind;
    std::u16string name;
  };
  std::vector<Entry> read;
  for (size_t at = 0; at + 8 <= entries.size();) {
    uint32_t size = 0;
    Entry entry;
    std::memcpy(&size, &entries[at], 4);
    std::memcpy(&entry.kind, &entries[at + 4], 4);
    for (size_t c = at + 8; c + 1 < at + size; c += 2) {
      char16_t unit = 0;
      std::memcpy(&unit, &entries[c], 2);
      if (unit == 0) break;
      entry.name += unit;
    }
    if (entry.kind == 2) {
      EXPECT_EQ(2 * entry.name.size() + 10, size);
    }
    read.push_back(entry);
    ASSERT_GT(size, 0u);
    at += size;
  }
  ASSERT_EQ(3u, read.size());
  EXPECT_EQ(1u, read[0].kind);
  EXPECT_EQ(u"B", read[0].name);
  EXPECT_EQ(2u, read[1].kind);
  EXPECT_EQ(u"C", read[1].name);
  EXPECT_EQ(4u, read[2].kind);
  EXPECT_EQ(u"D", read[2].name);
  Close(QDM_STYLESDIALOG, qd::kRecDropOnZero | qd::kRecDropOnOne | qd::kRecSubstitute | qd::kRecOwnPositions);
  EXPECT_EQ(std::make_pair(static_cast<uint32_t>(QDM_RESTORESTYLES), 17u), RecordAt(0));

  // The flat descriptions point into their block: replay a copy placed in a block of its own.
  HWND other = Create();
  CreateStyle(other, u"B", u"");
  CreateStyle(other, u"C", u"");
  CreateStyle(other, u"D", u"");
  WithInstance(editor_, [&](qd::CEditorInstance* instance) {
    qd::UndoRecords records(instance->undo_list);
    EXPECT_NE(0, SendMessageW(other, QDM_RESTORESTYLES, static_cast<WPARAM>(records[0].wparam_value),
                              reinterpret_cast<LPARAM>(records[0].lparam_block)));
  });
  EXPECT_TRUE(StyleExists(other, u"A"));
  EXPECT_FALSE(StyleExists(other, u"C"));
  EXPECT_FALSE(StyleExists(other, u"D"));
  EXPECT_TRUE(StyleExists(other, u"E"));
  DestroyWindow(other);
}

TEST_F(DialogUndoTest, AStylesDialogWithoutChangesLeavesNoRecord) {
  CreateStyle(editor_, u"B", u"");
  OpenDialogRecord(QDM_STYLESDIALOG, 17);
  Attach(QDM_STYLESDIALOG, 0, nullptr);
  Close(QDM_STYLESDIALOG, qd::kRecDropOnZero | qd::kRecDropOnOne | qd::kRecSubstitute | qd::kRecOwnPositions);
  EXPECT_EQ(std::make_pair(0, 0), ListState());
}

// The page setup dialog's record: the section record with its column values; redone it
// sets the chosen format.
TEST_F(DialogUndoTest, ThePageSetupDialogsRecordSetsItsSectionFormat) {
  SetText(u"text\n");
  RECT before{};
  ASSERT_NE(0, Send(QDM_GETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&before)));
  OpenDialogRecord(QDM_PAGESETUPDIALOG, 42);
  struct {
    qd::SectionFormat format;
    int32_t columns[3];
  } chosen{};
  chosen.format.margins[0] = before.left + 720;
  chosen.format.margins[1] = before.top;
  chosen.format.margins[2] = before.right;
  chosen.format.margins[3] = before.bottom;
  chosen.format.columns = 2;
  chosen.format.column_array = chosen.columns;
  chosen.columns[0] = 4000;
  chosen.columns[1] = 500;
  chosen.columns[2] = 4000;
  Attach(QDM_PAGESETUPDIALOG, 0, &chosen);
  const auto [section, copy] = TopData();
  EXPECT_EQ(0u, section);
  ASSERT_EQ(104u + 3 * 4, copy.size());
  void* column_pointer = &chosen;
  std::memcpy(&column_pointer, &copy[56], sizeof(column_pointer));
  EXPECT_EQ(nullptr, column_pointer) << "the copy holds its columns itself";
  Close(QDM_PAGESETUPDIALOG, qd::kRecDropOnZero | qd::kRecDropOnOne | qd::kRecSubstitute | qd::kRecOwnPositions);
  EXPECT_EQ(std::make_pair(static_cast<uint32_t>(QDM_SETSECTIONFORMAT), 42u), RecordAt(0));
  // The record has no snapshot of its own here: it is redone, not undone.
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->undo_list->position = 0; });
  EXPECT_EQ(1, Redo());
  RECT after{};
  ASSERT_NE(0, Send(QDM_GETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&after)));
  EXPECT_EQ(before.left + 720, after.left);
}

// Section formatting is recorded over the whole document and undone to the margins before.
TEST_F(DialogUndoTest, PageMarginsAreUndoneAndRedone) {
  SetText(u"one\ntwo\n");
  RECT before{};
  ASSERT_NE(0, Send(QDM_GETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&before)));
  RECT wider = before;
  wider.left += 567;
  wider.bottom += 300;
  ASSERT_EQ(2, Send(QDM_SETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&wider)));
  EXPECT_EQ(42u, Kinds());
  const auto margins = [this] {
    RECT now{};
    (void)Send(QDM_GETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&now));
    return std::make_pair(now.left, now.bottom);
  };
  EXPECT_EQ(std::make_pair(wider.left, wider.bottom), margins());
  EXPECT_EQ(1, Undo());
  EXPECT_EQ(std::make_pair(before.left, before.bottom), margins());
  EXPECT_EQ(u"one\ntwo\n", Document());
  EXPECT_EQ(1, Redo());
  EXPECT_EQ(std::make_pair(wider.left, wider.bottom), margins());
  ExpectWholeDocument();
}

}  // namespace
}  // namespace qdtest
