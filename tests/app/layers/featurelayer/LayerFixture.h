// The fixture of the feature-layer tests: the shapes' fake services and
// recording engine entries, an object store, message boxes counted, and a
// group that is a shape layer with its feature layer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/base/shared/Messages.h"
#include "app/layers/featurelayer/GroupLayerData.h"
#include "app/layers/groups/GroupData.h"
#include "app/layers/groups/LayerXML.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/fields/ShapeFieldSetters.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/app/primitives/base/ShapeFixture.h"
#include "wximpl/xml/XMLNode.h"

namespace orvtest {

// A shape layer's description with the further PlugData keys and the text
// after the PlugData element.
inline std::string ShapeLayerDescription(const std::string& keys, const std::string& after = "") {
  char clsid[40];
  return "<PlugData><PlugType>shape</PlugType><CLSID>" +
         std::string(HeaderGuidToString(*CLayerXML::FindClsid("shape"), clsid)) + "</CLSID>" + keys + "</PlugData>" +
         after;
}

class LayerTest : public ShapeTest {
 public:
  void SetUp() override {
    ShapeTest::SetUp();
    // The shapes' field setters, bound as the application binds them at its
    // start: the layers apply their values through them.
    BindShapeFieldSetters();
    CGroupLayerData::Install();
    InstallObjectStore(&store);
    SetMessageBoxPresenter([this](const char* text, const char*, long) {
      boxes.push_back(text);
      return 1;
    });
  }
  void TearDown() override {
    group.reset();
    store.UnLoad();
    SetMessageBoxPresenter(nullptr);
    InstallObjectStore(nullptr);
    ShapeTest::TearDown();
  }
  // A new layer group of the geometry kind with the description's further
  // PlugData keys and text after them.
  CGroupLayerData& MakeLayer(int kind, const std::string& keys = "", const std::string& after = "") {
    group = std::make_unique<CGroupData>();
    group->SetClientData(CString(ShapeLayerDescription(keys, after).c_str()), CGroupData::kLayerBaseInfo, 0);
    CGroupLayerData* layer = group->CreateLayer(kind);
    EXPECT_NE(layer, nullptr);
    return *layer;
  }

  CArmy2 store;
  std::unique_ptr<CGroupData> group;
  std::vector<std::string> boxes;
};

}  // namespace orvtest
