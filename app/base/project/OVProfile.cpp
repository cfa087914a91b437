#include "app/base/project/OVProfile.h"

#include <zlib.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

// The header: "FLY", the block offset and the format byte.
constexpr std::size_t kHeaderBytes = 8;
// The smallest packed file: the header and the plain length.
constexpr std::size_t kMinPackedBytes = 12;
constexpr int kFormatOne = 1;

int32_t ReadInt32(const std::string& bytes, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                              (uint32_t(p[3]) << 24));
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
  std::string bytes;
  if (data != nullptr) {
    if (length > static_cast<uint64_t>(ProfileLimits().maxFileBytes)) return 0;
    bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(length));
  } else {
    if (m_szFileName[0] == 0) {
      m_nLastError = kErrorNoName;
      return 0;
    }
    if (!ReadWholeFile(m_szFileName, bytes)) return 0;
  }
  // A file that is only the start of "FLY" is a packed file cut short.
  if (data == nullptr && !bytes.empty() && bytes.size() < 3 && std::memcmp(bytes.data(), "FLY", bytes.size()) == 0)
    return 0;
  if (!BeginsPacked(bytes.data(), bytes.size())) {
    CProfile::SetFileType(FILE_TYPE_TEXT);
    // The file is read again as a plain text (with the restore offer of an
    // empty file); memory data is taken as it is.
    if (data == nullptr) return CProfile::SetFile(m_szFileName);
    return CProfile::SetFile(bytes.data(), bytes.size());
  }
  if (bytes.size() < kMinPackedBytes) return 0;
  m_nPackedOffset = ReadInt32(bytes, 3);
  if (static_cast<unsigned char>(bytes[7]) != kFormatOne) {
    m_nLastError = kErrorFormat;
    return 0;
  }
  return ReadFormatOne(bytes);
}

int COVProfile::ReadFormatOne(const std::string& bytes) {
  CProfile::SetFileType(FILE_TYPE_PACKED);
  const int64_t size = static_cast<int64_t>(bytes.size());
  const int64_t offset = m_nPackedOffset;
  if (size < static_cast<int64_t>(kMinPackedBytes) || offset < static_cast<int64_t>(kHeaderBytes) ||
      offset > size - 4)
    return 0;
  const int64_t plain = ReadInt32(bytes, static_cast<std::size_t>(offset));
  if (plain <= 0 || plain > ProfileLimits().maxTextBytes) return 0;
  const std::size_t stream = static_cast<std::size_t>(offset) + 4;
  // Unpacked straight into the text the reader keeps.
  std::string text(static_cast<std::size_t>(plain), '\0');
  uLongf unpacked = static_cast<uLongf>(plain);
  const int rc = uncompress(reinterpret_cast<Bytef*>(text.data()), &unpacked,
                            reinterpret_cast<const Bytef*>(bytes.data() + stream),
                            static_cast<uLong>(bytes.size() - stream));
  // The text must fill exactly the announced length: fewer bytes would leave
  // memory that was never written in the project text.
  if (rc != Z_OK || unpacked != static_cast<uLongf>(plain)) return 0;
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
