// Selecting a field: the caret goes to the field's start with its typing format inside the
// field, as when the user enters it.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

constexpr int kSelectFieldByName = 4;    // value: the name of a named field
constexpr int kSelectFieldByNumber = 6;  // value: the number of a numbered field

// Any other kind takes value as the field id. False when there is no such field.
bool SelectField(HWND window, CEditorInstance* instance, int kind, LPARAM value);

}  // namespace qd
