// Test doubles around the map data: a cache manager that answers the map
// parameters from a CMapData (as the block cache manager does), and a local
// unit reader that reads headers and blocks of database files, with knobs to
// make it fail, wait or report another version.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "engine/streaming/mapdata/MapData.h"
#include "engine/streaming/mpt/BaseICacheManager.h"
#include "engine/streaming/mpt/IUnitIO.h"
#include "wximpl/com/LightObject.h"

namespace orvtest {

class CMapDataManager : public CBaseICacheManager {
 public:
  static constexpr int kBufferSize = 409600;

  explicit CMapDataManager(CMapData* data);
  INT_PTR GetICMParam(int id, int map) override;
  int SetICMParam(int id, int map, void* value) override;
  int GetReadThreadNum() override { return 1; }
  tReadThreadData* GetReadThreadData(int thread) override;
  int GetMapListIndexFromId(int id, int from) override;
  int GetIdFromMapListIndex(int index) override;

  CMapData* m_pData;
  tReadThreadData m_Thread;
  std::vector<unsigned char> m_Buffer;
};

// What the test reader does; shared by every object of the class.
struct tTestUnitKnobs {
  std::atomic<int> headerResult{0};      // non-zero: GetHeaderIO returns it (no header)
  std::atomic<int> waitForAbort{0};      // 1: GetHeaderIO waits until SetParamIO(2000) or 10 s
  std::atomic<int> aborted{0};           // set by SetParamIO(2000)
  std::atomic<int> stopped{0};           // set when the waiting GetHeaderIO was asked to stop (thread stop)
  std::atomic<int> ignoreAbort{0};       // 1: SetParamIO(2000) is not heeded (the wait ends only when the thread is stopped)
  std::atomic<int> version{100};         // GetVersionIO
  std::atomic<int> openResult{0};        // OpenIO's result when the file opens
  std::string headerText;                // non-empty: the header is parsed from this text instead of the file
};
tTestUnitKnobs& TestUnitKnobs();
void ResetTestUnitKnobs();

// The test's local unit reader (registered for GuidIOUnitLocal).
class CTestLocalUnit : public IUnitIO, public CLightObject {
 public:
  static CLightObject* Create() { return new CTestLocalUnit; }
  HRESULT QueryInterface(REFIID iid, void** object) override;
  int SetClientIO(IUnknown* client, int thread) override;
  int GetVersionIO(int* version) override;
  int OpenIO(const tDatabaseName& name, int map) override;
  int CloseIO(const char* name, int map) override;
  int ConnectIO(const char*, int, int) override { return 0; }
  int DisconnectIO(const char*, int, int) override { return 0; }
  // Reads the block of the thread's link: size bytes (or, with size -1, the
  // BIGBOX and then side data and data) into the buffer; the box is read
  // into the record and the read position is 96; nDataSize = bytes read.
  int GetBlockIO(int thread, int map) override;
  int GetHeaderIO(const tDatabaseName& name, int thread, int map, IUnknown* reserved, IUnknown** header) override;
  int GetUnitIO(REFGUID, const char*, char*, int, int) override { return 0; }
  int PrepareStreamIO(int, int) override { return 0; }
  int SetParamIO(int id, int* value) override;
  int GetParamIO(int, int*) override { return 0; }

 private:
  CBaseICacheManager* m_pClient = nullptr;
};

// Registers the test reader and the data units; resets the knobs and the
// factory's objects.
void RegisterTestUnits();

}  // namespace orvtest
