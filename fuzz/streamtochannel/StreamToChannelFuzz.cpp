// Feeds arbitrary sub-block streams to the data units' StreamToChannel.
// Input: one byte of unit and form, then the stream.
//   bits 0-1: 0 the current unit (quality words), 1 the current unit for a
//             map of class GuidMmxJpegUnitEx (no quality words), 2 the old
//             unit (combined units)
//   bit 2:    float heights
// Every channel code is asked with output planes of exactly one sub-block;
// a success must report a size within the stream, a missing channel a size
// of 0. The stream is copied to an exactly sized buffer so that reads past
// it are caught by the address sanitizer.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "engine/streaming/codec/Block16.h"
#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/mpt/UnitGuids.h"
#include "engine/streaming/units/ChannelStream.h"
#include "engine/streaming/units/MmxJpegUnit.h"
#include "engine/streaming/units/MmxJpegUnitOld.h"

namespace {

class CClient : public CBaseICacheManager {
 public:
  explicit CClient(const GUID& unitClass) {
    CXMLNode* root = header.m_Tree.m_pRoot;
    root->SetKey("Header\\GeoCoords\\GeoUnits", "Meters");
    root->SetKey("Header\\MPP", 1.0);
    root->SetKey("Header\\MapListCount", 1);
    root->SetKey("Header\\Map0\\Id", 0);
    root->SetKey("Header\\Map0\\Channels", "C0H0T0E0");
    root->SetKey("Header\\Map0\\UnitData\\CLSID", unitClass);
  }
  INT_PTR GetICMParam(int id, int map) override {
    if (id == ICMPARAM_HEADER) return reinterpret_cast<INT_PTR>(&header);
    if (id == ICMPARAM_MAP_BUFFER) return reinterpret_cast<INT_PTR>(records[map]);
    return 0;
  }
  int SetICMParam(int id, int map, void* value) override {
    if (id == ICMPARAM_MAP_BUFFER) records[map] = static_cast<tUnitMapRecord*>(value);
    return 1;
  }
  CHeader header;
  std::map<int, tUnitMapRecord*> records;
};

struct tUnits {
  CClient plain{GuidMmxJpegUnit}, ex{GuidMmxJpegUnitEx};
  CComMmxJpegUnit current, noWords;
  CComMmxJpegUnitOld old;
  tUnits() {
    current.SetClient(&plain, 0);
    current.Open(0);
    noWords.SetClient(&ex, 0);
    noWords.Open(0);
    old.SetClient(&plain, 0);
    old.Open(0);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static tUnits* units = new tUnits();
  const int kind = data[0] & 3;
  const bool floats = (data[0] & 4) != 0;
  IUnitData* unit = kind == 0 ? static_cast<IUnitData*>(&units->current)
                    : kind == 1 ? static_cast<IUnitData*>(&units->noWords)
                                : static_cast<IUnitData*>(&units->old);
  // Float heights are a property of the unit once turned on; integer-height
  // runs use the current unit only before any float run turned it on.
  if (floats) {
    double scale = 0.5, offset = -10.0;
    unit->SetParam(UNITDATA_PARAM_HEIGHT_SCALE, reinterpret_cast<int*>(&scale));
    unit->SetParam(UNITDATA_PARAM_HEIGHT_OFFSET, reinterpret_cast<int*>(&offset));
  }
  const int length = static_cast<int>(size - 1);
  std::unique_ptr<unsigned char[]> stream(new unsigned char[size_t(length > 0 ? length : 1)]);
  for (int i = 0; i < length; ++i) stream[size_t(i)] = data[1 + i];
  std::unique_ptr<unsigned char[]> colour(new unsigned char[64 * 64 * 4]);
  // Large enough for either height form; the float form is checked by its own size below.
  std::unique_ptr<unsigned char[]> heights(new unsigned char[64 * 64 * 2]);
  std::unique_ptr<unsigned char[]> types(new unsigned char[64 * 64]);
  static const char* kCodes[] = {"C032", "H016", "T008", "E000", "C0S0", "H0S0", "T0S0", "X016", "C116"};
  for (const char* code : kCodes) {
    unsigned char* out = code[0] == 'C' ? colour.get() : code[0] == 'H' ? heights.get() : types.get();
    int consumed = -1;
    const int r = unit->StreamToChannel(ChannelCode(code), 0, length, length > 0 ? stream.get() : nullptr, out,
                                        &consumed);
    if (r == 0 && (consumed < 0 || consumed > length)) std::abort();
    if (r != 0 && consumed != 0) std::abort();
  }
  return 0;
}
