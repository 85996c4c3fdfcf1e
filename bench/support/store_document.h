// A bare store document for the store and list benchmarks: the process tables, one instance
// and repeated paragraphs of one letter in Arial 12 pt under the default section, split into
// blocks as typing would. The document deletes its blocks when it goes.
#pragma once

#include <memory>
#include <string>

#include "core/editor_instance.h"
#include "core/process_tables.h"
#include "format/section_format.h"
#include "store/block_split.h"
#include "store/font_table.h"
#include "store/insert_delete.h"
#include "store/section_format_table.h"
#include "store/text_block.h"

namespace qd::bench {

class StoreDocument {
 public:
  StoreDocument() {
    ProcessTables& tables = GetProcessTables();
    if (tables.fonts == nullptr) tables.fonts = new CFontTable();
    if (tables.section_formats == nullptr) tables.section_formats = new CSectionFormatTable();
    instance_ = std::make_unique<CEditorInstance>();
    *instance_ = CEditorInstance{};
    SectionFormat section_format;
    InitDefaultSectionFormat(&section_format);
    int16_t section = 0;
    (void)tables.section_formats->TryIntern(section_format, &section);
    FontKey key;
    (void)key.face_name.AssignText(u"Arial");
    key.height = 240;
    key.width_percent = key.size_percent = 100;
    int16_t font = 0;
    bool added = false;
    (void)tables.fonts->FindOrAddFontEntry(key, &font, &added);
    (void)InsertTextBlock(instance(), nullptr, 0, nullptr, font, section);
  }
  ~StoreDocument() {
    while (instance_->first_block != nullptr) (void)DeleteTextBlock(instance(), instance_->first_block, true);
  }
  StoreDocument(const StoreDocument&) = delete;
  StoreDocument& operator=(const StoreDocument&) = delete;

  CEditorInstance* instance() { return instance_.get(); }

  // Appends one paragraph of `length` characters (the letter, then the paragraph mark).
  void AppendParagraph(int length, char16_t letter) {
    std::u16string paragraph(static_cast<size_t>(length - 1), letter);
    paragraph += u'\n';
    CTextBlock* block = instance()->last_block;
    (void)InsertDeleteText(instance(), block, block->length, length, paragraph.data(), true, 0);
    while (NeedsSplit(block) && SplitTextBlock(instance(), block) == kOk) block = block->next;
  }

 private:
  std::unique_ptr<CEditorInstance> instance_;
};

}  // namespace qd::bench
