/*
 * Answers the block cache manager's network questions by passing them to the current network unit
 * and to the connection that belongs to the given read thread. The unit is fetched anew in every
 * call and may be null, as may a thread's connection; the methods then report failure or do
 * nothing. Apart from the last error text, the object keeps no state of its own.
 */
#include "engine/streaming/netsource/NetUnitSource.h"

#include <cstring>

#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/dbname/DatabaseName.h"
#include "engine/streaming/net/ComIOUnitNet.h"
#include "engine/streaming/net/IOUnitNet.h"
#include "engine/streaming/netsource/CloseNetThread.h"

// Returns 1 only when both steps succeed: connecting to the server, then naming the map. A failed
// connect is reported through managerError and the unit's last result; a refused map name never
// reaches managerError.
int CNetUnitSource::ConnectClient(int thread, int* managerError, int* stop) {
  CIOUnitNet* unit = GetUnitNet();
  CMptNetClient* client = unit != nullptr ? unit->GetClient(thread) : nullptr;
  if (client == nullptr) {
    // No connection for this thread: the thread cannot read.
    if (managerError != nullptr) *managerError = BCM_ERR_READ;
    return 0;
  }
  int rc = client->Connect(unit->GetServerText().c_str());
  if (rc != 0) {
    if (managerError != nullptr) *managerError = rc;
    unit->SetLastResult(rc);
    return 0;
  }
  rc = client->SetFileName(unit->GetMapName());
  if (rc == 0) return 1;
  unit->SetLastResult(rc);
  client->Cleanup();
  // With -1 the caller is told to stop, and the result stored just above is put back to 0, so it
  // does not remain as the unit's error. Other codes stay stored and leave stop alone.
  if (rc == -1) {
    if (stop != nullptr) *stop = 1;
    unit->SetLastResult(0);
  }
  return 0;
}

int CNetUnitSource::IsConnected(int thread) {
  CIOUnitNet* unit = GetUnitNet();
  CMptNetClient* client = unit != nullptr ? unit->GetClient(thread) : nullptr;
  // Relies on the order of the state values: everything above MPTNET_CLOSED counts as connected.
  return client != nullptr && client->GetState() > MPTNET_CLOSED ? 1 : 0;
}

int CNetUnitSource::IsClientReady(int thread) {
  CIOUnitNet* unit = GetUnitNet();
  CMptNetClient* client = unit != nullptr ? unit->GetClient(thread) : nullptr;
  if (client == nullptr) return 0;
  const int state = client->GetState();
  if (state > MPTNET_CONNECTED) return 1;
  // Connected with a server text that still names a server list (no server
  // chosen from it yet) counts as ready too.
  return state == MPTNET_CONNECTED && IsServerName(unit->GetServerText().c_str()) ? 1 : 0;
}

void CNetUnitSource::AbortTransfer(int thread) {
  if (CIOUnitNet* unit = GetUnitNet()) unit->AbortThread(thread);
}

void CNetUnitSource::SetLastError(int code) {
  if (CIOUnitNet* unit = GetUnitNet()) unit->SetLastResult(code);
}

void CNetUnitSource::ResetError() {
  CIOUnitNet* unit = GetUnitNet();
  if (unit == nullptr) return;
  // The old error is cleared before the unit checks whether to replace its server.
  unit->SetLastResult(0);
  unit->CheckReplaceServer();
}

void CNetUnitSource::GetMps(char** text, int* length) {
  // Cleared first, so a caller gets null and 0 when there is no unit.
  if (text != nullptr) *text = nullptr;
  if (length != nullptr) *length = 0;
  if (CIOUnitNet* unit = GetUnitNet()) unit->GetMps(text, length);
}

// Reports the first connection, in thread order, that has an error; null when none has.
const char* CNetUnitSource::GetNetErrorString() {
  CIOUnitNet* unit = GetUnitNet();
  if (unit == nullptr) return nullptr;
  const int count = unit->GetClientCount();
  for (int t = 0; t < count; ++t) {
    CMptNetClient* client = unit->GetClient(t);
    if (client == nullptr || client->GetError() == 0) continue;
    std::lock_guard<std::mutex> lock(m_ErrorLock);
    // Copied into the member so that the returned pointer outlives this call.
    m_ErrorText = client->GetErrorText();
    return m_ErrorText.c_str();
  }
  return nullptr;
}

void CNetUnitSource::StartCloseThread() {
  CIOUnitNet* unit = GetUnitNet();
  CMptNetClient* client = unit != nullptr ? unit->GetClient(0) : nullptr;
  if (client == nullptr) return;
  // Connection 0 supplies the address. The values go into a text, so the close thread needs
  // neither this unit nor its connections afterwards.
  const std::string text =
      MakeCloseNetText(client->GetHost(), client->IsSecure(), client->GetPort(), CMptNetClient::m_DBUserID.load());
  StartCloseNetThread(text);
}

void InstallNetUnitSource() {
  // Each call of the provider makes a new object, which nothing here keeps or deletes.
  SetNetSourceProvider([](CBaseICacheManager*) -> INetSource* { return new CNetUnitSource(); });
}
