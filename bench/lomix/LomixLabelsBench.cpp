// The label family's creation and removal: 1,000 text labels of one record
// made with LomixLabelAddText and removed with LomixLabelRemove, against the
// same types composed directly through the registry (a new text type, the
// shared font), filed by the label layer's AddLabel and removed by the
// objects manager's LabelRemove. What the interface adds per label: the
// argument checks, the list of taken references and the ownership marks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/lomix/LomixObjectsBench.h"
#include "engine/api/labels/LomixLabels.h"
#include "engine/api/startup/LomixStartup.h"
#include "engine/models/label/LabelObj.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/types/FontType.h"
#include "engine/models/types/TextType.h"
#include "engine/scene/LomixObjectsManager.h"
#include "tests/support/gl/OffscreenWindow.h"
#include "wximpl/sync/LomixList.h"
#include "wximpl/util/LayerInit.h"

namespace {

constexpr int kLabels = 1000;

struct LabelEngine {
  LabelEngine() : window(160, 120) {
    if (WxImplInitialize() != 1 || !WxImplHasGui()) {
      std::fprintf(stderr, "bench_lomixobjects: needs an X display (run under xvfb-run)\n");
      std::exit(1);
    }
    init.mode = 2;
    init.stretchX = init.stretchY = 1;
    init.window = window.Info();
    if (LomixInitialize(&init) != 0 || LomixTypes() == nullptr || LomixObjects() == nullptr) {
      std::fprintf(stderr, "bench_lomixobjects: the engine did not start\n");
      std::exit(1);
    }
    registry = LomixTypes();
    objects = LomixObjects();
    layer = dynamic_cast<LabelObj*>(objects->GetObject(kVisualLabels, 1));
    record.text = text;
    record.textRed = record.textGreen = record.textBlue = 1;
    record.backBlue = 1;
    record.backOpacity = 1;
    labels.resize(kLabels);
  }

  // Both sides place label i at the same point.
  static void Position(int i, double* at) {
    at[0] = 10.0 * (i % 40), at[1] = 5, at[2] = -10.0 * (i / 40);
  }

  bool Interface() {
    for (int i = 0; i < kLabels; ++i) {
      double at[3];
      Position(i, at);
      if (LomixLabelAddText(&labels[size_t(i)], &record, at, 0, 0, 1, nullptr) != 0) return false;
    }
    for (void* label : labels)
      if (LomixLabelRemove(label) != 0) return false;
    return registry->CountOf(LOADABLE_TEXT) == 0;
  }

  bool Registry() {
    for (int i = 0; i < kLabels; ++i) {
      CLomixLoadable* textType = registry->CreateType(&record, LOADABLE_TEXT, 0);
      CLomixLoadable* font = registry->CreateType(&record, LOADABLE_FONT, 1);
      if (textType == nullptr || font == nullptr) return false;
      CLomixList list;
      list.AddElement(textType);
      list.AddElement(font);
      double at[3];
      Position(i, at);
      CLabel* label = nullptr;
      layer->AddLabel(&label, &list, kLabelFormList, at, 0, 0, 1);
      if (label == nullptr) return false;
      label->m_bOwnsPicture = 1;
      labels[size_t(i)] = label;
    }
    for (void* label : labels) objects->LabelRemove(static_cast<CLabel*>(label), 0);
    return registry->CountOf(LOADABLE_TEXT) == 0;
  }

  OffscreenWindow window;
  _LomixInit init;
  CLomixTypesManager* registry = nullptr;
  CLomixObjectsManager* objects = nullptr;
  LabelObj* layer = nullptr;
  char text[24] = "Harbour Gate";
  _LomixLabel record;
  std::vector<void*> labels;
};

LabelEngine& TheLabelEngine() {
  static LabelEngine engine;
  return engine;
}

[[maybe_unused]] const bool kLabelRowAdded = orvbench::AddLomixObjectsPair(
    {"LabelAddText+Remove", "registry+AddLabel", [] { return TheLabelEngine().Interface(); },
     [] { return TheLabelEngine().Registry(); }});

}  // namespace
