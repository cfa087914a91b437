#include "app/primitives/building/Face.h"

#include <climits>

CFace::CFace(int fillType, int terrainTexture, const CString& textureFile, double scaleX, double scaleY, int tiling,
             COLORREF color)
    : m_nFillType(fillType),
      m_nTerrainTexture(terrainTexture),
      m_strTextureFile(textureFile),
      m_dScaleX(scaleX),
      m_dScaleY(scaleY),
      m_nTilingMethod(tiling),
      m_Color(color) {}

bool CFace::SameFace(const CFace& other) const {
  if (m_nFillType != other.m_nFillType) return false;
  switch (m_nFillType) {
    case kFillTexture:
      return m_strTextureFile == other.m_strTextureFile && m_dScaleX == other.m_dScaleX &&
             m_dScaleY == other.m_dScaleY && m_nTilingMethod == other.m_nTilingMethod && m_nTilingMethod == 0;
    case kFillColor: return m_Color == other.m_Color;
    case kFillTerrain: return false;
    default: return true;
  }
}

int CFace::FillCode() const {
  if (m_nFillType != kFillTerrain) return m_nFillType;
  // An index that no code can carry (only reached by reversing a building
  // whose terrain-texture count is absurd) is written as the nearest code
  // that still reads back as a terrain texture.
  if (m_nTerrainTexture < 0) return kFillTerrain;
  return m_nTerrainTexture > INT_MAX - kFillTerrain ? INT_MAX : kFillTerrain + m_nTerrainTexture;
}

void CFace::SetFillCode(int code) {
  if (code >= kFillTerrain) {
    m_nFillType = kFillTerrain;
    m_nTerrainTexture = code - kFillTerrain;
  } else {
    m_nFillType = code;
  }
}
