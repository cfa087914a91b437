#include "engine/streaming/loadable/LomixLoadable.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/lomix/LomixHandles.h"
#include "engine/media/package/ModelPackage.h"
#include "engine/streaming/download/Inet3DPool.h"
#include "engine/streaming/download/QueueItem.h"
#include "engine/streaming/urlcache/HttpNetFile.h"
#include "platform/log/Log.h"

namespace {

constexpr int kLocalPathChars = 16384;

char* CopyOf(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* p = static_cast<char*>(std::malloc(n));
  if (p) std::memcpy(p, text, n);
  return p;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes every "%XX" escape (two hexadecimal digits) in place, each once and
// from left to right; a '%' without two hexadecimal digits after it stays as
// it is, so a decoded '%' is never read as the start of another escape.
void DecodeEscapes(char* text) {
  char* out = text;
  for (const char* in = text; *in;) {
    if (in[0] == '%' && HexValue(in[1]) >= 0 && HexValue(in[2]) >= 0) {
      *out++ = static_cast<char>(HexValue(in[1]) * 16 + HexValue(in[2]));
      in += 3;
    } else {
      *out++ = *in++;
    }
  }
  *out = 0;
}

}  // namespace

CLomixLoadable::CLomixLoadable(tLoadableType kind) : m_nKind(kind) { LomixHandleAdd(this, kLomixHandleLoadable); }

CLomixLoadable::CLomixLoadable(const char* folder, const char* name, tLoadableType kind)
    : m_nKind(kind) {
  LomixHandleAdd(this, kLomixHandleLoadable);
  ProcessFileName(folder, name);
}

CLomixLoadable::CLomixLoadable(const char* path, tLoadableType kind) : m_nKind(kind) {
  LomixHandleAdd(this, kLomixHandleLoadable);
  std::string all = path ? path : "";
  size_t cut = all.rfind('\\');
  if (cut == std::string::npos) cut = all.rfind('/');
  if (cut == std::string::npos)
    ProcessFileName(all.c_str(), "");
  else
    ProcessFileName(all.substr(0, cut).c_str(), all.substr(cut + 1).c_str());
}

CLomixLoadable::~CLomixLoadable() {
  LomixHandleRemove(this, kLomixHandleLoadable);
  if ((m_nLoadState == LOAD_STATE_QUEUED || m_nLoadState == LOAD_STATE_DOWNLOADING ||
       m_nLoadState == LOAD_STATE_DOWNLOADING_OTHER) &&
      g_Inet3DPool)
    g_Inet3DPool->DumpObject(this);
  std::free(m_pszFileName);
  std::free(m_pszFolder);
  std::free(m_pszReqFolder);
  std::free(m_pszReqName);
}

int CLomixLoadable::Compare(const char* folder, const char* name) {
  if (!folder || !name || !m_pszReqFolder || !m_pszReqName) return 0;
  return std::strcmp(m_pszReqFolder, folder) == 0 && std::strcmp(m_pszReqName, name) == 0;
}

int CLomixLoadable::Compare(const char*, const char*, int) { return 0; }
int CLomixLoadable::Compare(_LomixLabel*) { return 0; }
int CLomixLoadable::Compare(unsigned long) { return 0; }
int CLomixLoadable::DependsOn(CLomixLoadable*) { return 0; }
int CLomixLoadable::CompareTypesList(CLomixList*) { return 0; }
int CLomixLoadable::SetScale(double, double, double) { return 0; }
int CLomixLoadable::SetQuality(int) { return 0; }
int CLomixLoadable::Add3DType(CLomixLoadable*) { return 0; }
int CLomixLoadable::GetBoxSize(_LomixVec*) { return 0; }
int CLomixLoadable::ResetLODLoadState() { return 0; }

void CLomixLoadable::SetPath(const char* folder, const char* name) {
  char* f = CopyOf(folder);
  char* n = CopyOf(name);
  std::free(m_pszFolder);
  std::free(m_pszFileName);
  m_pszFolder = f;
  m_pszFileName = n;
}

void CLomixLoadable::FilePathToLocalPath(const char* in, char* out, int size) {
  if (!out || size <= 0) return;
  out[0] = 0;
  if (!in) return;
  size_t room = size_t(size) - 1;
  if (std::strstr(in, "file://")) {
    size_t len = std::strlen(in);
    // The text after "file://"; the '/' of "file:///" starts an absolute path
    // and is kept.
    const char* rest = len > 7 ? in + 7 : "";
    size_t n = std::strlen(rest);
    // Not cut at 249 characters, and decoded past the 254th: a longer path
    // cut there, or left half-decoded, would name another file; only the
    // caller's buffer bounds the copy.
    if (n > room) n = room;
    std::memcpy(out, rest, n);
    out[n] = 0;
    DecodeEscapes(out);
  } else {
    size_t n = std::strlen(in);
    if (n > room) n = room;
    std::memcpy(out, in, n);
    out[n] = 0;
  }
  if (char* bar = std::strchr(out, '|')) *bar = ':';
}

void CLomixLoadable::ProcessFileName(const char* folder, const char* name) {
  if (!folder) folder = "";
  if (!name) name = "";
  char* reqFolder = CopyOf(folder);
  char* reqName = CopyOf(name);
  std::free(m_pszReqFolder);
  std::free(m_pszReqName);
  m_pszReqFolder = reqFolder;
  m_pszReqName = reqName;

  std::vector<char> converted(kLocalPathChars);
  FilePathToLocalPath(folder, converted.data(), kLocalPathChars);
  auto isUrl = [](const char* text) {
    return std::strstr(text, "http://") || std::strstr(text, "https://");
  };
  bool url = isUrl(converted.data()) || isUrl(name);
  if (url) {
    // The folder and the name as one address: a model at a server's root
    // ("http://host:port" and "pkg.x") has its path only after the '/'
    // that joins them.
    std::string joined = converted.data();
    if (*name && !joined.empty() && joined.back() != '/' && joined.back() != '\\') joined += '/';
    joined += name;
    if (m_nKind == LOADABLE_NEVER_DOWNLOADED || joined.size() <= 7 ||
        joined.find('/', 7) == std::string::npos)
      url = false;
  }
  if (!url) {
    SetPath(folder, name);
    m_nLoadState = *name ? LOAD_STATE_READY : LOAD_STATE_NOTHING;
    return;
  }

  if (m_nKind != 1) {
    char cacheFolder[CHttpNetFile::kNameChars];
    char cacheName[CHttpNetFile::kNameChars];
    if (CheckFileInCache(converted.data(), name, cacheFolder, cacheName)) {
      // A package in the cache takes the road of a downloaded one: the
      // frame's hand-over unpacks it off the browser's thread and gives the
      // loadable the unpacked files. Handed to the reader as it stands, the
      // archive failed to load as a model the second time a project opened.
      const std::string cached = std::string(cacheFolder) + "/" + cacheName;
      if (g_Inet3DPool && IsCompressed(cached.c_str())) {
        SetPath(folder, name);
        CQueueItem item(converted.data(), name, this, OBJECT_LOADABLE);
        g_Inet3DPool->DoneQueue().Push_back(&item, 1);
        m_nLoadState = LOAD_STATE_QUEUED;
        return;
      }
      SetPath(cacheFolder, cacheName);
      m_nLoadState = LOAD_STATE_READY;
      return;
    }
  }

  SetPath(folder, name);
  if (!g_Inet3DPool) {
    // Without a download pool nothing will bring the file.
    OrvLog("loadable: no download pool for %s", name);
    m_nLoadState = LOAD_STATE_NOTHING;
    return;
  }
  CQueueItem item(converted.data(), name, this, m_nKind == 1 ? OBJECT_CHECK_CACHE : OBJECT_LOADABLE);
  g_Inet3DPool->RequestQueue().Push_back(&item, 1);
  m_nLoadState = LOAD_STATE_QUEUED;
}

int CLomixLoadable::Release() {
  int count = --m_nRefCount;
  if (count == 0) delete this;
  return count;
}
