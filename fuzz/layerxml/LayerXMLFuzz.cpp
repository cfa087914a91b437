// Fuzz target of layer descriptions: the text is read by a layer
// description (every query, a fresh read, the normalisation and its text
// form read back) and set as a group's client data with and without its
// namespace, which derives the group's flags from it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/layers/groups/GroupData.h"
#include "app/layers/groups/LayerXML.h"
#include "wximpl/string/String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const CString description(text.c_str());
  CLayerXML layer(description);
  (void)layer.GetPlugType();
  (void)layer.StringFromCLSID();
  (void)layer.GetLayerFlags();
  (void)layer.IsStreaming();
  (void)layer.GetLayerName();
  (void)layer.IsOldVersion();
  (void)layer.GetLayerType();
  (void)layer.HasAnnotation();
  (void)layer.GetLayerBoundingBox();
  try {
    layer.SetLayerBaseInfo();
  } catch (const CString&) {
  }
  CLayerXML normalised(XMLTreeToText(layer));
  (void)normalised.GetPlugType();
  try {
    CLayerXML again;
    again.ReadFrom(description);
    (void)again.GetXML();
  } catch (const CString&) {
  }

  CGroupData group;
  group.SetClientData(description, CString(), 0);
  (void)group.GetPlugType();
  (void)group.GetLayerBoundingBox();
  (void)group.GetLayerBaseInfoXML();
  group.SetClientData(description, CString(CGroupData::kLayerBaseInfo), 0);
  group.SetClientData(description, CString("LayerPropInfo"), 0);
  (void)group.GetStringToSave();
  return 0;
}
