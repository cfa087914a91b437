// The real download road under a world manager, for the tests of loadables
// named by a URL that the URL disk cache lacks: a curl network, the download
// pool, a types registry (owned by the world manager) that tells the test's
// sink of every refreshed loadable, and a loopback server for the files.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/streaming/download/Inet3DPool.h"
#include "engine/world/WorldManager.h"
#include "engine/world/WorldManagerAdapters.h"
#include "tests/engine/streaming/urlcache/LoopbackNetFixture.h"

namespace orvtest {

class DownloadWorldFixture : public LoopbackNetFixture {
 protected:
  // The makers of the loadables the test loads.
  virtual void InstallMakers(CLomixTypesManager* registry) = 0;
  // Told of each loadable the registry refreshes.
  virtual ILoadableRefreshSink* RefreshSink() = 0;

  void SetUp() override {
    LoopbackNetFixture::SetUp();
    if (HasFatalFailure()) return;
    pool_ = std::make_unique<CInet3DPool>();
    g_Inet3DPool = pool_.get();
    registry_ = new CLomixTypesManager;
    InstallMakers(registry_);
    registry_->SetRefreshSink(RefreshSink());
    world_ = std::make_unique<CWorldManager>();
    world_->SetManagers(new CWorldTypes(registry_), new NoObjects, new CWorldExtraData);
  }
  void TearDown() override {
    world_.reset();  // deletes the registry
    g_Inet3DPool = nullptr;
    pool_.reset();
    LoopbackNetFixture::TearDown();
  }
  // The download pool's last error, for failure messages.
  std::string LastError() {
    std::string text;
    pool_->GetLastError(&text);
    return text;
  }

  std::unique_ptr<CInet3DPool> pool_;
  CLomixTypesManager* registry_ = nullptr;
  std::unique_ptr<CWorldManager> world_;

 private:
  class NoObjects : public IWorldObjects {
   public:
    CLomixLoadable* GetClosestObj(double) override { return nullptr; }
  };
};

}  // namespace orvtest
