#include "engine/render/sky/dome/SkyLight.h"

#include <algorithm>

namespace {

uint32_t Intensity(double f, double component) {
  return static_cast<uint32_t>(std::clamp(f * component, 0.0, 4294967295.0));
}

}  // namespace

// Full light with the sun overhead, falling towards a quarter as the sun
// sinks to 0.2 below the horizon's cosine, and a quarter beneath that.
void CSkyLightRamp::Set(double r, double g, double b) {
  for (int i = 0; i < kSize; ++i) {
    const double x = (i - kMiddle) / 255.0;
    const double q = 1 - std::max(0.0, x + 0.2) * 0.8333333333333334;
    const double q4 = q * q * q * q;
    const double f = 255 * (1 - 0.75 * q4 * q4);
    m_Entries[i] = {Intensity(f, r), Intensity(f, g), Intensity(f, b)};
  }
  m_On = !(r < 0 && g < 0 && b < 0);
}

// A cosine a little past 1 from rounding, or a light direction not of unit
// length, would index past the ramp: it is held to the ends.
const tSkyRampEntry& CSkyLightRamp::ForCosine(double cosine) const {
  const int index = kMiddle + static_cast<int>(255 * std::clamp(cosine, -1.0, 1.0));
  return m_Entries[std::clamp(index, 0, kSize - 1)];
}
