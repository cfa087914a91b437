// CFace: the look of one face of a building (the roof or one wall): a plain
// colour, a texture file or one of the building's terrain textures, with
// the texture's two scales and its tiling method. SameFace tells whether
// two faces can share one engine material.
//
// The fill code is how a record carries the fill type: the fill type
// itself, except that a terrain-textured face is written as 2 plus its
// terrain texture index.
// Threads: any; a plain value.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/string/String.h"

class CFace {
 public:
  // The fill types.
  static constexpr int kFillColor = 0;
  static constexpr int kFillTexture = 1;
  static constexpr int kFillTerrain = 2;

  CFace() = default;
  CFace(int fillType, int terrainTexture, const CString& textureFile, double scaleX, double scaleY, int tiling,
        COLORREF color);

  // Different fill types: no. Texture files: the same file (exact
  // comparison), scales and tiling method 0 (tiled faces are never
  // shared). Colours: the same colour. Terrain textures: never. Any other
  // fill type: yes.
  bool SameFace(const CFace& other) const;

  // The record's fill code of this face, and the face's fill type and
  // terrain texture index from a code (2 or more: a terrain texture).
  int FillCode() const;
  void SetFillCode(int code);

  int m_nFillType = kFillColor;
  int m_nTerrainTexture = 0;
  CString m_strTextureFile;
  double m_dScaleX = 1.0;
  double m_dScaleY = 1.0;
  int m_nTilingMethod = 0;
  COLORREF m_Color = 0;
};
