#include "engine/objects/terrainmod/TerrainHole.h"

CTerrainHole::CTerrainHole(int n, const double* vertices) : CPrimitive(n, vertices, 1) {
  m_nKind = kPrimTerrainHole;
  m_nAlpha = 0;
  // A hole is its area: filled, without an outline drawn over the terrain.
  m_nFillMode = kFillSolid;
}

void* CTerrainHole::GetDrawParam(int) {
  m_record.value = uint32_t(m_nAlpha) & 0xFF;
  m_record.zero = 0;
  return &m_record;
}

void* CTerrainHole::SetDrawParam(tdTodaySetting* setting, int which) {
  if (setting != nullptr) setting->m_nHeightMode = 3;
  return GetDrawParam(which);
}
