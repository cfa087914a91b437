/*
 * Writes terrain vertices to plain memory: SetData copies the leading bytes of a full vertex, and
 * Morph then blends only the position, leaving the colour and texture coordinates untouched.
 */
#include "tests/support/terrain/CpuGlbDevices.h"

#include <cstring>

namespace orvtest {

void CCpuGlbDevice::Morph(void* dst, GlbSmallVertex* from, GlbSmallVertex* to, float m) {
  float* p = static_cast<float*>(dst);
  p[0] = from->x + (to->x - from->x) * m;
  p[1] = from->y + (to->y - from->y) * m;
  p[2] = from->z + (to->z - from->z) * m;
  ++morphCalls;
}

void CCpuGlbDevice24::SetData(void* dst, GlbFullVertex* vertex) {
  std::memcpy(dst, vertex, 24);
  ++setDataCalls;
}

void CCpuGlbDevice32::SetData(void* dst, GlbFullVertex* vertex) {
  std::memcpy(dst, vertex, 32);
  ++setDataCalls;
}

}  // namespace orvtest
