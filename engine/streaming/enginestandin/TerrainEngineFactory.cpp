#include "engine/streaming/engineiface/ITerrainEngineFactory.h"

#include <atomic>

#include "engine/streaming/enginestandin/MinimalMPTEngine.h"

namespace {

class CStandInFactory : public ITerrainEngineFactory {
 public:
  IMPTEngine* CreateEngine(int type, void* terrainGM) override {
    if (type != 2 || terrainGM == nullptr) return nullptr;
    return new CMinimalMPTEngine();
  }
  void FreeTerrainGM() override {}
};

CStandInFactory g_standIn;
std::atomic<ITerrainEngineFactory*> g_factory{nullptr};
// Only the address is used: a non-null handle that passes CreateEngine's check.
int g_headlessTerrainGM = 0;

}  // namespace

ITerrainEngineFactory* GetTerrainEngineFactory() {
  ITerrainEngineFactory* f = g_factory.load();
  return f != nullptr ? f : &g_standIn;
}

void SetTerrainEngineFactory(ITerrainEngineFactory* factory) { g_factory.store(factory); }

void* HeadlessTerrainGM() { return &g_headlessTerrainGM; }
