// Initialisers of the exchange records that messages carry.
//
// Each fills the whole record: every field that has a not-set marker gets it, the rest is
// zero. A record filled here and sent unchanged asks to change nothing.
#pragma once

#include "qdwin/types.h"

struct tagLOGFONTW;
struct ObjectInsertRequest;

namespace qd {

struct CharFormatRecord;
struct DocumentSettings;
struct ListAttributes;
struct ParagraphAttributes;
struct ParagraphFormat;
struct StyleDescription;
struct TableAttributeRecord;

inline constexpr int kNoListKind = -1;

// All 0, weight FW_NORMAL, DEFAULT_CHARSET.
void InitDefaultLogFont(tagLOGFONTW* font);
// Answers 0xFFFF.
int InitCharFormatRecord(CharFormatRecord* record);
void InitFilterSettings(DocumentSettings* settings);
void InitObjectInsertRecord(::ObjectInsertRequest* request);
// Answers 0xFFFF.
int InitStyleRecord(StyleDescription* record);
// Answers -1.
int InitTableAttributes(TableAttributeRecord* record);
// From a format: its values, answering its list kind (1, 2 or 4). Without one: the not-set
// record, answering kNoListKind.
int GetParagraphAttributes(const ParagraphFormat* format, ParagraphAttributes* record);
// From a format: its list values, answering its list kind (1, 2 or 4). Without one: the
// default bullet list, answering 0.
int GetListAttributes(const ParagraphFormat* format, ListAttributes* record);

}  // namespace qd
