#include "tools/mpt/mptserve/MptServeHandler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/streaming/mpt/Header.h"
#include "engine/streaming/net/HeaderCoder.h"
#include "engine/streaming/net/NetProtocol.h"
#include "engine/streaming/mpt/BlockAddData.h"
#include "wximpl/xml/XMLTree.h"

namespace {

constexpr int kOk = 200;
constexpr int kNotModified = 304;
constexpr int kBadRequest = 400;
constexpr int kNotFound = 404;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += char(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A whole field of hexadecimal digits as an unsigned number.
bool ParseHex(const std::string& text, unsigned long long* value) {
  if (text.empty() || text.size() > 16) return false;
  unsigned long long v = 0;
  for (char c : text) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    v = v * 16 + unsigned(d);
  }
  *value = v;
  return true;
}

void PutLE16(std::string* out, uint32_t v) {
  out->push_back(char(v & 0xFF));
  out->push_back(char((v >> 8) & 0xFF));
}

void PutLE32(std::string* out, uint32_t v) {
  unsigned char b[4];
  RecordPutU32(b, v);
  out->append(reinterpret_cast<char*>(b), 4);
}

std::string TreeText(CXMLTree& tree) {
  std::vector<char> text(size_t(tree.GetTextSize(0)) + 1);
  int length = 0;
  tree.WriteToBuffer(text.data(), &length, 0);
  return std::string(text.data(), size_t(length));
}

// FNV-1a over the bytes of a value, continuing from h.
template <typename T>
uint64_t Mix(uint64_t h, const T& value) {
  const auto* p = reinterpret_cast<const unsigned char*>(&value);
  for (size_t i = 0; i < sizeof(T); ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

// A digest of what the database file was when it was checked: two servers
// of one file give the same, a file changed in place another.
uint64_t FileIdentity(const CMptServeFiles::File& file) {
  uint64_t h = 0xcbf29ce484222325ull;
  h = Mix(h, uint64_t(file.device));
  h = Mix(h, uint64_t(file.inode));
  h = Mix(h, int64_t(file.stamp.size));
  h = Mix(h, int64_t(file.stamp.modified.tv_sec));
  h = Mix(h, int64_t(file.stamp.modified.tv_nsec));
  h = Mix(h, int64_t(file.stamp.changed.tv_sec));
  h = Mix(h, int64_t(file.stamp.changed.tv_nsec));
  return Mix(h, int64_t(file.dataEnd));
}

// An entity tag of a digest; weak when replies under it may differ in bytes
// that mean the same.
std::string EntityTag(uint64_t digest, bool weak) {
  // Sixteen lower-case hex digits, written out by hand: every block reply
  // makes one, and a formatted print took a sixth of the block answer's own
  // work outside its reads.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string tag = weak ? "W/\"" : "\"";
  for (int shift = 60; shift >= 0; shift -= 4) tag += kHex[(digest >> shift) & 0xFu];
  tag += '"';
  return tag;
}

// An entity tag without its weak marker.
std::string OpaqueTag(std::string tag) {
  if (tag.size() >= 2 && tag[0] == 'W' && tag[1] == '/') tag.erase(0, 2);
  return tag;
}

}  // namespace

bool CMptServeHandler::MatchesIfNoneMatch(const std::string& ifNoneMatch, const std::string& etag) {
  if (etag.empty()) return false;
  const std::string want = OpaqueTag(etag);
  size_t from = 0;
  while (from <= ifNoneMatch.size()) {
    size_t comma = ifNoneMatch.find(',', from);
    if (comma == std::string::npos) comma = ifNoneMatch.size();
    size_t a = from, b = comma;
    while (a < b && (ifNoneMatch[a] == ' ' || ifNoneMatch[a] == '\t')) ++a;
    while (b > a && (ifNoneMatch[b - 1] == ' ' || ifNoneMatch[b - 1] == '\t')) --b;
    const std::string tag = ifNoneMatch.substr(a, b - a);
    if (tag == "*" || (!tag.empty() && OpaqueTag(tag) == want)) return true;
    from = comma + 1;
  }
  return false;
}

CMptServeHandler::CMptServeHandler(MptServeOptions options)
    : m_options(std::move(options)), m_files(m_options.dir, m_options.timeGrainSeconds) {}

CMptServeHandler::~CMptServeHandler() = default;

bool CMptServeHandler::ParseTarget(const std::string& target, MptServeRequest* request) {
  request->command = -1;
  request->fields.clear();
  if (target.empty() || target[0] != '/') return false;
  std::vector<std::string> parts;
  size_t from = 1;
  for (;;) {
    const size_t q = target.find('?', from);
    parts.push_back(target.substr(from, q == std::string::npos ? std::string::npos : q - from));
    if (q == std::string::npos) break;
    from = q + 1;
  }
  if (!parts.empty() && parts.back() == "proxy=1") parts.pop_back();
  if (parts.empty()) return false;
  // The command: two hexadecimal digits (a leading blank for a small code).
  std::string code = parts[0];
  while (!code.empty() && (code[0] == ' ' || code[0] == '+')) code.erase(0, 1);
  if (code.size() > 2) return false;
  unsigned long long value = 0;
  if (!ParseHex(code, &value)) return false;
  request->command = int(value);
  for (size_t i = 1; i < parts.size(); ++i) request->fields.push_back(PercentDecode(parts[i]));
  return true;
}

int CMptServeHandler::Answer(const std::string& target, std::string* body) {
  std::string etag;
  return Answer(target, std::string(), body, &etag);
}

int CMptServeHandler::Answer(const std::string& target, const std::string& ifNoneMatch, std::string* body,
                             std::string* etag) {
  body->clear();
  etag->clear();
  MptServeRequest request;
  const bool parsed = ParseTarget(target, &request);
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_options.keepRequests && m_requests.size() < kMaxKept) m_requests.push_back(request);
    ++m_counts[request.command];
    ++m_total;
  }
  if (!parsed) return kBadRequest;
  switch (request.command) {
    case mptnet::kCmdHeader:
      return AnswerHeader(request, ifNoneMatch, body, etag);
    case mptnet::kCmdNewBlock:
      return AnswerNewBlock(request, ifNoneMatch, body, etag);
    case mptnet::kCmdDisconnect:
      return AnswerDisconnect(request, body);
    default:
      // The old header request and the old-format block requests: this
      // server keeps current databases only.
      return kNotFound;
  }
}

void CMptServeHandler::Preamble(int command, std::string* body) {
  const char preamble[mptnet::kPreambleSize] = {'M', 'S', 'R', 'V', char(command), 0};
  body->append(preamble, sizeof(preamble));
}

int CMptServeHandler::AnswerHeader(const MptServeRequest& request, const std::string& ifNoneMatch,
                                   std::string* body, std::string* etag) {
  if (request.fields.empty()) return kBadRequest;
  const mptnet::HeaderCoder coder;
  std::string plain;
  CXMLTree asked;
  if (!coder.Decode(request.fields[0].c_str(), &plain) || plain.empty() ||
      !asked.ReadFromBuffer(plain.data(), int(plain.size())))
    return kBadRequest;
  char* file = nullptr;
  if (!asked.m_pRoot->GetKey("HeaderReq\\File", &file) || file == nullptr) return kBadRequest;

  CXMLTree reply;
  CXMLNode* root = reply.m_pRoot;
  int error = m_options.headerError;
  std::string headerText;
  std::string tag;
  if (error == 0) {
    const auto database = m_files.Open(file);
    CHeader header;
    if (!database || header.Init(database->path.c_str()) != 0) {
      error = mptnet::kServerErrorNoDatabase;
    } else {
      // Weak: every reply carries a user id of its own, the header is the
      // same.
      tag = EntityTag(Mix(FileIdentity(*database), int(mptnet::kCmdHeader)), true);
      if (MatchesIfNoneMatch(ifNoneMatch, tag) && database->Unchanged()) {
        *etag = tag;
        return kNotModified;
      }
      header.DeleteNotSend();
      headerText = TreeText(header.m_Tree);
      _GUID handle{};
      if (header.m_Tree.m_pRoot->GetNode("Header\\Map0\\MapHandle") != nullptr &&
          header.m_Tree.m_pRoot->GetKey("Header\\Map0\\MapHandle", &handle)) {
        char text[40];
        root->SetKey("HeaderRes\\MapGuid", HeaderGuidToString(handle, text));
      }
    }
  }
  root->SetKey("HeaderRes\\ErrorCode", error);
  if (error != 0) {
    char message[64];
    std::snprintf(message, sizeof(message), "server error %d", error);
    root->SetKey("HeaderRes\\ErrorMessage", message);
  } else {
    const std::string scrambled = coder.Encode(headerText.data(), int(headerText.size()));
    if (scrambled.empty()) return kNotFound;
    uint32_t user = 0;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      user = m_nextUser++;
    }
    root->SetKey("HeaderRes\\MptHdr", scrambled.c_str());
    root->SetKey("HeaderRes\\UserID", static_cast<int>(user));
    root->SetKey("HeaderRes\\UserIP", 0x0100007F);
    root->SetKey("HeaderRes\\NumThreads", m_options.numThreads);
    root->SetKey("HeaderRes\\BlockWithMessage", 1);
  }
  const std::string text = TreeText(reply);
  const std::string scrambled = coder.Encode(text.data(), int(text.size()));
  if (scrambled.empty() || scrambled.size() > size_t(mptnet::kMaxHeaderReply)) return kNotFound;
  Preamble(mptnet::kCmdHeader, body);
  PutLE32(body, uint32_t(scrambled.size()));
  body->append(scrambled);
  if (error == 0) *etag = tag;  // a server error is not kept: it may be gone at the next request
  return kOk;
}

int CMptServeHandler::AnswerNewBlock(const MptServeRequest& request, const std::string& ifNoneMatch,
                                     std::string* body, std::string* etag) {
  // map name, position, size, mask, then the suffixes.
  if (request.fields.size() < 4) return kBadRequest;
  unsigned long long position = 0;
  unsigned long long size = 0;
  unsigned long long mask = 0;
  if (!ParseHex(request.fields[1], &position) || !ParseHex(request.fields[2], &size) ||
      !ParseHex(request.fields[3], &mask))
    return kBadRequest;
  const auto database = m_files.Open(request.fields[0]);
  if (!database) return kNotFound;
  // Only a block record that the database's own index gives, as it was
  // when the file was checked.
  const auto record = database->blocks.find(static_cast<long long>(position));
  if (position > static_cast<unsigned long long>(database->dataEnd) || record == database->blocks.end())
    return kNotFound;
  const int fd = database->fd;
  // The reply is the block as checked, in the parts the mask selects.
  const std::string tag = EntityTag(Mix(Mix(FileIdentity(*database), record->second), mask), false);
  if (MatchesIfNoneMatch(ifNoneMatch, tag) && database->Unchanged()) {
    *etag = tag;
    return kNotModified;
  }

  unsigned char wire[BIGBOX_SIZE];
  if (!CMptServeFiles::ReadAt(fd, static_cast<long long>(position), wire, sizeof(wire))) return kNotFound;
  BIGBOX box{};
  ReadBigBox(wire, &box);
  const long long after = database->dataEnd - static_cast<long long>(position) - BIGBOX_SIZE;
  if (!CBlockAddData::CheckBlock(&box, after)) return kNotFound;
  std::string side(size_t(box.nSideLength), '\0');
  const long long sidePosition = static_cast<long long>(position) + BIGBOX_SIZE;
  if (!CMptServeFiles::ReadAt(fd, sidePosition, side.data(), side.size())) return kNotFound;
  // Changed in place within one grain of the file's times: not the block indexed.
  if (CMptServeFiles::BlockDigest(wire, side) != record->second) return kNotFound;
  const unsigned char* sideBytes = reinterpret_cast<const unsigned char*>(side.data());
  const bool table = CBlockAddData::IsTagThere(BLOCKADD_SUB_OFFSETS, sideBytes, box.nSideLength) >= 0;

  std::string payload;
  PutLE16(&payload, 0);  // no block message
  if (mask & mptnet::kMaskWithBox) {
    payload.append(reinterpret_cast<char*>(wire), sizeof(wire));
    payload.append(side);
  }
  // Sub-blocks that follow one another in the file are read in one go: one
  // read for a whole block instead of one for each of its sixteen.
  size_t runAt = payload.size();  // where the bytes of the run go
  long long runFrom = 0;          // where the run starts in the file
  size_t runLength = 0;
  auto readRun = [&] {
    const bool read = runLength == 0 || CMptServeFiles::ReadAt(fd, runFrom, payload.data() + runAt, runLength);
    runLength = 0;
    return read;
  };
  for (int i = 0; i < box.nCount && box.nLength != 0; ++i) {
    if (!(mask & (1ull << i))) continue;
    int piece = 0;
    int offset = 0;
    if (!CBlockAddData::GetBlockBoxSize(i, &box, sideBytes, &piece, &offset)) {
      if (table) return kNotFound;  // a table whose ranges leave the block
      continue;                     // no table: nothing to send
    }
    if (piece == 0) continue;
    const long long from = sidePosition + offset;
    if (runLength > 0 && from != runFrom + static_cast<long long>(runLength) && !readRun()) return kNotFound;
    if (runLength == 0) {
      runAt = payload.size();
      runFrom = from;
    }
    payload.resize(payload.size() + size_t(piece));
    runLength += size_t(piece);
  }
  if (!readRun()) return kNotFound;
  // A file changed while it was read gives nothing of what was read.
  if (!database->Unchanged()) return kNotFound;
  Preamble(mptnet::kCmdNewBlock, body);
  body->append(payload);
  *etag = tag;
  return kOk;
}

int CMptServeHandler::AnswerDisconnect(const MptServeRequest& request, std::string* body) {
  uint32_t user = 0;
  for (const std::string& field : request.fields) {
    unsigned long long value = 0;
    if (field.rfind("uid=", 0) == 0 && ParseHex(field.substr(4), &value)) user = static_cast<uint32_t>(value);
  }
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_disconnected.size() < kMaxKept) m_disconnected.push_back(user);
  }
  Preamble(mptnet::kCmdDisconnect, body);
  body->append(mptnet::kDisconnectReply, '\0');
  return kOk;
}

std::vector<MptServeRequest> CMptServeHandler::Requests() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_requests;
}

int CMptServeHandler::CountOf(int command) const {
  std::lock_guard<std::mutex> lock(m_lock);
  auto it = m_counts.find(command);
  return it == m_counts.end() ? 0 : it->second;
}

int CMptServeHandler::Total() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_total;
}

std::vector<uint32_t> CMptServeHandler::Disconnected() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_disconnected;
}
