#pragma once
// Long data arriving in pieces (AppendChunk of fields and parameters).

#include "vb/variant.h"

namespace ado {

// Appends one piece to a value in place: bytes when binary, else text. The
// first piece, or a piece of the other kind, replaces what was there.
inline void AppendChunkValue(vb::Variant& value, const vb::Variant& piece, bool binary, bool first) {
  if (binary) {
    vb::Bytes* have = first ? nullptr : value.bytesIf();
    if (piece.type() == vb::VarType::ByteArray) {
      const vb::Bytes& add = piece.bytes();
      if (have) have->insert(have->end(), add.begin(), add.end());
      else value = add;
    } else {
      const std::string add = vb::CStr(piece);
      if (have) have->insert(have->end(), add.begin(), add.end());
      else value = vb::Bytes(add.begin(), add.end());
    }
  } else {
    std::string* have = first ? nullptr : value.strIf();
    if (have) *have += vb::CStr(piece);
    else value = vb::CStr(piece);
  }
}

}  // namespace ado
