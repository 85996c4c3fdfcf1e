/*
 * Gives the host a message text with the same number inserted that ShowMessageById would insert
 * itself.
 */
#include "core/message_text.h"

#include "core/localized_strings.h"
#include "core/message_box.h"

namespace qd {

void GetMessageText(const CEditorInstance* instance, UINT string_id, WCHAR* buffer) {
  (void)LoadInstanceString(instance, string_id, buffer, kMessageTextBufferLength);
  const uint32_t pending = GetPendingMessageNumber();
  // The buffer length of 255 is the smallest that InsertNumberIntoText accepts.
  if (pending != 0) InsertNumberIntoText(buffer, kMessageTextBufferLength, pending);
}

}  // namespace qd
