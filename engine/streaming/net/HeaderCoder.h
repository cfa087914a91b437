// The scrambled BinStr coder of the header request and reply texts, shared by
// the streaming client and our server.
#pragma once

#include <string>

#include "wximpl/encoding/BinStr.h"

namespace mptnet {

// A BinStr prepared with the header seed and alphabet (NetProtocol.h).
class HeaderCoder {
 public:
  HeaderCoder();

  // The scrambled text of length bytes; empty when encoding fails.
  std::string Encode(const char* bytes, int length) const;
  // Decodes a zero-terminated scrambled text into bytes (with a zero after
  // them, not counted). false for a malformed text.
  bool Decode(const char* text, std::string* bytes) const;

  const BinStr& Coder() const { return m_coder; }

 private:
  BinStr m_coder;
};

}  // namespace mptnet
