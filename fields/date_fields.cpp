/*
 * Turns a date field's type data into text and typed text back into type data. The data is eight
 * bytes of FILETIME ticks followed by a UTF-16 picture. UpdateDateFieldValue works on a private
 * copy of it, settles which date holds, and sends the window either new type data or the stored
 * date's text. GetDateFormatList stands apart: it gathers the system's pictures for a language
 * through a callback and a process-wide list, so its builds must not overlap.
 */
#include "fields/date_fields.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "fields/date_field_changes.h"
#include "fields/field_data_table.h"
#include "fields/field_lookup.h"
#include "fields/text_field_access.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "store/char_run.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint16_t kNoLanguage = 0x0800;

// Copied as bytes because the data need not be aligned for a 64-bit read. The caller must have
// checked that eight bytes are there.
uint64_t TicksOf(const unsigned char* bytes) {
  uint64_t ticks = 0;
  std::memcpy(&ticks, bytes, sizeof(ticks));
  return ticks;
}

// The picture after the FILETIME; empty when there is none.
std::u16string PictureOf(const unsigned char* bytes, uint32_t size) {
  std::u16string picture;
  // Stops at a zero or at the end of the data, so a picture without a terminator is read within
  // bounds. With a size of 13 the characters at 8 and 10 are read and the odd last byte is
  // ignored.
  for (uint32_t at = 8; at + 1 < size; at += 2) {
    char16_t c = 0;
    std::memcpy(&c, bytes + at, sizeof(c));
    if (c == 0) break;
    picture += c;
  }
  return picture;
}

bool WriteDate(uint64_t ticks, const std::u16string& picture, uint16_t language, WCHAR* buffer, int capacity) {
  // Zero has to be caught before the conversion, because as a FILETIME it is a real day in 1601.
  if (ticks == 0) {
    buffer[0] = 0;
    return true;
  }
  FILETIME file{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME day{};
  if (!FileTimeToSystemTime(&file, &day)) return false;
  // An empty picture must become a null pointer, since only then does GetDateFormatW fall back to
  // the short date. It answers 0 when the buffer is too small, which makes this false.
  return GetDateFormatW(language, 0, &day, picture.empty() ? nullptr : picture.c_str(), buffer, capacity) > 0;
}

// A fixed copy of the date field's type data; empty when it is not a date field with data.
std::vector<unsigned char> DateTypeData(const CEditorInstance* instance, uint16_t field_id) {
  FieldTypeData record{};
  record.request_flags = kTypeDataStoredBlock;
  if (GetFieldTypeData(instance, field_id, &record) == 0 || record.field_type != kFieldTypeDate) return {};
  if (record.data == nullptr || record.data_size < 8) return {};
  const auto* bytes = static_cast<const unsigned char*>(GlobalLock(record.data));
  if (bytes == nullptr) return {};
  // With a copy the lock can go at once, and callers can send messages about the field without
  // holding a pointer into its block.
  std::vector<unsigned char> copy(bytes, bytes + record.data_size);
  GlobalUnlock(record.data);
  return copy;
}

// The record only points at the caller's bytes. SendMessageW returns after the window has handled
// the message, so the vector stays alive throughout.
LRESULT StoreTypeData(HWND window, uint16_t field_id, const std::vector<unsigned char>& data, uint32_t value) {
  FieldTypeData record{};
  record.field_type = kFieldTypeDate;
  record.type_value = value;
  record.data_size = static_cast<uint32_t>(data.size());
  record.source = data.data();
  return SendMessageW(window, QDM_SETFIELDTYPEDATA, field_id, reinterpret_cast<LPARAM>(&record));
}

// The list being built: EnumDateFormatsW's callback has no room for its caller's data, so one
// list is built at a time in the process.
struct DateListBuild {
  bool running = false;
  bool failed = false;
  std::u16string pictures;  // each zero-terminated
};
DateListBuild& DateList() {
  static DateListBuild list;
  return list;
}

// An exception must not pass through the system's enumeration, so a failed append is noted in the
// list and FALSE ends the run. GetDateFormatList then discards the partial list.
BOOL CALLBACK AppendDateFormat(LPWSTR picture) {
  DateListBuild& list = DateList();
  try {
    list.pictures.append(picture);
    list.pictures += u'\0';
  } catch (...) {
    list.failed = true;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool FormatFieldDate(const void* type_data, uint32_t size, uint16_t language, WCHAR* buffer, int capacity) {
  if (type_data == nullptr || size < 8 || capacity <= 0) return false;
  const auto* bytes = static_cast<const unsigned char*>(type_data);
  return WriteDate(TicksOf(bytes), PictureOf(bytes, size), language, buffer, capacity);
}

bool ParseDateText(const WCHAR* text, SYSTEMTIME* date, uint16_t language) {
  DATE value = 0;
  if (VarDateFromStr(text, language, 0, &value) != S_OK) return false;
  return VariantTimeToSystemTime(value, date) != 0;
}

uint16_t GetFieldLanguage(const CEditorInstance* instance, uint16_t field_id) {
  FieldLocator where{};
  if (!FindField(instance, field_id, &where, nullptr)) return kNoLanguage;
  // Only the field's first block is searched; if no run there carries the id, the answer is the
  // same as for a missing field.
  for (const CharRun& run : where.first_block->runs) {
    if (run.field_id == field_id) return run.language;
  }
  return kNoLanguage;
}

LRESULT UpdateDateFieldValue(HWND window, CEditorInstance* instance, uint16_t field_id, const SYSTEMTIME* date) {
  std::vector<unsigned char> data = DateTypeData(instance, field_id);
  if (data.empty()) return 0;
  FieldTypeData full{};
  full.request_flags = kTypeDataStoredBlock;
  (void)GetFieldTypeData(instance, field_id, &full);
  // Read only to be sent back with the new data, so that storing a date leaves type_value as it
  // was.
  const uint32_t value = full.type_value;
  const uint16_t language = GetFieldLanguage(instance, field_id);
  const std::u16string picture = PictureOf(data.data(), static_cast<uint32_t>(data.size()));
  int32_t length = 0;
  if (!FindField(instance, field_id, nullptr, &length)) return 0;
  uint64_t stored = TicksOf(data.data());
  bool value_changed = false;
  SYSTEMTIME read{};
  if (date == nullptr) {
    // One character more than the field's length, for the terminator; the text is then cut at its
    // first zero.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    (void)GetFieldText(instance, field_id, text.data());
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    if (!text.empty()) {
      // Text that is no date leaves date null, and control falls through to writing the stored
      // date back.
      if (ParseDateText(text.c_str(), &read, language)) date = &read;
    } else if (stored != 0) {
      // An emptied field clears the FILETIME bytes but keeps the picture behind them, so a later
      // date is still written in the same form.
      stored = 0;
      std::memset(data.data(), 0, 8);
      value_changed = true;
    }
  }
  if (date != nullptr) {
    FILETIME file{};
    if (SystemTimeToFileTime(date, &file)) {
      const uint64_t ticks = uint64_t{file.dwHighDateTime} << 32 | file.dwLowDateTime;
      // Equal ticks go on to the rewrite below, which brings a date typed in another form back
      // into the picture.
      if (ticks != stored) {
        std::memcpy(data.data(), &ticks, sizeof(ticks));
        return StoreTypeData(window, field_id, data, value);
      }
    }
  }
  if (value_changed) return StoreTypeData(window, field_id, data, value);
  WCHAR text[kDateTextCapacity] = {};
  if (!WriteDate(stored, picture, language, text, kDateTextCapacity)) return 0;
  (void)SendMessageW(window, QDM_SETFIELDTEXT, field_id, reinterpret_cast<LPARAM>(text));
  return 0;
}

HGLOBAL GetDateFormatList(const CEditorInstance* instance, uint16_t field_id) {
  DateListBuild& list = DateList();
  if (list.running) return nullptr;
  uint8_t type = 0;
  if (field_id == 0 || !FieldExists(instance, field_id, &type) || type != kFieldTypeDate) return nullptr;
  const uint16_t language = GetFieldLanguage(instance, field_id);
  list = DateListBuild{};
  list.running = true;
  (void)EnumDateFormatsW(AppendDateFormat, language, DATE_SHORTDATE);
  if (!list.failed) (void)EnumDateFormatsW(AppendDateFormat, language, DATE_LONGDATE);
  HGLOBAL block = nullptr;
  if (!list.failed) {
    // One character extra for the empty picture that ends the list: "d/M" and "d MMM" take 4 and 6
    // with their zeros, so 11 are allocated and GMEM_ZEROINIT supplies the last.
    const size_t bytes = (list.pictures.size() + 1) * sizeof(WCHAR);
    block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
    if (block != nullptr) std::memcpy(block, list.pictures.data(), list.pictures.size() * sizeof(WCHAR));
  }
  // Frees the strings and clears running; without it each later call would get null.
  list = DateListBuild{};
  return block;
}

}  // namespace qd
