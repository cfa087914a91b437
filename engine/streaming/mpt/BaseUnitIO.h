// CBaseUnitIO: a base class with default answers for units written directly
// against it (the network unit). Its operations are its own, in this order;
// a unit that overrides nothing refuses to open and read (-1) and is never
// ready to stream (1).
#pragma once

#include "engine/streaming/dbname/DatabaseName.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/com/IUnknown.h"

class CBaseUnitIO {
 public:
  CBaseUnitIO() = default;
  virtual ~CBaseUnitIO() = default;

  virtual int GetVersionIO();                                              // 0
  virtual int GetUnitIO(GUID* id, const char* name, char* out, int a, int b);  // -1
  virtual int GetHeaderIO(const tDatabaseName& name, int thread, int map, IUnknown* reserved);  // 0
  virtual int GetBlockIO(int thread, int map);                             // -1
  virtual int DisconnectIO(const char* name, int map, int thread);         // -1
  virtual int ConnectIO(const char* name, int map, int thread);            // -1
  virtual int CloseIO(const char* name, int map);                          // -1
  virtual int OpenIO(const tDatabaseName& name, int map);                  // -1
  virtual int SetClientIO(IUnknown* client, int thread);                   // -1
  virtual int PrepareStreamIO(int thread, int map);                        // 1
  virtual int SetParamIO(int id, int* value);                              // 0
  virtual int GetParamIO(int id, int* value);                              // 0
};
