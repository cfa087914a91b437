// INetSource: what the block cache manager needs of the network unit reader
// for a server source, beyond the unit-reader interface (IUnitIO): the read
// threads' connections, the unit's last error, the server-list text and the
// thread that tells the server that this client leaves. The network side
// implements it and installs a provider; the manager asks the provider for
// one object per server source it opens and owns it.
//
// Without a provider a server source still opens (its unit reader does the
// transfers), and every connection counts as up.
#pragma once

#include "wximpl/base/Win32Types.h"

class CBaseICacheManager;

class INetSource {
 public:
  virtual ~INetSource() = default;

  // Connects the thread's client to the unit's server and sets the unit's
  // file name on it. 1 on success. 0 on failure: *managerError receives the
  // code the manager is to keep as its error code (0: none), and *stop is
  // set when the read threads are to stop.
  virtual int ConnectClient(int thread, int* managerError, int* stop) = 0;
  // 1 while the thread's client has a connection.
  virtual int IsConnected(int thread) = 0;
  // 1 when the thread's client is fully connected (state above 1, or
  // connected with a server text that holds an at sign).
  virtual int IsClientReady(int thread) = 0;
  // Aborts the transfer of the thread's client (from another thread).
  virtual void AbortTransfer(int thread) = 0;
  // The unit's last error.
  virtual void SetLastError(int code) = 0;
  // Clears the unit's last error and lets it replace a failed server.
  virtual void ResetError() = 0;
  // The server-list text the source was opened from (null and 0 when none).
  virtual void GetMps(char** text, int* length) = 0;
  // The error text of the first client that reports an error, or null.
  virtual const char* GetNetErrorString() = 0;
  // Starts the thread that disconnects this client from the server and
  // hands it to SetCloseNetThread (BlockCacheManager.h) with a function that
  // aborts its transfer. The thread owns everything it uses.
  virtual void StartCloseThread() = 0;
};

// Makes the network side of a server source opened by `manager`; null when
// it cannot. The manager deletes the object when it goes.
typedef INetSource* (*NetSourceProvider)(CBaseICacheManager* manager);
void SetNetSourceProvider(NetSourceProvider provider);
NetSourceProvider GetNetSourceProvider();
