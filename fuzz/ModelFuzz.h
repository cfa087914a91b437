// The static models and point clouds as the object fuzz targets use them:
// their families registered in the factory, and an engine that refuses
// every model load, so that no record makes the engine open a file. Put
// back when the scope ends (the factory by the store's scope).
#pragma once

#include "app/base/bridge/LomixEntries.h"
#include "app/objects/models/ModelFamilies.h"

namespace orvfuzz {

class ModelFuzzScope {
 public:
  ModelFuzzScope() {
    RegisterModelFamilies();
    SetLomixEntries(&Entries());
  }
  ~ModelFuzzScope() { SetLomixEntries(nullptr); }
  ModelFuzzScope(const ModelFuzzScope&) = delete;
  ModelFuzzScope& operator=(const ModelFuzzScope&) = delete;

 private:
  static int RefuseLoad(void**, const char*, const char*, int, int) { return 20002; }
  static const tLomixEntries& Entries() {
    static const tLomixEntries entries = [] {
      tLomixEntries e = LomixEngineEntries();
      e.D3DLoad = RefuseLoad;
      return e;
    }();
    return entries;
  }
};

}  // namespace orvfuzz
