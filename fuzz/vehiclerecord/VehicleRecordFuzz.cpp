// Fuzz target of the vehicle records: the input is read as an object
// stream (code 6000 makes a dynamic object) and, whole, as the record of a
// dynamic and of a communication vehicle; a record that a vehicle read is
// written back and read again, and a few frames of motion run over it. The
// store's lists hold a model, an empty model entry, a picture and a text.
// The engine refuses every model load, so no file is opened. Load answers,
// it never throws.
// The labels' text reaches the font library, whose process-long
// allocations the leak checker would report when the process ends; the
// target tells the checker of them itself (as the replay test's
// suppressions file does), so a fuzz run needs no options for it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/base/project/Profile.h"
#include "app/objects/vehicles/Vehicle3.h"
#include "app/objects/vehicles/VehicleFamilies.h"
#include "fuzz/ModelFuzz.h"
#include "fuzz/StoreFuzz.h"
#include "wximpl/string/String.h"

namespace {

void ReadAndWriteBack(const CString& record, int comm) {
  CVehicle3 first(1, comm);
  if (!first.Load(record)) return;
  for (int i = 0; i < 5; ++i) first.Move();
  if (!std::isfinite(first.m_dX) || !std::isfinite(first.m_dY)) std::abort();
  const CString written = first.GetStringToSave();
  CVehicle3 second(1, comm);
  second.Load(written);
}

// One store with the model and vehicle families for the process (making
// one costs more than most inputs), reset after every input. Never
// destroyed: it outlives whatever the exit handlers still touch.
orvfuzz::StoreFuzzScope& TheScope() {
  static orvfuzz::StoreFuzzScope* scope = [] {
    auto* made = new orvfuzz::StoreFuzzScope;
    static orvfuzz::ModelFuzzScope models;
    RegisterVehicleFamilies();
    return made;
  }();
  return *scope;
}

}  // namespace

// The font library's own allocations, kept for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvfuzz::StoreFuzzScope& scope = TheScope();
  const orvfuzz::ResetWhenDone reset(scope);
  // The reset empties the store's lists, so every input fills them afresh.
  scope.army.AddModel(CString("./truck.x"), 0);
  scope.army.AddModel(CString(""), 0);
  scope.army.AddImage(CString("pin.png"));
  COrvandelLabel2 text;
  text.SetText("Convoy");
  scope.army.AddText(text);
  CString record(std::string(reinterpret_cast<const char*>(data), size).c_str());
  try {
    scope.army.LoadObjectFromStream(record);
  } catch (const CProfileError&) {
  }
  ReadAndWriteBack(record, 0);
  ReadAndWriteBack(record, 1);
  return 0;
}
