// The built-in context menus: the text, object, header/footer and page-number menus built for
// the last request's context bits, shown with TrackPopupMenu, and the picked command run.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Context-menu command ids (item text = string id + 300).
namespace menu_command {
constexpr UINT kCut = 1, kCopy = 2, kPaste = 3, kCharacter = 4, kParagraph = 5, kBullets = 6, kStyles = 7;
constexpr UINT kInsert = 8, kInsertTable = 9, kInsertImage = 10, kInsertTextFrame = 11, kTextWrapping = 12;
constexpr UINT kInLine = 13, kTopAndBottom = 14, kSquare = 15, kBehindText = 16, kInFrontOfText = 17;
constexpr UINT kFormat = 18, kFormatTable = 19, kPasteFormatted = 20, kPasteUnformatted = 21;
constexpr UINT kPasteImage = 22, kPasteTextFrame = 23, kPasteChart = 24, kPageMargins = 25;
constexpr UINT kEditHeader = 26, kEditFooter = 27, kInsertHeader = 28, kInsertFooter = 29;
constexpr UINT kFormatPageNumber = 30, kDeletePageNumber = 31, kPageNumber = 32, kPageFrames = 33;
constexpr UINT kFormatHeadersFooters = 34, kDeleteHeader = 35, kDeleteFooter = 36;
constexpr UINT kBringToFront = 37, kBringForward = 38, kBringInFrontOfText = 39;
constexpr UINT kSendToBack = 40, kSendBackward = 41, kSendBehindText = 42;
constexpr UINT kColumnLeft = 43, kColumnRight = 44, kRowAbove = 45, kRowBelow = 46, kSelect = 47;
constexpr UINT kSelectTable = 48, kSelectRow = 49, kSelectColumn = 50, kSelectCell = 51, kMergeCells = 52;
constexpr UINT kChangeImage = 53, kDelete = 54, kDeleteTable = 55, kDeleteRow = 56, kDeleteColumn = 57;
constexpr UINT kDeleteCell = 58, kPasteBarcode = 59, kPasteDrawing = 60, kEditDrawing = 61;
constexpr UINT kChangeToc = 62, kUpdateToc = 63, kDeleteToc = 64, kInsertToc = 65;
constexpr UINT kAcceptChange = 66, kRejectChange = 67, kCommentChange = 68, kComment = 69;
constexpr UINT kEditComment = 70, kDeleteComment = 71, kReplyToComment = 72;
constexpr UINT kInsertSignature = 73, kChangeSignature = 74, kDeleteSignature = 75;
constexpr UINT kFormFieldProperties = 76, kFootnote = 77, kEditFootnote = 78, kDeleteFootnote = 79;
constexpr UINT kLast = 79;
}  // namespace menu_command

// Shows the menu for the context bits at the screen point and runs the picked command.
void ShowContextMenu(HWND window, CEditorInstance* instance, uint32_t bits, POINT screen);

}  // namespace qd
