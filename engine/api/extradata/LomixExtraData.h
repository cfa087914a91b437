// The terrain engine's extra-data callbacks: for every block it decodes the
// terrain engine calls LomixAddExtraDataCB, which hands the block to the
// process's extra-data manager (the world manager's) to be filed and painted;
// a block leaving the cache goes to LomixRemoveExtraDataCB.
//
// Threads: the browser's thread only (blocks are decoded inside the frame).
#pragma once

struct _ExtraDataCBStruct;
struct tJPEGCacheBlock;

// 0, also without an extra-data manager.
int LomixAddExtraDataCB(_ExtraDataCBStruct* record);
void LomixRemoveExtraDataCB(tJPEGCacheBlock* block);

// After a database is opened: gives the extra-data manager the database's
// block-to-world parameters (making its layer manager), the pixel size
// (metres per pixel x zoom / 2^n, n the terrain engine's level shift) and
// the deepest level, and the world's kind (latLong: degrees; floatHeights: the blocks
// keep float heights), then installs the two callbacks in the terrain
// engine. 0; -24 without a terrain engine (nothing changed), 20005 without
// an extra-data manager.
int LomixSetUpExtraData(bool latLong, bool floatHeights);
