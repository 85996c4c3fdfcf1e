// One focused editor window with helpers to insert typed fields, read and set their type
// data and follow the order of the host's notices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "edit/typing_fixture.h"
#include "fields/text_field_access.h"
#include "qdwin/windows.h"

namespace qdtest {

class FormFieldTest : public TypingTest {
 protected:
  LRESULT InsertTyped(uint8_t type, uint32_t value, const void* data, uint32_t size, const char16_t* text = nullptr,
                      uint32_t flags = 0) {
    InsertFieldRequest request{};
    request.size = sizeof(request);
    request.text = text;
    request.flags = flags;
    request.type = type;
    request.value = value;
    request.data = data;
    request.data_size = size;
    return Send(QDM_INSERTTYPEDFIELD, 0, reinterpret_cast<LPARAM>(&request));
  }
  LRESULT SetTypeData(uint16_t id, uint8_t type, uint32_t value, const void* data = nullptr, uint32_t size = 0) {
    qd::FieldTypeData record{};
    record.field_type = type;
    record.type_value = value;
    record.source = data;
    record.data_size = size;
    return Send(QDM_SETFIELDTYPEDATA, id, reinterpret_cast<LPARAM>(&record));
  }
  // The type data as a fixed copy, freed here; empty when none.
  std::vector<unsigned char> TypeBytes(uint16_t id) {
    qd::FieldTypeData record{};
    if (Send(QDM_GETFIELDTYPEDATA, id, reinterpret_cast<LPARAM>(&record)) == 0) return {};
    void* data = nullptr;
    std::memcpy(&data, reinterpret_cast<const char*>(&record) + offsetof(qd::FieldTypeData, data), sizeof(data));
    std::vector<unsigned char> bytes;
    if (data != nullptr) {
      const auto* p = static_cast<const unsigned char*>(data);
      bytes.assign(p, p + record.data_size);
      GlobalFree(data);
    }
    return bytes;
  }
  std::u16string FieldText(uint16_t id) {
    std::u16string text(256, u'\0');
    if (Send(QDM_GETFIELDTEXT, id, reinterpret_cast<LPARAM>(text.data())) == 0) return u"<none>";
    return std::u16string(text.c_str());
  }
  // The WM_NOTIFY codes received since the log was last cleared, among the given ones.
  static std::vector<UINT> NoticesAmong(std::initializer_list<UINT> codes) {
    std::vector<UINT> seen;
    for (const HostEvent& e : Log().events) {
      if (e.message != WM_NOTIFY) continue;
      for (UINT c : codes) {
        if (e.code == c) seen.push_back(c);
      }
    }
    return seen;
  }
  static void ClearLog() { Log().events.clear(); }
};

}  // namespace qdtest
