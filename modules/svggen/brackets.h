// BracketStack: the elements a document has opened and not yet closed (structure marks,
// inverted painting, character blocks and characters), innermost last.
//
// Every opening written to the text has its entry here, so closing all entries always
// leaves well-formed XML. Closing a bracket that is not innermost closes the ones inside
// it first and then opens the reopenable ones again (a link that spans the end of a
// paragraph goes on in the next one); characters and character blocks are not reopened.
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
  std::vector<Bracket> open_;
};

}  // namespace qdsvg
