// Fuzz target of the packed project reader: any bytes through
// COVProfile::SetFile(data, length), once as they are and once after a valid
// "FLY" header (block at 8, format one), so that the plain length and the
// stream are reached as often as the header. A loaded text is then searched
// like a project. Messages are suppressed: a warning would otherwise wait
// for the user.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/base/project/OVProfile.h"
#include "app/base/shared/Messages.h"

namespace {

void Load(const std::string& bytes) {
  COVProfile profile;
  if (!profile.SetFile(bytes.data(), bytes.size())) {
    profile.GetLastError();
    return;
  }
  if (profile.GetText().empty()) __builtin_trap();
  CString value;
  if (profile.SetSection("MPT")) profile.GetString("FileName", value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSuppressMessages::m_bSuppressMessages = 1;
  // Keeps the unpacked text small, so that a stream of zeros cannot ask for
  // the whole default limit on every run.
  ProfileLimits().maxTextBytes = 1 << 20;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Load(bytes);
  Load(std::string("FLY\x08\x00\x00\x00\x01", 8) + bytes);
  return 0;
}
