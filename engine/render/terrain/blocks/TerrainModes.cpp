// The graphics manager's modes read by the terrain.
#include "engine/render/terrain/blocks/TerrainModes.h"

int g_bTerrainLatLong = 0;
int g_bTerrainVLLEngine = 0;

void ResetTerrainModes() {
  g_bTerrainLatLong = 0;
  g_bTerrainVLLEngine = 0;
}
