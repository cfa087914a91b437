#include "engine/streaming/mpt/Header.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/streaming/mpt/IOFileSplit.h"
#include "engine/core/lzrw3/Lzrw3.h"

namespace {

constexpr int kMagicLength = 4;
constexpr int kSpare = 1025;  // room after an unpacked or packed text
// A header text larger than this is not a header: the key tree works with
// int lengths and keeps room for the spare bytes.
constexpr uint64_t kMaxText = uint64_t(INT_MAX) - 2 * kSpare;

uint32_t GetLE32(const unsigned char* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void PutLE32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

int ReadLE32(IOFileSplit& file, uint32_t* value) {
  unsigned char b[4];
  if (file.Read(b, 4) != 0) return -1;
  *value = GetLE32(b);
  return 0;
}

int WriteLE32(IOFileSplit& file, uint32_t value) {
  unsigned char b[4];
  PutLE32(b, value);
  return file.Write(b, 4);
}

struct ArrayFree {
  void operator()(unsigned char* p) const { delete[] p; }
};
typedef std::unique_ptr<unsigned char[], ArrayFree> Bytes;

}  // namespace

CHeader::CHeader() { m_szPath[0] = 0; }

CHeader::~CHeader() { Destroy(); }

bool CHeader::KeepPath(const char* path) {
  if (path == nullptr) return m_szPath[0] != 0;
  const size_t n = std::strlen(path);
  if (n == 0 || n >= sizeof(m_szPath)) return false;
  if (path != m_szPath) std::memcpy(m_szPath, path, n + 1);
  return true;
}

void CHeader::Free() { m_Tree.Init(); }

void CHeader::Destroy() { m_Tree.Destroy(); }

int CHeader::Init(const char* path, void*, int filtered) {
  if (path == nullptr || !KeepPath(path)) return -1;
  IOFileSplit file;
  if (file.Open(m_szPath, IOMODE_READ, 1, IOFILESPLIT_ONE_PART) != 0) return -1;
  long long size = 0;
  if (file.GetSize(&size) != 0 || size < kMagicLength) return -1;
  uint32_t magic = 0;
  if (ReadLE32(file, &magic) != 0) return -1;

  uint64_t textLength = 0;  // bytes of stored text
  uint32_t plain = 0;       // P: the plain length of a packed text
  if (magic == HEADER_FORMAT_MPT4) {
    uint32_t headerLength = 0;  // L
    if (size < 8 || ReadLE32(file, &headerLength) != 0) return -1;
    // L covers P and the text, and lies after the magic and L itself.
    if (headerLength <= 3 || uint64_t(headerLength) > uint64_t(size) - 8) return -1;
    if (file.Seek(size - headerLength, IOSEEK_SET) != 0 || ReadLE32(file, &plain) != 0) return -1;
    textLength = headerLength - 4;
  } else if (magic == HEADER_FORMAT_HDR4) {
    textLength = uint64_t(size) - kMagicLength;
  } else {
    return -1;
  }
  if (textLength == 0 || textLength > kMaxText) return -1;
  // A packed text gives at most nine times its length; anything claiming more
  // is corrupt, and is refused before its buffer is allocated.
  if (plain != 0 && (uint64_t(plain) > textLength * 9 || uint64_t(plain) > kMaxText)) return -1;

  Bytes stored(new (std::nothrow) unsigned char[textLength + 1]);
  if (!stored || file.Read(stored.get(), static_cast<long long>(textLength)) != 0) return -1;
  file.Close();

  Bytes unpacked;
  unsigned char* text = stored.get();
  int length = static_cast<int>(textLength);
  if (plain != 0) {
    unsigned char* out = nullptr;
    int got = static_cast<int>(plain);
    if (CompUncomp(stored.get(), length, &out, &got, 0) != 0 || got != static_cast<int>(plain)) return -1;
    unpacked.reset(out);
    text = out;
    length = got;
  }
  text[length] = 0;
  return InitFromBuffer(reinterpret_cast<const char*>(text), length, nullptr, filtered);
}

int CHeader::InitFromBuffer(const char* text, int length, void*, int filtered) {
  Free();
  if (text == nullptr || length <= 0) return -1;
  tXMLTreeShared* shared = m_Tree.m_pRoot->m_pShared;
  shared->m_nTextLength = length;
  if (filtered > 0) shared->m_nFilter = filtered;
  int pos = 0;
  const int parsed = m_Tree.m_pRoot->ReadFromXMLAsText(text, pos);
  shared->m_nFilter = 0;
  if (!parsed) {
    Free();
    return -1;
  }
  return 0;
}

int CHeader::CompUncomp(const unsigned char* src, int length, unsigned char** out, int* length2, int pack) {
  if (out == nullptr || length2 == nullptr) return -1;
  *out = nullptr;
  if (pack) {
    *length2 = 0;
    if (src == nullptr || length < 1 || length > INT_MAX - kSpare) return -1;
    std::unique_ptr<BYTE[]> work(new (std::nothrow) BYTE[LZRW3_WORK_SIZE]);
    Bytes packed(new (std::nothrow) unsigned char[size_t(length) + kSpare]);
    if (!work || !packed) return -1;
    ULONG_PTR n = 0;
    if (compress_(COMPRESS_ACTION_COMPRESS, work.get(), src, ULONG(length), packed.get(), &n) != 0) return -1;
    if (uint64_t(n) * 100 / uint64_t(length) > 90) return 0;  // not worth it
    *out = packed.release();
    *length2 = static_cast<int>(n);
    return 0;
  }
  const int expected = *length2;
  if (expected == 0) return 0;
  *length2 = 0;
  if (src == nullptr || length < 1 || expected < 0 || expected > INT_MAX - kSpare) return -1;
  std::unique_ptr<BYTE[]> work(new (std::nothrow) BYTE[LZRW3_WORK_SIZE]);
  Bytes plain(new (std::nothrow) unsigned char[size_t(expected) + kSpare]);
  if (!work || !plain) return -1;
  ULONG_PTR n = ULONG_PTR(expected);  // the unpacker may not write past the plain length
  if (compress_(COMPRESS_ACTION_DECOMPRESS, work.get(), src, ULONG(length), plain.get(), &n) != 0) return -1;
  if (n != ULONG_PTR(expected)) return -1;  // the stream ended early
  *out = plain.release();
  *length2 = expected;
  return 0;
}

int CHeader::Save(const char* path, int kind, int pack) {
  if (!KeepPath(path) || m_Tree.m_pRoot == nullptr) return 0;
  const int indented = kind == HEADER_SAVE_IN_DATABASE ? 0 : 1;
  std::vector<char> text(size_t(m_Tree.m_pRoot->GetTextSize(indented, 0, 1)) + 1);
  int length = 0;
  m_Tree.WriteToBuffer(text.data(), &length, indented);

  IOFileSplit file;
  if (kind != HEADER_SAVE_IN_DATABASE) {
    // A header file holds the plain text: it has no place for a plain length.
    if (file.Open(m_szPath, IOMODE_WRITE, 1, IOFILESPLIT_ONE_PART) != 0) return 0;
    if (file.Write("HDR4", kMagicLength) != 0) return 0;
    if (length > 0 && file.Write(text.data(), length) != 0) return 0;
    if (file.Flush() != 0) return 0;
    return file.Close() == 0 ? 1 : 0;
  }

  Bytes packed;
  const unsigned char* stored = reinterpret_cast<const unsigned char*>(text.data());
  int storedLength = length;
  uint32_t plain = 0;
  if (pack && length > 0) {
    unsigned char* out = nullptr;
    int n = 0;
    if (CompUncomp(stored, length, &out, &n, 1) != 0) return 0;
    if (out != nullptr) {
      packed.reset(out);
      stored = out;
      storedLength = n;
      plain = static_cast<uint32_t>(length);
    }
  }

  if (file.Open(m_szPath, IOMODE_READWRITE, 1, IOFILESPLIT_ONE_PART) != 0) return 0;
  long long size = 0;
  uint32_t magic = 0;
  uint32_t oldLength = 0;
  if (file.GetSize(&size) != 0 || size < 8) return 0;
  if (ReadLE32(file, &magic) != 0 || magic != HEADER_FORMAT_MPT4) return 0;
  if (ReadLE32(file, &oldLength) != 0) return 0;
  // The old header must lie after the magic and L, or the new one would
  // overwrite them or the blocks before it.
  if (oldLength < 4 || uint64_t(oldLength) > uint64_t(size) - 8) return 0;
  const long long at = size - oldLength;
  // The new header first, then the cut, then L: a failure on the way leaves
  // L pointing at a header no longer than the file.
  if (file.Seek(at, IOSEEK_SET) != 0 || WriteLE32(file, plain) != 0) return 0;
  if (storedLength > 0 && file.Write(stored, storedLength) != 0) return 0;
  if (file.SetEndOfFile() != 0) return 0;
  if (file.Seek(4, IOSEEK_SET) != 0 || WriteLE32(file, uint32_t(4 + storedLength)) != 0) return 0;
  if (file.Flush() != 0) return 0;
  return file.Close() == 0 ? 1 : 0;
}

DWORD CHeader::GetFormatCode(const char* path) {
  const char* name = path ? path : m_szPath;
  if (name == nullptr || name[0] == 0) return 0;
  IOFileSplit file;
  if (file.Open(name, IOMODE_READ, 1, IOFILESPLIT_ONE_PART) != 0) return 0;
  uint32_t code = 0;
  if (ReadLE32(file, &code) != 0) return 0;
  return code;
}

void CHeader::DeleteNotSend() {
  CXMLNode* root = m_Tree.m_pRoot;
  if (root == nullptr) return;
  CXMLNode* child = root->m_pChild;
  while (child) {
    CXMLNode* next = child->m_pNext;
    bool hidden = false;
    for (CAttribItem* a = child->m_pAttrib; a; a = a->m_pNext) {
      if (a->m_pName && std::strcmp(a->m_pName, "send") == 0) {
        hidden = a->m_pValue && std::strcmp(a->m_pValue, "0") == 0;
        break;
      }
    }
    if (hidden) child->DelNode(nullptr);
    child = next;
  }
}
