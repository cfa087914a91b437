// Fuzz target of the saved-location record: a record text through
// CLocationData::Load (thrown texts are caught inside it), then the record
// written back and read again, the height conversions and the serial text.
// Messages are suppressed: a warning would otherwise wait for the user.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/base/shared/Messages.h"
#include "app/locations/LocationData.h"
#include "app/objects/identity/SerialNum.h"
#include "wximpl/string/String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSuppressMessages::m_bSuppressMessages = 1;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CLocationData location(1);
  if (location.Load(CString(text.c_str()))) {
    CLocationData again(1);
    again.Load(location.GetStringToSave());
    location.m_Spot.GetHeight(0, 0);
    location.m_Spot.GetHeight(3, 0);
    location.SetHeightType(3, 0, 0);
    (void)location.GetUniqSerial();
  }
  // Keep the generator from running out over a long run.
  CSerialNum::m_nSerialGenerator = 0;
  return 0;
}
