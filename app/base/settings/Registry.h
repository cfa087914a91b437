// CRegistry: the application's store of user settings, named text, integer
// and floating-point values under three key paths (REGISTRY_TYPE). It reads
// and writes through a backend with the platform's registry operations. The
// default backend is the platform's registry, which keeps nothing: every
// Read reports the value as missing and leaves the caller's default, and
// writes and removals have no lasting effect. Tests install a backend of
// their own (one that keeps values) to follow writes, reads and migrations.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/string/String.h"

// The key path of a setting.
// Every int is a value of the type (a fixed underlying type), so a caller's
// out-of-range number reaches ValidType's check instead of being undefined.
enum REGISTRY_TYPE : int {
  REGISTRY_GLOBAL = 0,      // the application's global settings
  REGISTRY_PRODUCT = 1,     // the product's own key
  REGISTRY_STATISTICS = 2,  // the statistics key
};

// The root a key is opened under; not used: every key opens without a root.
typedef HKEY REG_KEY;

// The registry operations a store uses. Each returns 0 (ERROR_SUCCESS) on
// success, as the platform's functions do. The base class is the platform's
// registry.
class CRegistryBackend {
 public:
  virtual ~CRegistryBackend() = default;
  virtual LONG OpenKey(const char* path, HKEY* key);
  virtual LONG CreateKey(const char* path, HKEY* key);
  virtual LONG CloseKey(HKEY key);
  // On entry *size is the room in data (data may be null to ask the size);
  // on success *type and *size describe the value.
  virtual LONG QueryValue(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size);
  virtual LONG SetValue(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size);
  virtual LONG DeleteKey(const char* path);
  virtual LONG DeleteValue(HKEY key, const char* name);
};

// Installs the backend of every store; null restores the platform's.
void SetRegistryBackend(CRegistryBackend* backend);

class CRegistry {
 public:
  CRegistry() = default;
  virtual ~CRegistry() = default;

  // Sets the path of type 0, 1 or 2; another type changes nothing. 1.
  int SetPath(REGISTRY_TYPE type, CString path);
  const CString& GetPath(REGISTRY_TYPE type) const;

  // 1 when the value was read; 0 when it is missing, and value is unchanged.
  int Read(REGISTRY_TYPE type, const char* name, CString& value, REG_KEY root = nullptr);
  int Read(REGISTRY_TYPE type, const char* name, int& value, REG_KEY root = nullptr);
  int Read(REGISTRY_TYPE type, const char* name, double& value, REG_KEY root = nullptr);

  // Stores a text (with its terminating zero); 0 for a null value, else 1.
  int Write(REGISTRY_TYPE type, const char* name, const char* value, REG_KEY root = nullptr);
  // Stores a 4-byte integer or an 8-byte double; 1. A type that names no
  // path stores the value without an opened key.
  int Write(REGISTRY_TYPE type, const char* name, int value, REG_KEY root = nullptr);
  int Write(REGISTRY_TYPE type, const char* name, double value, REG_KEY root = nullptr);

  // Deletes the key path "\" name; true when the platform reports success.
  bool Remove(REGISTRY_TYPE type, const char* name, REG_KEY root = nullptr);
  // Deletes the value; true when the key opened and the value was deleted.
  bool RemoveValue(REGISTRY_TYPE type, const char* name, REG_KEY root = nullptr);
  // Opens (creating) and closes the key; lists nothing. 0.
  int GetRegistryValueNames(REGISTRY_TYPE type, void* names, REG_KEY root = nullptr);

 private:
  static bool ValidType(REGISTRY_TYPE type) { return type >= REGISTRY_GLOBAL && type <= REGISTRY_STATISTICS; }
  // Opens the key of type's path, creating it when opening fails.
  HKEY OpenOrCreate(REGISTRY_TYPE type);
  int WriteBytes(REGISTRY_TYPE type, const char* name, DWORD kind, const BYTE* data, DWORD size);
  // Reads a value of the kind and exact size into data; true when read.
  bool ReadFixed(REGISTRY_TYPE type, const char* name, DWORD kind, BYTE* data, DWORD size);

  CString m_strPath[3];
};

// The terrain disk-cache size setting at the controller's start: with a
// positive size, "TerrainCacheSize1" replaces it, clamped to 1..2000; when
// that is missing, an older "TerrainCacheSize" other than 15 is clamped the
// same way, replaces the size, is written back as "TerrainCacheSize1" and
// removed. Returns the size.
int ReadTerrainCacheSize(CRegistry& registry, int size);
