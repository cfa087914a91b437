// IMPTEngine: the least the database render object needs of a terrain
// engine: initialise and release it, convert a viewpoint into the database's
// pixel grid, move to a new position, pass the loading-abort callback on,
// and report the sub-level shift S. The real terrain engine implements it;
// until it exists, the stand-in of MinimalMPTEngine.h does.
#pragma once

#include "engine/core/lomix/Lomix.h"
#include "engine/streaming/mapdata/AbortCallback.h"

class IMPTEngine {
 public:
  virtual ~IMPTEngine() = default;

  // Initialises the engine for the open database with a decoded-block
  // cache of `blocks` blocks. 0, or an error code.
  virtual int Init(int blocks) = 0;
  // Releases what Init made (the decoded-block cache). 0, or an error code.
  virtual int UnInit() = 0;
  // Converts a viewpoint into the engine's pixel position (x, y): on a globe
  // from longitude and latitude, else from the database's x and y with its
  // base and flip. Keeps it as the engine's viewpoint. 0.
  virtual int SetViewpointXZ(const _MPTVIEWPOINT* viewpoint, double* x, double* y) = 0;
  // Moves the engine to a new viewpoint. 0, or an error code.
  virtual int SetNewPosition(const _MPTVIEWPOINT* viewpoint) = 0;
  // Keeps the loading-abort callback and passes it on to the cache. 0.
  virtual int SetAbortCB(MPTAbortCallback callback) = 0;
  // S: 2^S engine pixels make one pixel of the database's finest level.
  virtual int GetSubLevelShift() const = 0;
};
