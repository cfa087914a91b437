/*
 * Sends texture calls and key queries through one replaceable object whose default methods forward
 * to the engine and the platform. HudTextures picks the target anew at each call, so an
 * installation takes effect from the next call.
 */
#include "app/view/hud/HudTextures.h"

#include "engine/api/graphics/LomixGraphics.h"
#include "wximpl/util/Win32Util.h"

namespace {

IHudTextures g_EngineTextures;
// Not owned: an installed object must outlive its use here.
IHudTextures* g_pTextures = nullptr;

}  // namespace

int IHudTextures::Create(unsigned char* data, int size, int* width, int* height, void** texture) {
  return LomixCreateTexture(data, size, width, height, texture);
}
int IHudTextures::Delete(void* texture) { return LomixDeleteTexture(texture); }
int IHudTextures::Render(void* texture, _LomixTextureParams* placement, int mode) {
  return LomixRenderTexture(texture, placement, mode);
}
int IHudTextures::PreRender() { return LomixPreRenderTexture(); }
int IHudTextures::PostRender() { return LomixPostRenderTexture(); }
bool IHudTextures::IsKeyHeld(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

IHudTextures& HudTextures() { return g_pTextures ? *g_pTextures : g_EngineTextures; }
void InstallHudTextures(IHudTextures* textures) { g_pTextures = textures; }
