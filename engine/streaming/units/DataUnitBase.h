// CDataUnitBase: what the two data units share: the client, the lock that
// serialises decoding, the unit's Block16 with its quality cache of 101
// coders (owned; deleted with the unit), and the per-map records.
#pragma once

#include <atomic>

#include "engine/streaming/codec/Block16.h"
#include "engine/streaming/mpt/BaseICacheManager.h"
#include "engine/streaming/units/IUnitData.h"
#include "wximpl/com/LightObject.h"
#include "wximpl/sync/CriticalSection.h"

class CDataUnitBase : public IUnitData, public CLightObject {
 public:
  CDataUnitBase();
  ~CDataUnitBase() override;

  // Answers IID_IUnitData.
  HRESULT QueryInterface(REFIID iid, void** object) override;

  int SetClient(IUnknown* client, int thread) override;
  int Open(int map) override;
  int Close(int map) override;
  // Ids 2 and 3 (doubles, map 0's record); 3 also turns float heights on
  // with map 0's scale and offset. Other ids do nothing. 0.
  int SetParam(int id, int* value) override;
  int GetParam(int id, int* value) override;
  int SupportFormat(int format, int* value) override;

  // The record of a map (null when the map was not opened).
  tUnitMapRecord* Record(int map) const;

  // Pixel size of a database: MPP, times 131,072 (2 to the power of log2 of
  // kMetresPerDegree rounded, 17) when the units are exactly "LatLongGlobe".
  static double PixelSize(double mpp, const char* units);

 protected:
  // Whether this is the current unit (reads the class of each map's data
  // unit and keeps the no-quality-word flag) or the old one.
  virtual bool IsCurrentUnit() const = 0;

  CBaseICacheManager* m_pClient = nullptr;
  CRITICAL_SECTION m_Lock = nullptr;
  // 1 when channels carry no quality word (maps of class GuidMmxJpegUnitEx);
  // set by the map opened last.
  std::atomic<int> m_nNoQualityWord{0};
  MMXJpeg* m_QualityCache[Block16::kQualityCount] = {};
  Block16 m_Block16;
};
