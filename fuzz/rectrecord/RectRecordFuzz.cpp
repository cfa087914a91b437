// Fuzz target of the rectangle and arrow records: the input is read as a
// rectangle, a square, a contour map, a flat arrow and a 3D arrow. A record
// that cannot be read ends with the reader's error; one that loads keeps
// its arrow style among the outlines (0 to 4, for the 3D arrow 3 or 4),
// draws, and writes a record that the same kind reads again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <memory>
#include <string>

#include "app/base/project/Profile.h"
#include "app/primitives/arrow/Arrow.h"
#include "app/primitives/rect/ContourMap.h"
#include "app/primitives/rect/Rect.h"
#include "fuzz/StoreFuzz.h"
#include "wximpl/string/String.h"

namespace {

template <typename T>
void ReadWriteRead(const CString& record) {
  auto shape = std::make_unique<T>(1);
  int loaded = 0;
  try {
    loaded = shape->Load(record);
  } catch (const CProfileError&) {
    return;
  }
  if constexpr (std::is_base_of_v<CPrimitive2Arrow, T>) {
    const int style = shape->m_nArrowStyle;
    if (style < 0 || style > 4) std::abort();
    if (std::is_same_v<T, CPrimitive2Arrow3D> && style != 3 && style != 4) std::abort();
  }
  if (!loaded) return;
  shape->Draw();
  const CString written = shape->GetStringToSave();
  auto again = std::make_unique<T>(1);
  try {
    again->Load(written);
  } catch (const CProfileError&) {
    // Values that print as no number (inf, nan) cannot be read back.
    if (std::string(written).find("nan") == std::string::npos &&
        std::string(written).find("inf") == std::string::npos)
      std::abort();
  }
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
  ReadWriteRead<CPrimitive2Rect>(record);
  ReadWriteRead<CPrimitive2Square>(record);
  ReadWriteRead<CPrimitiveContourMap>(record);
  ReadWriteRead<CPrimitive2Arrow>(record);
  ReadWriteRead<CPrimitive2Arrow3D>(record);
  return 0;
}
