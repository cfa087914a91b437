// The record layer shared by the OpenFlight reader and its texture lister:
// big-endian field reads and the checked split of a file into records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace flt {

enum : int {
  kFace = 5,
  kPush = 10,
  kPop = 11,
  kMatrix = 49,
  kTexturePalette = 64,
  kVertexPalette = 67,
  kVertexColour = 68,
  kVertexColourNormal = 69,
  kVertexColourNormalUv = 70,
  kVertexColourUv = 71,
  kVertexList = 72,
  kLevelOfDetail = 73,
};

inline uint16_t U16(const unsigned char* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t U32(const unsigned char* p) { return (uint32_t(U16(p)) << 16) | U16(p + 2); }
inline float F32(const unsigned char* p) {
  const uint32_t v = U32(p);
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}
inline double F64(const unsigned char* p) {
  const uint64_t v = (uint64_t(U32(p)) << 32) | U32(p + 4);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}

// A record's place in the file (files are below 4 GiB: lengths are 16-bit
// and the file is read whole).
struct tRecord {
  uint32_t at = 0;
  uint16_t opcode = 0;
  uint16_t length = 0;
};

// The whole file; empty when it cannot be read.
inline std::vector<unsigned char> ReadWholeFile(const char* path) {
  std::vector<unsigned char> bytes;
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) return bytes;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long end = std::ftell(f);
    if (end > 0 && uint64_t(end) < (uint64_t(1) << 32) && std::fseek(f, 0, SEEK_SET) == 0) {
      bytes.resize(size_t(end));
      bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    }
  }
  std::fclose(f);
  return bytes;
}

// The smallest length a used record needs for the fields read from it.
inline size_t MinLength(int opcode) {
  switch (opcode) {
    case kFace: return 42;
    case kMatrix: return 68;
    case kTexturePalette: return 208;
    case kVertexColour: return 32;
    case kVertexColourNormal: return 32;
    case kVertexColourNormalUv: return 52;
    case kVertexColourUv: return 40;
    case kLevelOfDetail: return 32;
    default: return 4;
  }
}

inline bool IsVertex(int opcode) { return opcode >= kVertexColour && opcode <= kVertexColourUv; }

// Splits the bytes into records; false with the reason for a record shorter
// than its head or its fields, or one running past the end of the file.
inline bool SplitRecords(const unsigned char* b, size_t size, std::vector<tRecord>* out, std::string* why) {
  if (size >= (uint64_t(1) << 32)) {
    *why = "file of 4 GiB or more";
    return false;
  }
  out->reserve(out->size() + size / 32);
  size_t at = 0;
  while (at < size) {
    if (size - at < 4) {
      *why = "record head past the end of the file at byte " + std::to_string(at);
      return false;
    }
    tRecord r;
    r.at = uint32_t(at);
    r.opcode = U16(b + at);
    r.length = U16(b + at + 2);
    if (r.length < 4) {
      *why = "record of length " + std::to_string(r.length) + " at byte " + std::to_string(at);
      return false;
    }
    if (r.length > size - at) {
      *why = "record " + std::to_string(r.opcode) + " runs past the end of the file at byte " + std::to_string(at);
      return false;
    }
    if (r.length < MinLength(r.opcode)) {
      *why = "record " + std::to_string(r.opcode) + " too short for its fields at byte " + std::to_string(at);
      return false;
    }
    out->push_back(r);
    at += r.length;
  }
  return true;
}

// The visibility of the levels: level 0 visible, a push inherits, a level-
// of-detail node sets its own level's flag.
class Levels {
 public:
  Levels() { m_visible[0] = true; }
  // False when the push would pass the deepest level.
  bool Push() {
    if (m_level + 1 >= kMax) return false;
    ++m_level;
    m_visible[m_level] = m_visible[m_level - 1];
    return true;
  }
  // A pop at level 0 is ignored.
  void Pop() {
    if (m_level > 0) --m_level;
  }
  void Set(bool visible) { m_visible[m_level] = visible; }
  bool Visible() const { return m_visible[m_level]; }
  int Level() const { return m_level; }

 private:
  static constexpr int kMax = 20;
  bool m_visible[kMax] = {};
  int m_level = 0;
};

}  // namespace flt
