#include "app/base/project/OVProfile.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "wximpl/file/File.h"
#include "wximpl/file/LFCCMemFile.h"

namespace {

// The header: "FLY", the block offset and the format byte.
constexpr std::size_t kHeaderBytes = 8;
// The smallest packed file: the header and the plain length.
constexpr std::size_t kMinPackedBytes = 12;
constexpr int kFormatOne = 1;

int32_t ReadInt32(const unsigned char* bytes, std::size_t at) {
  const unsigned char* p = bytes + at;
  return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                              (uint32_t(p[3]) << 24));
}

// The first room the unpacked text gets. It doubles as the stream's bytes
// arrive, so a small file that announces a large text costs what it
// holds, not what it announces.
constexpr std::size_t kFirstRoom = std::size_t(64) << 10;

// Inflates the zlib stream into text, which must come to exactly plain
// bytes: fewer (the stream ends early or is cut) or more fail. The text's
// room doubles as it fills and never passes plain.
bool Inflate(const char* data, std::size_t length, std::size_t plain, std::string& text) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  // zlib counts in 32 bits: both sides are handed over in pieces.
  constexpr std::size_t kPiece = std::size_t(1) << 30;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  std::size_t inLeft = length;
  std::size_t done = 0;
  text.resize(std::min(plain, kFirstRoom));
  int rc = Z_OK;
  auto step = [&](Bytef* out, std::size_t room) {
    const std::size_t in = std::min(inLeft, kPiece);
    z.avail_in = static_cast<uInt>(in);
    z.next_out = out;
    z.avail_out = static_cast<uInt>(std::min(room, kPiece));
    const std::size_t offered = z.avail_out;
    rc = inflate(&z, Z_NO_FLUSH);
    inLeft -= in - z.avail_in;
    return offered - z.avail_out;
  };
  while (rc == Z_OK) {
    if (done == text.size()) {
      if (done == plain) break;
      text.resize(std::min(plain, text.size() * 2));
    }
    // Z_BUF_ERROR: no progress, the stream is cut short.
    done += step(reinterpret_cast<Bytef*>(text.data() + done), text.size() - done);
  }
  if (rc == Z_OK) {
    // The announced length is full: the stream must end here, without one
    // byte more.
    Bytef probe = 0;
    const std::size_t more = step(&probe, 1);
    if (more != 0) rc = Z_DATA_ERROR;
  }
  inflateEnd(&z);
  const bool whole = rc == Z_STREAM_END && done == plain;
  if (!whole) std::string().swap(text);
  return whole;
}

bool BeginsPacked(const void* data, uint64_t length) {
  return data != nullptr && length >= 3 && std::memcmp(data, "FLY", 3) == 0;
}

}  // namespace

COVProfile::COVProfile(const char* path, int load) {
  if (load) SetFile(CString(path));
}

int COVProfile::SetFile(const CString& path) {
  if (path.IsEmpty()) {
    m_nLastError = kErrorNoName;
    return 0;
  }
  CString upper = path;
  upper.MakeUpper();
  const int ovh = upper.Find(".OVH");
  const int fly = upper.Find(".FLY");
  const int trf = upper.Find(".TRF");
  if (ovh >= 0) {
    SetFileType(FILE_TYPE_TEXT);
    return CProfile::SetFile(static_cast<const char*>(path));
  }
  if (fly >= 0) {
    CopyFileName(path);
    return ReadFlyFile(nullptr, 0);
  }
  if (trf >= 0) {
    const int loaded = CProfile::SetFile(static_cast<const char*>(path));
    CProfile::SetFileType(FILE_TYPE_NONE);
    return loaded;
  }
  m_nLastError = kErrorUnknownKind;
  return 0;
}

int COVProfile::SetFile(const void* data, uint64_t length) {
  if (BeginsPacked(data, length)) return ReadFlyFile(data, length);
  CProfile::SetFileType(FILE_TYPE_TEXT);
  return CProfile::SetFile(data, length);
}

int COVProfile::ReadFlyFile(const void* data, uint64_t length) {
  DropFile();
  if (data != nullptr) {
    // Memory data above the file limit (or a memory file's reach) is not read.
    if (length > static_cast<uint64_t>(ProfileLimits().maxFileBytes) || length > UINT_MAX) return 0;
    SetFileObject(std::make_unique<CMemFile>(static_cast<unsigned char*>(const_cast<void*>(data)),
                                             static_cast<unsigned int>(length)));
  } else {
    if (m_szFileName[0] == 0) {
      m_nLastError = kErrorNoName;
      return 0;
    }
    if (!OpenFileObject(m_szFileName)) return 0;
  }
  char magic[3] = {};
  if (FileObject()->Read(magic, 3) != 3 || std::memcmp(magic, "FLY", 3) != 0) {
    DropFile();
    CProfile::SetFileType(FILE_TYPE_TEXT);
    // The file is read again from its start as a plain text (with the
    // restore offer of an empty file); memory data is taken as it is.
    if (data == nullptr) return CProfile::SetFile(m_szFileName);
    return CProfile::SetFile(data, length);
  }
  unsigned char header[5] = {};
  if (FileObject()->Read(header, 5) != 5) {
    DropFile();
    return 0;
  }
  m_nPackedOffset = ReadInt32(header, 0);
  if (header[4] != kFormatOne) {
    DropFile();
    m_nLastError = kErrorFormat;
    return 0;
  }
  return ReadFormatOne();
}

int COVProfile::ReadFormatOne() {
  CProfile::SetFileType(FILE_TYPE_PACKED);
  CFile* source = FileObject();
  if (source == nullptr) return 0;
  const long long size = source->GetLength();
  const long long offset = m_nPackedOffset;
  // The stream is the file's length - 12 bytes from the block on, as far as
  // the file reaches: a block after offset 8 leaves fewer bytes than that.
  const long long streamLength = std::min(size - static_cast<long long>(kMinPackedBytes), size - offset - 4);
  unsigned char plainBytes[4] = {};
  const bool readable = size <= ProfileLimits().maxFileBytes && offset >= static_cast<long long>(kHeaderBytes) &&
                        offset <= size - 4 && source->Seek(offset, CFile::begin) == offset &&
                        source->Read(plainBytes, 4) == 4 && streamLength > 0;
  const int64_t plain = readable ? ReadInt32(plainBytes, 0) : 0;
  std::string stream;
  if (readable && plain > 0 && TextFits(static_cast<uint64_t>(plain))) {
    stream.resize(static_cast<std::size_t>(streamLength));
    const unsigned int got = source->Read(stream.data(), static_cast<unsigned int>(streamLength));
    stream.resize(got == static_cast<unsigned int>(-1) ? 0 : got);
  }
  DropFile();
  if (stream.empty()) return 0;
  std::string text;
  if (!Inflate(stream.data(), stream.size(), static_cast<std::size_t>(plain), text)) return 0;
  return TakeText(std::move(text));
}

int COVProfile::SetFileType(FILE_TYPE type) {
  if (type != FILE_TYPE_NONE) CProfile::SetFileType(type);
  return type;
}

int COVProfile::GetLastError() {
  const int error = m_nLastError;
  m_nLastError = 0;
  return error;
}
