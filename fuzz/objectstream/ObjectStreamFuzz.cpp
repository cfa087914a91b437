// Fuzz target of one object stream: the input goes to
// CArmy2::LoadObjectFromStream with every family registered so far.
// Whatever it makes is registered in the store and destroyed by the reset
// that ends the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/StoreFuzz.h"
#include "wximpl/string/String.h"

namespace {

// One store for the process (making one costs more than most inputs),
// reset after every input. Never destroyed: it outlives whatever the exit
// handlers still touch.
orvfuzz::StoreFuzzScope& TheScope() {
  static orvfuzz::StoreFuzzScope* scope = new orvfuzz::StoreFuzzScope;
  return *scope;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvfuzz::StoreFuzzScope& scope = TheScope();
  const orvfuzz::ResetWhenDone reset(scope);
  CString text(std::string(reinterpret_cast<const char*>(data), size).c_str());
  scope.army.LoadObjectFromStream(text);
  return 0;
}
