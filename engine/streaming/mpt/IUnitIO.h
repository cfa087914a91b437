// IUnitIO: a unit reader, which delivers a map's header and block bytes
// from a local file or a streaming server. A unit object is shared by every
// read thread of every map: the thread and map numbers passed with each call
// select the state inside it. Every operation returns 0 for success unless
// said otherwise.
#pragma once

#include "engine/streaming/dbname/DatabaseName.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/com/IUnknown.h"

// SetParamIO id: abort the header transfer of the thread *value.
constexpr int UNITIO_PARAM_ABORT_HEADER = 2000;

class IUnitIO : public IUnknown {
 public:
  virtual ~IUnitIO() = default;

  // The cache manager to work for (a CBaseICacheManager) and the read
  // thread (connection) to use.
  virtual int SetClientIO(IUnknown* client, int thread) = 0;
  // The unit's version, compared with the header's "UnitIO\Version".
  virtual int GetVersionIO(int* version) = 0;
  // Opens the source of a map list entry, by its name taken apart once
  // where it entered the engine.
  virtual int OpenIO(const tDatabaseName& name, int map) = 0;
  // Closes it; a null name closes the map's source.
  virtual int CloseIO(const char* name, int map) = 0;
  virtual int ConnectIO(const char* name, int map, int thread) = 0;
  virtual int DisconnectIO(const char* name, int map, int thread) = 0;
  // Reads the block described in the thread's record into the record's
  // data buffer; 0 or an error code.
  virtual int GetBlockIO(int thread, int map) = 0;
  // Obtains the map's header: *header receives a CHeader (passed as
  // IUnknown*; the receiver casts it back and owns it). reserved is null.
  virtual int GetHeaderIO(const tDatabaseName& name, int thread, int map, IUnknown* reserved, IUnknown** header) = 0;
  // The name of another unit of the database.
  virtual int GetUnitIO(REFGUID id, const char* name, char* out, int a, int b) = 0;
  // Prepares the thread's block data for copying; 0 = ready.
  virtual int PrepareStreamIO(int thread, int map) = 0;
  virtual int SetParamIO(int id, int* value) = 0;
  virtual int GetParamIO(int id, int* value) = 0;
};
