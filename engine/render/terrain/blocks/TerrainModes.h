// The graphics manager's modes that the terrain's block tree reads: the
// lat-long (globe) mode and the very-large-landscape flag (SetVLLEngine).
// CGraphicsManager::SetLatLongEngine and SetVLLEngine set them; tests of the
// tree may set them directly.
//
// Thread rules: render thread only.
#pragma once

extern int g_bTerrainLatLong;
extern int g_bTerrainVLLEngine;

// Both back to 0.
void ResetTerrainModes();
