// Fuzz target of one object stream: the input goes to
// CArmy2::LoadObjectFromStream with every family registered so far.
// Whatever it makes is registered in the store and destroyed by the unload.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/StoreFuzz.h"
#include "wximpl/string/String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvfuzz::StoreFuzzScope scope;
  CString text(std::string(reinterpret_cast<const char*>(data), size).c_str());
  scope.army.LoadObjectFromStream(text);
  return 0;
}
