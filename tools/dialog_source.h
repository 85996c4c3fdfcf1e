// The readable form of dialog templates that qdrc compiles into classic binary templates.
//
//   # a comment
//   dialog <id> <x> <y> <cx> <cy> <styles> "<caption>"
//     control <id> <class> <x> <y> <cx> <cy> <styles> "<text>"
//   end
//
// Lengths are dialog units. <styles> is "0" or names and hexadecimal numbers joined by '|';
// names starting "WS_EX_" go to the extended style. Every dialog gets DS_SETFONT with 8 point
// "Segoe UI"; every control gets WS_CHILD | WS_VISIBLE unless its styles say "HIDDEN". The
// classes Button, Edit, Static, ListBox, ScrollBar and ComboBox are written as their
// ordinals, any other class by name.
//
// Bitmaps are written out pixel by pixel, one line of hexadecimal RRGGBB colours per row,
// top row first:
//
//   bitmap <id> <width> <height>
//     FF0000 00FF00
//   end
//
// and become a 32-bit BITMAPINFOHEADER with its bits (bottom-up rows, as a resource holds).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qdrc {

struct BinaryResources {
  std::map<uint32_t, std::vector<uint8_t>> dialogs;
  std::map<uint32_t, std::vector<uint8_t>> bitmaps;
};

// Adds the file's templates and bitmaps to `out` by id; false with a message naming file
// and line.
bool CompileDialogs(const std::string& path, BinaryResources* out, std::string* error);

}  // namespace qdrc
