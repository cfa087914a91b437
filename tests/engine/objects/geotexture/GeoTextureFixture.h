// The fixture of the geo-texture suites: fake texture images, the test
// raster plug-in's folder for both source kinds, a fresh tile pool and
// source-name list, and a driver that paints a whole 64 x 64 block.
#pragma once

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "engine/objects/geotexture/DualTexture.h"
#include "engine/objects/geotexture/RasterFillers.h"
#include "engine/objects/geotexture/SourceNames.h"
#include "engine/objects/raster/Samplers.h"
#include "engine/objects/rasterpool/PlugFiltersManager.h"
#include "engine/objects/rasterpool/RasterPool.h"
#include "engine/objects/rasterpool/RasterPoolTimings.h"
#include "engine/objects/rasterpool/RasterSource.h"
#include "engine/objects/rasterpool/TilePool.h"
#include "tests/support/Poll.h"
#include "tests/support/rasterplug/TestPlugTiles.h"

namespace geotest {

class FakeImage : public IGeoTextureImage {
 public:
  FakeImage(std::string file, std::string folder, int w = 256, int h = 256)
      : file_(std::move(file)), folder_(std::move(folder)), w_(w), h_(h) {}
  const char* GetFileName() const override { return file_.c_str(); }
  const char* GetFolderName() const override { return folder_.c_str(); }
  bool IsReady() const override { return ready; }
  ITexelSurfaces* GetTexture() override { return nullptr; }
  void GetSize(int* dw, int* dh, int* fw, int* fh) const override { *dw = *fw = w_, *dh = *fh = h_; }
  void Release() override { ++released; }
  int released = 0;
  bool ready = true;

 private:
  std::string file_, folder_;
  int w_, h_;
};

class GeoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRasterPoolTimings();
    GlobalPoolReset();
    gPLUGS_pool.SetSize(60);
    PMResetForTests();
    PMCheckInit(3, ORV_TEST_RASTERPLUG_DIR);
    PMCheckInit(4, ORV_TEST_RASTERPLUG_DIR);
    FreeSourceNames();
    images_.clear();
    frame_.kz = -1;  // north up: one texel of level 0 a terrain pixel
    SetGeoTextureImageLoader(&GeoTest::Load);
  }
  void TearDown() override {
    for (CMyDualTexture*& r : records_)
      if (r) r->Release(), r = nullptr;
    gPLUGS_pool.ResetForTests();
    SetGeoTextureImageLoader(nullptr);
    FreeSourceNames();
    PMResetForTests();
  }

  static IGeoTextureImage* Load(const char* name) {
    images_.emplace_back(name, "/data/maps");
    return &images_.back();
  }

  // A record on the test plug-in's source file with the plug-in's argument
  // text; 0 or SetTexture2's result. The source is placed so that one texel
  // of level 0 is one finest terrain pixel with its origin at (0, 0).
  int OpenSource(CMyDualTexture** slot, const char* file, const std::string& argument, int mode = 3) {
    LomixFaceMaterial m;
    m.texture = const_cast<char*>(file);
    std::string plug = "testplug.so," + argument;
    const int rc = SetTexture2(slot, &m, nullptr, 1, mode, nullptr, 0, &plug, frame_);
    if (rc == 0 && *slot && (*slot)->m_pPlug)
      SetTextureGeoInfo(*slot, 0, 0, (*slot)->m_pPlug->GetWidth(), -(*slot)->m_pPlug->GetHeight(), frame_);
    return rc;
  }
  CMyDualTexture** NewSlot() {
    records_.push_back(nullptr);
    return &records_.back();
  }

  static std::string LastSource(CMyPlug* plug) {
    void* out = nullptr;
    plug->GetCopy(0)->InstanceCommand(testplug::kLastSource, nullptr, &out);
    return static_cast<const char*>(out);
  }

  // Paints all 64 rows of a block with a filler.
  static void Paint(tPixelFiller filler, std::vector<uint32_t>* colours, std::vector<uint16_t>* heights,
                    tGeoTextureDrawParam* param) {
    for (int row = 0; row < kBlockSide; ++row)
      filler(colours->data() + kBlockSide * row, heights->data() + kBlockSide * row, kBlockSide, 0, row, param);
  }

  static inline std::list<FakeImage> images_;
  tDualTextureFrame frame_;
  std::list<CMyDualTexture*> records_;
};

}  // namespace geotest
