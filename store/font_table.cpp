// CFontTable: interning, references and the font handles of the process's fonts.
#include "store/font_table.h"

#include <cstring>
#include <utility>

#include "core/process_tables.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "store/id_entry_table.h"
#include "store/store_errors.h"

namespace qd {
namespace {

namespace err = store_errors;

// One less than the LOGFONTW face array, so the last of its 32 characters stays 0 and the name
// read back is terminated.
constexpr int kFaceReadBack = LF_FACESIZE - 1;

// A null buffer counts as the empty name, so a face never set equals one set to no characters.
bool FaceNamesEqual(const CWideString& a, const CWideString& b) {
  const WCHAR* x = a.Buffer();
  const WCHAR* y = b.Buffer();
  static const WCHAR kEmpty[1] = {0};
  if (x == nullptr) x = kEmpty;
  if (y == nullptr) y = kEmpty;
  while (*x != 0 && *x == *y) {
    ++x;
    ++y;
  }
  // The loop stops at the first difference or at the end of a; the units are equal here only when
  // both names ended together.
  return *x == *y;
}

bool KeysEqual(const FontKey& a, const FontKey& b) {
  return a.height == b.height && a.width == b.width && a.weight == b.weight && a.italic == b.italic &&
         a.underline == b.underline && a.strike_out == b.strike_out && a.char_set == b.char_set &&
         a.pitch_and_family == b.pitch_and_family && a.width_percent == b.width_percent &&
         a.size_percent == b.size_percent && FaceNamesEqual(a.face_name, b.face_name);
}

// The face of a LOGFONTW, which need not be terminated within its 32 characters.
int FaceLength(const LOGFONTW& font) {
  int length = 0;
  while (length < LF_FACESIZE && font.lfFaceName[length] != 0) ++length;
  return length;
}

// Fields outside the key, such as escapement and quality, are dropped here. The face length is
// bounded first because a 32-character name has no terminator to stop at. False means the face
// name could not be stored.
[[nodiscard]] bool KeyFromDescription(const LOGFONTW& font, uint16_t size_percent,
                                      uint16_t width_percent, FontKey* key) {
  key->height = font.lfHeight;
  key->width = font.lfWidth;
  key->weight = font.lfWeight;
  key->italic = font.lfItalic;
  key->underline = font.lfUnderline;
  key->strike_out = font.lfStrikeOut;
  key->char_set = font.lfCharSet;
  key->pitch_and_family = font.lfPitchAndFamily;
  key->width_percent = width_percent;
  key->size_percent = size_percent;
  return key->face_name.InitFromBuffer(font.lfFaceName, FaceLength(font));
}

// The cleared structure gives 0 for the fields the key does not hold and ends the face name.
// Quality is not remembered from the interned description: it reads back as PROOF_QUALITY.
void DescriptionFromKey(const FontKey& key, LOGFONTW* font) {
  std::memset(font, 0, sizeof(*font));
  font->lfHeight = key.height;
  font->lfWidth = key.width;
  font->lfWeight = key.weight;
  font->lfItalic = key.italic;
  font->lfUnderline = key.underline;
  font->lfStrikeOut = key.strike_out;
  font->lfCharSet = key.char_set;
  font->lfPitchAndFamily = key.pitch_and_family;
  font->lfQuality = PROOF_QUALITY;
  const WCHAR* face = key.face_name.Buffer();
  for (int i = 0; face != nullptr && i < kFaceReadBack && face[i] != 0; ++i) font->lfFaceName[i] = face[i];
}

}  // namespace

// The face name, the one step that can fail, is duplicated into a local first, so a false answer
// leaves the destination untouched.
bool CopyFontKey(FontKey* destination, const FontKey& source) {
  CWideString face;
  if (!face.CopyConstruct(source.face_name)) return false;
  destination->height = source.height;
  destination->width = source.width;
  destination->weight = source.weight;
  destination->italic = source.italic;
  destination->underline = source.underline;
  destination->strike_out = source.strike_out;
  destination->char_set = source.char_set;
  destination->pitch_and_family = source.pitch_and_family;
  destination->width_percent = source.width_percent;
  destination->size_percent = source.size_percent;
  destination->face_name = std::move(face);
  return true;
}

HFONT CreateScaledFont(const LOGFONTW& font, uint16_t size_percent) {
  LOGFONTW scaled = font;
  // Only the height is scaled: -16 at 150 percent becomes -24, while lfWidth stays as given.
  if (size_percent != 100) scaled.lfHeight = MulDiv(scaled.lfHeight, size_percent, 100);
  scaled.lfQuality = PROOF_QUALITY;
  scaled.lfUnderline = 0;
  scaled.lfStrikeOut = 0;
  return CreateFontIndirectW(&scaled);
}

CFontTable::~CFontTable() {
  for (int i = 0; i < count_; ++i) {
    if (entries_[i].font != nullptr) DeleteObject(entries_[i].font);
  }
  delete[] entries_;
}

// Ids travel as int16_t but are stored as uint16_t, so one above 32767 arrives negative: -25536
// finds entry 40000.
int CFontTable::FindIndex(int16_t id) const { return FindIdEntryIndex(entries_, count_, id); }

// With capacity 4, a fifth entry doubles it to 8, and going back to 4 entries halves it again. The
// entries may move, so a pointer or reference into them does not outlive this call.
bool CFontTable::SetCapacityFor(uint16_t n) { return ResizeIdEntryArray(&entries_, &capacity_, count_, n); }

ErrorCode CFontTable::FindOrAddFontEntry(const FontKey& key, int16_t* id, bool* added) {
  *added = false;
  for (int i = 0; i < count_; ++i) {
    if (KeysEqual(entries_[i].key, key)) {
      ++entries_[i].references;
      *id = static_cast<int16_t>(entries_[i].id);
      return kOk;
    }
  }
  // One more entry would wrap the 16-bit count to 0.
  if (count_ == 0xFFFF) return err::kFontIntern;
  FontKey copy;
  // Both steps that can fail, the key copy and the growth, come before any entry moves, so an
  // error leaves the entries and count as they were.
  if (!CopyFontKey(&copy, key)) return err::kFontIntern;
  if (!SetCapacityFor(static_cast<uint16_t>(count_ + 1))) return err::kFontIntern;
  // With ids 1, 2, 4 the index is 2: entry 4 moves up one place and the new entry gets id 3, which
  // keeps the order by id.
  const int index = LowestFreeIdIndex(entries_, count_);
  for (int i = count_; i > index; --i) entries_[i] = std::move(entries_[i - 1]);
  entries_[index].id = static_cast<uint16_t>(index + 1);
  entries_[index].references = 1;
  entries_[index].key = std::move(copy);
  // After the shift this slot still holds the handle of the entry that moved up; left there, two
  // entries would delete the same font.
  entries_[index].font = nullptr;
  ++count_;
  *id = static_cast<int16_t>(index + 1);
  *added = true;
  return kOk;
}

ErrorCode CFontTable::TryInternFont(const LOGFONTW& font, uint16_t size_percent,
                                    uint16_t width_percent, int16_t* id) {
  FontKey key;
  if (!KeyFromDescription(font, size_percent, width_percent, &key)) return err::kFontIntern;
  bool added = false;
  ErrorCode rc = FindOrAddFontEntry(key, id, &added);
  if (rc != kOk || !added) return rc;
  // Made only for a new entry, and from the caller's whole description, so fields outside the key
  // come from the description that was interned first.
  HFONT handle = CreateScaledFont(font, size_percent);
  // The new entry holds a single reference, so releasing it removes the entry again.
  if (handle == nullptr) {
    (void)TryRelease(*id, false);
    *id = 0;
    return err::kFontCreate;
  }
  entries_[FindIndex(*id)].font = handle;
  return kOk;
}

ErrorCode CFontTable::TryAddRef(int16_t* id) { return AddIdEntryReference(entries_, count_, id); }

// The shared step only lowers the count and reports the index of an entry with no references left;
// the removal, with its font handle, happens here.
ErrorCode CFontTable::TryRelease(int16_t id, bool force) {
  int emptied = -1;
  const ErrorCode rc = DropIdEntryReference(entries_, count_, id, force, &emptied);
  if (emptied >= 0) RemoveAt(emptied);
  return rc;
}

// Later entries move down but keep their ids: removing id 2 from 1, 2, 3 leaves 1, 3, and the next
// new font takes 2.
void CFontTable::RemoveAt(int index) {
  if (entries_[index].font != nullptr) DeleteObject(entries_[index].font);
  entries_[index].key.face_name.Destroy();
  for (int i = index; i + 1 < count_; ++i) entries_[i] = std::move(entries_[i + 1]);
  --count_;
  // The vacated last slot still carries a copy of the moved entry's id and handle, and it stays in
  // the array when the capacity does not change.
  entries_[count_] = FontTableEntry{};
  // A failed shrink keeps the larger array: wasteful, still correct.
  (void)SetCapacityFor(count_);
}

// Also answers 0 when the face name cannot be copied, with the key left unchanged.
int32_t CFontTable::ReadFontEntry(int16_t id, FontKey* key) const {
  const int index = FindIndex(id);
  if (index < 0) return 0;
  if (!CopyFontKey(key, entries_[index].key)) return 0;
  return entries_[index].references;
}

// Either percent pointer may be null when the caller does not need it; font must not be.
int32_t CFontTable::GetFontDescription(int16_t id, LOGFONTW* font, uint16_t* size_percent,
                                       uint16_t* width_percent) const {
  const int index = FindIndex(id);
  if (index < 0) return 0;
  const FontTableEntry& entry = entries_[index];
  DescriptionFromKey(entry.key, font);
  if (size_percent != nullptr) *size_percent = entry.key.size_percent;
  if (width_percent != nullptr) *width_percent = entry.key.width_percent;
  return entry.references;
}

HFONT CFontTable::GetFontHandle(int16_t id) const {
  const int index = FindIndex(id);
  return index < 0 ? nullptr : entries_[index].font;
}

CFontTable* ProcessFontTable() { return GetProcessTables().fonts; }

namespace {
// Each caller passes the code to throw when there is no table; for adding a reference and for
// releasing it is the same code an empty table gives.
CFontTable& RequireFontTable(ErrorCode code) {
  CFontTable* table = ProcessFontTable();
  if (table == nullptr) ThrowError(code);
  return *table;
}
}  // namespace

int16_t InternFont(const LOGFONTW& font, uint16_t size_percent, uint16_t width_percent) {
  int16_t id = 0;
  ThrowIfError(RequireFontTable(err::kFontIntern).TryInternFont(font, size_percent, width_percent, &id));
  return id;
}

// Answers 0, without throwing, when a table with entries does not hold the id.
int16_t AddRefCachedFont(int16_t id) {
  ThrowIfError(RequireFontTable(err::kTableEmpty).TryAddRef(&id));
  return id;
}

void ReleaseFont(int16_t id, bool force) {
  ThrowIfError(RequireFontTable(err::kReleaseEmpty).TryRelease(id, force));
}

// Unlike the operations that change references, the three reads do not throw without a table: they
// answer as for an unknown id.
int32_t GetFontDescription(int16_t id, LOGFONTW* font, uint16_t* size_percent, uint16_t* width_percent) {
  const CFontTable* table = ProcessFontTable();
  return table == nullptr ? 0 : table->GetFontDescription(id, font, size_percent, width_percent);
}

HFONT GetFontHandle(int16_t id) {
  const CFontTable* table = ProcessFontTable();
  return table == nullptr ? nullptr : table->GetFontHandle(id);
}

int32_t ReadFontEntry(int16_t id, FontKey* key) {
  const CFontTable* table = ProcessFontTable();
  return table == nullptr ? 0 : table->ReadFontEntry(id, key);
}

}  // namespace qd
