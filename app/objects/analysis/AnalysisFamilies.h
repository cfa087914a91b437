// The rows of the analysis families in the object factory's table: threat
// domes (stream code 7000, "THREAT_DOMES"), lines of sight (8000,
// "LINE_OF_SIGHT") and videos on terrain (9000, "VIDEO_ON_TERRAIN").
// Threads: the browser's thread only.
#pragma once

// Registers the three rows (again: the same rows).
void RegisterAnalysisFamilies();
