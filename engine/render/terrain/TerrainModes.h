// The graphics manager's modes that the terrain's block tree reads: the
// lat-long (globe) mode and the very-large-landscape flag (SetVLLEngine).
// The graphics manager sets them; until it exists they stay 0 unless a test
// sets them.
//
// Thread rules: render thread only.
#pragma once

extern int g_bTerrainLatLong;
extern int g_bTerrainVLLEngine;

// Both back to 0.
void ResetTerrainModes();
