/*
 * Converts between map ids and unit file names by packing signed numbers into bit fields, and
 * resolves unit paths against a base path. The id-to-name direction edits the stored base name, so
 * SetBaseName has to come first; the name-to-id direction is static and needs only its argument. A
 * built name or path that does not fit MAPID_NAME_SIZE is refused, not cut.
 */
#include "engine/streaming/units/MapID.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

CMapID cMapID;
CMapID* pMapID = &cMapID;

namespace {

// The signed value of `bits` bits of id starting at bit `low`.
int SignedField(int id, int low, int bits) {
  // Flipping the sign bit and then subtracting it extends the sign. With 3 bits, raw 7 becomes 3
  // and then -1, while raw 3 becomes 7 and then 3.
  const uint32_t raw = (static_cast<uint32_t>(id) >> low) & ((1u << bits) - 1);
  const uint32_t sign = 1u << (bits - 1);
  return static_cast<int>(raw ^ sign) - static_cast<int>(sign);
}

// Copies text into name when it fits MAPID_NAME_SIZE: 1, else 0.
int Put(const std::string& text, char* name) {
  if (name == nullptr || text.size() >= size_t(MAPID_NAME_SIZE)) return 0;
  std::memcpy(name, text.c_str(), text.size() + 1);
  return 1;
}

// Reads a signed decimal number at *p, moving *p past it; false when there
// is none or it is outside [lo, hi].
bool ReadNumber(const char** p, long lo, long hi, long* value) {
  const char* s = *p;
  // strtol would also accept leading blanks and a '+', which no generated name contains, so the
  // first character is checked here.
  if (*s != '-' && (*s < '0' || *s > '9')) return false;
  char* end = nullptr;
  // strtol reports overflow through errno and never clears it, so an old error would otherwise
  // reject a good number.
  errno = 0;
  const long v = std::strtol(s, &end, 10);
  if (end == s || errno != 0 || v < lo || v > hi) return false;
  *p = end;
  *value = v;
  return true;
}

bool Expect(const char** p, const char* text) {
  const size_t n = std::strlen(text);
  // On a mismatch *p stays where it was, which lets IdFromName_Formula1 try "Base_" and then read
  // a number from the same place.
  if (std::strncmp(*p, text, n) != 0) return false;
  *p += n;
  return true;
}

}  // namespace

CMapID::CMapID() {
  m_szBaseName[0] = '\0';
  m_szPrepared[0] = '\0';
}

void CMapID::SetBaseName(const char* name) {
  if (name == nullptr) {
    m_szBaseName[0] = '\0';
    return;
  }
  std::strncpy(m_szBaseName, name, MAPID_NAME_SIZE - 1);
  m_szBaseName[MAPID_NAME_SIZE - 1] = '\0';
}

int CMapID::GetNameFromId(int id, char* name) {
  if ((id & MAPID_FORMULA_BIT) == 0) return 0;
  // Every formula 2 id also contains the bits of MAPID_FORMULA1, so testing in the other order
  // would send them all to formula 1.
  if ((id & MAPID_FORMULA2) == MAPID_FORMULA2) return GetNameFromId_Formula2(id, name);
  if ((id & MAPID_FORMULA1) == MAPID_FORMULA1) return GetNameFromId_Formula1(id, name);
  return 0;
}

int CMapID::GetNameFromId_Formula2(int id, char* name) {
  std::string base(m_szBaseName);
  // With id 0x23000005 both "terra_12.mpt" and "terra.mpt" give "terra_5.mpt"; id 0x23FFFFFF gives
  // "terra_-1.mpt".
  size_t cut = base.rfind('_');
  if (cut == std::string::npos) {
    cut = base.find(".mpt");
    if (cut == std::string::npos) return 0;
    base[cut] = '_';
  }
  return Put(base.substr(0, cut + 1) + std::to_string(SignedField(id, 0, 24)) + ".mpt", name);
}

int CMapID::GetNameFromId_Formula1(int id, char* name) {
  if ((id & MAPID_FORMULA1) != MAPID_FORMULA1) return 0;
  const std::string base(m_szBaseName);
  const size_t cut = base.find('_');
  if (cut == std::string::npos) return 0;
  std::string tail;
  // Bit 24 is the difference between the two marks. With base "t_0_0_0.mpt", 0x23001002 gives
  // "t_Base_1_2.mpt" and 0x22000123 gives "t_1_1_3.mpt".
  if (id & 0x01000000) {
    tail = "Base_" + std::to_string(SignedField(id, 12, 12)) + "_" + std::to_string(SignedField(id, 0, 12)) + ".mpt";
  } else {
    tail = std::to_string(SignedField(id, 8, 16)) + "_" + std::to_string(SignedField(id, 5, 3)) + "_" +
           std::to_string(SignedField(id, 0, 5)) + ".mpt";
  }
  return Put(base.substr(0, cut + 1) + tail, name);
}

char* CMapID::PrepareUnitName(const char* unit, const char* base, char** fileName) {
  if (unit == nullptr) return nullptr;
  std::string result;
  size_t nameAt = 0;
  // Paths on this platform are POSIX ones as well: an absolute path starts
  // with '/' (it has no drive letter), and '/' separates folders as '\' does.
  if (std::strchr(unit, ':') != nullptr || unit[0] == '/') {
    result = unit;
    const size_t slash = result.find_last_of("\\/");
    nameAt = slash == std::string::npos ? 0 : slash + 1;
  } else if (unit[0] == '.' && (unit[1] == '\\' || unit[1] == '/')) {
    if (base == nullptr) return nullptr;
    const std::string b(base);
    const size_t slash = b.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : b.substr(0, slash + 1);
    // The two skipped characters are the dot and its separator. Base "/db/main.mpt" with
    // "./sub/a.mpt" gives "/db/sub/a.mpt", and the file name starts at index 8.
    result = folder + (unit + 2);
    const size_t last = result.find_last_of("\\/");
    nameAt = last == std::string::npos || last < folder.size() ? folder.size() : last + 1;
  } else {
    return nullptr;
  }
  if (result.size() >= size_t(MAPID_NAME_SIZE)) return nullptr;
  // The result was built in a local string, so unit or base may itself point into this buffer from
  // an earlier call.
  std::memcpy(m_szPrepared, result.c_str(), result.size() + 1);
  if (fileName != nullptr) *fileName = m_szPrepared + nameAt;
  return m_szPrepared;
}

int CMapID::IdFromName_Formula2(const char* name) {
  if (name == nullptr) return 0;
  const char* cut = std::strrchr(name, '_');
  if (cut == nullptr) return 0;
  const char* p = cut + 1;
  long n = 0;
  if (!ReadNumber(&p, -(1L << 23), (1L << 23) - 1, &n) || std::strcmp(p, ".mpt") != 0) return 0;
  // The mask keeps a negative number's low 24 bits, which SignedField reverses: -1 is stored as
  // 0xFFFFFF.
  return MAPID_FORMULA2 | static_cast<int>(n & 0xFFFFFF);
}

int CMapID::IdFromName_Formula1(const char* name) {
  if (name == nullptr) return 0;
  const char* cut = std::strchr(name, '_');
  if (cut == nullptr) return 0;
  const char* p = cut + 1;
  long a = 0, b = 0, c = 0;
  if (Expect(&p, "Base_")) {
    if (!ReadNumber(&p, -2048, 2047, &a) || !Expect(&p, "_") || !ReadNumber(&p, -2048, 2047, &b) ||
        std::strcmp(p, ".mpt") != 0)
      return 0;
    return MAPID_FORMULA2 | static_cast<int>((a & 0xFFF) << 12 | (b & 0xFFF));
  }
  if (!ReadNumber(&p, -32768, 32767, &a) || !Expect(&p, "_") || !ReadNumber(&p, -4, 3, &b) || !Expect(&p, "_") ||
      !ReadNumber(&p, -16, 15, &c) || std::strcmp(p, ".mpt") != 0)
    return 0;
  // The numbers -1, 2 and 3 give 0xFFFF00, 0x40 and 3, so the id is 0x22FFFF43.
  return MAPID_FORMULA1 | static_cast<int>((a & 0xFFFF) << 8 | (b & 7) << 5 | (c & 31));
}
