// CComUnitIOLocal: the unit reader of terrain databases in local files.
//
// The map data opens each unit file through it and reads the header from it;
// the block read thread reads blocks through it straight into its buffer.
// Blocks of current databases are stored as a BIGBOX record, the side data
// and the block data; blocks of old-format databases (client parameter 1002
// non-zero) as a DISKDATA record followed by the block data.
//
// The open file of each map lives in the client as parameter 10002 of the
// map: an IOFileSplit opened for reading as one part. The reader's only
// state is the client.
//
// Every length taken from the file (side-data length, block length, data
// size, old-format data length) is checked against the room left in the
// thread's buffer before anything is read, so a corrupt file can never make
// a read run past the buffer.
#pragma once

#include <mutex>
#include <shared_mutex>

#include "engine/streaming/mpt/BaseICacheManager.h"
#include "engine/streaming/mpt/IUnitIO.h"
#include "wximpl/com/LightObject.h"

// The result of every failure of the reader.
constexpr int UNITIO_LOCAL_FAIL = static_cast<int>(0x80000000u);
// The version the reader reports.
constexpr int UNITIO_LOCAL_VERSION = 100;
// Where an old-format record is read to in a thread's buffer.
constexpr int UNITIO_LOCAL_OLD_RECORD_POS = 32;

class CComUnitIOLocal : public IUnitIO, public CLightObject {
 public:
  CComUnitIOLocal() = default;
  ~CComUnitIOLocal() override = default;

  // The factory's creator: the new object is also pCIOUnitLocal.
  static CLightObject* Create();

  // Answers IID_IUnitIO.
  HRESULT QueryInterface(REFIID iid, void** object) override;

  // Keeps the client (a CBaseICacheManager). 0.
  int SetClientIO(IUnknown* client, int thread) override;
  // 100. 0.
  int GetVersionIO(int* version) override;
  // Opens the unit file for reading and hands it to the client as parameter
  // 10002 of the map (an open file of that map is closed first). 0, or
  // 0x80000000 when the file cannot be opened or there is no client.
  int OpenIO(const tDatabaseName& name, int map) override;
  // Closes and destroys the map's file, when there is one, and sets the
  // parameter to null. 0.
  int CloseIO(const char* path, int map) override;
  int ConnectIO(const char* name, int map, int thread) override;     // 0
  int DisconnectIO(const char* name, int map, int thread) override;  // 0
  // Reads the block of the thread's record (see the source for the record
  // forms). 0, or 0x80000000 when map is -1, the map has no file, a length
  // does not fit the buffer, or a seek or read fails.
  int GetBlockIO(int thread, int map) override;
  // 0 without reading when the client already holds the map's header
  // (parameter 10006); otherwise a new CHeader read from path in *header, or
  // 0x80000000 when it cannot be read.
  int GetHeaderIO(const tDatabaseName& name, int thread, int map, IUnknown* reserved, IUnknown** header) override;
  int GetUnitIO(REFGUID id, const char* name, char* out, int a, int b) override;  // 0
  // Old-format records whose packed flag is 0: converts the DISKDATA at
  // offset 32 of the buffer into the in-memory record and side data; a data
  // length of 0 (or a record that does not fit what was read) gives
  // 0x80000000; a data size of 0 or -1 becomes the box's length plus 96.
  // Current records: 0.
  int PrepareStreamIO(int thread, int map) override;
  int SetParamIO(int id, int* value) override;  // 0
  int GetParamIO(int id, int* value) override;  // 0

  CBaseICacheManager* GetClient() const { return m_pClient; }

 private:
  CBaseICacheManager* m_pClient = nullptr;
  // Keeps a map's file open while blocks are read from it: reads share it
  // (they read at their own positions and never wait for one another),
  // opening and closing hold it alone.
  std::shared_mutex m_ReadLock;
};

// Registers the local unit reader with the unit factory (GuidIOUnitLocal).
// Calling it again changes nothing.
void RegisterLocalUnitIO();
