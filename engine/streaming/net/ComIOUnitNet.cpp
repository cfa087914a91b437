/*
 * Adapts the network reader to the IUnitIO interface that the unit factory hands out: calls go to
 * the owned CIOUnitNet, and most non-zero results are flattened into one failure code, while block
 * and header results keep their detail. RegisterNetUnitIO installs a creator that also publishes
 * the new object and its inner reader in the process-wide pointers, which GetUnitNet reads. It has
 * to run before CreateLightObject can make this class.
 */
#include "engine/streaming/net/ComIOUnitNet.h"

#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/mpt/UnitFactory.h"
#include "engine/streaming/mpt/UnitGuids.h"

namespace {

int Flatten(int result) { return result != 0 ? UNITNET_FAIL : 0; }

}  // namespace

CComIOUnitNet::CComIOUnitNet() : m_pUnit(new CIOUnitNet()) {}

CComIOUnitNet::~CComIOUnitNet() = default;

HRESULT CComIOUnitNet::QueryInterface(REFIID iid, void** object) {
  return AnswerInterface(iid, IID_IUnitIO, static_cast<IUnitIO*>(this), object);
}

int CComIOUnitNet::SetClientIO(IUnknown* client, int thread) { return m_pUnit->SetClientIO(client, thread); }
int CComIOUnitNet::GetVersionIO(int* version) { return Flatten(m_pUnit->GetVersionIO(version)); }
// A name record, not text: read again here, a text could name another source than the map list checked.
int CComIOUnitNet::OpenIO(const tDatabaseName& name, int map) { return Flatten(m_pUnit->OpenIO(name, map)); }
int CComIOUnitNet::CloseIO(const char* name, int map) { return Flatten(m_pUnit->CloseIO(name, map)); }
int CComIOUnitNet::ConnectIO(const char* name, int map, int thread) {
  return Flatten(m_pUnit->ConnectIO(name, map, thread));
}
int CComIOUnitNet::DisconnectIO(const char* name, int map, int thread) {
  return Flatten(m_pUnit->DisconnectIO(name, map, thread));
}
int CComIOUnitNet::GetBlockIO(int thread, int map) { return m_pUnit->GetBlockIO(thread, map); }

// The name record as in OpenIO.
int CComIOUnitNet::GetHeaderIO(const tDatabaseName& name, int thread, int map, IUnknown* reserved, IUnknown** header) {
  CHeader* made = nullptr;
  const int rc = m_pUnit->GetHeaderIO(name, thread, map, reserved, &made);
  // The inner reader gives up ownership of the new header. A caller without an out pointer could
  // not free it, so it is deleted here; after a failure made is null and the delete does nothing.
  if (header != nullptr) {
    *header = made;
  } else {
    delete made;
  }
  return rc;
}

int CComIOUnitNet::GetUnitIO(REFGUID id, const char* name, char* out, int a, int b) {
  GUID copy = id;
  return Flatten(m_pUnit->GetUnitIO(&copy, name, out, a, b));
}

int CComIOUnitNet::PrepareStreamIO(int thread, int map) { return Flatten(m_pUnit->PrepareStreamIO(thread, map)); }

// Ids other than the two abort requests have no effect and also give 0.
int CComIOUnitNet::SetParamIO(int id, int* value) {
  if (id == UNITNET_PARAM_ABORT_THREAD) {
    if (value != nullptr) m_pUnit->AbortThread(*value);
  } else if (id == UNITNET_PARAM_ABORT_ALL) {
    m_pUnit->AbortAll();
  }
  return 0;
}

int CComIOUnitNet::GetParamIO(int, int*) { return 0; }

void RegisterNetUnitIO() {
  RegisterLightObjectClass(GuidIOUnitNet, []() -> CLightObject* {
    // pUnitNet points into the object made here, so it is valid only while the factory keeps that
    // object.
    auto* made = new CComIOUnitNet();
    pCIOUnitNet = made;
    pUnitNet = &made->Unit();
    return made;
  });
}

CIOUnitNet* GetUnitNet() { return pUnitNet; }
