// Fuzz target of feature-layer property descriptions and attribute texts.
// The input up to its first zero byte is a layer's "LayerPropInfo"
// description, read by the layer's Load (with the working classification
// documents); the rest is the attribute part of the layer's description,
// from which the layer's template rebuilds its attribute fields. The layer
// then makes one object of its kind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/base/shared/Messages.h"
#include "app/layers/featurelayer/GroupLayerData.h"
#include "app/layers/groups/GroupData.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/primitives/fields/ShapeFieldSetters.h"
#include "platform/dialogs/MessageBoxPresenter.h"
#include "tests/support/classxml/ExpatClassXml.h"
#include "wximpl/string/String.h"

namespace {

const char kShapeLayer[] =
    "<PlugData><PlugType>shape</PlugType><CLSID>1a6e3b58-27c4-4d19-8e35-71a24f9c162d</CLSID></PlugData>";

void Run(const std::string& description, const std::string& attributes) {
  CGroupData group;
  group.SetClientData(CString((std::string(kShapeLayer) + "<Attributes>" + attributes + "</Attributes>").c_str()),
                      CGroupData::kLayerBaseInfo, 0);
  group.SetClientData(CString(description.c_str()), CGroupLayerData::kLayerPropInfo, 0);
  CGroupLayerData* layer = group.CreateLayer();
  if (!layer) return;
  layer->Load();
  if (CMoveable2* dummy = layer->GetCurrentDummy()) {
    (void)dummy->GetXMLClientData(CString());
    (void)dummy->GetXMLClientData(CString());
  }
  const double line[] = {0, 0, 0, 1, 0, 1};
  if (layer->GetLayerType() == CGroupLayerData::kPoints) {
    delete dynamic_cast<CMoveable2*>(layer->CreatePoint(1, 2, 3, 0, 0, 0, CString(attributes.c_str())));
  } else if (layer->GetLayerType() > 0) {
    delete dynamic_cast<CMoveable2*>(layer->CreatePolygon(2, line, CString(attributes.c_str())));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSuppressMessages::m_bSuppressMessages = 1;
  SetMessageBoxPresenter([](const char*, const char*, long) { return 1; });
  CGroupLayerData::Install();
  // The shapes' field setters, bound as the application binds them.
  BindShapeFieldSetters();
  orvtest::ScopedExpatClassXml documents;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  Run(input.substr(0, split), split == std::string::npos ? std::string() : input.substr(split + 1));
  SetMessageBoxPresenter(nullptr);
  return 0;
}
