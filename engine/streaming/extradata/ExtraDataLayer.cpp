/*
 * Holds one layer as parallel slots of tag type, present flag and value, and converts it to and
 * from tagged little-endian bytes. ReadLayer sets a cursor over the caller's bytes, and
 * ReadNextTag chooses the reader by KindOf and stores into the slot that FindTagId gives.
 * WriteLayer walks the slots in table order and appends the present ones to the manager's buffer.
 * The value setters mark a slot present, which is what gets it written. The fade-line table is
 * derived from two slots on request and is not part of the record.
 */
#include "engine/streaming/extradata/ExtraDataLayer.h"

#include <cmath>
#include <cstring>

#include "engine/streaming/extradata/ExtraDataLayerManager.h"

namespace {
// Each tag type the class handles must stand here, because FindTagId returns an index into this
// table and the constructor uses such indices unchecked. The order is also the order in which tags
// are written.
constexpr uint32_t kTagTable[EXTRADATA_TAG_COUNT] = {16,  32,  48,  64,  80,  96,  112, 128, 129, 130,
                                                     131, 132, 133, 134, 135, 136, 144, 145, 160, 161};

// Tag 32 keeps its payload's doubles in the order first, third, second,
// fourth; the swap is its own inverse, so the writer uses it too.
constexpr int kDoubles4Order[4] = {0, 2, 1, 3};

uint32_t LoadLE32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The level of a fade distance: floor(log2(distance / pixel size / 256)), or
// -1 when the quotient is below 1 (also for quotients that are not numbers).
int FadeLevel(double distance, double pixelSize) {
  // A distance of 2048 with a pixel size of 1 gives q = 8 and so level 3.
  const double q = distance / pixelSize / 256.0;
  if (!(q >= 1.0)) return -1;
  const double l = std::floor(std::log2(q));
  // An infinite quotient ends here too; converting it to int would be undefined.
  if (!(l < 1e6)) return 1000000;  // beyond any table
  return static_cast<int>(l);
}
}  // namespace

CExtraDataLayer::CExtraDataLayer(uint32_t id, void* owner) : m_nId(id), m_pOwner(owner) {
  // The types must be filled in before the FindTagId calls below, which search them.
  for (int i = 0; i < EXTRADATA_TAG_COUNT; ++i) {
    m_TagTypes[i] = kTagTable[i];
    m_Present[i] = 0;
  }
  // Four tags start out present, so even an untouched layer writes them, two of them with the
  // value zero.
  m_Values[FindTagId(EDL_TAG_VALUE)].i = 1;
  m_Values[FindTagId(EDL_TAG_COLOR)].i = -1;
  m_Present[FindTagId(EDL_TAG_VALUE)] = 1;
  m_Present[FindTagId(EDL_TAG_VALUE64)] = 1;
  m_Present[FindTagId(EDL_TAG_COLOR)] = 1;
  m_Present[FindTagId(EDL_TAG_DOUBLE112)] = 1;
}

CExtraDataLayer::CExtraDataLayer(const CExtraDataLayer* model, uint32_t id, void* owner)
    : CExtraDataLayer(id, owner) {
  // Without a model the defaults set by the delegated constructor stand.
  if (!model) return;
  for (int i = 0; i < EXTRADATA_TAG_COUNT; ++i) {
    m_TagTypes[i] = model->m_TagTypes[i];
    m_Present[i] = model->m_Present[i];
    const ExtraDataTagKind kind = KindOf(m_TagTypes[i]);
    const bool grouped = kind == ExtraDataTagKind::kString || kind == ExtraDataTagKind::kDoubles2 ||
                         kind == ExtraDataTagKind::kDoubles4;
    // Absent ints and single doubles are copied all the same, since GetInt and GetDouble hand out
    // the value whatever the flag says. An absent string or group keeps its initial empty or zero
    // value.
    if (grouped && !model->m_Present[i]) continue;
    m_Values[i] = model->m_Values[i];
  }
  m_nChanged = 1;
  m_pNext = nullptr;
}

CExtraDataLayer::~CExtraDataLayer() = default;

int CExtraDataLayer::FindTagId(uint32_t type) const {
  for (int i = 0; i < EXTRADATA_TAG_COUNT; ++i)
    if (m_TagTypes[i] == type) return i;
  return -1;
}

ExtraDataTagKind CExtraDataLayer::KindOf(uint32_t type) {
  switch (type) {
    case EDL_TAG_DOUBLES4:
      return ExtraDataTagKind::kDoubles4;
    case EDL_TAG_DOUBLES2:
      return ExtraDataTagKind::kDoubles2;
    case EDL_TAG_DOUBLE112:
    case EDL_TAG_FONT_SCALE:
    case EDL_TAG_DOUBLE133:
    case EDL_TAG_DOUBLE134:
    case EDL_TAG_NEAR_FADE:
    case EDL_TAG_FAR_FADE:
      return ExtraDataTagKind::kDouble;
    case EDL_TAG_NAME:
    case EDL_TAG_FONT_FACE:
    case EDL_TAG_TEXT132:
    case EDL_TAG_TEXT161:
      return ExtraDataTagKind::kString;
    default:
      return ExtraDataTagKind::kInt32;
  }
}

int CExtraDataLayer::StringRoom(uint32_t type) {
  if (type == EDL_TAG_TEXT161) return 1024;
  return KindOf(type) == ExtraDataTagKind::kString ? 256 : 0;
}

void CExtraDataLayer::ClearWords() { std::memset(m_Words, 0, sizeof m_Words); }

// --- Reading -----------------------------------------------------------------------

int CExtraDataLayer::Read(uint32_t* value) {
  // Compares with the bytes left, so no sum can overflow. A failed read leaves both the cursor and
  // *value unchanged.
  if (!m_pData || m_nLength - m_nOffset < 4) return 0;
  *value = LoadLE32(m_pData + m_nOffset);
  m_nOffset += 4;
  return 1;
}

int CExtraDataLayer::Read(int32_t* value) {
  uint32_t u;
  if (!Read(&u)) return 0;
  *value = static_cast<int32_t>(u);
  return 1;
}

int CExtraDataLayer::Read(double* value) {
  if (!m_pData || m_nLength - m_nOffset < 8) return 0;
  // Built from two 32-bit halves, low half first, so the host's byte order does not matter. memcpy
  // then moves the bits without breaking the aliasing rules.
  const uint64_t bits = static_cast<uint64_t>(LoadLE32(m_pData + m_nOffset)) |
                        (static_cast<uint64_t>(LoadLE32(m_pData + m_nOffset + 4)) << 32);
  std::memcpy(value, &bits, sizeof bits);
  m_nOffset += 8;
  return 1;
}

int CExtraDataLayer::Read(uint8_t* value) {
  if (!m_pData || m_nLength - m_nOffset < 1) return 0;
  *value = m_pData[m_nOffset];
  m_nOffset += 1;
  return 1;
}

int CExtraDataLayer::Read(uint16_t* value) {
  if (!m_pData || m_nLength - m_nOffset < 2) return 0;
  *value = static_cast<uint16_t>(m_pData[m_nOffset] | (m_pData[m_nOffset + 1] << 8));
  m_nOffset += 2;
  return 1;
}

int CExtraDataLayer::Read(char* value, int room) {
  if (!m_pData || m_nOffset >= m_nLength) return 0;
  const unsigned char* start = m_pData + m_nOffset;
  // The search covers only the rest of the record, so a string without its zero byte fails instead
  // of running on.
  const void* zero = std::memchr(start, 0, static_cast<size_t>(m_nLength - m_nOffset));
  if (!zero) return 0;
  const int n = static_cast<int>(static_cast<const unsigned char*>(zero) - start);
  // The zero byte counts: with a room of 256, 255 characters fit and 256 are refused.
  if (n + 1 > room) return 0;
  std::memcpy(value, start, static_cast<size_t>(n) + 1);
  m_nOffset += n + 1;
  return 1;
}

int CExtraDataLayer::ReadNextTag(uint32_t type, int length) {
  const int index = FindTagId(type);
  if (index < 0) return -1;
  Value& v = m_Values[index];
  const int start = m_nOffset;
  switch (KindOf(type)) {
    case ExtraDataTagKind::kInt32:
      if (!Read(&v.i)) return 0;
      break;
    case ExtraDataTagKind::kDouble:
      if (!Read(&v.d[0])) return 0;
      break;
    case ExtraDataTagKind::kDoubles2:
      for (int k = 0; k < 2; ++k)
        if (!Read(&v.d[k])) return 0;
      break;
    case ExtraDataTagKind::kDoubles4:
      // Payload doubles a, b, c, d land in d[0], d[2], d[1], d[3].
      for (int k = 0; k < 4; ++k)
        if (!Read(&v.d[kDoubles4Order[k]])) return 0;
      break;
    case ExtraDataTagKind::kString: {
      const int room = StringRoom(type);
      // Reads into a temporary, so a malformed string leaves the old text in the slot.
      std::vector<char> text(static_cast<size_t>(room));
      if (!Read(text.data(), room)) return 0;
      v.s.assign(text.data());
      break;
    }
  }
  // The declared length must equal the bytes consumed: an int tag that declares 8 reads four bytes
  // and fails here. Its value is already stored by then, but this call does not mark it present.
  if (m_nOffset - start != length) return 0;
  m_Present[index] = 1;
  return 1;
}

int CExtraDataLayer::ReadLayer(const unsigned char* bytes, int length) {
  // Tags that the record lacks keep their earlier state, so the constructor's defaults survive a
  // read. A repeated tag takes its last value, and tags read before a failure stay stored.
  if (length < 0 || (length > 0 && !bytes)) return 0;
  m_pData = bytes;
  m_nLength = length;
  m_nOffset = 0;
  int result = 1;
  for (;;) {
    if (m_nLength - m_nOffset < 4) break;  // up to three stray bytes end the record
    uint32_t type;
    int32_t payload;
    Read(&type);
    // A type without a whole length after it is malformed. Six bytes left over fail here, while
    // three end the loop normally.
    if (!Read(&payload)) {
      result = 0;
      break;
    }
    const int r = ReadNextTag(type, payload);
    if (r == 0) {
      result = 0;
      break;
    }
    if (r < 0) {
      // An unknown tag is skipped by its length, which must stay inside the record.
      if (payload < 0 || payload > m_nLength - m_nOffset) {
        result = 0;
        break;
      }
      m_nOffset += payload;
    }
  }
  // The bytes belong to the caller: forget them.
  m_pData = nullptr;
  m_nLength = 0;
  m_nOffset = 0;
  return result;
}

// --- Writing -----------------------------------------------------------------------

int CExtraDataLayer::WriteLayer(CExtraDataLayerManager* manager) {
  if (!manager) return 0;
  // Holds the place of the record size, which the manager's WriteLayers fills in once the layer's
  // length is known.
  int ok = manager->Write(int32_t(0));
  ok &= manager->Write(m_nId);
  for (int i = 0; i < EXTRADATA_TAG_COUNT && ok; ++i) {
    if (!m_Present[i]) continue;
    ok &= manager->Write(m_TagTypes[i]);
    if (ok && !WriteNextTag(m_TagTypes[i], manager)) manager->Unwrite(4);
  }
  return ok;
}

int CExtraDataLayer::WriteNextTag(uint32_t type, CExtraDataLayerManager* manager) {
  const int index = FindTagId(type);
  if (index < 0 || !manager) return 0;
  const Value& v = m_Values[index];
  switch (KindOf(type)) {
    case ExtraDataTagKind::kInt32:
      return manager->Write(int32_t(4)) && manager->Write(v.i);
    case ExtraDataTagKind::kDouble:
      return manager->Write(int32_t(8)) && manager->Write(v.d[0]);
    case ExtraDataTagKind::kDoubles2:
      return manager->Write(int32_t(16)) && manager->Write(v.d[0]) && manager->Write(v.d[1]);
    case ExtraDataTagKind::kDoubles4: {
      int ok = manager->Write(int32_t(32));
      for (int k = 0; k < 4 && ok; ++k) ok = manager->Write(v.d[kDoubles4Order[k]]);
      return ok;
    }
    case ExtraDataTagKind::kString:
      // The length includes the zero byte, so a four-letter name is written with length 5. Slots
      // are filled from C strings and hold no inner zero, so size() + 1 matches what Write
      // appends.
      return manager->Write(static_cast<int32_t>(v.s.size() + 1)) && manager->Write(v.s.c_str());
  }
  return 0;
}

// --- Values ------------------------------------------------------------------------

bool CExtraDataLayer::IsPresent(uint32_t type) const {
  const int i = FindTagId(type);
  return i >= 0 && m_Present[i] != 0;
}

void CExtraDataLayer::SetPresent(uint32_t type, bool present) {
  const int i = FindTagId(type);
  // Clearing the flag keeps the value: WriteLayer then skips the tag, but the getters can still
  // copy it out.
  if (i >= 0) m_Present[i] = present ? 1 : 0;
}

int CExtraDataLayer::GetInt(uint32_t type, int32_t* value) const {
  const int i = FindTagId(type);
  if (i < 0 || KindOf(type) != ExtraDataTagKind::kInt32) return 0;
  if (value) *value = m_Values[i].i;
  return m_Present[i] ? 1 : 0;
}

int CExtraDataLayer::GetDouble(uint32_t type, double* value) const {
  const int i = FindTagId(type);
  // The tags with two or four doubles are accepted as well and give their first value.
  if (i < 0 || KindOf(type) == ExtraDataTagKind::kInt32 || KindOf(type) == ExtraDataTagKind::kString) return 0;
  if (value) *value = m_Values[i].d[0];
  return m_Present[i] ? 1 : 0;
}

int CExtraDataLayer::GetDoubles(uint32_t type, double* values, int count) const {
  const int i = FindTagId(type);
  if (i < 0 || !values || count < 0 || count > 4) return 0;
  const ExtraDataTagKind kind = KindOf(type);
  if (kind == ExtraDataTagKind::kInt32 || kind == ExtraDataTagKind::kString) return 0;
  // count may exceed the tag's own number of doubles. The extra ones come out as zero, because
  // every slot has room for four and only the tag's own are ever set.
  for (int k = 0; k < count; ++k) values[k] = m_Values[i].d[k];
  return m_Present[i] ? 1 : 0;
}

const char* CExtraDataLayer::GetString(uint32_t type) const {
  const int i = FindTagId(type);
  // The present flag is not consulted, so text whose flag was cleared is still returned. The
  // pointer holds only until the slot's string changes or the layer is deleted.
  if (i < 0 || KindOf(type) != ExtraDataTagKind::kString) return "";
  return m_Values[i].s.c_str();
}

int CExtraDataLayer::SetInt(uint32_t type, int32_t value) {
  const int i = FindTagId(type);
  if (i < 0 || KindOf(type) != ExtraDataTagKind::kInt32) return 0;
  m_Values[i].i = value;
  m_Present[i] = 1;
  return 1;
}

int CExtraDataLayer::SetDouble(uint32_t type, double value) { return SetDoubles(type, &value, 1); }

int CExtraDataLayer::SetDoubles(uint32_t type, const double* values, int count) {
  const int i = FindTagId(type);
  if (i < 0 || !values) return 0;
  const ExtraDataTagKind kind = KindOf(type);
  const int want = kind == ExtraDataTagKind::kDouble     ? 1
                   : kind == ExtraDataTagKind::kDoubles2 ? 2
                   : kind == ExtraDataTagKind::kDoubles4 ? 4
                                                         : 0;
  // The count must match exactly, so a group is never half set. SetDouble, which passes 1,
  // therefore fails for tags 32 and 48.
  if (want == 0 || count != want) return 0;
  for (int k = 0; k < count; ++k) m_Values[i].d[k] = values[k];
  m_Present[i] = 1;
  return 1;
}

int CExtraDataLayer::SetString(uint32_t type, const char* text) {
  const int i = FindTagId(type);
  if (i < 0 || !text || KindOf(type) != ExtraDataTagKind::kString) return 0;
  // Applies the same limit as ReadNextTag, so a text accepted here can be read back after writing.
  if (std::strlen(text) + 1 > static_cast<size_t>(StringRoom(type))) return 0;
  m_Values[i].s = text;
  m_Present[i] = 1;
  return 1;
}

int CExtraDataLayer::GetTextBGColor(unsigned long* colour) const {
  for (uint32_t type : {EDL_TAG_TEXT_BGCOLOR, EDL_TAG_TEXT_COLOR, EDL_TAG_COLOR}) {
    int32_t v;
    if (GetInt(type, &v)) {
      // The step through uint32_t keeps -1 as 0xFFFFFFFF where unsigned long has 64 bits; a direct
      // cast would extend the sign.
      if (colour) *colour = static_cast<unsigned long>(static_cast<uint32_t>(v));
      return 1;
    }
  }
  return 0;
}

// --- Fade lines --------------------------------------------------------------------

void CExtraDataLayer::SetFadeLineTable(double pixelSize, int n) {
  // A table of zeros also counts as built, which is the result when neither fade distance is
  // present.
  m_FadeLineTable.assign(static_cast<size_t>(n > 0 ? n : 0), 0);
  m_bHasFadeLineTable = true;
  double nearDistance = 0;
  double farDistance = 0;
  const bool hasNear = GetDouble(EDL_TAG_NEAR_FADE, &nearDistance) != 0;
  const bool hasFar = GetDouble(EDL_TAG_FAR_FADE, &farDistance) != 0;
  if (!hasNear && !hasFar) return;
  // A missing distance takes the other's value. Both levels are then equal, which gives a single
  // step instead of a ramp.
  if (!hasNear) nearDistance = farDistance;
  if (!hasFar) farDistance = nearDistance;
  const int a = FadeLevel(nearDistance, pixelSize);
  const int b = FadeLevel(farDistance, pixelSize);
  // Levels can be -1 or lie far beyond the table, so writes outside 0 to n - 1 are dropped here.
  auto set = [this, n](long long index, int weight) {
    if (index >= 0 && index < n) m_FadeLineTable[static_cast<size_t>(index)] = static_cast<unsigned char>(weight);
  };
  if (a < b) {
    // Ends the ramp at the table's last level when b lies beyond it.
    const long long last = b < n - 1 ? b : n - 1;
    // The weight climbs from 1 at level a to 4 at level b, rounded to the nearest integer. With a
    // = 2 and b = 4, levels 2, 3 and 4 get 1, 3 and 4, and the levels after them get 8.
    for (long long i = a; i <= last; ++i) {
      const long long k = i - a;
      set(i, static_cast<int>(3.0 / (b - a) * static_cast<double>(k) + 1.0 + 0.5));
    }
    for (long long i = last + 1; i < n; ++i) set(i, 8);
  } else {
    // Without a rising range, the weight jumps from 0 to 8 at the middle level: a = 6 and b = 3
    // give 4, so levels 4 and up get 8. When both are -1, the whole table becomes 8.
    for (long long i = (static_cast<long long>(a) + b) / 2; i < n; ++i) set(i, 8);
  }
}
