// A registry backend that keeps its values in memory, for tests of the
// settings store: keys by path, values by name with their kind and bytes.
// It installs itself while it lives.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/base/settings/Registry.h"

namespace orvtest {

class MemoryRegistry : public CRegistryBackend {
 public:
  struct Value {
    DWORD type = 0;
    std::vector<BYTE> bytes;
  };
  using Key = std::map<std::string, Value>;

  MemoryRegistry() { SetRegistryBackend(this); }
  ~MemoryRegistry() override { SetRegistryBackend(nullptr); }
  MemoryRegistry(const MemoryRegistry&) = delete;
  MemoryRegistry& operator=(const MemoryRegistry&) = delete;

  LONG OpenKey(const char* path, HKEY* key) override {
    auto found = keys.find(path);
    if (found == keys.end()) return 2;
    *key = &found->second;
    return 0;
  }
  LONG CreateKey(const char* path, HKEY* key) override {
    *key = &keys[path];
    return 0;
  }
  LONG CloseKey(HKEY) override { return 0; }
  LONG QueryValue(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size) override {
    const Key& values = *static_cast<Key*>(key);
    auto found = values.find(name);
    if (found == values.end()) return 2;
    const DWORD length = static_cast<DWORD>(found->second.bytes.size());
    if (data != nullptr && *size < length) return 234;  // more data
    *type = found->second.type;
    *size = length;
    if (data != nullptr) std::copy(found->second.bytes.begin(), found->second.bytes.end(), data);
    return 0;
  }
  LONG SetValue(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size) override {
    ++writes;
    if (key == nullptr) return 6;  // no key: nothing is kept
    (*static_cast<Key*>(key))[name] = Value{type, std::vector<BYTE>(data, data + size)};
    return 0;
  }
  LONG DeleteKey(const char* path) override { return keys.erase(path) == 1 ? 0 : 2; }
  LONG DeleteValue(HKEY key, const char* name) override {
    return static_cast<Key*>(key)->erase(name) == 1 ? 0 : 2;
  }

  std::map<std::string, Key> keys;
  int writes = 0;
};

}  // namespace orvtest
