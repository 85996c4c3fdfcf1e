// Plain text goes in pieces of 12288 kept characters; dropped control characters never reach
// the text, and a piece that cannot be had ends the insertion with its error, keeping what
// went in before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit/edit_positions.h"
#include "edit/plain_text_insert.h"
#include "qd34.h"
#include "qdwin/test.h"
#include "qdwin/windows.h"
#include "store/store_fixture.h"

namespace {

// 30,000 kept characters: words, a paragraph mark every 100, the kept controls 9, 11, 12, 14
// and 31 among them, and a CR and a BEL (dropped) after each mark.
std::u16string Source(std::u16string* kept) {
  std::u16string source;
  const char16_t controls[] = {9, 11, 12, 14, 31};
  for (int i = 0; kept->size() < 30000; ++i) {
    char16_t c = static_cast<char16_t>(u'a' + i % 26);
    if (i % 100 == 99) c = 10;
    else if (i % 37 == 5) c = controls[(i / 37) % 5];
    source += c;
    *kept += c;
    if (c == 10) source += u"\r\a";
  }
  return source;
}

TEST(FilterControlCharsTest, PiecesOfAtMost12288KeptCharacters) {
  std::u16string kept;
  const std::u16string source = Source(&kept);
  std::vector<int> pieces;
  std::u16string joined;
  for (size_t at = 0; at < source.size();) {
    int consumed = 0;
    HGLOBAL piece = qd::FilterControlChars(qd::kPlainTextPiece + 1, source.c_str() + at, 0, &consumed);
    ASSERT_NE(piece, nullptr);
    const std::u16string text(static_cast<const char16_t*>(GlobalLock(piece)));
    GlobalUnlock(piece);
    GlobalFree(piece);
    pieces.push_back(static_cast<int>(text.size()));
    joined += text;
    at += static_cast<size_t>(consumed);
  }
  EXPECT_EQ((std::vector<int>{12288, 12288, 5424}), pieces);
  EXPECT_EQ(kept, joined);
  EXPECT_EQ(30000, qd::CountInsertableChars(source.c_str()));
}

class PlainTextPiecesTest : public qd::testing_store::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    qd::PlaceCaretAndAnchor(instance(), first(), 0);
  }
  void TearDown() override {
    QdTestFailAllocations(0, FALSE);
    StoreTest::TearDown();
  }
};

TEST_F(PlainTextPiecesTest, KeptCharactersArriveAndTheCaretFollows) {
  std::u16string kept;
  const std::u16string source = Source(&kept);
  int32_t count = 0;
  EXPECT_EQ(2u, qd::InsertPlainText(nullptr, instance(), source.c_str(), qd::kPlainTextWide, 0, 0, &count));
  EXPECT_EQ(30000, count);
  EXPECT_EQ(kept, DocumentText());
  EXPECT_EQ(30000, qd::PositionInDocument(instance(), instance()->caret.block, instance()->caret.offset));
  EXPECT_GT(instance()->block_count, 1) << "the block grew past the policy and was split";
  ExpectWhole();
}

// The second piece's memory cannot be had: the first piece stays, the answer is the error.
TEST_F(PlainTextPiecesTest, AFailedPieceEndsTheInsertionAndIsReported) {
  std::u16string kept;
  const std::u16string source = Source(&kept);
  QdTestFailAllocations(2, FALSE);
  const uint32_t result = qd::InsertPlainText(nullptr, instance(), source.c_str(), qd::kPlainTextWide, 0, 0, nullptr);
  EXPECT_EQ(static_cast<uint32_t>(QDERR_PLAINTEXT_NOMEM), result >> 16);
  EXPECT_EQ(2u, result & 0xFFFF) << "the first piece went in";
  EXPECT_EQ(kept.substr(0, 12288), DocumentText());
  ExpectWhole();
}

TEST_F(PlainTextPiecesTest, TheMaximumLengthRefusesTheWholeText) {
  instance()->max_length = 100;
  int32_t count = 0;
  EXPECT_EQ(0u, qd::InsertPlainText(nullptr, instance(), u"0123456789" u"0123456789" u"0123456789"
                                                         u"0123456789" u"0123456789" u"0123456789"
                                                         u"0123456789" u"0123456789" u"0123456789"
                                                         u"0123456789" u"x",
                                    qd::kPlainTextWide, 0, 0, &count));
  EXPECT_EQ(101, count);
  EXPECT_EQ(u"", DocumentText());
}

TEST_F(PlainTextPiecesTest, EightBitTextInACodePage) {
  EXPECT_EQ(2u, qd::InsertPlainText(nullptr, instance(), "caf\xE9\r\n", qd::kPlainTextAnsi, 1252, 0, nullptr));
  EXPECT_EQ(u"caf\u00E9\n", DocumentText());
}

}  // namespace
