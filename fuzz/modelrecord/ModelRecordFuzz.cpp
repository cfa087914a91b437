// Fuzz target of the static-model and point-cloud records: the input is
// read as an object stream (codes 4000 and 10000 make a model or a cloud)
// and, whole, as the record of each family directly; a record that a
// family read is written back and read again. The store's model list holds
// a standard model, a point cloud, a file of another kind and an empty
// entry. The engine refuses every model load, so no file is opened; a read
// may end with the text layer's error, never otherwise.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/base/project/Profile.h"
#include "app/objects/models/PointCloud.h"
#include "app/objects/models/Static3D.h"
#include "fuzz/ModelFuzz.h"
#include "fuzz/StoreFuzz.h"
#include "wximpl/string/String.h"

namespace {

template <class Family>
void ReadAndWriteBack(const CString& record) {
  try {
    Family first(1);
    first.Load(record);
    const CString written = first.GetStringToSave();
    if (written.IsEmpty()) return;
    Family second(1);
    second.Load(written);
  } catch (const CProfileError&) {
  }
}

// One store with the model families for the process (making one costs
// more than most inputs), reset after every input. Never destroyed: it
// outlives whatever the exit handlers still touch.
orvfuzz::StoreFuzzScope& TheScope() {
  static orvfuzz::StoreFuzzScope* scope = [] {
    auto* made = new orvfuzz::StoreFuzzScope;
    static orvfuzz::ModelFuzzScope models;
    return made;
  }();
  return *scope;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvfuzz::StoreFuzzScope& scope = TheScope();
  const orvfuzz::ResetWhenDone reset(scope);
  // The reset empties the model list, so every input fills it afresh.
  for (const char* file : {"./box.x", "./cloud.cpt", "./mesh.obj", ""}) scope.army.AddModel(CString(file), 0);
  CString text(std::string(reinterpret_cast<const char*>(data), size).c_str());
  try {
    scope.army.LoadObjectFromStream(text);
  } catch (const CProfileError&) {
  }
  ReadAndWriteBack<C3DStatic2>(text);
  ReadAndWriteBack<CCPT>(text);
  return 0;
}
