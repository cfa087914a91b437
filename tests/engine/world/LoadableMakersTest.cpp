// The world's start gives its types registry the makers of every kind that
// exists: a world that was only initialised makes label texts and font
// atlases, shares fonts and refuses what cannot be drawn.
#include <gtest/gtest.h>

#include "engine/core/lomix/Lomix.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/types/FontType.h"
#include "engine/models/types/TextType.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/world/WorldManager.h"
#include "engine/world/WorldManagerAdapters.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"
#include "tests/engine/models/types/CopyingDevice.h"

namespace {

CGraphicsManager* MakeGraphics(int) { return new orvtest::CCopyingGraphics; }

class WorldMakers : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    m_world.SetGraphicsFactory(&MakeGraphics);
    _LomixInit init;
    ASSERT_EQ(m_world.Init(nullptr, 0, &init), 0);
    auto* types = dynamic_cast<CWorldTypes*>(m_world.GetTypes());
    ASSERT_NE(types, nullptr);
    m_registry = types->Get();
  }
  void TearDown() override {
    m_world.DeleteGraphicManager();
    CLomixObjectsManager::ResetVisualMakers();
    ToolkitFixture::TearDown();
  }

  CWorldManager m_world;
  CLomixTypesManager* m_registry = nullptr;
};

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

TEST_F(WorldMakers, AFontTheDeviceCannotHoldIsRefused) {
  g_pGraphicsManager->m_MaxTexWidth = g_pGraphicsManager->m_MaxTexHeight = 128;
  _LomixLabel label;
  EXPECT_EQ(m_registry->CreateType(&label, LOADABLE_FONT, 0), nullptr);
  EXPECT_EQ(m_registry->DoesExist(&label, LOADABLE_FONT), nullptr);
}

}  // namespace
