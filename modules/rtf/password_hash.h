// The stored form of a protection password: a salted scrypt hash written as text,
// "$scrypt$ln=L,r=R,p=P$SALT$HASH" with SALT and HASH in base64 (no padding).
//
// What stays true: the stored form never holds the password nor anything it can be read back
// from; a form names its own cost parameters, so forms made with other costs still verify.
#pragma once

#include <cstdint>
#include <string>

namespace rtf {

// The stored form of the password's UTF-16 code units; empty when hashing failed.
std::string HashPassword(const char16_t* password, size_t length);
// True when the stored form was made from exactly this password.
bool CheckPassword(const char16_t* password, size_t length, const std::string& stored);

}  // namespace rtf
