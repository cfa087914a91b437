// The sky's light ramp: 512 red, green and blue intensities (0 to 255 x the
// light's component) indexed by the cosine of an angle to the sun, entry 255
// for cosine 0. The same ramp tints the clear colour, the sky band and the
// lights of the engine's 3D objects.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

struct tSkyRampEntry {
  uint32_t r = 0, g = 0, b = 0;
};

class CSkyLightRamp {
 public:
  static constexpr int kSize = 512;
  static constexpr int kMiddle = 255;  // the entry for cosine 0

  // Fills the ramp for the light (r, g, b); all three negative switches the
  // light off instead (the ramp is filled all the same).
  void Set(double r, double g, double b);

  bool IsOn() const { return m_On; }
  const tSkyRampEntry& At(int index) const { return m_Entries[index]; }
  // The entry for a cosine: kMiddle + (int)(255 x cosine), kept in range.
  const tSkyRampEntry& ForCosine(double cosine) const;

 private:
  tSkyRampEntry m_Entries[kSize];
  bool m_On = false;
};
