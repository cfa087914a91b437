/*
 * Default device behaviour: a device that overrides none of these hooks draws nothing and leaves
 * render state untouched.
 */
#include "engine/render/terrain/mesh/GlbDevice.h"

GlbDevice::~GlbDevice() = default;

int GlbDevice::DrawPrim(void*, int, void*, GlbBox*) { return 0; }

void GlbDevice::SetRenderState(void*) {}

void GlbDevice::SetRestoreRenderState(void*) {}

void GlbDevice::SetRenderStateTransparent(void*, unsigned char) {}

void GlbDevice::SetRestoreRenderStateTransparent(void*) {}
