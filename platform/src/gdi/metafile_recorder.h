// Recording into an enhanced metafile: the records a metafile DC appends, one per GDI call.
//
// Records have the Windows EMR layouts (iType, nSize, parameters; nSize a multiple of 4) and
// carry logical coordinates, with the state records (mapping, colours, selections) in call
// order, so playing them on any DC repeats the calls. Objects selected into a metafile DC
// get slots in the metafile's object table (EMR_CREATEPEN, EMR_CREATEBRUSHINDIRECT,
// EMR_EXTCREATEFONTINDIRECTW then EMR_SELECTOBJECT); stock objects are selected as
// 0x80000000 | index. What stays true: `records` never holds the header nor EOF; those are
// written when the metafile closes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gdi/device_context.h"

namespace qdwin::gdi {

class MetafileRecorder {
 public:
  MetafileRecorder(const RECT* frame_hundredths_mm, const WCHAR* description);

  // Appends one record; params are the bytes after iType and nSize (padded to 4).
  void Append(DWORD type, const void* params, size_t bytes);
  // The object-table slot of an object selected into this DC, creating it (and its record)
  // at first selection. Stock objects answer 0x80000000 | index.
  DWORD SlotOf(DeviceContext& dc, HGDIOBJ object);
  // Forgets an object that is being deleted (records EMR_DELETEOBJECT when it had a slot).
  void Forget(HGDIOBJ object);

  const std::vector<uint8_t>& records() const { return records_; }
  uint32_t record_count() const { return record_count_; }
  uint32_t slot_count() const { return next_slot_; }
  bool has_frame() const { return has_frame_; }
  const RECT& frame() const { return frame_; }
  const std::vector<WCHAR>& description() const { return description_; }
  std::vector<WCHAR> file;  // written at close when not empty (null-terminated)

 private:
  std::vector<uint8_t> records_;
  uint32_t record_count_ = 0;
  std::map<HGDIOBJ, DWORD> slots_;
  DWORD next_slot_ = 1;  // slot 0 is the metafile itself, as on Windows
  bool has_frame_ = false;
  RECT frame_{0, 0, 0, 0};
  std::vector<WCHAR> description_;
};

// Appends a record when dc is a metafile DC (no-op otherwise).
void Record(DeviceContext& dc, DWORD type, const void* params, size_t bytes);
// A record whose one parameter is a 32-bit value (modes, colours).
inline void RecordValue(DeviceContext& dc, DWORD type, DWORD value) { Record(dc, type, &value, sizeof value); }

// Records a new value of one DC state field and stores it; returns the old value.
template <typename T>
T ExchangeRecorded(DeviceContext& dc, DWORD type, T DcState::*field, T value) {
  RecordValue(dc, type, static_cast<DWORD>(value));
  const T old = dc.state.*field;
  dc.state.*field = value;
  return old;
}
// EMR_EXTTEXTOUTW for ExtTextOutW on a metafile DC (logical coordinates, as called).
void RecordExtTextOutW(DeviceContext& dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text,
                       UINT count, const INT* dx);
// EMR_SELECTOBJECT (creating the object's slot first) — called by SelectObject.
void RecordSelectObject(DeviceContext& dc, HGDIOBJ object);

}  // namespace qdwin::gdi
