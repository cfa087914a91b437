// Fuzz target of the records of kinds 0, 1, 10 and 11 of the flat shapes:
// the input is read as a polyline, a polygon, a best path and an imagery
// layer. A record whose vertex part cannot be read fails its load (no
// error escapes it); one that loads draws and writes a record that the
// same kind reads again with as many vertices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/base/project/Profile.h"
#include "app/primitives/poly/BestPath.h"
#include "app/primitives/poly/GeoTexture.h"
#include "app/primitives/poly/Primitive2Poly.h"
#include "fuzz/StoreFuzz.h"
#include "wximpl/string/String.h"

namespace {

template <typename Make>
void ReadWriteRead(const CString& record, Make make) {
  auto shape = make();
  int loaded = 0;
  try {
    loaded = shape->Load(record);
  } catch (const CProfileError&) {
    return;
  }
  if (!loaded) return;
  shape->Draw();
  const CString written = shape->GetStringToSave();
  if (written.IsEmpty()) return;
  auto again = make();
  int reloaded = 0;
  try {
    reloaded = again->Load(written);
  } catch (const CProfileError&) {
    return;
  }
  if (reloaded && again->GetNumOfVertices() != shape->GetNumOfVertices()) std::abort();
}

// One store for the process (making one costs more than most inputs),
// reset after every input. Never destroyed: it outlives whatever the exit
// handlers still touch.
orvfuzz::StoreFuzzScope& TheScope() {
  static orvfuzz::StoreFuzzScope* scope = new orvfuzz::StoreFuzzScope;
  return *scope;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const orvfuzz::ResetWhenDone reset(TheScope());
  const CString record(std::string(reinterpret_cast<const char*>(data), size).c_str());
  ReadWriteRead(record, [] { return std::make_unique<CPrimitive2Poly>(0, 1); });
  ReadWriteRead(record, [] { return std::make_unique<CPrimitive2Poly>(1, 1); });
  ReadWriteRead(record, [] { return std::make_unique<CBestPath>(1); });
  ReadWriteRead(record, [] { return std::make_unique<CGeoTexture>(1, 1); });
  return 0;
}
