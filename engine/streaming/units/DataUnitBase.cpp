/*
 * Turns a map's header into a per-map record and manages the decoder state that both data units
 * use. The record lives with the client under ICMPARAM_MAP_BUFFER: Open builds and stores it,
 * Record looks it up for decoding, and Close takes it back and deletes it. SetClient has to come
 * before Open, which fails without a client. Changes to m_Block16 are made under m_Lock, because
 * one unit serves every map.
 */
#include "engine/streaming/units/DataUnitBase.h"

#include <cstdio>
#include <cstring>

#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/mpt/UnitGuids.h"
#include "wximpl/com/Guid.h"

namespace {

// The most map entries of a header that Open looks through: the count comes
// from the database's header, and 2^31 lookups of absent entries would freeze
// the viewer.
constexpr int kMaxMapsScanned = 4096;

}  // namespace

// m_QualityCache is declared before m_Block16, so its pointers are already null when m_Block16 is
// given the table.
CDataUnitBase::CDataUnitBase() : m_Block16(m_QualityCache) { InitializeCriticalSection(&m_Lock); }

CDataUnitBase::~CDataUnitBase() {
  DeleteCriticalSection(&m_Lock);
  for (MMXJpeg*& coder : m_QualityCache) {
    delete coder;
    coder = nullptr;
  }
}

HRESULT CDataUnitBase::QueryInterface(REFIID iid, void** object) {
  return AnswerInterface(iid, IID_IUnitData, static_cast<IUnitData*>(this), object);
}

int CDataUnitBase::SetClient(IUnknown* client, int) {
  m_pClient = static_cast<CBaseICacheManager*>(client);
  return 0;
}

double CDataUnitBase::PixelSize(double mpp, const char* units) {
  // An MPP of 0.5 gives 65,536 for "LatLongGlobe" and stays 0.5 for other or null units.
  return (units != nullptr && std::strcmp(units, "LatLongGlobe") == 0) ? mpp * 131072.0 : mpp;
}

tUnitMapRecord* CDataUnitBase::Record(int map) const {
  if (m_pClient == nullptr) return nullptr;
  return reinterpret_cast<tUnitMapRecord*>(m_pClient->GetICMParam(ICMPARAM_MAP_BUFFER, map));
}

int CDataUnitBase::Open(int map) {
  if (m_pClient == nullptr) return UNIT_FAIL;
  auto* header = reinterpret_cast<CHeader*>(m_pClient->GetICMParam(ICMPARAM_HEADER, map));
  EnterCriticalSection(&m_Lock);
  // The old unit sets no quality of its own, so it decodes with this one; the current unit
  // replaces it whenever channels carry a quality word.
  m_Block16.SetJpegQuality(75);
  LeaveCriticalSection(&m_Lock);
  CXMLNode* root = header != nullptr ? header->m_Tree.m_pRoot : nullptr;
  // Without a client or a header tree no record is made and no channel of the
  // map could be found: reported, since a 0 here would open a map that decodes nothing.
  if (root == nullptr) return UNIT_FAIL;

  // The parentheses zero the record, so a map whose id is not in the header's list keeps an empty
  // channel text and zero height values.
  auto* record = new tUnitMapRecord();
  record->nParam1 = IsCurrentUnit() ? 16 : 0;
  const int id = m_pClient->GetIdFromMapListIndex(map);
  int count = 0;
  root->GetKey("Header\\MapListCount", &count);
  if (count > kMaxMapsScanned) count = kMaxMapsScanned;
  char path[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(path, sizeof path, "Header\\Map%d", i);
    CXMLNode* node = root->GetNode(path);
    if (node == nullptr) continue;
    int mapId = 0;
    // Entries are matched by Id, not by position. The loop goes on after a match, so a later entry
    // with the same Id is applied over the earlier one.
    if (node->GetKey("Id", &mapId) == 0 || mapId != id) continue;
    char* channels = nullptr;
    if (node->GetKey("Channels", &channels) && channels != nullptr) {
      std::strncpy(record->szChannels, channels, sizeof record->szChannels - 1);
      record->szChannels[sizeof record->szChannels - 1] = '\0';
    }
    node->GetKey("Extra\\HeightScale", &record->dHeightScale);
    node->GetKey("Extra\\HeightOffset", &record->dHeightOffset);
    if (IsCurrentUnit()) {
      // Cleared first, so that a map of another class, or one without a CLSID, does not inherit
      // the flag from the map opened before it.
      m_nNoQualityWord = 0;
      GUID clsid{};
      if (node->GetKey("UnitData\\CLSID", &clsid) && IsEqualGUID(clsid, GuidMmxJpegUnitEx)) {
        m_nNoQualityWord = 1;
        record->nParam1 = 8;
      }
    }
  }
  double mpp = 0.0;
  root->GetKey("Header\\MPP", &mpp);
  char* units = nullptr;
  root->GetKey("Header\\GeoCoords\\GeoUnits", &units);
  record->dPixelSize = PixelSize(mpp, units);

  // A record left from an earlier Open of this entry is replaced.
  Close(map);
  m_pClient->SetICMParam(ICMPARAM_MAP_BUFFER, map, record);
  return 0;
}

int CDataUnitBase::Close(int map) {
  if (m_pClient == nullptr) return 0;
  auto* record = reinterpret_cast<tUnitMapRecord*>(m_pClient->GetICMParam(ICMPARAM_MAP_BUFFER, map));
  if (record != nullptr) {
    // The client's pointer is cleared before the record is freed, so a lookup never receives a
    // deleted record from it.
    m_pClient->SetICMParam(ICMPARAM_MAP_BUFFER, map, nullptr);
    delete record;
  }
  return 0;
}

int CDataUnitBase::SetParam(int id, int* value) {
  if (value == nullptr || (id != UNITDATA_PARAM_HEIGHT_SCALE && id != UNITDATA_PARAM_HEIGHT_OFFSET)) return 0;
  tUnitMapRecord* record =
      m_pClient != nullptr ? reinterpret_cast<tUnitMapRecord*>(m_pClient->GetICMParam(ICMPARAM_MAP_BUFFER, 0))
                           : nullptr;
  if (record == nullptr) return 0;
  double v;
  // The pointer is typed int* but leads to the eight bytes of a double; copying them avoids
  // alignment and aliasing trouble.
  std::memcpy(&v, value, sizeof v);
  EnterCriticalSection(&m_Lock);
  if (id == UNITDATA_PARAM_HEIGHT_SCALE) {
    record->dHeightScale = v;
  } else {
    record->dHeightOffset = v;
    // Only the offset passes the pair on to m_Block16, so the scale has to be set first; a scale
    // set later changes the record alone until the next offset.
    m_Block16.SetHeightForm(1, static_cast<float>(record->dHeightScale), static_cast<float>(record->dHeightOffset));
  }
  LeaveCriticalSection(&m_Lock);
  return 0;
}

int CDataUnitBase::GetParam(int id, int* value) {
  if (value == nullptr || m_pClient == nullptr) return UNIT_FAIL;
  if (id != UNITDATA_PARAM_CHANNEL_START) return 0;
  tUnitMapRecord* record = reinterpret_cast<tUnitMapRecord*>(m_pClient->GetICMParam(ICMPARAM_MAP_BUFFER, 0));
  if (record == nullptr) return UNIT_FAIL;
  *value = record->nParam1;
  return 0;
}

int CDataUnitBase::SupportFormat(int, int*) { return 0; }
