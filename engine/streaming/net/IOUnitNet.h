// CIOUnitNet: the unit reader of a terrain database on a streaming server.
// It understands the network database names, fetches and installs the
// header (choosing servers from a server list when the name gives one), and
// fetches blocks or some of their sub-blocks into the read threads' buffers,
// one server connection (CMptNetClient) per read thread.
//
// Database names:
//   "serverlist@LOCATION"  the servers and the map name come from the server
//                          list at LOCATION, read during the header request;
//   "PATH@SERVER"          PATH on SERVER ("host[$][:port]", '$' = secure);
//   "NAME.mps@SERVER"      the server delivers a description (the Mps text)
//                          whose first quoted value after '=' names the map.
//
// Threads: GetHeaderIO runs on the map data's header thread; GetBlockIO and
// PrepareStreamIO on the read thread whose index they get, each using only
// that thread's connection and record; SetParamIO (abort) and Destroy on the
// thread that closes the database. The connection array is replaced only
// during the header request, under a lock that aborts also take.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "engine/streaming/mpt/BaseICacheManager.h"
#include "engine/streaming/mpt/BaseUnitIO.h"
#include "engine/streaming/net/MptNetClient.h"
#include "engine/streaming/net/ServerSelector.h"

class CHeader;

// SetParamIO ids of the network unit.
constexpr int UNITNET_PARAM_ABORT_THREAD = 2000;  // abort the connection of thread *value
constexpr int UNITNET_PARAM_ABORT_ALL = 2001;     // abort every connection

// The connection count a header asks for is clamped to this range.
constexpr int UNITNET_MIN_THREADS = 3;
constexpr int UNITNET_MAX_THREADS = 8;

// The unit reader's result for any failure.
constexpr int UNITNET_FAIL = static_cast<int>(0x80000000u);

class CIOUnitNet : public CBaseUnitIO {
 public:
  static constexpr int kTextSize = 1024;

  CIOUnitNet();
  ~CIOUnitNet() override;  // Destroy()
  CIOUnitNet(const CIOUnitNet&) = delete;
  CIOUnitNet& operator=(const CIOUnitNet&) = delete;

  // Empties every member: no connections, texts empty, no Mps text, no client.
  void Init();
  // Closes every connection's transfer and destroys the connections.
  void Destroy();

  // --- CBaseUnitIO ---
  using CBaseUnitIO::GetHeaderIO;
  using CBaseUnitIO::GetVersionIO;
  int GetUnitIO(GUID* id, const char* name, char* out, int a, int b) override;  // 0
  int GetBlockIO(int thread, int map) override;
  int DisconnectIO(const char* name, int map, int thread) override;  // 0
  int ConnectIO(const char* name, int map, int thread) override;     // 0
  int CloseIO(const char* name, int map) override;                   // 0
  // Takes the server and the database path from the name and creates as
  // many connections as the client has read threads. 0.
  int OpenIO(const tDatabaseName& name, int map) override;
  // Keeps the client (a CBaseICacheManager). 0.
  int SetClientIO(IUnknown* client, int thread) override;
  int PrepareStreamIO(int thread, int map) override;

  // Fetches and installs the header: 0, UNITNET_FAIL, or the server's error
  // code with the top bit set. *header receives a new CHeader (the caller
  // owns it).
  int GetHeaderIO(const tDatabaseName& name, int thread, int map, IUnknown* reserved, CHeader** header);
  // 100. Returns 0.
  int GetVersionIO(int* version);

  // Aborts the connection of one thread (and the header's connection while
  // a header request runs), or every connection.
  void AbortThread(int thread);
  void AbortAll();

  // Replaces a failing server from the server list once every read thread's
  // fetch has failed.
  void CheckReplaceServer();

  // Converts the old-format block at offset 32 of the thread's buffer into
  // the in-memory record and side data. 0, or -1 when the record does not
  // fit the bytes fetched.
  int ConvertToBigBox(int thread);

  // --- what the block cache manager reads ---
  int GetClientCount() const;
  // The connection of a read thread (null when there is none). Valid until
  // the next header request or Destroy.
  CMptNetClient* GetClient(int thread);
  int GetLastResult() const { return m_nLastResult.load(); }
  void SetLastResult(int result) { m_nLastResult = result; }
  // The server the read threads connect to (a copy: it may change while they run).
  std::string GetServerText() const;
  const char* GetMapName() const { return m_szMapName; }
  // The Mps text (null and 0 when none).
  void GetMps(char** text, int* length) const;
  int IsMpsForm() const { return m_nMpsForm; }
  CServerSelector& GetSelector() { return m_Selector; }

 private:
  struct tHeaderState;

  void MakeClients(int count);
  int GetSingleHeader(const char* path, const char* server, int thread, int map, IUnknown* reserved,
                      CHeader** header, tHeaderState* state);
  int MPSGetBuffer(const char* path, int thread, IUnknown* reserved, CHeader** header, tHeaderState* state);
  // Connects to the server, asks for the header of path into info and loads it
  // into *header; info keeps the reply (its Mps text) for the caller.
  int RequestHeader(const char* path, const char* server, int thread, IUnknown* reserved, CHeader** header,
                    tHeaderState* state, _HeaderRequestInfo* info);
  int GetMPTHeaderFromNet(_HeaderRequestInfo* info, tHeaderState* state);
  int GetOldHeaderFromNet(_HeaderRequestInfo* info, tHeaderState* state);
  int LoadMptHeader(_HeaderRequestInfo* info, IUnknown* reserved, CHeader** header, tHeaderState* state);
  int InitHeader(int length, const char* source, IUnknown* reserved, CHeader** header);
  char* WorkBuffer(int thread);
  void SetMapNameEverywhere(const char* name);
  void SetServerText(const char* text);
  // Tells the cache manager why the header request failed (kNone: it did not).
  void NoteOpenFailure(eOpenFailure reason, int detail = 0);

  mutable std::mutex m_ClientsLock;  // guards the array against abort while it is replaced
  std::unique_ptr<CMptNetClient[]> m_pClients;
  int m_nClients = 0;
  std::atomic<int> m_nLastResult{0};
  mutable std::mutex m_ServerLock;  // guards writes of m_szServer against GetServerText
  char m_szServer[kTextSize];
  char m_szMapName[kTextSize];
  char* m_pMps = nullptr;
  int m_nMps = 0;
  int m_nMpsForm = 0;
  CBaseICacheManager* m_pClient = nullptr;
  CServerSelector m_Selector;
  std::atomic<bool> m_bHeaderBusy{false};
  std::unique_ptr<char[]> m_pOwnBuffer;  // working buffer when a record's is missing or small
};
