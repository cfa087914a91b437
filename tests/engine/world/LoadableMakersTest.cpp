// The world's start gives its types registry the makers of every kind that
// exists: a world that was only initialised makes label texts and font
// atlases, shares fonts and refuses what cannot be drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "engine/core/lomix/Lomix.h"
#include "engine/models/building/BuildingParser.h"
#include "engine/models/label/Label.h"
#include "engine/models/label/LabelObj.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/types/FontType.h"
#include "engine/objects/geotexture/DualTexture.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/models/types/TextType.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/world/WorldManager.h"
#include "engine/world/WorldManagerAdapters.h"
#include "tests/engine/models/types/CopyingDevice.h"
#include "tests/engine/world/StartedWorldFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/image/PngImage.h"
#include "wximpl/sync/LomixList.h"

namespace {

using WorldMakers = orvtest::StartedWorldFixture;

TEST_F(WorldMakers, AStartedWorldMakesTextsAndFontsFromLabels) {
  _LomixLabel label;
  label.text = const_cast<char*>("Harbour\r\nNorth quay");
  label.textRed = 1;
  label.backGreen = 1;
  label.backOpacity = 1;

  CLomixLoadable* text = m_registry->CreateType(&label, LOADABLE_TEXT, 1);
  ASSERT_NE(text, nullptr);
  auto* measured = dynamic_cast<CTextType*>(text);
  ASSERT_NE(measured, nullptr);
  EXPECT_EQ(measured->LineCount(), 2);
  EXPECT_GT(measured->WidestLine(), 0) << "measured before it was listed";
  EXPECT_EQ(m_registry->Find(text), 1);

  CLomixLoadable* font = m_registry->CreateType(&label, LOADABLE_FONT, 0);
  ASSERT_NE(font, nullptr);
  auto* atlas = dynamic_cast<CFontType*>(font);
  ASSERT_NE(atlas, nullptr);
  EXPECT_NE(atlas->Texture(), nullptr) << "the atlas was built";
  EXPECT_EQ(m_registry->CreateType(&label, LOADABLE_FONT, 0), font) << "fonts are shared";
  EXPECT_EQ(font->GetRefCount(), 2);

  EXPECT_EQ(m_registry->Release(font), 1);
  EXPECT_EQ(m_registry->Release(font), 0);
  EXPECT_EQ(m_registry->Release(text), 0);
}

// The building builders the registry makes shade their roofs by the light
// of the graphics manager the world holds as they build: the light set
// after the builder was made, and that of a manager which replaced the one
// the builder was made under.
TEST_F(WorldMakers, BuildingBuildersShadeByTheLightOfTheWorldsManagerOfTheMoment) {
  LomixFaceMaterial faces[5] = {};
  LomixFaceMaterial* pointers[5];
  for (int i = 0; i < 5; ++i) {
    faces[i].red = faces[i].green = faces[i].blue = faces[i].alpha = 0.8;
    pointers[i] = &faces[i];
  }
  // A 10 m square 3 m high: the top points, then the bottom points.
  const double points[] = {0, 3, 0, 10, 3, 0, 10, 3, 10, 0, 3, 10, 0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10};
  struct {
    const char* what;
    bool replaced;
    double lightY;
  } cases[] = {{"from above", false, 1}, {"from below", false, -1}, {"replaced, from above", true, 1},
               {"replaced, from below", true, -1}};
  for (const auto& c : cases) {
    auto* builder = dynamic_cast<CBuildingParser*>(m_registry->CreateType(LOADABLE_MODEL));
    ASSERT_NE(builder, nullptr) << c.what;
    if (c.replaced) {
      _LomixInit init;
      ASSERT_EQ(m_world.CreateGraphicManager(nullptr, 0, &init), 0) << c.what;
    }
    g_pGraphicsManager->m_LightDir[0] = g_pGraphicsManager->m_LightDir[2] = 0;
    g_pGraphicsManager->m_LightDir[1] = c.lightY;
    ASSERT_TRUE(builder->LoadBuildingMesh(8, points, pointers)) << c.what << ": " << builder->LoadError();
    ASSERT_EQ(builder->m_nMaterials, 5) << c.what;
    EXPECT_EQ(builder->m_Materials[4].red, int(int(0.8 * 255) * (0.7 + 0.3 * c.lightY))) << c.what;
    EXPECT_EQ(m_registry->Release(builder), 0) << c.what;
  }
}

TEST_F(WorldMakers, AFontTheDeviceCannotHoldIsRefused) {
  g_pGraphicsManager->m_MaxTexWidth = g_pGraphicsManager->m_MaxTexHeight = 128;
  _LomixLabel label;
  EXPECT_EQ(m_registry->CreateType(&label, LOADABLE_FONT, 0), nullptr);
  EXPECT_EQ(m_registry->DoesExist(&label, LOADABLE_FONT), nullptr);
}

TEST_F(WorldMakers, AStartedWorldLoadsPrimitiveTexturesUntilItEnds) {
  orvtest::TempDir dir;
  const std::vector<uint8_t> png = orvtest::EncodeRgbaPng(4, 2, std::vector<uint8_t>(4 * 2 * 4, 0xFF));
  const std::string path = dir.file("quads.png");
  ASSERT_TRUE(orvtest::WriteFile(path, std::string(png.begin(), png.end())));

  tGeoTextureImageLoader load = GetGeoTextureImageLoader();
  ASSERT_NE(load, nullptr);
  IGeoTextureImage* image = load(path.c_str());
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->IsReady());
  EXPECT_STREQ(image->GetFileName(), "quads.png");
  EXPECT_NE(std::string(image->GetFolderName()).find(std::filesystem::path(path).parent_path().filename().string()),
            std::string::npos);
  int dw = 0, dh = 0, fw = 0, fh = 0;
  image->GetSize(&dw, &dh, &fw, &fh);
  EXPECT_EQ(fw, 4);
  EXPECT_EQ(fh, 2);
  EXPECT_NE(image->GetTexture(), nullptr);
  auto* composite = static_cast<CLomixLoadable*>(const_cast<void*>(image->GetSource()));
  EXPECT_EQ(m_registry->Find(composite), 1);
  image->Release();

  // A primitive given the file as its material's texture paints it with
  // the image fillers.
  {
    const double v[] = {0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10};
    CPrimitive square(4, v, 1);
    LomixFaceMaterial m;
    m.texture = const_cast<char*>(path.c_str());
    ASSERT_EQ(square.SetTexture(&m), 0);
    ASSERT_NE(square.m_pGeoTexture, nullptr);
    EXPECT_EQ(square.m_pGeoTexture->m_pGetFiller(square.m_pGeoTexture), &FillPixel_Texture);
    m.texture = const_cast<char*>("");
    EXPECT_EQ(square.SetTexture(&m), -1);
  }

  // The world's end removes the loader with the registry.
  m_world.~CWorldManager();
  new (&m_world) CWorldManager;
  EXPECT_EQ(GetGeoTextureImageLoader(), nullptr);
}

// The world deletes its registry before its objects, so the images that
// primitives (or anyone) still hold give their composites back when the
// world ends: the texture goes back to the device while it lives, and a
// later release touches neither (the composite was leaked before).
TEST_F(WorldMakers, TheWorldsEndFreesTheImagesStillHeld) {
  orvtest::TempDir dir;
  const std::vector<uint8_t> png = orvtest::EncodeRgbaPng(4, 2, std::vector<uint8_t>(4 * 2 * 4, 0xFF));
  const std::string path = dir.file("drawn.png"), other = dir.file("held.png");
  ASSERT_TRUE(orvtest::WriteFile(path, std::string(png.begin(), png.end())));
  ASSERT_TRUE(orvtest::WriteFile(other, std::string(png.begin(), png.end())));
  auto& textures = dynamic_cast<orvtest::CCopyingGraphics&>(*g_pGraphicsManager).textures;

  auto* objects = dynamic_cast<CWorldObjects*>(m_world.GetObjects());
  ASSERT_NE(objects, nullptr);
  auto* prims = dynamic_cast<PrimObj*>(objects->Get()->CreateVisualObject(kVisualPaintedPrimitives));
  ASSERT_NE(prims, nullptr);
  const double v[] = {0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10};
  auto* square = new CPrimitive(4, v, 1);
  prims->AddPrimitive(square, 1);
  LomixFaceMaterial m;
  m.texture = const_cast<char*>(path.c_str());
  ASSERT_EQ(square->SetTexture(&m), 0);
  ASSERT_EQ(textures.images.size(), 1u);
  const TextureName drawn = textures.images.back().name;

  // An image held past the world's end by its caller.
  IGeoTextureImage* held = GetGeoTextureImageLoader()(other.c_str());
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(textures.images.size(), 2u);
  const TextureName kept = textures.images.back().name;

  std::vector<TextureName> released;
  textures.releasedLog = &released;
  m_world.~CWorldManager();
  new (&m_world) CWorldManager;
  EXPECT_NE(std::find(released.begin(), released.end(), drawn), released.end()) << "the primitive's image";
  EXPECT_NE(std::find(released.begin(), released.end(), kept), released.end()) << "the held image";

  EXPECT_FALSE(held->IsReady());
  EXPECT_EQ(held->GetTexture(), nullptr);
  EXPECT_STREQ(held->GetFileName(), "held.png");
  held->Release();
}

// The world deletes its registry before its objects: labels still holding
// registry types let go of them without going back to the registry (a use
// after free before).
TEST_F(WorldMakers, LabelsReleaseTheirTypesAfterTheRegistryHasGone) {
  auto* objects = dynamic_cast<CWorldObjects*>(m_world.GetObjects());
  ASSERT_NE(objects, nullptr);
  auto* labels = dynamic_cast<LabelObj*>(objects->Get()->CreateVisualObject(kVisualLabels));
  ASSERT_NE(labels, nullptr);
  _LomixLabel style;
  style.text = const_cast<char*>("Quay");
  CLomixList types;
  types.AddElement(m_registry->CreateType(&style, LOADABLE_TEXT, 1));
  types.AddElement(m_registry->CreateType(&style, LOADABLE_FONT, 0));
  double position[3] = {0, 0, 0};
  CLabel* label = nullptr;
  labels->AddLabel(&label, &types, kLabelFormList, position, 0, 0, 1.0);
  ASSERT_NE(label, nullptr);
  ASSERT_NE(label->m_pTextType, nullptr);
  ASSERT_NE(label->m_pFontType, nullptr);

  m_world.~CWorldManager();  // the registry, then the objects with the label
  new (&m_world) CWorldManager;
}

}  // namespace
