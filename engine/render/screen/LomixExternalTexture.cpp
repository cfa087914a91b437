#include "engine/render/screen/LomixExternalTexture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/media/image/ReadPng.h"
#include "engine/render/gfx/3DObject.h"
#include "engine/render/gfx/GraphicsManager.h"

namespace {

constexpr float kScreenDepth = 0.001f;

CRenderDevice* Device() {
  return g_pGraphicsManager ? g_pGraphicsManager->m_pRenderDevice : nullptr;
}

CTextureManager* Textures() {
  CRenderDevice* device = Device();
  return device ? device->GetTextureManager() : nullptr;
}

// A picture drawn scaled is filtered between neighbouring texels, and the
// colour of a clear texel then mixes into its opaque neighbour's: a clear
// black margin darkens the edge of a disc (the sun's rim drawn darker than
// both the sun and the sky). Each clear texel next to one that shows takes
// the colour of its showing neighbours, weighted by their alpha, and stays
// clear; the filtered edge then lies between the picture and what is behind
// it. Pixels are blue, green, red, alpha. False when nothing needed it.
bool BleedIntoClear(const uint8_t* pixels, int width, int height, int pitch, std::vector<uint8_t>* out) {
  auto texel = [&](int x, int y) { return pixels + size_t(y) * size_t(pitch) + size_t(x) * 4; };
  bool any = false;
  for (int y = 0; y < height && !any; ++y)
    for (int x = 0; x < width && !any; ++x) any = texel(x, y)[3] == 0;
  if (!any) return false;
  out->resize(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* to = out->data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
      const uint8_t* from = texel(x, y);
      for (int c = 0; c < 4; ++c) to[c] = from[c];
      if (from[3] != 0) continue;
      unsigned sum[3] = {0, 0, 0}, weight = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          const uint8_t* n = texel(nx, ny);
          for (int c = 0; c < 3; ++c) sum[c] += unsigned(n[c]) * n[3];
          weight += n[3];
        }
      if (weight == 0) continue;
      for (int c = 0; c < 3; ++c) to[c] = static_cast<uint8_t>((sum[c] + weight / 2) / weight);
    }
  return true;
}

}  // namespace

CLomixExternalTexture::CLomixExternalTexture(ILoadableRegistry* types)
    : CLomixLoadable(LOADABLE_SCREEN_TEXTURE), m_pTypes(types) {}

CLomixExternalTexture::~CLomixExternalTexture() {
  if (m_Texture || m_pVertices) Delete();
}

int CLomixExternalTexture::Load(const uint8_t* pixels, int width, int height, int pitch) {
  // A picture loaded again gives up its first texture and quad, which would
  // otherwise stay made and counted against the texture budget.
  if (m_Texture || m_pVertices) Delete();
  CRenderDevice* device = Device();
  CTextureManager* textures = Textures();
  int w2 = 0, h2 = 0;
  std::vector<uint8_t> bled;
  if (pixels && width > 0 && height > 0 && pitch >= width * 4 && BleedIntoClear(pixels, width, height, pitch, &bled)) {
    pixels = bled.data();
    pitch = width * 4;
  }
  m_Texture = textures ? textures->CreateExternalTexture(width, height, pixels, pitch, &w2, &h2) : 0;
  if (!m_Texture) return LOMIX_ERR_CANNOT_CREATE;
  m_pVertices = device->Create3DObject(4);
  if (!m_pVertices) {
    Delete();  // no texture is left behind
    return LOMIX_ERR_CANNOT_CREATE;
  }
  m_pVertices->InitVertices(4);
  m_pVertices->SetTLVertexType();
  // Row 0 of the pixels is the picture's top, at v = 0.
  const float u = float(width) / float(w2), v = float(height) / float(h2);
  m_pVertices->SetUV(0, 0, v);
  m_pVertices->SetUV(1, 0, 0);
  m_pVertices->SetUV(2, u, v);
  m_pVertices->SetUV(3, u, 0);
  // Registered once, however often it is loaded: a second entry would
  // outlive the picture's removal.
  if (m_pTypes && !m_pTypes->Find(this)) m_pTypes->AddType(this);
  return 0;
}

int CLomixExternalTexture::Load(const void* png, unsigned int length, int* width, int* height) {
  // A length of 0 would make ReadPng take the bytes for a stdio stream.
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  if (!png || !length || ReadPng(png, length, 1, &pixels, 0, &w, &h) != kPngOk) return LOMIX_ERR_LOAD_FAILED;
  const int result = Load(pixels, w, h, w * 4);
  delete[] pixels;
  if (width) *width = w;
  if (height) *height = h;
  return result;
}

int CLomixExternalTexture::PreRender() {
  CRenderDevice* device = Device();
  if (!device) return 0;
  g_pGraphicsManager->BeginScene();
  device->EnableBlend();
  device->SetBlendModeAlpha();
  device->SetTexAddressUVBorder();
  device->SetTexBlendModulateAlpha();
  device->DisableZTest();
  device->DisableZWrite();
  device->DisableCullMode();
  return 0;
}

int CLomixExternalTexture::Render(const _LomixTextureParams* params, int filter) {
  CRenderDevice* device = Device();
  CTextureManager* textures = Textures();
  // A picture that was never loaded (or was unloaded) has no quad to draw.
  if (!m_Texture || !m_pVertices || !params || !textures) return LOMIX_ERR_CANNOT_CREATE;
  textures->SetTexture(m_Texture);
  const float bias = float(g_pGraphicsManager->GetTextureScreenBias());
  for (int i = 0; i < 4; ++i) {
    m_pVertices->SetCoord(i, params->corners[i].x + bias, params->corners[i].y + bias, kScreenDepth);
    m_pVertices->SetColor(i, params->colour);
  }
  if (filter) {
    device->RestoreMagFilter();
  } else {
    device->SetNoMagFilter();
  }
  // Triangles (0, 1, 2) and (1, 2, 3).
  return m_pVertices->DrawPrimitive(kTriangleStrip, 0, 4);
}

int CLomixExternalTexture::PostRender() {
  CRenderDevice* device = Device();
  if (!device) return 0;
  device->SetNoTexture();
  device->SetTexAddressUVWrap();
  device->SetTexBlendDecal();
  device->RestoreMagFilter();
  device->EnableZTest();
  device->EnableZWrite();
  device->SetCullModeCCW();
  g_pGraphicsManager->EndScene();
  return 0;
}

void CLomixExternalTexture::Delete() {
  if (CTextureManager* textures = Textures(); textures && m_Texture) textures->ReleaseTexture(m_Texture);
  m_Texture = 0;
  if (m_pVertices) {
    m_pVertices->FreeLVertices();
    if (CRenderDevice* device = Device()) {
      device->Remove3DObject(m_pVertices);
    } else {
      delete m_pVertices;
    }
  }
  m_pVertices = nullptr;
}

int CLomixExternalTexture::Unload() {
  if (m_pTypes) m_pTypes->RemoveType(this);
  Delete();
  return 0;
}
