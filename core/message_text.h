// QDM_GETMESSAGETEXT: a message text in the window's resource language, with "%u" replaced by
// the number of the message that is being announced, when one is.
#pragma once

#include "core/editor_instance.h"

namespace qd {

constexpr int kMessageTextBufferLength = 255;

// buffer holds kMessageTextBufferLength characters, the terminator included.
void GetMessageText(const CEditorInstance* instance, UINT string_id, WCHAR* buffer);

}  // namespace qd
