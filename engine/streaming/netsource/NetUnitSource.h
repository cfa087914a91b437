// CNetUnitSource: the network side of a server source for the block cache
// manager (INetSource), over the factory's network unit reader (GetUnitNet):
// connecting a read thread's connection to the unit's server, the
// connection states, aborting a transfer, the unit's last error, and the
// thread that tells the server that this client leaves.
//
// InstallNetUnitSource makes the manager use it for every server source it
// opens. MPTOpen installs it, with RegisterNetUnitIO, for a server name once
// the host has installed the process's network interface (SetMptNetInterface).
#pragma once

#include <mutex>
#include <string>

#include "engine/streaming/cachemanager/NetSource.h"

class CIOUnitNet;

class CNetUnitSource : public INetSource {
 public:
  CNetUnitSource() = default;

  int ConnectClient(int thread, int* managerError, int* stop) override;
  int IsConnected(int thread) override;
  int IsClientReady(int thread) override;
  void AbortTransfer(int thread) override;
  void SetLastError(int code) override;
  void ResetError() override;
  void GetMps(char** text, int* length) override;
  const char* GetNetErrorString() override;
  void StartCloseThread() override;

 private:
  std::mutex m_ErrorLock;  // guards m_ErrorText (read threads and the render thread ask)
  std::string m_ErrorText;
};

// Makes the block cache manager use CNetUnitSource for server sources.
void InstallNetUnitSource();
