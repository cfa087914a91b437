// CMptNetClient: one connection to a terrain streaming server. Every
// operation builds a request text, sends it as one HTTP GET through the
// process's network interface (g_MPTNetInterface) and reads the reply through
// the same transfer handle in the protocol's framing (NetProtocol.h). The
// network unit reader keeps one connection per block read thread.
//
// Each read thread uses its own connection. Abort and Cleanup may come from
// another thread (the one that closes the database): the connection's lock
// serialises the transfer handle between them, and a read in progress ends
// within one wait step of the network interface.
//
// Every length a reply states is checked against the room left in the
// caller's buffer before anything is read: a lying reply fails the operation
// (-1) and never writes past the buffer.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/streaming/mpt/BlockRecord.h"
#include "wximpl/base/Win32Types.h"

class CHeader;
namespace mptnet {
class HeaderCoder;
}

// The header request descriptor: filled by the network unit reader, read and
// completed by CMptNetClient::GetHeader.
struct _HeaderRequestInfo {
  const char* File = nullptr;    // the database path on the server
  const GUID* Guid = nullptr;    // the request's identifier (the null GUID)
  int NewFormat = 0;             // 1
  char* buffer = nullptr;        // the working buffer: mptnet::kWorkBufferSize bytes
  // Outputs. The texts point into the working buffer.
  int MptHdrLength = 0;
  char* MptHdr = nullptr;        // the database header, still in scrambled form
  int HeaderIsText = 0;          // 1 when the header arrived as text in the reply
  int MpsLength = 0;
  char* Mps = nullptr;           // zero-terminated
  int ErrorCode = 0;
  char* ErrorMessage = nullptr;
  int UserID = 0;
  int UserIP = 0;
  int NumThreads = 0;
  int HasErrorCode = 0;          // 1 when the reply carried an ErrorCode
};

// Connection states.
enum : int {
  MPTNET_CLOSED = 0,
  MPTNET_CONNECTED = 1,
  MPTNET_MAP_NAMED = 2,
  MPTNET_HEADER_RECEIVED = 3,
};

class CMptNetClient {
 public:
  static constexpr int kTextSize = 1024;    // host and map name: up to 1,023 characters
  static constexpr int kMapGuidSize = 64;   // up to 63 characters
  static constexpr const char* kHeaderTimedOut = "Header request timed out";

  CMptNetClient();
  ~CMptNetClient();  // closes the transfer handle
  CMptNetClient(const CMptNetClient&) = delete;
  CMptNetClient& operator=(const CMptNetClient&) = delete;

  // Takes a server text "host[$][:port][@...]": the host, the secure flag
  // ('$', port 443 by default) and the port (80 by default). A null server
  // keeps the host. Clears the error state; connection state 1. Returns 0.
  int Connect(const char* server);
  // Copies host, port and secure flag from another connection as they are.
  // Clears the error state; connection state 1. Returns 0.
  int Connect2(const char* host, int port, int secure);
  // Sets the map name that block requests name. Returns 0.
  int SetMapName(const char* name);
  // Sets the map name; connection state 2 (nothing is sent over HTTP).
  int SetFileName(const char* name);

  // Starts one request: GET "<scheme>://<host>[:<port>]/<request>?proxy=1",
  // "https" for a secure connection, the port left out when it is the
  // scheme's own. Opens the transfer handle on first use. 0 or -1.
  int SendHttp(const char* request);
  // Reads exactly length bytes of the current reply, after first discarding
  // the 6-byte preamble when skipPreamble is set. 0 or -1 (the error state
  // is then -1 and the transfer handle closed). reserved has no effect.
  int Recv(char* buffer, int length, int skipPreamble, int reserved = 0);
  // The optional message at the head of a block reply: mptnet::kResultOk (no
  // message or an unknown code), kResultRetry, kResultRefused or kResultFailed.
  int ReadBlockMesssage();

  // The header request 0x95. 0 on success (a non-zero ErrorCode in the
  // reply is returned in the descriptor, not as a failure), else -1.
  int GetHeader(_HeaderRequestInfo* info);
  // The old header request 0x91. With mpsBuffer (mptnet::kMaxOldPart + 1
  // bytes) the Mps text is read into it and *mpsLength = its length + 1. With
  // header (mptnet::kMaxOldPart + 1 bytes) the header bytes are read into it
  // and *headerLength = their number; *headerInMemory tells whether the
  // server meant them as a header text (1) or as the content of a header
  // file (0: install them with InitHeaderFromTempFile). 0 or -1.
  int GetHeader(const char* file, char* mpsBuffer, int* mpsLength, char* header, unsigned long* headerLength,
                int* headerInMemory, const GUID* guid);

  // 0x84: the DISKDATA record (180 bytes) into out and its data behind it.
  // room: bytes available at out. mptnet::kResultOk, kResultRetry, kResultRefused or
  // kResultFailed.
  int GetBlock(long long position, char* out, int room);
  // 0x85 (withRecord 0: the caller's DISKDATA record tells the sub-block
  // sizes; the sub-blocks go from the start of out) or 0x86
  // (the record is read into out and the sub-blocks follow it). A mask of -1
  // reads no sub-block. mptnet::kResultOk, kResultRetry, kResultRefused or
  // kResultFailed.
  int GetSmallBlock(long long position, int mask, int withRecord, const DISKDATA* record, char* out,
                    int room);
  // 0x92. With bit 16 of mask the reply's BIGBOX (96 bytes) and side data go
  // to out and that box is used; otherwise the caller's box is used and its
  // side data are the box->nSideLength bytes just before out (sideBefore:
  // bytes available before out). Then every sub-block the mask selects is
  // appended. mptnet::kResultOk, kResultRetry, kResultRefused or
  // kResultFailed.
  int GetNewBlock(const char* mapName, long long position, unsigned long size, unsigned long mask,
                  const BIGBOX* box, char* out, int room, int sideBefore);
  // 0x88: a 32-bit length n into out and n bytes behind it. 0 or -1.
  int GetRandomBlock(char* out, int room);
  // 0x99: tells the server that user userId leaves. 0 or the first failure.
  int DisconnectUser(unsigned long userId);
  // Appends "?uid=%x" with m_DBUserID and sets the user-id-sent flag.
  void AddUserID(std::string* request);

  // Sets the abort flag; closes the transfer handle (a read in progress on
  // another thread ends with -1).
  void Abort();
  // Connection state 0; closes the transfer handle. Returns 0.
  int Cleanup();

  // Writes the header bytes to the temporary header file, builds header from
  // it and deletes the file, all under m_CS (the one file is shared by every
  // connection). 0 or -1.
  static int InitHeaderFromTempFile(const char* bytes, int length, CHeader* header);
  // Deletes the temporary header file: "%stmp.hdr" in the temporary folder,
  // or "tmp.hdr" in the current folder when there is none.
  static void RemoveHeader();
  // The temporary header file's name.
  static std::string TempHeaderPath();

  // --- state ---
  // Host, port and secure flag may be read from any thread.
  std::string GetHost() const;
  int GetPort() const { return m_nPort.load(); }
  int IsSecure() const { return m_nSecure.load(); }
  const char* GetMapName() const { return m_szMapName; }
  const char* GetMapGuid() const { return m_szMapGuid; }
  void SetMapGuid(const char* text);
  int GetBlockWithMessage() const { return m_nBlockWithMessage; }
  void SetBlockWithMessage(int flag) { m_nBlockWithMessage = flag; }
  int GetState() const { return m_nState.load(); }
  int GetError() const { return m_nError.load(); }
  int IsAborted() const { return m_nAbort.load(); }
  int IsUserIdSent() const { return m_nUserIdSent; }
  // The cause of the last failure ("" when none). Not for the user.
  // kHeaderTimedOut when a header request passed its deadline
  // (tStreamingTimings::headerRequestMs).
  std::string GetErrorText() const;
  // The URL of a request as SendHttp would send it.
  std::string MakeUrl(const char* request) const;

  // The user id the server assigned (shared by all connections).
  static std::atomic<uint32_t> m_DBUserID;
  // Serialises the use of the one temporary header file.
  static std::mutex m_CS;
  // Live connections.
  static std::atomic<int> m_nCSCount;

 private:
  int Fail(const char* text);
  // Reads the next bytes of the current reply, skipping the preamble when
  // they are its first.
  int RecvNext(void* buffer, int length);
  int RecvInt32(int32_t* value);
  void AddBlockSuffix(std::string* request);
  int SendBlockRequest(const std::string& request);
  // The replies of the two header requests, read under their deadline.
  // The header request's steps: the reply fields cleared, the request
  // built (0 or -1), the reply read.
  static void ClearHeaderReply(_HeaderRequestInfo* info);
  int BuildHeaderRequest(const _HeaderRequestInfo& info, const mptnet::HeaderCoder& coder, std::string* request);
  int ReceiveHeader(_HeaderRequestInfo* info, const mptnet::HeaderCoder& coder);
  int ReceiveOldHeader(char* mpsBuffer, int* mpsLength, char* header, unsigned long* headerLength,
                       int* headerInMemory);
  intptr_t TransferHandle();
  void SetErrorText(const char* text);

  char m_szHost[kTextSize];  // guarded by m_lock
  std::atomic<int> m_nPort{80};
  std::atomic<int> m_nSecure{0};
  char m_szMapName[kTextSize];
  char m_szMapGuid[kMapGuidSize];
  std::atomic<int> m_nError{0};
  std::atomic<int> m_nState{MPTNET_CLOSED};
  int m_nBlockWithMessage = 0;
  int m_nUserIdSent = 0;
  std::atomic<int> m_nAbort{0};
  bool m_bPreamblePending = false;

  mutable std::mutex m_lock;  // guards m_hTransfer, m_ErrorText and m_szHost
  intptr_t m_hTransfer = 0;   // the IDQNet handle; 0 = none
  std::string m_ErrorText;
};
