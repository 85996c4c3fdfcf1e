// Text fields through the native format: images built byte by byte here load into the field
// data table (host data, type data, names, extra blocks), save to FieldDataRecords again, and
// read back to the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "fields/field_data_table.h"
#include "qd34.h"
#include "qdwin/test_kernel.h"
#include "qdwin/windows.h"
#include "store/text_block.h"
#include "io/record_bytes.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

struct TestRun {
  uint16_t start, length, field_id;
  uint8_t field_flags, field_type;
};

struct Field {
  uint16_t field_id;
  uint8_t kind;
  uint16_t name_id;
  int32_t value;
  std::string data;  // raw bytes
};

std::string WideBytes(const std::u16string& text) {
  Bytes b;
  b.Wide(text);
  return std::string(b.data.begin(), b.data.end());
}

// A record with one font, one paragraph format, the field data of the base array, a string
// block and a second field-data block when given.
Bytes Record(const std::vector<TestRun>& runs, uint16_t paragraph_end, const std::vector<Field>& fields,
             const std::vector<std::u16string>& strings = {}, const std::vector<Field>& second = {}) {
  uint16_t flags = strings.empty() ? 0 : 0x100;
  if (!second.empty()) flags |= 0x8000;
  Bytes r;
  r.U16(static_cast<uint32_t>(runs.size())).U16(1).U16(1).U16(1).U16(0).U16(0).U16(0);
  r.U16(static_cast<uint32_t>(fields.size())).U16(flags);
  for (const TestRun& run : runs) {
    r.U16(1).U16(run.start).U16(run.length).U16(0).U32(0x40000000).U16(run.field_id).U8(run.field_flags);
    r.U8(run.field_type).U32(0x50000000);
  }
  r.U16(0xFF38).U16(0).U16(0).U16(0).U16(400).Zero(8);
  const char face[32] = "Arial";
  for (char c : face) r.U8(static_cast<uint8_t>(c));
  r.U16(1).U16(1).U16(paragraph_end);
  r.Zero(62);
  const auto put = [&r](const Field& f) {
    r.U16(f.field_id).U8(f.kind).U16(f.name_id).U8(0).U32(static_cast<uint32_t>(f.value));
    r.U32(static_cast<uint32_t>(f.data.size())).Raw(f.data);
  };
  for (const Field& f : fields) put(f);
  if (!strings.empty()) {
    r.U16(static_cast<uint32_t>(strings.size()));
    for (const std::u16string& s : strings) r.Wide(s);
  }
  if (!second.empty()) {
    r.U16(0x2).U16(static_cast<uint32_t>(second.size()));
    for (const Field& f : second) put(f);
  }
  return r;
}

Bytes Piece(const std::u16string& text, const Bytes& record) {
  Bytes p;
  p.U32(static_cast<uint32_t>(text.size()) | 0x20000u).Wide(text).U32(static_cast<uint32_t>(record.data.size()));
  return p.Append(record);
}

Bytes Image(const std::vector<Bytes>& pieces) {
  Bytes image;
  image.U16(1800).U16(static_cast<uint32_t>(pieces.size())).U32(14).U16(0).U32(0);
  for (const Bytes& p : pieces) image.Append(p);
  return image.U32(0).U32(0).U16(0);
}

std::string BlockBytes(HGLOBAL block, uint32_t size) {
  if (block == nullptr) return {};
  const auto* data = static_cast<const char*>(GlobalLock(block));
  std::string bytes(data, size);
  GlobalUnlock(block);
  return bytes;
}

std::u16string NameOf(HGLOBAL name) {
  if (name == nullptr) return {};
  std::u16string text(static_cast<const char16_t*>(GlobalLock(name)));
  GlobalUnlock(name);
  return text;
}

uint16_t U16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) { return U16At(b, at) | uint32_t{U16At(b, at + 2)} << 16; }

// Where each piece's PieceFormatRecord starts in a saved native image.
std::vector<size_t> RecordStarts(const std::vector<uint8_t>& image) {
  std::vector<size_t> starts;
  size_t at = 14;
  for (uint16_t p = 0; p < U16At(image, 2); ++p) {
    const uint32_t header = U32At(image, at);
    at += 4 + ((header & 0xFFFF) + 1) * ((header >> 16) == 2 ? 2 : 1);
    const uint32_t length = U32At(image, at);
    starts.push_back(at + 4);
    at += 4 + length;
  }
  return starts;
}

class NativeFieldData : public OneEditorTest {
 protected:
  LRESULT Load(const std::vector<uint8_t>& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    const LRESULT result = Send(QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(block));
    GlobalFree(block);
    return result;
  }

  std::vector<uint8_t> Save() {
    auto block = reinterpret_cast<HGLOBAL>(Send(QDM_SAVENATIVE, 0, 0));
    EXPECT_NE(block, nullptr) << std::hex << TakeError();
    if (block == nullptr) return {};
    const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
    std::vector<uint8_t> bytes(data, data + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
  }

  qd::FieldDataEntry Entry(uint16_t id) {
    qd::FieldDataEntry entry{};
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      EXPECT_TRUE(qd::GetFieldDataEntry(instance, id, &entry)) << "field " << id;
    });
    return entry;
  }
};

// Two pieces: a link with host data, type data, a name and an extra block; a page number
// without type data; a named check box; a text form field named by its name entry; a field
// of type 2 that runs on into the second piece.
std::vector<uint8_t> FieldsImage() {
  const std::vector<TestRun> runs1 = {{1, 3, 1, 0x80, 1}, {4, 1, 2, 0, 3}, {5, 1, 3, 0, 14}, {6, 2, 4, 0, 16},
                                  {8, 3, 5, 0, 2}};
  const std::vector<Field> fields1 = {{1, 0, 0, 7, WideBytes(u"host")},
                                      {1, 1, 1, 0, WideBytes(u"http://x")},
                                      {3, 14, 2, 0x26102612, ""},
                                      {5, 2, 0, 0, WideBytes(u"target")},
                                      {4, 16, 3, 0, ""}};
  const Bytes record1 = Record(runs1, 11, fields1, {u"lnk", u"box", u"tf"}, {{1, 1, 0, 0, "XY"}});
  const Bytes record2 = Record({{1, 2, 5, 0, 2}, {3, 1, 0, 0, 0}}, 4, {{5, 2, 0, 0, WideBytes(u"target")}});
  return Image({Piece(u"LLLPBTTCC\n", record1), Piece(u"CCz", record2)}).data;
}

TEST_F(NativeFieldData, EveryKindLoadsIntoTheTable) {
  ASSERT_NE(Load(FieldsImage()), 0) << std::hex << TakeError();
  const qd::FieldDataEntry link = Entry(1);
  EXPECT_EQ(link.host_value, 7);
  EXPECT_EQ(BlockBytes(link.host_data, link.host_size), WideBytes(u"host"));
  EXPECT_EQ(link.type_kind, 1);
  EXPECT_EQ(BlockBytes(link.type_data, link.type_size), WideBytes(u"http://x"));
  EXPECT_EQ(NameOf(link.name), u"lnk");
  EXPECT_EQ(BlockBytes(link.extra_data, link.extra_size), "XY");
  const qd::FieldDataEntry page = Entry(2);
  EXPECT_EQ(page.type_kind, 3);
  EXPECT_EQ(page.type_value, 0x30001) << "a page number without type data";
  const qd::FieldDataEntry box = Entry(3);
  EXPECT_EQ(box.type_value, 0x26102612);
  EXPECT_EQ(NameOf(box.name), u"box");
  EXPECT_EQ(NameOf(Entry(4).name), u"tf") << "from the name entry";
  const qd::FieldDataEntry continued = Entry(5);
  EXPECT_EQ(BlockBytes(continued.type_data, continued.type_size), WideBytes(u"target"));
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->field_count, 5);
    EXPECT_EQ(instance->first_block->next->Run(1).field_id, 5) << "the field runs on into the second block";
  });
}

TEST_F(NativeFieldData, SaveLoadSaveGivesTheSameBytes) {
  ASSERT_NE(Load(FieldsImage()), 0) << std::hex << TakeError();
  const std::vector<uint8_t> first = Save();
  ASSERT_FALSE(first.empty());
  const std::vector<size_t> records = RecordStarts(first);
  ASSERT_EQ(records.size(), 2u);
  // Host data, four type data (the page number's stand-in included), one name entry; the
  // extra block in the second field-data block.
  EXPECT_EQ(U16At(first, records[0] + 14), 6);
  EXPECT_TRUE(U16At(first, records[0] + 16) & 0x100) << "the names are pooled";
  EXPECT_EQ(U16At(first, records[1] + 14), 1) << "a field running on writes its data again";
  ASSERT_NE(Load(first), 0) << std::hex << TakeError();
  EXPECT_EQ(Save(), first);
  EXPECT_EQ(NameOf(Entry(4).name), u"tf");
  EXPECT_EQ(BlockBytes(Entry(1).extra_data, Entry(1).extra_size), "XY");
}

TEST_F(NativeFieldData, ASelectionImageCarriesTheDataToNewFields) {
  ASSERT_NE(Load(FieldsImage()), 0) << std::hex << TakeError();
  INT range[2] = {0, 9};  // the first block without its paragraph mark
  Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(range));
  auto image = reinterpret_cast<HGLOBAL>(Send(QDM_GETSELECTIONDATA, 0, 0));
  ASSERT_NE(image, nullptr) << std::hex << TakeError();
  INT end[2] = {13, 13};  // behind the last field: the pasted fields stay fields of their own
  Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(end));
  EXPECT_NE(Send(QDM_INSERTDATA, reinterpret_cast<WPARAM>(image), 0), 0) << std::hex << TakeError();
  GlobalFree(image);
  uint16_t pasted_link = 0;
  WithInstance(editor_, [&](qd::CEditorInstance* instance) {
    EXPECT_EQ(instance->field_count, 10);
    const qd::CTextBlock* block = instance->first_block->next;
    for (const qd::CharRun& run : block->runs) {
      if (run.field_type == 1) pasted_link = run.field_id;
    }
  });
  ASSERT_NE(pasted_link, 0);
  EXPECT_NE(pasted_link, 1) << "inserted fields get ids of their own";
  const qd::FieldDataEntry link = Entry(pasted_link);
  EXPECT_EQ(link.host_value, 7);
  EXPECT_EQ(BlockBytes(link.type_data, link.type_size), WideBytes(u"http://x"));
  EXPECT_EQ(NameOf(link.name), u"lnk");
  EXPECT_EQ(BlockBytes(link.extra_data, link.extra_size), "XY");
  EXPECT_FALSE(Save().empty());
}

TEST_F(NativeFieldData, ADeletedFieldsDataGoesAndComesBackWithUndo) {
  ASSERT_NE(Load(FieldsImage()), 0) << std::hex << TakeError();
  INT link[2] = {0, 3};
  Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(link));
  SetFocus(editor_);
  Send(WM_KEYDOWN, VK_DELETE, 0);
  ASSERT_EQ(Text(editor_).substr(0, 2), u"PB");
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    // An empty run may keep the field alive as the typing format; without one its data goes
    // once the message is over.
    qd::FieldDataEntry entry{};
    if (!qd::FieldExists(instance, 1, nullptr)) {
      EXPECT_FALSE(qd::GetFieldDataEntry(instance, 1, &entry));
    }
  });
  ASSERT_EQ(Send(QDM_UNDO, 0, 0), 1);
  EXPECT_EQ(Text(editor_).substr(0, 4), u"LLLP");
  const qd::FieldDataEntry back = Entry(1);
  EXPECT_EQ(back.host_value, 7);
  EXPECT_EQ(NameOf(back.name), u"lnk");
  EXPECT_EQ(BlockBytes(back.extra_data, back.extra_size), "XY");
}

TEST_F(NativeFieldData, FieldsWithoutTheirDataStaySaveable) {
  // A host-data flag without host data, a typed field without type data, an empty type-data
  // record: none of them could be written again as a record that is not empty.
  const std::vector<TestRun> runs = {{1, 1, 1, 0x80, 0}, {2, 1, 2, 0, 5}, {3, 1, 3, 0, 6}, {4, 1, 0, 0, 0}};
  const Bytes record = Record(runs, 5, {{3, 6, 0, 0, ""}});
  ASSERT_NE(Load(Image({Piece(u"abcd", record)}).data), 0) << std::hex << TakeError();
  WithInstance(editor_, [](qd::CEditorInstance* instance) {
    const qd::CTextBlock* block = instance->first_block;
    EXPECT_EQ(block->Run(1).field_id, 1);
    EXPECT_EQ(block->Run(1).field_flags & 0x80, 0) << "no host data, no host-data flag";
    EXPECT_EQ(block->Run(2).field_id, 0);
    EXPECT_EQ(block->Run(2).field_type, 0);
  });
  const std::vector<uint8_t> image = Save();
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(U16At(image, RecordStarts(image)[0] + 14), 0);
}

TEST_F(NativeFieldData, FailedAllocationsLeaveADocumentThatSaves) {
  // Field data blocks, names and the table itself are allocations too: whatever fails, what
  // was read is a document whose saved image the checker accepts.
  const std::vector<uint8_t> image = FieldsImage();
  for (UINT nth = 1; nth <= 60; ++nth) {
    SCOPED_TRACE(nth);
    (void)TakeError();
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, image.size());
    std::memcpy(block, image.data(), image.size());
    QdTestFailAllocations(nth, FALSE);
    const LRESULT result = Send(QDM_LOADNATIVEMEMORY, 0, reinterpret_cast<LPARAM>(block));
    QdTestFailAllocations(0, FALSE);
    GlobalFree(block);
    const DWORD failed = TakeError();
    if (result == 0) {
      EXPECT_NE(failed, 0u) << "a failure is reported";
    }
    WithInstance(editor_, [](qd::CEditorInstance* instance) {
      const char* why = nullptr;
      EXPECT_TRUE(qd::CheckDocument(instance, &why)) << why;
    });
    EXPECT_FALSE(Save().empty()) << "after a load that answered " << result << " with " << std::hex << failed;
  }
  ASSERT_NE(Load(image), 0) << std::hex << TakeError();
  EXPECT_EQ(NameOf(Entry(4).name), u"tf");
}

// Seeds for the reader and insertion fuzz targets: the built image and the writer's own.
TEST_F(NativeFieldData, WritesSeedsWhenAsked) {
  const char* dir = std::getenv("QD_NATIVE_SEED_DIR");
  if (dir == nullptr) GTEST_SKIP() << "QD_NATIVE_SEED_DIR not set";
  const auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(std::string(dir) + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  write("built_field_data.qd", FieldsImage());
  ASSERT_NE(Load(FieldsImage()), 0);
  write("writer_field_data.qd", Save());
}

}  // namespace
}  // namespace qdtest
