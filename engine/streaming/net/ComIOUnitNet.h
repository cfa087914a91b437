// CComIOUnitNet: the network unit reader as the streaming engine sees it, an
// IUnitIO object of the unit factory (class GuidIOUnitNet) that forwards to
// its CIOUnitNet.
#pragma once

#include <memory>

#include "engine/streaming/mpt/IUnitIO.h"
#include "engine/streaming/net/IOUnitNet.h"
#include "wximpl/com/LightObject.h"

class CComIOUnitNet : public IUnitIO, public CLightObject {
 public:
  CComIOUnitNet();
  ~CComIOUnitNet() override;

  HRESULT QueryInterface(REFIID iid, void** object) override;

  // Non-zero results of the inner reader become 0x80000000 for GetVersionIO,
  // OpenIO, CloseIO, ConnectIO, DisconnectIO, GetUnitIO and
  // PrepareStreamIO; GetBlockIO and GetHeaderIO pass theirs through.
  int SetClientIO(IUnknown* client, int thread) override;
  int GetVersionIO(int* version) override;
  int OpenIO(const tDatabaseName& name, int map) override;
  int CloseIO(const char* name, int map) override;
  int ConnectIO(const char* name, int map, int thread) override;
  int DisconnectIO(const char* name, int map, int thread) override;
  int GetBlockIO(int thread, int map) override;
  // *header receives the new CHeader (as IUnknown*; the caller owns it).
  int GetHeaderIO(const tDatabaseName& name, int thread, int map, IUnknown* reserved, IUnknown** header) override;
  int GetUnitIO(REFGUID id, const char* name, char* out, int a, int b) override;
  int PrepareStreamIO(int thread, int map) override;
  // 2000: abort the connection of thread *value (nothing for a null value);
  // 2001: abort every connection. Returns 0.
  int SetParamIO(int id, int* value) override;
  int GetParamIO(int id, int* value) override;  // 0

  CIOUnitNet& Unit() { return *m_pUnit; }

 private:
  std::unique_ptr<CIOUnitNet> m_pUnit;
};

// Registers the network unit reader with the unit factory (GuidIOUnitNet).
void RegisterNetUnitIO();
// The inner reader of the factory's current network unit ("pUnitNet"), or
// null when none was created.
CIOUnitNet* GetUnitNet();
