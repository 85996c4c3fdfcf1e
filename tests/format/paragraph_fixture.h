// A document without a window for the paragraph format tests: paragraphs with chosen
// formats, a selection over them, and the handlers called directly.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/errors.h"
#include "core/message_families.h"
#include "core/notifications.h"
#include "core/record_initializers.h"
#include "format/paragraph_format.h"
#include "format/paragraph_format_ops.h"
#include "qd34.h"
#include "store/paragraph_format_pool.h"
#include "store/store_fixture.h"

namespace qd::testing_format {

// Packed fields sit at odd offsets: read them by value, never bind a reference to them.
template <typename T>
T V(T value) {
  return value;
}

class ParagraphTest : public testing_store::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    instance()->document_width = 9000;
    instance()->document_height = 14000;
    instance()->zoom = 100;
    instance()->screen_resolution = 96;
    instance()->layout_request_bits = 0x8000;  // as window creation leaves it
    (void)TakePendingError();
  }
  void TearDown() override {
    ClearNotifications();
    (void)TakePendingError();
    StoreTest::TearDown();
  }

  // One paragraph per text, each ended by a paragraph mark but the last.
  void MakeParagraphs(std::initializer_list<std::u16string> texts) {
    std::u16string all;
    size_t n = 0;
    for (const auto& text : texts) {
      all += text;
      if (++n < texts.size()) all += u'\n';
    }
    ASSERT_EQ(kOk, Insert(first(), 0, all));
    SelectAll();
  }

  ParagraphFormat FormatOf(uint16_t paragraph) {
    ParagraphFormat format;
    EXPECT_EQ(1, GetParagraphFormat(static_cast<uint16_t>(first()->Paragraph(paragraph).format_id), &format));
    return format;
  }
  // Replaces a paragraph's format through the pool, as the change road does.
  void SetFormat(uint16_t paragraph, const ParagraphFormat& format) {
    ParagraphEntry& entry = first()->Paragraph(paragraph);
    const uint32_t id = InternParagraphFormat(&format, 0);
    ASSERT_NE(0u, id & 0xFFFF);
    ASSERT_EQ(kOk, ReleaseParagraphFormat(static_cast<uint16_t>(entry.format_id)));
    entry.format_id = static_cast<int16_t>(id);
  }
  static ParagraphFormat Default() {
    ParagraphFormat format;
    InitDefaultParagraphFormat(&format, false);
    return format;
  }

  void Select(uint16_t from, uint16_t to) {
    instance()->anchor.block = first();
    instance()->anchor.offset = from;
    instance()->caret.block = first();
    instance()->caret.offset = to;
  }
  void SelectAll() { Select(0, first()->length); }

  LRESULT Get(UINT message, WPARAM wparam = 0, void* buffer = nullptr) {
    return HandleParagraphGetMessage(nullptr, message, wparam, reinterpret_cast<LPARAM>(buffer), instance());
  }
  LRESULT Set(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
    return HandleParagraphSetMessage(nullptr, message, wparam, lparam, instance());
  }
  LRESULT SetWith(UINT message, WPARAM wparam, const void* buffer) {
    return Set(message, wparam, reinterpret_cast<LPARAM>(buffer));
  }

  bool Queued(uint16_t code) const {
    const NotificationQueue& queue = const_cast<ParagraphTest*>(this)->instance()->notifications;
    for (uint16_t i = 0; i < queue.count; ++i) {
      if (queue.entries[i].code == code) return true;
    }
    return false;
  }
  void ClearNotifications() { ClearNotificationQueue(&instance()->notifications); }
};

}  // namespace qd::testing_format
