// The render device's own bodies: slots a device need not override.
#include "engine/render/gfx/RenderDevice.h"

int CRenderDevice::SetDevice(void*) {
  return 0;
}

CRenderDevice::~CRenderDevice() = default;

int CRenderDevice::GetFlag() {
  return 0;
}

int CRenderDevice::CreateExBuffer() {
  return 0;
}

int CRenderDevice::ExecuteRenderState() {
  return 0;
}

int CRenderDevice::DrawTile(void*) {
  return 0;
}

int CRenderDevice::SetZBufferTest(int on) {
  m_ZBufferTest = on;
  return on != 0 ? EnableZTest() : DisableZTest();
}
