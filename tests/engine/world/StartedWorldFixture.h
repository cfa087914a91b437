// A world manager started as the application starts it, under the GUI
// toolkit, with copying graphics in place of OpenGL, and the types registry
// its start made.
#pragma once

#include <gtest/gtest.h>

#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/world/WorldManager.h"
#include "engine/world/WorldManagerAdapters.h"
#include "tests/engine/media/toolkit/ToolkitFixture.h"
#include "tests/engine/models/types/CopyingDevice.h"

namespace orvtest {

class StartedWorldFixture : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    m_world.SetGraphicsFactory(&MakeCopyingGraphics);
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

  static CGraphicsManager* MakeCopyingGraphics(int) { return new CCopyingGraphics; }

  CWorldManager m_world;
  CLomixTypesManager* m_registry = nullptr;
};

}  // namespace orvtest
