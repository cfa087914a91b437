// CFace: the look of one face of a building (its roof or one wall): a plain
// colour, a texture file laid over the face, or the terrain's own imagery.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

class CFace {
 public:
  CFace() = default;
  CFace(int fillType, int terrainTexture, const CString& textureFile, double scaleX, double scaleY, int tilingMethod,
        unsigned int color)
      : m_nFillType(fillType),
        m_nTerrainTexture(terrainTexture),
        m_TextureFile(textureFile),
        m_dScaleX(scaleX),
        m_dScaleY(scaleY),
        m_nTilingMethod(tilingMethod),
        m_Color(color) {}

  // Whether the two faces can share one engine material: plain colours
  // when the colours match; texture files when name, scales and tiling
  // match and the tiling is 0 (tiled faces carry their own coordinates);
  // terrain imagery never.
  bool SameFace(const CFace& other) const {
    if (m_nFillType != other.m_nFillType) return false;
    switch (m_nFillType) {
      case 0:
        return m_Color == other.m_Color;
      case 1:
        return m_TextureFile == other.m_TextureFile && m_dScaleX == other.m_dScaleX && m_dScaleY == other.m_dScaleY &&
               m_nTilingMethod == other.m_nTilingMethod && m_nTilingMethod == 0;
      case 2:
        return false;
      default:
        return true;
    }
  }

  // 0 plain colour, 1 texture file, 2 terrain texture.
  int m_nFillType = 0;
  // Which of the building's terrain textures a fill type 2 face shows.
  int m_nTerrainTexture = 0;
  // Path or URL of the image; empty for none.
  CString m_TextureFile;
  // Texture scales across and up the face; 0 counts as 1 when drawn.
  double m_dScaleX = 1.0, m_dScaleY = 1.0;
  // 0: the scales are repeat counts; 1: a repeat every scale metres.
  int m_nTilingMethod = 0;
  // 0x00BBGGRR.
  unsigned int m_Color = 0;
};
