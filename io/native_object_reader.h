// Reading the object records of a native image: the objects in a piece's text and those
// anchored to its paragraphs (after the piece's text went in), and the document-level
// records of positioned objects after the pieces.
//
// An object that cannot be made is reported (deferred) and skipped; the rest are read, and
// character objects keep their placeholders in step.
#pragma once

#include <cstdint>

#include "core/errors.h"

namespace qd {

struct CTextBlock;
struct NativeCursor;
struct NativeReadContext;
struct PieceRecordView;

[[nodiscard]] ErrorCode ReadInTextObjectRecords(const NativeReadContext& context, CTextBlock* block, uint16_t offset,
                                                const PieceRecordView& record);
[[nodiscard]] ErrorCode ReadPositionedObjectRecords(const NativeReadContext& context, CTextBlock* block,
                                                    uint16_t offset, const PieceRecordView& record);
// Reads count records at the cursor and leaves it behind them.
[[nodiscard]] ErrorCode ReadEmbeddedObjects(const NativeReadContext& context, NativeCursor* source, uint16_t count,
                                            uint16_t version);

}  // namespace qd
