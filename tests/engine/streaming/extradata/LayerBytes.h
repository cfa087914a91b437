// Builds layer lists byte by byte, the way a database tool stores them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace edtest {

class Bytes {
 public:
  Bytes& i32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) m_b.push_back(static_cast<char>(u >> (8 * k)));
    return *this;
  }
  Bytes& f64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int k = 0; k < 8; ++k) m_b.push_back(static_cast<char>(u >> (8 * k)));
    return *this;
  }
  Bytes& str(const std::string& s) {
    m_b.append(s);
    m_b.push_back('\0');
    return *this;
  }
  Bytes& raw(const std::string& s) {
    m_b.append(s);
    return *this;
  }
  // A tag: type, payload length, payload.
  Bytes& tag(uint32_t type, const Bytes& payload) {
    i32(static_cast<int32_t>(type));
    i32(static_cast<int32_t>(payload.size()));
    return raw(payload.m_b);
  }
  // A layer record: size, id, tags.
  Bytes& record(uint32_t id, const Bytes& tags) {
    i32(static_cast<int32_t>(tags.size() + 4));
    i32(static_cast<int32_t>(id));
    return raw(tags.m_b);
  }
  size_t size() const { return m_b.size(); }
  const std::string& str() const { return m_b; }
  const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(m_b.data()); }
  int length() const { return static_cast<int>(m_b.size()); }

 private:
  std::string m_b;
};

inline Bytes I32(int32_t v) { return Bytes().i32(v); }
inline Bytes F64(double v) { return Bytes().f64(v); }
inline Bytes Str(const std::string& s) { return Bytes().str(s); }

// A list of the given records.
inline Bytes List(const std::vector<Bytes>& records) {
  Bytes b;
  b.i32(static_cast<int32_t>(records.size()));
  for (const Bytes& r : records) b.raw(r.str());
  return b;
}

}  // namespace edtest
