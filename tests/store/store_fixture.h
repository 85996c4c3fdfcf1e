// A document of the text store without a window: the process tables, one instance and its
// first empty block, plus helpers to read the text and check every invariant.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/editor_instance.h"
#include "core/process_tables.h"
#include "format/section_format.h"
#include "store/font_table.h"
#include "store/insert_delete.h"
#include "store/section_format_table.h"
#include "store/text_block.h"

namespace qd::testing_store {

// Builds a document with a single empty block and takes it apart again around each test. SetUp
// makes sure both process tables exist before it interns a section format and a font and hands
// their ids to InsertTextBlock. TearDown goes the other way: blocks first, since deleting them
// gives references back to the tables, then the section reference, then the tables. The Insert and
// Delete helpers both go through InsertDeleteText, and ExpectWhole checks the whole document
// afterwards.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProcessTables& tables = GetProcessTables();
    // A table that already exists is used as it is; the flag records that this fixture made the
    // table, so TearDown deletes only its own.
    if (tables.fonts == nullptr) {
      tables.fonts = new CFontTable();
      owns_fonts_ = true;
    }
    if (tables.section_formats == nullptr) {
      tables.section_formats = new CSectionFormatTable();
      owns_sections_ = true;
    }
    instance_ = std::make_unique<CEditorInstance>();
    *instance_ = CEditorInstance{};
    instance_->preferred_block_length = 10000;
    SectionFormat format;
    InitDefaultSectionFormat(&format);
    ASSERT_EQ(kOk, sections().TryIntern(format, &section_id_));
    // This reference is not released in TearDown: the block takes it over, and it goes when the
    // block is deleted with release.
    font_id_ = PlainFont(u"Arial");
    ASSERT_EQ(kOk, InsertTextBlock(instance(), nullptr, 0, nullptr, font_id_, section_id_));
  }

  void TearDown() override {
    // Each deletion unlinks the head, so first_block moves on until it is null.
    while (instance_->first_block != nullptr) {
      EXPECT_EQ(kOk, DeleteTextBlock(instance(), instance_->first_block, true));
    }
    (void)sections().TryRelease(section_id_, false);
    ProcessTables& tables = GetProcessTables();
    if (owns_fonts_) {
      delete tables.fonts;
      tables.fonts = nullptr;
    }
    if (owns_sections_) {
      delete tables.section_formats;
      tables.section_formats = nullptr;
    }
  }

  // A font id without a font handle (no GDI needed), with one reference for the caller.
  int16_t PlainFont(const char16_t* face, int32_t height = 240) {
    FontKey key;
    key.height = height;
    key.weight = 400;
    EXPECT_TRUE(key.face_name.AssignText(face));
    key.width_percent = 100;
    key.size_percent = 100;
    int16_t id = 0;
    bool added = false;
    EXPECT_EQ(kOk, fonts().FindOrAddFontEntry(key, &id, &added));
    return id;
  }

  CEditorInstance* instance() { return instance_.get(); }
  CTextBlock* first() { return instance_->first_block; }
  CFontTable& fonts() { return *GetProcessTables().fonts; }
  CSectionFormatTable& sections() { return *GetProcessTables().section_formats; }

  ErrorCode Insert(CTextBlock* block, int offset, const std::u16string& text, uint32_t flags = 0) {
    return InsertDeleteText(instance(), block, offset, static_cast<int>(text.size()), text.data(), true, flags);
  }
  // The sign of the count selects the operation: a count of 3 is passed as -3, which deletes and
  // needs no text.
  ErrorCode Delete(CTextBlock* block, int end_offset, int count, uint32_t flags = 0) {
    return InsertDeleteText(instance(), block, end_offset, -count, nullptr, true, flags);
  }

  static std::u16string TextOf(const CTextBlock* block) { return std::u16string(block->chars(), block->length); }
  std::u16string DocumentText() {
    std::u16string text;
    for (const CTextBlock* b = first(); b != nullptr; b = b->next) text += TextOf(b);
    return text;
  }

  // The default argument is evaluated at the call, so a failure names the line of the calling
  // test, not this one.
  void ExpectWhole(int line = __builtin_LINE()) {
    const char* why = "";
    EXPECT_TRUE(CheckDocument(instance(), &why)) << why << " (checked at line " << line << ")";
  }

  int16_t font_id_ = 0;
  int16_t section_id_ = 0;

 private:
  std::unique_ptr<CEditorInstance> instance_;
  bool owns_fonts_ = false;
  bool owns_sections_ = false;
};

}  // namespace qd::testing_store
