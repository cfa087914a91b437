/*
 * Reads, writes and removes typed settings by opening a key at a stored path, doing one operation
 * through the backend and closing the key again, so no handle outlives a call. Integers and
 * doubles share one exact-size read and, with text, one write routine; text is read in two queries
 * because its length is not known beforehand. Paths must be set before use, since an unset one is
 * an empty string. The terrain cache function is built on these calls and moves an older setting
 * to its newer name.
 */
#include "app/base/settings/Registry.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "wximpl/inert/Registry.h"

namespace {

CRegistryBackend& PlatformBackend() {
  static CRegistryBackend platform;
  return platform;
}

CRegistryBackend* g_backend = nullptr;

// Chosen afresh at each call, so a newly installed backend also serves stores that already exist.
// The backend is held by pointer and must outlive its installation.
CRegistryBackend& Backend() { return g_backend != nullptr ? *g_backend : PlatformBackend(); }

// GetPath returns a reference, so an invalid type needs an empty string that outlives the call.
const CString kNoPath;

constexpr int kCacheSizeMin = 1;
constexpr int kCacheSizeMax = 2000;
// The older setting's value that the migration leaves alone.
constexpr int kOldCacheSizeKept = 15;

int ClampCacheSize(int size) {
  if (size < kCacheSizeMin) return kCacheSizeMin;
  if (size > kCacheSizeMax) return kCacheSizeMax;
  return size;
}

}  // namespace

LONG CRegistryBackend::OpenKey(const char* path, HKEY* key) {
  return RegOpenKeyEx(nullptr, path, 0, KEY_ALL_ACCESS, key);
}
LONG CRegistryBackend::CreateKey(const char* path, HKEY* key) { return RegCreateKey(nullptr, path, key); }
LONG CRegistryBackend::CloseKey(HKEY key) { return RegCloseKey(key); }
LONG CRegistryBackend::QueryValue(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size) {
  return RegQueryValueEx(key, name, nullptr, type, data, size);
}
LONG CRegistryBackend::SetValue(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size) {
  return RegSetValueEx(key, name, 0, type, data, size);
}
LONG CRegistryBackend::DeleteKey(const char* path) { return RegDeleteKey(nullptr, path); }
LONG CRegistryBackend::DeleteValue(HKEY key, const char* name) { return RegDeleteValue(key, name); }

void SetRegistryBackend(CRegistryBackend* backend) { g_backend = backend; }

int CRegistry::SetPath(REGISTRY_TYPE type, CString path) {
  if (ValidType(type)) m_strPath[type] = path;
  return 1;
}

const CString& CRegistry::GetPath(REGISTRY_TYPE type) const { return ValidType(type) ? m_strPath[type] : kNoPath; }

HKEY CRegistry::OpenOrCreate(REGISTRY_TYPE type) {
  HKEY key = nullptr;
  if (Backend().OpenKey(m_strPath[type], &key) != ERROR_SUCCESS) {
    // A failed open may have left something in key, so it is cleared before the second try;
    // callers take null to mean that no key is open.
    key = nullptr;
    if (Backend().CreateKey(m_strPath[type], &key) != ERROR_SUCCESS) key = nullptr;
  }
  return key;
}

bool CRegistry::ReadFixed(REGISTRY_TYPE type, const char* name, DWORD kind, BYTE* data, DWORD size) {
  if (!ValidType(type) || name == nullptr) return false;
  HKEY key = nullptr;
  if (Backend().OpenKey(m_strPath[type], &key) != ERROR_SUCCESS) return false;
  // The type stays 0 (no kind) when the platform fills nothing in.
  DWORD found = 0;
  // Goes in as the room in data and comes back as the value's size, so a shorter value is told
  // apart from a full one.
  DWORD got = size;
  const LONG rc = Backend().QueryValue(key, name, &found, data, &got);
  Backend().CloseKey(key);
  // Kind and size must both match: a 4-byte REG_DWORD read as a double fails on its kind, and a
  // 5-byte REG_BINARY on its size.
  return rc == ERROR_SUCCESS && found == kind && got == size;
}

int CRegistry::Read(REGISTRY_TYPE type, const char* name, int& value, REG_KEY) {
  // The bytes land in a local buffer first, so the caller's default survives a failed read.
  BYTE bytes[sizeof(int32_t)] = {};
  if (!ReadFixed(type, name, REG_DWORD, bytes, sizeof bytes)) return 0;
  int32_t read = 0;
  std::memcpy(&read, bytes, sizeof read);
  value = read;
  return 1;
}

int CRegistry::Read(REGISTRY_TYPE type, const char* name, double& value, REG_KEY) {
  BYTE bytes[sizeof(double)] = {};
  if (!ReadFixed(type, name, REG_BINARY, bytes, sizeof bytes)) return 0;
  std::memcpy(&value, bytes, sizeof value);
  return 1;
}

int CRegistry::Read(REGISTRY_TYPE type, const char* name, CString& value, REG_KEY) {
  if (!ValidType(type) || name == nullptr) return 0;
  HKEY key = nullptr;
  if (Backend().OpenKey(m_strPath[type], &key) != ERROR_SUCCESS) return 0;
  DWORD found = 0;
  DWORD size = 0;
  int result = 0;
  // With null data this query only asks for the kind and the size in bytes.
  if (Backend().QueryValue(key, name, &found, nullptr, &size) == ERROR_SUCCESS && found == REG_SZ && size > 0) {
    // The extra zero byte ends a text stored without its terminator: 3 bytes "abc" get a 4-byte
    // buffer.
    std::vector<BYTE> text(size + 1, 0);
    DWORD got = size;
    if (Backend().QueryValue(key, name, &found, text.data(), &got) == ERROR_SUCCESS && found == REG_SZ &&
        got <= size) {
      // The text ends at its first zero byte (the stored terminator).
      value = CString(reinterpret_cast<const char*>(text.data()));
      result = 1;
    }
  }
  Backend().CloseKey(key);
  return result;
}

int CRegistry::WriteBytes(REGISTRY_TYPE type, const char* name, DWORD kind, const BYTE* data, DWORD size) {
  HKEY key = ValidType(type) ? OpenOrCreate(type) : nullptr;
  Backend().SetValue(key, name, kind, data, size);
  if (key != nullptr) Backend().CloseKey(key);
  return 1;
}

int CRegistry::Write(REGISTRY_TYPE type, const char* name, const char* value, REG_KEY) {
  if (value == nullptr) return 0;
  // The terminator is counted in the size, so "abc" is stored as 4 bytes and an empty text as 1.
  return WriteBytes(type, name, REG_SZ, reinterpret_cast<const BYTE*>(value),
                    static_cast<DWORD>(std::strlen(value) + 1));
}

int CRegistry::Write(REGISTRY_TYPE type, const char* name, int value, REG_KEY) {
  const int32_t stored = value;
  return WriteBytes(type, name, REG_DWORD, reinterpret_cast<const BYTE*>(&stored), sizeof stored);
}

int CRegistry::Write(REGISTRY_TYPE type, const char* name, double value, REG_KEY) {
  return WriteBytes(type, name, REG_BINARY, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

bool CRegistry::Remove(REGISTRY_TYPE type, const char* name, REG_KEY) {
  if (!ValidType(type)) return false;
  CString path = m_strPath[type];
  path += "\\";
  path += name;
  return Backend().DeleteKey(path) == ERROR_SUCCESS;
}

bool CRegistry::RemoveValue(REGISTRY_TYPE type, const char* name, REG_KEY) {
  if (!ValidType(type)) return false;
  HKEY key = nullptr;
  if (Backend().OpenKey(m_strPath[type], &key) != ERROR_SUCCESS) return false;
  const bool removed = Backend().DeleteValue(key, name) == ERROR_SUCCESS;
  Backend().CloseKey(key);
  return removed;
}

int CRegistry::GetRegistryValueNames(REGISTRY_TYPE type, void*, REG_KEY) {
  if (!ValidType(type)) return 0;
  HKEY key = OpenOrCreate(type);
  if (key != nullptr) Backend().CloseKey(key);
  return 0;
}

int ReadTerrainCacheSize(CRegistry& registry, int size) {
  // A size of zero or less is returned untouched, and no setting is read or migrated.
  if (size <= 0) return size;
  int stored = 0;
  // The newer setting wins and ends the search: a stored 5000 gives 2000, a stored 0 gives 1.
  if (registry.Read(REGISTRY_GLOBAL, "TerrainCacheSize1", stored)) return ClampCacheSize(stored);
  int older = 0;
  // An older value of 15 stays where it is, and the caller's size is returned without clamping.
  if (registry.Read(REGISTRY_GLOBAL, "TerrainCacheSize", older) && older != kOldCacheSizeKept) {
    size = ClampCacheSize(older);
    // The clamped value is written under the new name before the old one is removed: an older 3000
    // is stored as 2000.
    registry.Write(REGISTRY_GLOBAL, "TerrainCacheSize1", size);
    registry.RemoveValue(REGISTRY_GLOBAL, "TerrainCacheSize");
  }
  return size;
}
