// BracketStack: the elements a document has opened and not yet closed (structure marks,
// inverted painting, character blocks and characters), innermost last.
//
// Every opening written to the text has its entry here, so closing all entries always
// leaves well-formed XML. Closing a bracket that is not innermost closes the ones inside
// it first and then opens the reopenable ones again (a link that spans the end of a
// paragraph goes on in the next one); characters and character blocks are not reopened.
// A reopened bracket that is closed before anything was written into it is taken back out
// of the text, so a bracket never leaves an empty copy of itself (a language that ends just
// before its paragraph does would otherwise leave a second, empty paragraph).
#pragma once

#include <string>
#include <vector>

#include "text_buffer.h"

namespace qdsvg {

enum class BracketKind {
  InvertPainting,
  Paragraph,
  Language,
  Link,
  FormField,
  FootnoteReference,
  SignatureField,
  CharacterBlock,
  Character,
};

struct Bracket {
  BracketKind kind;
  std::string opening;  // the text that opens it (written again when it is reopened)
  std::string closing;  // the text that closes it
  bool reopenable;
};

class BracketStack {
 public:
  void Open(TextBuffer& out, Bracket bracket);
  // False when no bracket of that kind is open.
  [[nodiscard]] bool Close(TextBuffer& out, BracketKind kind);
  void CloseAll(TextBuffer& out);
  bool IsOpen(BracketKind kind) const;
  bool Empty() const { return open_.empty(); }

 private:
  struct Entry {
    Bracket bracket;
    size_t written_from;  // the text's size before the opening
    size_t written_to;    // and after it
    bool reopened;
  };
  void Push(TextBuffer& out, Bracket bracket, bool reopened);
  static void Finish(TextBuffer& out, const Entry& entry);

  std::vector<Entry> open_;
};

}  // namespace qdsvg
