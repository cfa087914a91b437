#include "engine/models/texture/LomixTexture.h"

#include <algorithm>
#include <cstring>

#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/objects/raster/Samplers.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/RenderDevice.h"

namespace {

// The largest texture when the device gives none.
constexpr int kDefaultMaxTexture = 1024;

// One axis of the layout: surfaces of at most maxSize texels, each after the
// first starting on the last pixel of the one before; the last one's texture
// is the smallest power-of-two multiple of minSize holding what is left.
// Returns the number of surfaces.
int LayAxis(int size, int maxSize, int minSize, float* start, float* end, int* textureSize) {
  int n = 0;
  int rest = size;
  while (rest > maxSize) {
    textureSize[n] = maxSize;
    start[n] = 0.5f;
    end[n] = float(maxSize) - 0.5f;
    ++n;
    rest -= maxSize - 1;
  }
  if (rest > 0) {
    int m = minSize > 0 ? minSize : 1;
    while (m < rest) m *= 2;
    textureSize[n] = m;
    start[n] = 0.5f;
    end[n] = float(rest) - 0.5f;
    ++n;
  }
  if (n > 0) {
    start[0] = 0.0f;
    end[n - 1] += 0.5f;
  }
  return n;
}

// A key 0x00BBGGRR in 1-5-5-5 with the top bit clear.
uint16_t Key1555(unsigned long key) {
  const unsigned red = key & 0xFF, green = (key >> 8) & 0xFF, blue = (key >> 16) & 0xFF;
  return uint16_t(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
}

}  // namespace

CLomixTexture::CLomixTexture(CLomixBitmap* bitmap) { Make(bitmap, 0); }

CLomixTexture::CLomixTexture(CLomixBitmap* bitmap, unsigned long keyColour) {
  // Only 16-bit pixels are keyed: a bitmap of another depth read as 16-bit
  // pairs would have its colours broken up.
  if (bitmap && bitmap->m_bpp == 16 && bitmap->m_data) {
    const uint16_t key = Key1555(keyColour);
    for (int k = 0; k < bitmap->m_height; ++k) {
      unsigned char* row = bitmap->m_data + size_t(k) * size_t(bitmap->m_pitch);
      for (int i = 0; i < bitmap->m_width; ++i) {
        uint16_t v = 0;
        std::memcpy(&v, row + 2 * i, 2);
        v = v ? uint16_t(v | 0x8000) : key;
        std::memcpy(row + 2 * i, &v, 2);
      }
    }
  }
  Make(bitmap, 1);
}

CLomixTexture::~CLomixTexture() {
  // The samplers' cached cell may hold this texture's corners.
  SamplerSourceReleased();
  if (!m_pTextureManager || !m_ppSurfaces) return;
  for (int i = 0; i < m_nSurfacesX * m_nSurfacesY; ++i) {
    if (m_ppSurfaces[i]) m_pTextureManager->ReleaseTexture(m_ppSurfaces[i]);
  }
}

void CLomixTexture::Make(CLomixBitmap* bitmap, int flag) {
  int maxWidth = kDefaultMaxTexture, maxHeight = kDefaultMaxTexture;
  int minWidth = 16, minHeight = 16;
  if (CGraphicsManager* manager = g_pGraphicsManager) {
    if (manager->m_MaxTexWidth > 0) maxWidth = manager->m_MaxTexWidth;
    if (manager->m_MaxTexHeight > 0) maxHeight = manager->m_MaxTexHeight;
    minWidth = manager->m_TexMinWidth;
    minHeight = manager->m_TexMinHeight;
    m_bSquare = manager->m_SquareTextures != 0;
    if (manager->m_pRenderDevice) m_pTextureManager = manager->m_pRenderDevice->GetTextureManager();
  }
  // Surfaces of fewer than 3 texels share more than they hold: the layout
  // would never end (and sizes the arrays by maximum - 2).
  maxWidth = std::max(maxWidth, 3);
  maxHeight = std::max(maxHeight, 3);
  if (bitmap) {
    m_nWidth = std::max(bitmap->m_width, 0);
    m_nHeight = std::max(bitmap->m_height, 0);
  }
  CalcUVOfSurfaces(maxWidth, maxHeight, minWidth, minHeight);
  const int count = m_nSurfacesX * m_nSurfacesY;
  m_ppSurfaces = std::make_unique<TextureName[]>(size_t(std::max(count, 1)));
  if (!m_pTextureManager || !bitmap || !bitmap->m_data) return;
  const int pixelBytes = bitmap->m_bpp / 8;
  int y = 0;
  for (int row = 0; row < m_nSurfacesY; ++row) {
    const int height = y + m_pRowSize[row] > m_nHeight ? m_nHeight - y : m_pRowSize[row];
    int x = 0;
    for (int column = 0; column < m_nSurfacesX; ++column) {
      const int width = x + m_pColumnSize[column] > m_nWidth ? m_nWidth - x : m_pColumnSize[column];
      // The bitmap's pixel size is passed on: pitch / width, which the
      // manager would work out otherwise, is wrong for a last column
      // narrower than the bitmap.
      m_ppSurfaces[row * m_nSurfacesX + column] = m_pTextureManager->CreateTextureFromImage(
          width, height, bitmap->m_data, bitmap->m_pitch, pixelBytes, x, y, flag);
      x += int(m_pUEnd[column] - m_pUStart[column]);
    }
    y += int(m_pVEnd[row] - m_pVStart[row]);
  }
}

void CLomixTexture::CalcUVOfSurfaces(int maxWidth, int maxHeight, int minWidth, int minHeight) {
  const size_t columns = size_t(m_nWidth / (maxWidth - 2) + 1);
  const size_t rows = size_t(m_nHeight / (maxHeight - 2) + 1);
  m_pUStart = std::make_unique<float[]>(columns);
  m_pUEnd = std::make_unique<float[]>(columns);
  m_pColumnSize = std::make_unique<int[]>(columns);
  m_pVStart = std::make_unique<float[]>(rows);
  m_pVEnd = std::make_unique<float[]>(rows);
  m_pRowSize = std::make_unique<int[]>(rows);
  m_nSurfacesX = LayAxis(m_nWidth, maxWidth, minWidth, m_pUStart.get(), m_pUEnd.get(), m_pColumnSize.get());
  m_nSurfacesY = LayAxis(m_nHeight, maxHeight, minHeight, m_pVStart.get(), m_pVEnd.get(), m_pRowSize.get());
}

TextureName CLomixTexture::Surface(int i) const { return Valid(i) ? m_ppSurfaces[i] : 0; }

int CLomixTexture::SetTexture(int i) {
  if (m_pTextureManager && Valid(i)) m_pTextureManager->SetTexture(m_ppSurfaces[i]);
  return 0;
}

void CLomixTexture::GetUV(int column, int row, double* uStart, double* uEnd, double* vStart, double* vEnd,
                          double* width, double* height) const {
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0, w = 0, h = 0;
  if (column >= 0 && column < m_nSurfacesX && row >= 0 && row < m_nSurfacesY) {
    double du = m_pColumnSize[column], dv = m_pRowSize[row];
    if (m_bSquare) du = dv = std::max(du, dv);
    u0 = m_pUStart[column] / du, u1 = m_pUEnd[column] / du;
    v0 = m_pVStart[row] / dv, v1 = m_pVEnd[row] / dv;
    w = double(m_pUEnd[column]) - m_pUStart[column];
    h = double(m_pVEnd[row]) - m_pVStart[row];
  }
  if (uStart) *uStart = u0;
  if (uEnd) *uEnd = u1;
  if (vStart) *vStart = v0;
  if (vEnd) *vEnd = v1;
  if (width) *width = w;
  if (height) *height = h;
}

int CLomixTexture::GetBuffer(unsigned char** pixels, unsigned long* pitch, int i) {
  if (!m_pTextureManager || !Valid(i)) return -1;
  uint16_t* texels = nullptr;
  int bytes = 0;
  const int result = m_pTextureManager->GetBuffer(m_ppSurfaces[i], &texels, &bytes);
  if (pixels) *pixels = reinterpret_cast<unsigned char*>(texels);
  if (pitch) *pitch = static_cast<unsigned long>(std::max(bytes, 0));
  return result;
}

int CLomixTexture::ReleaseBuffer(int i) {
  return m_pTextureManager && Valid(i) ? m_pTextureManager->ReleaseBuffer(m_ppSurfaces[i]) : 0;
}

int CLomixTexture::CreateMipMap(int i) {
  return m_pTextureManager && Valid(i) ? m_pTextureManager->CreateMipMap(m_ppSurfaces[i]) : 0;
}
