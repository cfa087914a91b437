/*
 * Fetches a map's header, blocks and sub-blocks from a streaming server over HTTP. Connect records
 * the address; a request method then builds a command text with fields split by '?', SendHttp
 * issues it as a URL, and Recv or RecvNext read the binary reply. A header request comes before
 * block requests, because its reply supplies the user id, map GUID and message flag they use. A
 * failed step closes the transfer and leaves an error that stops further reading until the next
 * Connect, while Abort may interrupt a request from another thread.
 */
#include "engine/streaming/net/MptNetClient.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/streaming/timings/StreamingTimings.h"
#include "engine/streaming/dbname/DatabaseName.h"
#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/net/HeaderCoder.h"
#include "engine/streaming/net/MptNetInterface.h"
#include "engine/streaming/net/NetProtocol.h"
#include "engine/streaming/deadline/TransferDeadline.h"
#include "engine/streaming/mpt/BlockAddData.h"
#include "wximpl/file/Folders.h"
#include "wximpl/util/CopyText.h"
#include "wximpl/xml/XMLTree.h"

// One user id for all connections of the process: a header reply on one connection changes the uid
// that the others send with their next block request. Zero means no id, and the uid field is then
// left out.
std::atomic<uint32_t> CMptNetClient::m_DBUserID{0};
// Serialises the use of the temporary header file, whose path is the same for every connection. It
// is separate from m_lock, which guards one connection's host, error text and transfer handle.
std::mutex CMptNetClient::m_CS;
std::atomic<int> CMptNetClient::m_nCSCount{0};

namespace {

// printf into a string of whatever length is needed. A result of up to 255 characters comes from
// the stack buffer; a longer one is formatted a second time into a string of the exact size. A
// formatting error gives an empty string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char small[256];
  va_list args;
  va_start(args, format);
  va_list again;
  // The first vsnprintf uses up args, so the second pass needs its own copy. Each return path has
  // to end that copy with va_end.
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof(small), format, args);
  va_end(args);
  std::string out;
  if (n < 0) {
    va_end(again);
    return out;
  }
  if (size_t(n) < sizeof(small)) {
    out.assign(small, size_t(n));
  } else {
    // vsnprintf also writes a terminating zero, so the string is one byte larger during the call
    // and is cut back to n afterwards.
    out.resize(size_t(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, again);
    out.resize(size_t(n));
  }
  va_end(again);
  return out;
}

// A request field taken from outside text (a map name, a GUID text): the
// characters that cannot stand in a URL, and the field separator '?', go as
// %XX; everything else as it is.
std::string UrlField(const char* text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
    const unsigned char c = *p;
    // Space, control characters and bytes from 0x7F up fail the range test, and '%' is escaped too
    // so that the text can be decoded without doubt. For example "a b?c" becomes "a%20b%3Fc". A
    // null text gives an empty field.
    const bool plain = c > 0x20 && c < 0x7F && c != '?' && c != '%' && c != '#' && c != '"' && c != '<' &&
                       c != '>' && c != '\\' && c != '^' && c != '`' && c != '{' && c != '|' && c != '}';
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The GUID halves of the old header request: each eight bytes as one 64-bit
// number in upper-case hexadecimal.
std::string GuidHalf(const GUID* guid, int half) {
  // The buffer starts as zeros, so a null guid yields "0" for both halves. The number is printed
  // without padding, so leading zeros are dropped and a half may have fewer than 16 digits.
  unsigned char b[16] = {};
  if (guid != nullptr) {
    RecordPutU32(b, guid->Data1);
    b[4] = static_cast<unsigned char>(guid->Data2);
    b[5] = static_cast<unsigned char>(guid->Data2 >> 8);
    b[6] = static_cast<unsigned char>(guid->Data3);
    b[7] = static_cast<unsigned char>(guid->Data3 >> 8);
    std::memcpy(b + 8, guid->Data4, 8);
  }
  return Format("%" PRIX64, static_cast<uint64_t>(RecordGetI64(b + 8 * half)));
}

}  // namespace

CMptNetClient::CMptNetClient() {
  m_szHost[0] = 0;
  m_szMapName[0] = 0;
  m_szMapGuid[0] = 0;
  ++m_nCSCount;
}

// Cleanup closes a transfer that is still open; without it the handle would be lost with the
// object.
CMptNetClient::~CMptNetClient() {
  Cleanup();
  --m_nCSCount;
}

// Makes no network contact: the transfer is opened by the first SendHttp. A null server keeps the
// present host, port and scheme and just clears the error, which makes the connection usable again
// after Fail.
int CMptNetClient::Connect(const char* server) {
  if (server != nullptr) {
    char text[kTextSize];
    CopyText(text, sizeof(text), server);
    const tServerAddress address = ParseServerAddress(text);
    {
      // GetHost may run on another thread, so the host text is changed under the lock. The port
      // and the secure flag are stored separately after it, so a URL built during this call could
      // mix old and new values; set the address between requests.
      std::lock_guard<std::mutex> lock(m_lock);
      CopyText(m_szHost, sizeof(m_szHost), address.host.c_str());
    }
    m_nPort = address.port;
    m_nSecure = address.secure ? 1 : 0;
  }
  m_nError = 0;
  m_nState = MPTNET_CONNECTED;
  return 0;
}

// Does the same as Connect for an address that is already split into its parts. A port of 0 or
// less is accepted, and MakeUrl then names no port.
int CMptNetClient::Connect2(const char* host, int port, int secure) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    CopyText(m_szHost, sizeof(m_szHost), host);
  }
  m_nPort = port;
  m_nSecure = secure;
  m_nError = 0;
  m_nState = MPTNET_CONNECTED;
  return 0;
}

int CMptNetClient::SetMapName(const char* name) {
  CopyText(m_szMapName, sizeof(m_szMapName), name);
  return 0;
}

int CMptNetClient::SetFileName(const char* name) {
  SetMapName(name);
  m_nState = MPTNET_MAP_NAMED;
  return 0;
}

void CMptNetClient::SetMapGuid(const char* text) { CopyText(m_szMapGuid, sizeof(m_szMapGuid), text); }

std::string CMptNetClient::GetErrorText() const {
  // The copy is made under the lock because another thread may be replacing the text; handing out
  // a pointer into m_ErrorText would not be sound.
  std::lock_guard<std::mutex> lock(m_lock);
  return m_ErrorText;
}

std::string CMptNetClient::GetHost() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_szHost;
}

// The server text's port and its '$' are part of the address: a request
// that named the host alone would go to port 80 over plain HTTP, that is to
// another server (or none) whenever the database's server listens elsewhere
// or only over TLS. The standard port of the scheme is left out.
std::string CMptNetClient::MakeUrl(const char* request) const {
  const int secure = m_nSecure.load();
  const int port = m_nPort.load();
  // GetHost takes m_lock, which is not recursive, so MakeUrl must not be called with that lock
  // held.
  const std::string host = GetHost();
  const char* scheme = secure ? "https" : "http";
  const int standard = secure ? 443 : 80;
  if (port != standard && port > 0) return Format("%s://%s:%d/%s?proxy=1", scheme, host.c_str(), port, request);
  return Format("%s://%s/%s?proxy=1", scheme, host.c_str(), request);
}

intptr_t CMptNetClient::TransferHandle() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_hTransfer;
}

void CMptNetClient::SetErrorText(const char* text) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_ErrorText = text;
}

// Common exit for failed steps: it records the reason, marks the connection as failed, closes the
// transfer and returns -1, so callers can write "return Fail(...)". Recv refuses to read while
// m_nError is set.
int CMptNetClient::Fail(const char* text) {
  {
    // The inner block releases the lock before Cleanup, which takes the same non-recursive mutex
    // and would otherwise deadlock.
    std::lock_guard<std::mutex> lock(m_lock);
    m_ErrorText = text;
  }
  m_nError = -1;
  Cleanup();
  return -1;
}

int CMptNetClient::SendHttp(const char* request) {
  if (m_nAbort) return Fail("Aborting");
  IDQNet* net = GetMptNetInterface();
  if (net == nullptr || request == nullptr) return Fail("No network interface");
  const std::string url = MakeUrl(request);
  DQNET_HANDLE handle = 0;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Checked under the lock: an Abort that has passed its lock is seen here.
    if (m_nAbort) {
      // Fail cannot be called here because it locks m_lock again. The handle stays 0 instead, and
      // the test after the block turns that into the failure.
      m_ErrorText = "Aborting";
    } else {
      // A transfer left open by an earlier successful request is used again; a new one is opened
      // after Cleanup or Abort has set the handle to 0.
      if (m_hTransfer == 0) m_hTransfer = net->open();
      handle = m_hTransfer;
    }
  }
  if (handle == 0) return Fail(m_nAbort ? "Aborting" : "DQ_open failed");
  if (net->get_url(handle, url.c_str()) > 0) return Fail("DQ_get_url failed");
  // Each reply starts with a fixed preamble. The flag makes the first RecvNext after this request
  // drop it, whichever field that call happens to read.
  m_bPreamblePending = true;
  return 0;
}

int CMptNetClient::Recv(char* buffer, int length, int skipPreamble, int) {
  // Reads exactly length bytes or fails; a short reply is an error and not a partial success. On
  // failure the buffer may already hold some of the data, so callers must go by the return value.
  if (m_nError) return -1;
  IDQNet* net = GetMptNetInterface();
  DQNET_HANDLE handle = 0;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The handle is copied so that the lock is not held during a read. Abort needs the same lock
    // and could not interrupt a blocked read otherwise.
    handle = m_hTransfer;
  }
  if (handle == 0 || net == nullptr) return -1;
  if (length < 0 || (length > 0 && buffer == nullptr)) return Fail("Bad read length");
  if (skipPreamble) {
    if (m_nAbort) return Fail("Aborting");
    char preamble[mptnet::kPreambleSize];
    size_t got = 0;
    const int32_t rc = net->read(handle, preamble, sizeof(preamble), &got);
    if (m_nAbort) return Fail("Aborting");
    // The end of data with the whole preamble is sound only when nothing follows it.
    const bool whole = got == sizeof(preamble) && (rc == DQNET_OK || (rc == DQNET_END && length == 0));
    if (!whole) return Fail("DQ_read failed");
  }
  int done = 0;
  while (done < length) {
    if (m_nAbort) return Fail("Aborting");
    // Reading in limited pieces lets the loop look at m_nAbort between them, even for a large
    // block.
    const int piece = std::min(mptnet::kReadPiece, length - done);
    size_t got = 0;
    const int32_t rc = net->read(handle, buffer + done, size_t(piece), &got);
    if (rc > 0) return Fail(rc == DQNET_ABORTED ? "Aborting" : "InternetReadFile failed");
    if (got > size_t(piece)) return Fail("InternetReadFile failed");
    done += static_cast<int>(got);
    // The end of data is fine when it comes with the last wanted bytes; it is a failure just when
    // some are still missing.
    if (rc == DQNET_END && done < length) return Fail("No more data??");
  }
  return 0;
}

int CMptNetClient::RecvNext(void* buffer, int length) {
  // The flag is cleared before the read, so later calls for the same reply take the bytes as data.
  // Code that calls Recv directly with skipPreamble 0 relies on an earlier RecvNext having
  // consumed the preamble.
  const int skip = m_bPreamblePending ? 1 : 0;
  m_bPreamblePending = false;
  return Recv(static_cast<char*>(buffer), length, skip);
}

int CMptNetClient::RecvInt32(int32_t* value) {
  unsigned char b[4];
  if (RecvNext(b, 4) != 0) return -1;
  *value = RecordGetI32(b);
  return 0;
}

int CMptNetClient::ReadBlockMesssage() {
  // The header reply decides whether blocks carry a message. Without one nothing is read here, and
  // the preamble stays pending for the next RecvNext.
  if (!m_nBlockWithMessage) return mptnet::kResultOk;
  unsigned char b[2];
  if (RecvNext(b, 2) != 0) return mptnet::kResultFailed;
  // The message length is two bytes, low byte first: 2C 01 means 300 bytes of text. Length 0 means
  // that the block data follows directly.
  const int m = b[0] | (b[1] << 8);
  if (m == 0) return mptnet::kResultOk;
  std::vector<char> text(size_t(m) + 1, 0);
  if (Recv(text.data(), m, 0) != 0) return mptnet::kResultFailed;
  CXMLTree tree;
  int code = 0;
  if (tree.ReadFromBuffer(text.data(), m) && tree.m_pRoot->GetKey("xml\\code", &code)) {
    if (code == mptnet::kMessageRetry) return mptnet::kResultRetry;
    if (code == mptnet::kMessageRefused) return mptnet::kResultRefused;
  }
  // A message that cannot be parsed, has no code or has some other code does not stop the block.
  // Its bytes have been consumed, so the stream stands at the block data.
  return mptnet::kResultOk;
}

void CMptNetClient::AddUserID(std::string* request) {
  *request += Format("?uid=%x", unsigned(m_DBUserID.load()));
  m_nUserIdSent = 1;
}

void CMptNetClient::AddBlockSuffix(std::string* request) {
  // The uid goes in before the version and GUID fields, for example "?uid=1f?ver=...?mg=...", and
  // is left out while no header reply has supplied an id.
  if (m_DBUserID.load() != 0) AddUserID(request);
  *request += Format("?ver=%d?mg=%s", mptnet::kProtocolVersion, UrlField(m_szMapGuid).c_str());
}

int CMptNetClient::SendBlockRequest(const std::string& request) {
  std::string text = request;
  AddBlockSuffix(&text);
  return SendHttp(text.c_str());
}

// --- header request 0x95 ---

int CMptNetClient::GetHeader(_HeaderRequestInfo* info) {
  if (info == nullptr || info->buffer == nullptr) return -1;
  SetMapName(info->File);
  // Cleared before the first step that can fail, so that after a failed request the caller finds
  // null pointers and zero lengths and not the results of an earlier one.
  ClearHeaderReply(info);
  const mptnet::HeaderCoder coder;
  std::string request;
  if (BuildHeaderRequest(*info, coder, &request) != 0) return -1;
  if (SendHttp(request.c_str()) != 0) return -1;
  // The reply as a whole has a deadline: a server that trickles it passes
  // every per-step guard of the network interface.
  CTransferDeadline deadline(GetMptNetInterface(), TransferHandle(), GetStreamingTimings().headerRequestMs.load());
  const int rc = ReceiveHeader(info, coder);
  // The step that failed has already set its own text; when the time ran out, that text is
  // replaced by the actual cause.
  if (rc != 0 && deadline.Expired()) SetErrorText(kHeaderTimedOut);
  return rc;
}

void CMptNetClient::ClearHeaderReply(_HeaderRequestInfo* info) {
  info->MptHdrLength = 0;
  info->MptHdr = nullptr;
  info->HeaderIsText = 0;
  info->MpsLength = 0;
  info->Mps = nullptr;
  info->ErrorCode = 0;
  info->ErrorMessage = nullptr;
  info->UserID = 0;
  info->UserIP = 0;
  info->NumThreads = 0;
  info->HasErrorCode = 0;
}

// Builds the request as an XML text, encodes it and puts the command code in front. A null File is
// sent as an empty name and a null Guid as a zero GUID.
int CMptNetClient::BuildHeaderRequest(const _HeaderRequestInfo& info, const mptnet::HeaderCoder& coder,
                                      std::string* request) {
  CXMLTree tree;
  CXMLNode* root = tree.m_pRoot;
  root->SetKey("HeaderReq\\File", info.File ? info.File : "");
  root->SetKey("HeaderReq\\Guid", info.Guid ? *info.Guid : GUID{});
  root->SetKey("HeaderReq\\Version", mptnet::kProtocolVersion);
  // The sum is formed in unsigned arithmetic, where an overflow wraps; the same sum in int could
  // be undefined.
  const unsigned r = unsigned(std::rand()) + (unsigned(std::rand()) << 16);
  root->SetKey("HeaderReq\\Rand", static_cast<int>(r));
  root->SetKey("HeaderReq\\NewFormat", info.NewFormat);
  std::vector<char> text(size_t(tree.GetTextSize(0)) + 1);
  int length = 0;
  tree.WriteToBuffer(text.data(), &length, 0);
  const std::string scrambled = coder.Encode(text.data(), length);
  if (scrambled.empty()) return Fail("Cannot encode the header request");
  *request = Format("%2x?", mptnet::kCmdHeader) + scrambled;
  return 0;
}

// Reads a 4-byte length and the encoded text, decodes and parses it, and puts the results back
// into info->buffer. That buffer must hold kWorkBufferSize bytes and outlive the use of info,
// whose Mps, MptHdr and ErrorMessage point into it.
int CMptNetClient::ReceiveHeader(_HeaderRequestInfo* info, const mptnet::HeaderCoder& coder) {
  int32_t n = 0;
  if (RecvInt32(&n) != 0) return -1;
  if (n < 0 || n > mptnet::kMaxHeaderReply) return Fail("Header reply length out of range");
  char* buffer = info->buffer;
  if (Recv(buffer, n, 0) != 0) return -1;
  // Decode is given no length, so the text must end with a zero. This needs one byte of the buffer
  // beyond the n received.
  buffer[n] = 0;

  std::string plain;
  if (!coder.Decode(buffer, &plain)) return Fail("Cannot decode the header reply");
  CXMLTree tree;
  if (plain.empty() || !tree.ReadFromBuffer(plain.data(), int(plain.size()))) return Fail("Cannot parse the header reply");
  CXMLNode* root = tree.m_pRoot;
  int errorCode = 0;
  if (!root->GetKey("HeaderRes\\ErrorCode", &errorCode) || root->GetNode("HeaderRes\\ErrorCode") == nullptr)
    return Fail("The header reply has no error code");
  info->ErrorCode = errorCode;
  // Lets the caller tell an error code of 0 sent by the server from the 0 that ClearHeaderReply
  // stored.
  info->HasErrorCode = 1;

  // The reply text is no longer needed: the outputs go to the working buffer
  // from its start, each checked against the room left.
  int used = 0;
  // Appends a text with a terminating zero and returns its place, or null when it does not fit. A
  // 10-byte text placed first takes bytes 0 to 10, and the next one starts at 11. The sources lie
  // in plain, the tree or a local string and not in buffer, so overwriting the reply does not
  // damage them.
  auto place = [&](const char* bytes, int length) -> char* {
    if (length < 0 || length + 1 > mptnet::kWorkBufferSize - used) return nullptr;
    char* at = buffer + used;
    if (length > 0) std::memmove(at, bytes, size_t(length));
    at[length] = 0;
    used += length + 1;
    return at;
  };

  char* text = nullptr;
  if (root->GetKey("HeaderRes\\ErrorMessage", &text) && text != nullptr) {
    info->ErrorMessage = place(text, int(std::strlen(text)));
    if (info->ErrorMessage == nullptr) return Fail("Header reply too large");
  }
  text = nullptr;
  if (root->GetKey("HeaderRes\\Mps", &text) && text != nullptr) {
    std::string mps;
    if (!coder.Decode(text, &mps)) return Fail("Cannot decode the Mps text");
    info->Mps = place(mps.data(), int(mps.size()));
    if (info->Mps == nullptr) return Fail("Header reply too large");
    // The length leaves out the terminating zero, unlike the old request, whose mpsLength counts
    // it.
    info->MpsLength = int(mps.size());
  }
  text = nullptr;
  if (root->GetKey("HeaderRes\\MptHdr", &text) && text != nullptr) {
    const int length = int(std::strlen(text));
    // The header text is stored as it came, without the Decode step that the Mps text gets;
    // HeaderIsText tells the caller so.
    info->MptHdr = place(text, length);
    if (info->MptHdr == nullptr) return Fail("Header reply too large");
    info->MptHdrLength = length;
    info->HeaderIsText = 1;
  }
  // These values are optional: the results of GetKey are ignored, and a reply without them still
  // succeeds.
  root->GetKey("HeaderRes\\UserID", &info->UserID);
  root->GetKey("HeaderRes\\UserIP", &info->UserIP);
  root->GetKey("HeaderRes\\NumThreads", &info->NumThreads);
  int withMessage = 0;
  root->GetKey("HeaderRes\\BlockWithMessage", &withMessage);
  m_nBlockWithMessage = withMessage;
  text = nullptr;
  if (root->GetKey("HeaderRes\\MapGuid", &text) && text != nullptr) {
    SetMapGuid(text);
  } else {
    // Without this, block requests would go on sending the GUID of the map that was open before.
    m_szMapGuid[0] = 0;
  }
  m_DBUserID = static_cast<uint32_t>(info->UserID);
  m_nState = MPTNET_HEADER_RECEIVED;
  return 0;
}

// --- old header request 0x91 ---

int CMptNetClient::GetHeader(const char* file, char* mpsBuffer, int* mpsLength, char* header,
                             unsigned long* headerLength, int* headerInMemory, const GUID* guid) {
  SetMapName(file);
  // The outputs are zeroed first, and the header's length and form are set just after the whole
  // reply has been read, so a failure never leaves a header length behind.
  if (headerLength) *headerLength = 0;
  if (headerInMemory) *headerInMemory = 0;
  if (mpsLength) *mpsLength = 0;
  const std::string request = Format("%2x?%s?x?0?%x?guid=%s-%s", mptnet::kCmdOldHeader, UrlField(file).c_str(),
                                     unsigned(mptnet::kProtocolVersion), GuidHalf(guid, 0).c_str(),
                                     GuidHalf(guid, 1).c_str());
  if (SendHttp(request.c_str()) != 0) return -1;
  CTransferDeadline deadline(GetMptNetInterface(), TransferHandle(), GetStreamingTimings().headerRequestMs.load());
  const int rc = ReceiveOldHeader(mpsBuffer, mpsLength, header, headerLength, headerInMemory);
  if (rc != 0 && deadline.Expired()) SetErrorText(kHeaderTimedOut);
  return rc;
}

int CMptNetClient::ReceiveOldHeader(char* mpsBuffer, int* mpsLength, char* header, unsigned long* headerLength,
                                    int* headerInMemory) {
  // The reply is read strictly in order: Mps, header, record. A null buffer means that its part is
  // not read at all, so the caller's choice of buffers must match what the server sends.
  if (mpsBuffer != nullptr) {
    int32_t n = 0;
    if (RecvInt32(&n) != 0) return -1;
    if (n < 1 || n > mptnet::kMaxOldPart) return Fail("Mps length out of range");
    if (Recv(mpsBuffer, n, 0) != 0) return -1;
    // Both buffers need room for kMaxOldPart + 1 bytes, because the length is checked against that
    // constant and a zero is added after the data.
    mpsBuffer[n] = 0;
    if (mpsLength) *mpsLength = n + 1;
  }
  int32_t h = 0;
  if (header != nullptr) {
    if (RecvInt32(&h) != 0) return -1;
    if (h < 1 || h > mptnet::kMaxOldPart) return Fail("Header length out of range");
    if (Recv(header, h, 0) != 0) return -1;
    header[h] = 0;
  }
  int32_t r = 0;
  if (RecvInt32(&r) != 0) return -1;
  uint32_t where = 0;
  // A record of length 4 consists of its length word alone: the user id then stays as it was and
  // the header counts as not in memory. With r = 16, 12 bytes follow, the user id in bytes 0 to 3
  // and the header's place in bytes 8 to 11.
  if (r != 4) {
    // The rest of an r-byte record: user id in its second word, where the
    // header goes in its fourth.
    constexpr int32_t kMaxRecord = 4096;
    if (r < 16 || r > kMaxRecord) return Fail("Header record length out of range");
    std::vector<unsigned char> rest(size_t(r) - 4);
    if (Recv(reinterpret_cast<char*>(rest.data()), r - 4, 0) != 0) return -1;
    m_DBUserID = RecordGetU32(rest.data());
    where = RecordGetU32(rest.data() + 8);
  }
  m_nUserIdSent = 1;
  // The header stays in memory in either form; the caller installs the
  // file form through InitHeaderFromTempFile (see RemoveHeader for why).
  if (header != nullptr) {
    if (headerLength) *headerLength = static_cast<unsigned long>(h);
    if (headerInMemory) *headerInMemory = where != 0 ? 1 : 0;
  }
  return 0;
}

std::string CMptNetClient::TempHeaderPath() {
  char folder[FOLDER_PATH_SIZE];
  // If no temporary folder is reported, the file goes into the current directory.
  if (GetTempPath(sizeof(folder), folder) > 0) return std::string(folder) + "tmp.hdr";
  return "tmp.hdr";
}

// Releases no lock: the temporary file is written, read and removed within
// one call under m_CS (InitHeaderFromTempFile). A lock held from the header
// request until a later RemoveHeader would stay held on any path that never
// gets there (a failed step between, a database closed meanwhile), and every
// later header request of every connection would wait for ever.
void CMptNetClient::RemoveHeader() { std::remove(TempHeaderPath().c_str()); }

// Installs a header that can be loaded just from a file: writes the bytes out, lets header read
// them and removes the file. Any failure, including one of CHeader::Init, gives -1.
int CMptNetClient::InitHeaderFromTempFile(const char* bytes, int length, CHeader* header) {
  if (bytes == nullptr || length <= 0 || header == nullptr) return -1;
  std::lock_guard<std::mutex> lock(m_CS);
  const std::string path = TempHeaderPath();
  int rc = -1;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    const bool written = std::fwrite(bytes, 1, size_t(length), f) == size_t(length);
    // Buffered bytes may reach the disk only at fclose, so a full disk can show up there; a file
    // that failed to close is not loaded.
    const bool closed = std::fclose(f) == 0;
    if (written && closed) rc = header->Init(path.c_str());
  }
  RemoveHeader();
  return rc == 0 ? 0 : -1;
}

// --- block requests ---

namespace {

// The size of sub-block i of an old record; false when its offsets do not
// lie in order within the data length.
bool DiskDataPiece(int i, const DISKDATA& record, int* size) {
  const int32_t start = record.SubOffset[i];
  // A sub-block ends where the next one starts, and the last one ends at the data length. Offsets
  // 100 and 250 for blocks i and i + 1 give a size of 150.
  const int32_t end = i < BLOCK_SUB_COUNT - 1 ? record.SubOffset[i + 1] : record.nDataLength;
  if (record.nDataLength < 0 || start < 0 || end < start || end > record.nDataLength) return false;
  *size = end - start;
  return true;
}

// The size of sub-block i of a block: 1 with *size, 0 when the block has no
// sub-block table (size 0: nothing is read), -1 when the table gives a range
// outside the block's data.
int BlockPieceSize(int i, const BIGBOX& box, const unsigned char* side, int* size) {
  int offset = 0;
  if (CBlockAddData::GetBlockBoxSize(i, &box, side, size, &offset)) return 1;
  *size = 0;
  // GetBlockBoxSize fails both for a missing table and for a bad range. Looking for the table's
  // tag tells the two apart, so that a block without a table is not rejected.
  if (box.nCount == BLOCK_SUB_COUNT && CBlockAddData::IsTagThere(BLOCKADD_SUB_OFFSETS, side, box.nSideLength) < 0)
    return 0;
  return -1;
}

}  // namespace

// Writes the record and then its data to out. Returns 0, -1 on failure, or the retry or refused
// result of the block message, in which case out is untouched.
int CMptNetClient::GetBlock(long long position, char* out, int room) {
  const std::string request =
      Format("%2x?%s?%llX", mptnet::kCmdGetBlock, UrlField(m_szMapName).c_str(), position);
  if (SendBlockRequest(request) != 0) return -1;
  const int message = ReadBlockMesssage();
  if (message != 0) return message;
  if (out == nullptr || room < DISKDATA_SIZE) return Fail("Block buffer too small");
  if (RecvNext(out, DISKDATA_SIZE) != 0) return -1;
  DISKDATA record;
  ReadDiskData(reinterpret_cast<unsigned char*>(out), &record);
  // Room has been checked against the record size above, so the subtraction cannot go below zero,
  // and no sum with a length from the server can overflow.
  if (record.nDataLength < 0 || record.nDataLength > room - DISKDATA_SIZE)
    return Fail("Block data length out of range");
  return Recv(out + DISKDATA_SIZE, record.nDataLength, 0);
}

// Fetches the sub-blocks whose bits are set in mask. When withRecord is 0 the caller must pass the
// block's record from an earlier fetch, since the sizes to read are worked out from it.
int CMptNetClient::GetSmallBlock(long long position, int mask, int withRecord, const DISKDATA* record, char* out,
                                 int room) {
  const int code = withRecord ? mptnet::kCmdSmallBlockRec : mptnet::kCmdSmallBlock;
  const std::string request =
      Format("%2x?%s?%llX?%x", code, UrlField(m_szMapName).c_str(), position, unsigned(mask));
  if (SendBlockRequest(request) != 0) return -1;
  const int message = ReadBlockMesssage();
  if (message != 0) return message;
  if (out == nullptr || room < 0) return Fail("Block buffer too small");
  int written = 0;
  DISKDATA own;
  if (withRecord) {
    if (room < DISKDATA_SIZE) return Fail("Block buffer too small");
    if (RecvNext(out, DISKDATA_SIZE) != 0) return -1;
    ReadDiskData(reinterpret_cast<unsigned char*>(out), &own);
    record = &own;
    written = DISKDATA_SIZE;
  }
  if (record == nullptr) return Fail("No block record");
  // Mask 5 reads sub-blocks 0 and 2 and stores them one after the other, with no gap for sub-block
  // 1. Mask -1 reads no sub-block, which leaves just the record if it was asked for.
  for (int i = 0; i < BLOCK_SUB_COUNT && record->nDataLength != 0 && mask != -1; ++i) {
    if (!(unsigned(mask) & (1u << i))) continue;
    int size = 0;
    if (!DiskDataPiece(i, *record, &size)) return Fail("Sub-block offsets out of range");
    if (size > room - written) return Fail("Sub-block too large for the buffer");
    // This may be the first read of the reply, when there is neither a message nor a record, so it
    // must be RecvNext to drop the preamble.
    if (RecvNext(out + written, size) != 0) return -1;
    written += size;
  }
  return 0;
}

int CMptNetClient::GetNewBlock(const char* mapName, long long position, unsigned long size, unsigned long mask,
                               const BIGBOX* box, char* out, int room, int sideBefore) {
  const std::string request = Format("%2x?%s?%llX?%lx?%lx", mptnet::kCmdNewBlock, UrlField(mapName).c_str(),
                                     position, size, mask);
  if (SendBlockRequest(request) != 0) return -1;
  const int message = ReadBlockMesssage();
  if (message != 0) return message;
  if (out == nullptr || room < 0) return Fail("Block buffer too small");

  BIGBOX own{};
  const unsigned char* side = nullptr;
  int written = 0;
  // With this bit the reply begins with the block's record and side data, which then describe the
  // sub-blocks and replace the caller's box.
  if (mask & mptnet::kMaskWithBox) {
    if (room < BIGBOX_SIZE) return Fail("Block buffer too small");
    if (RecvNext(out, BIGBOX_SIZE) != 0) return -1;
    ReadBigBox(reinterpret_cast<unsigned char*>(out), &own);
    written = BIGBOX_SIZE;
    if (own.nSideLength < 0 || own.nSideLength > room - written) return Fail("Side-data length out of range");
    if (RecvNext(out + written, own.nSideLength) != 0) return -1;
    side = reinterpret_cast<unsigned char*>(out) + written;
    written += own.nSideLength;
    box = &own;
  } else {
    // Without a new record, the side data must already lie directly before out, where sideBefore
    // bytes may be read. With nSideLength 40 and sideBefore 64 it starts at out - 40.
    if (box == nullptr || box->nSideLength < 0 || box->nSideLength > sideBefore)
      return Fail("Side data not in the buffer");
    side = reinterpret_cast<unsigned char*>(out) - box->nSideLength;
  }
  // The record must describe a block: side data within its length, 0 or 16 sub-blocks.
  if (!CBlockAddData::CheckBlock(box, box->nLength)) return Fail("Block record out of range");
  for (int i = 0; i < box->nCount && box->nLength != 0; ++i) {
    if (!(mask & (1ul << i))) continue;
    int piece = 0;
    if (BlockPieceSize(i, *box, side, &piece) < 0) return Fail("Sub-block offsets out of range");
    // Pieces are packed in the order of their index, so this check against the remaining room is
    // what keeps the sum of all sizes within the buffer.
    if (piece > room - written) return Fail("Sub-block too large for the buffer");
    if (RecvNext(out + written, piece) != 0) return -1;
    written += piece;
  }
  return 0;
}

int CMptNetClient::GetRandomBlock(char* out, int room) {
  // Sent without the user id, version and GUID fields, and the reply is read without a block
  // message.
  const std::string request = Format("%2x?%s", mptnet::kCmdRandomBlock, UrlField(m_szMapName).c_str());
  if (SendHttp(request.c_str()) != 0) return -1;
  if (out == nullptr || room < 4) return Fail("Block buffer too small");
  int32_t n = 0;
  if (RecvInt32(&n) != 0) return -1;
  RecordPutU32(reinterpret_cast<unsigned char*>(out), static_cast<uint32_t>(n));
  // The length itself takes the first 4 bytes of out, so a room of 100 admits at most 96 bytes of
  // data.
  if (n < 0 || n > room - 4) return Fail("Block length out of range");
  return Recv(out + 4, n, 0);
}

int CMptNetClient::DisconnectUser(unsigned long userId) {
  m_DBUserID = static_cast<uint32_t>(userId);
  std::string request = Format("%2x", mptnet::kCmdDisconnect);
  if (m_DBUserID.load() != 0) AddUserID(&request);
  // SendHttp refuses to work while the abort flag is set, and this request must still go out on a
  // connection that was aborted before. An m_nError that is still set makes the read of the reply
  // fail, though the request has been sent.
  m_nAbort = 0;
  if (SendHttp(request.c_str()) != 0) return -1;
  char reply[mptnet::kDisconnectReply];
  return RecvNext(reply, sizeof(reply));
}

// --- abort and clean-up ---

void CMptNetClient::Abort() {
  // Set before taking the lock: a concurrent SendHttp then either sees the flag and opens nothing,
  // or has already stored its handle, which is closed below.
  m_nAbort = 1;
  IDQNet* net = GetMptNetInterface();
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_hTransfer != 0 && net != nullptr) {
    net->abort(m_hTransfer);
    net->close(m_hTransfer);
  }
  // Keeps a later Cleanup, such as the one in the interrupted call's Fail, from closing the same
  // handle twice.
  m_hTransfer = 0;
}

// May be called repeatedly, as a zero handle is skipped. The address, map name, error and abort
// flag are left alone.
int CMptNetClient::Cleanup() {
  m_nState = MPTNET_CLOSED;
  IDQNet* net = GetMptNetInterface();
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_hTransfer != 0 && net != nullptr) net->close(m_hTransfer);
  m_hTransfer = 0;
  return 0;
}
