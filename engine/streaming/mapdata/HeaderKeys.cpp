/*
 * Turns the parsed tree of a database header into one flat record of keys, and a unit reader's
 * header result into an opening code. ReadMapHeaderKeys walks the tree in a fixed order and stops
 * at the first required key that fails, so after an error the record is only partly filled. Small
 * helpers fetch one key each and answer just true or false; the caller chooses the code. The rules
 * are written out in that function and not driven by the table, so a changed rule belongs in both
 * places.
 */
#include "engine/streaming/mapdata/HeaderKeys.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "wximpl/xml/XMLNode.h"

const tHeaderKeyDesc kHeaderKeyTable[] = {
    {HDRKEY_VERSION, HDRKEY_DOUBLE, false, 0, "a value above 100.0 refuses the database (-35)"},
    {HDRKEY_GEOUNITS, HDRKEY_TEXT, false, MAPDATA_ERR_GEOCOORDS, "units: \"Meters\", \"LatLong\" or \"LatLongGlobe\""},
    {HDRKEY_X1, HDRKEY_DOUBLE, false, MAPDATA_ERR_GEOCOORDS, "corner"},
    {HDRKEY_Y1, HDRKEY_DOUBLE, false, MAPDATA_ERR_GEOCOORDS, "corner"},
    {HDRKEY_X2, HDRKEY_DOUBLE, false, MAPDATA_ERR_GEOCOORDS, "corner"},
    {HDRKEY_Y2, HDRKEY_DOUBLE, false, MAPDATA_ERR_GEOCOORDS, "corner"},
    {HDRKEY_MAXDEPTH, HDRKEY_INT, false, MAPDATA_ERR_KEY, "number of levels L"},
    {HDRKEY_MPP, HDRKEY_DOUBLE, false, MAPDATA_ERR_KEY, "metres (or units) per pixel of the finest level"},
    {HDRKEY_MAPLISTCOUNT, HDRKEY_INT, false, MAPDATA_ERR_KEY, "number of maps; only map 0 is read when opening"},
    {"Header\\Map0", HDRKEY_NODE, false, MAPDATA_ERR_KEY, "the map's node"},
    {HDRKEY_MAP_ID, HDRKEY_INT, true, MAPDATA_ERR_KEY, "the map id"},
    {HDRKEY_MAP_NAME, HDRKEY_TEXT, true, MAPDATA_ERR_KEY, "the map's name"},
    {HDRKEY_MAP_HANDLE, HDRKEY_ID16, true, 0, "the map's identity (zero when absent)"},
    {HDRKEY_MAP_CHANNELS, HDRKEY_TEXT, true, MAPDATA_ERR_KEY, "channel codes of the data"},
    {HDRKEY_MAP_ENTRY_OFFSET, HDRKEY_INT64, true, MAPDATA_ERR_KEY, "position of the first root block"},
    {HDRKEY_MAP_ENTRY_SIZE, HDRKEY_INT, true, MAPDATA_ERR_KEY, "size of the first root block"},
    {HDRKEY_MAP_MAXBLOCKSIZE, HDRKEY_INT, true, 0, "sizes the read buffers (0 when absent)"},
    {HDRKEY_MAP_UNITIO_CLSID, HDRKEY_GUID, true, MAPDATA_ERR_KEY, "class of the unit reader"},
    {HDRKEY_MAP_UNITIO_SOURCE, HDRKEY_TEXT, true, MAPDATA_ERR_KEY, "the unit reader's source name"},
    {HDRKEY_MAP_UNITIO_VERSION, HDRKEY_INT, true, 0, "a unit reader of a lower version refuses (-35)"},
    {HDRKEY_MAP_UNITDATA_CLSID, HDRKEY_GUID, true, MAPDATA_ERR_UNIT_CREATE, "class of the data unit"},
    {HDRKEY_MAP_UNITDATA_SOURCE, HDRKEY_TEXT, true, 0, "the data unit's source name (ignored)"},
    {HDRKEY_MAP_UNITDATA_VERSION, HDRKEY_INT, true, 0, "a data unit of a lower version refuses (-35)"},
    {HDRKEY_MAP_HEIGHT_SCALE, HDRKEY_DOUBLE, true, 0, "height scale (the height unit's exponent)"},
    {HDRKEY_MAP_HEIGHT_OFFSET, HDRKEY_DOUBLE, true, 0, "height offset in metres"},
    {HDRKEY_OLDFORMAT, HDRKEY_INT, false, 0, "1 marks an old-format database"},
    {HDRKEY_MAP_BLOCKBOXS, HDRKEY_INT, true, 0, "pool sizing"},
    {HDRKEY_MAP_OPTIMIZESIZE, HDRKEY_INT, true, 0, "1 hides engine type 1"},
    {HDRKEY_LAYERMANAGER, HDRKEY_BYTES, false, 0, "extra-data layer description"},
    {HDRKEY_GEOCOORDSYS, HDRKEY_TEXT, false, 0, "coordinate system text"},
    {HDRKEY_USERTAG, HDRKEY_TEXT, false, 0, "a free text of the database"},
    {HDRKEY_PMID, HDRKEY_BYTES, false, 0, "the tool's identifier of the database"},
};
// Counted here because the header declares the array without a bound, so sizeof works only where
// the rows are defined.
const int kHeaderKeyTableSize = static_cast<int>(sizeof kHeaderKeyTable / sizeof kHeaderKeyTable[0]);

namespace {

// Copies a text key into out (size bytes): false when missing or too long.
bool Text(CXMLNode* node, const char* path, char* out, size_t size) {
  char* value = nullptr;
  if (node->GetKey(path, &value) == 0 || value == nullptr) return false;
  const size_t n = std::strlen(value);
  // The terminator needs a byte too: a 32-byte field takes at most 31 characters. A longer text is
  // refused, not cut.
  if (n >= size) return false;
  std::memcpy(out, value, n + 1);
  return true;
}

// Copies a text key into out, cut to size - 1 characters.
bool TextCut(CXMLNode* node, const char* path, char* out, size_t size) {
  char* value = nullptr;
  if (node->GetKey(path, &value) == 0 || value == nullptr) return false;
  std::strncpy(out, value, size - 1);
  // strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
  out[size - 1] = '\0';
  return true;
}

// A numeric key: present and its text starting with a number.
bool Number(CXMLNode* node, const char* path, double* value) {
  char* text = nullptr;
  if (node->GetKey(path, &text) == 0 || text == nullptr) return false;
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  // from_chars accepts neither leading blanks nor a plus sign, so both are skipped before the
  // test.
  if (*p == '+') ++p;
  const char* end = p + std::strlen(p);
  double parsed = 0.0;
  // An unmoved pointer means that no number was found. Text after the number is tolerated: "12 m"
  // passes, "m 12" does not.
  if (std::from_chars(p, end, parsed).ptr == p) return false;
  // The parse above is only a test; the value handed out is the node's own conversion of the key.
  return node->GetKey(path, value) != 0;
}
bool Integer(CXMLNode* node, const char* path, int* value) {
  double d = 0.0;
  // The range is checked on the double before the key is read as an int. The comparison is negated
  // so that a NaN, which fails both tests, is refused as well.
  if (!Number(node, path, &d) || !(d >= -2147483648.0 && d <= 2147483647.0)) return false;
  *value = 0;
  node->GetKey(path, value);
  return true;
}

bool Identifier(CXMLNode* node, const char* path, GUID* value) {
  // Read into a local first, so a failed read leaves the caller's value as it was.
  GUID g{};
  if (node->GetKey(path, &g) == 0) return false;
  *value = g;
  return true;
}

// Lays the GUID out with its three integers low byte first, whatever the machine's byte order: a
// Data1 of 0x11223344 gives 44 33 22 11. Data4 is already bytes and is copied unchanged.
void GuidBytes(const GUID& g, unsigned char out[16]) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(g.Data1 >> (8 * i));
  for (int i = 0; i < 2; ++i) out[4 + i] = static_cast<unsigned char>(g.Data2 >> (8 * i));
  for (int i = 0; i < 2; ++i) out[6 + i] = static_cast<unsigned char>(g.Data3 >> (8 * i));
  std::memcpy(out + 8, g.Data4, 8);
}

}  // namespace

int ReadMapHeaderKeys(CXMLNode* root, tMapHeaderKeys* k) {
  if (root == nullptr || k == nullptr) return MAPDATA_ERR_KEY;
  *k = tMapHeaderKeys();
  char* text = nullptr;
  // The version is optional: when it is missing or empty, the check is skipped and hasVersion
  // stays false.
  if (root->GetKey(HDRKEY_VERSION, &text) && text != nullptr && text[0] != '\0') {
    k->hasVersion = true;
    root->GetKey(HDRKEY_VERSION, &k->version);
    // Negated so that a NaN is refused too; exactly 100.0 still opens.
    if (!(k->version <= HEADER_MAX_VERSION)) return MAPDATA_ERR_VERSION;
  }

  if (!Text(root, HDRKEY_GEOUNITS, k->units, sizeof k->units)) return MAPDATA_ERR_GEOCOORDS;
  if (!Number(root, HDRKEY_X1, &k->x1) || !Number(root, HDRKEY_Y1, &k->y1) || !Number(root, HDRKEY_X2, &k->x2) ||
      !Number(root, HDRKEY_Y2, &k->y2))
    return MAPDATA_ERR_GEOCOORDS;
  // Number lets texts such as "inf" and "nan" through, because from_chars parses them, so
  // finiteness needs its own test.
  if (!std::isfinite(k->x1) || !std::isfinite(k->y1) || !std::isfinite(k->x2) || !std::isfinite(k->y2))
    return MAPDATA_ERR_GEOCOORDS;

  if (!Integer(root, HDRKEY_MAXDEPTH, &k->maxDepth) || k->maxDepth < 1 || k->maxDepth > HEADER_MAX_DEPTH)
    return MAPDATA_ERR_KEY;
  if (!Number(root, HDRKEY_MPP, &k->mpp) || !std::isfinite(k->mpp) || !(k->mpp > 0.0)) return MAPDATA_ERR_KEY;
  if (!Integer(root, HDRKEY_MAPLISTCOUNT, &k->mapListCount) || k->mapListCount < 1) return MAPDATA_ERR_KEY;

  // Map keys are relative to this node, so the reads below go through map and no longer through
  // root.
  CXMLNode* map = root->GetNode("Header\\Map0");
  if (map == nullptr) return MAPDATA_ERR_KEY;
  if (!Integer(map, HDRKEY_MAP_ID, &k->id)) return MAPDATA_ERR_KEY;
  // An overlong name is cut, while the units and channel texts, read with Text, must fit whole.
  if (!TextCut(map, HDRKEY_MAP_NAME, k->mapName, sizeof k->mapName)) return MAPDATA_ERR_KEY;
  GUID handle{};
  // Optional: without a readable handle the 16 bytes stay zero.
  if (Identifier(map, HDRKEY_MAP_HANDLE, &handle)) GuidBytes(handle, k->mapHandle);
  if (!Text(map, HDRKEY_MAP_CHANNELS, k->channels, sizeof k->channels) || k->channels[0] == '\0')
    return MAPDATA_ERR_KEY;
  double offset = 0.0;
  // The double only proves that a number is present. It holds integers exactly only up to 2^53, so
  // the offset itself is read again as a 64-bit integer.
  if (!Number(map, HDRKEY_MAP_ENTRY_OFFSET, &offset)) return MAPDATA_ERR_KEY;
  map->GetKey(HDRKEY_MAP_ENTRY_OFFSET, &k->entryBlockOffset);
  if (k->entryBlockOffset < -1) return MAPDATA_ERR_KEY;
  if (!Integer(map, HDRKEY_MAP_ENTRY_SIZE, &k->entryBlockSize) || k->entryBlockSize < -1) return MAPDATA_ERR_KEY;
  // Looking for the node first separates an absent key, which leaves 0, from a present but invalid
  // one, which is an error.
  if (map->GetNode(HDRKEY_MAP_MAXBLOCKSIZE) != nullptr) {
    if (!Integer(map, HDRKEY_MAP_MAXBLOCKSIZE, &k->maxBlockSize) || k->maxBlockSize < 0 ||
        k->maxBlockSize > HEADER_MAX_BLOCK_SIZE)
      return MAPDATA_ERR_KEY;
  }
  if (!Identifier(map, HDRKEY_MAP_UNITIO_CLSID, &k->unitIOClsid)) return MAPDATA_ERR_KEY;
  if (!TextCut(map, HDRKEY_MAP_UNITIO_SOURCE, k->unitIOSource, sizeof k->unitIOSource)) return MAPDATA_ERR_KEY;

  // The optional keys.
  k->hasUnitIOVersion = Integer(map, HDRKEY_MAP_UNITIO_VERSION, &k->unitIOVersion);
  // The result is ignored on purpose: a missing class id stays zero here, and the opening fails
  // with -34 if no data unit can be created from it.
  Identifier(map, HDRKEY_MAP_UNITDATA_CLSID, &k->unitDataClsid);
  k->hasUnitDataVersion = Integer(map, HDRKEY_MAP_UNITDATA_VERSION, &k->unitDataVersion);
  if (map->GetNode("Extra") != nullptr) {
    k->hasExtra = true;
    map->GetKey(HDRKEY_MAP_HEIGHT_SCALE, &k->heightScale);
    map->GetKey(HDRKEY_MAP_HEIGHT_OFFSET, &k->heightOffset);
  }
  root->GetKey(HDRKEY_OLDFORMAT, &k->oldFormat);
  return 0;
}

int MapHeaderResult(int r) {
  if (r == 0) return 0;
  const uint32_t u = static_cast<uint32_t>(r);
  // Compared as unsigned, since the top bit makes these codes negative as int. The mask drops that
  // bit: 0x8000C351 leaves 50001 and gives -26, and 0x8000C44E leaves 50254 and gives -279.
  if (u >= 0x8000C351u && u <= 0x8000C44Eu) return 49975 - static_cast<int>(u & 0xFFFFFu);
  return MAPDATA_ERR_UNIT_SETUP;
}
