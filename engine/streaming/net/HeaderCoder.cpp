/*
 * Turns header bytes into scrambled text and back through one BinStr keyed in the constructor,
 * copying each result into a std::string and releasing the coder's own buffer.
 */
#include "engine/streaming/net/HeaderCoder.h"

#include "engine/streaming/net/NetProtocol.h"

namespace mptnet {

HeaderCoder::HeaderCoder() {
  m_coder.MakeKey(kHeaderSeed);
  m_coder.SetFullKey(kHeaderAlphabet);
}

std::string HeaderCoder::Encode(const char* bytes, int length) const {
  char* text = nullptr;
  if (!m_coder.Bin2Str(bytes, length, &text) || text == nullptr) return std::string();
  std::string out(text);
  BinStr::Release(text);
  return out;
}

bool HeaderCoder::Decode(const char* text, std::string* bytes) const {
  bytes->clear();
  if (text == nullptr) return false;
  char* block = nullptr;
  int length = 0;
  if (!m_coder.Str2Bin(text, &block, &length, 1)) {
    BinStr::Release(block);
    return false;
  }
  // An empty result still counts as success, so callers have to test bytes themselves.
  if (block != nullptr && length > 0) bytes->assign(block, size_t(length));
  BinStr::Release(block);
  return true;
}

}  // namespace mptnet
