/*
 * Defines the shared atomics; a reset stores them one by one, not as a unit.
 */
#include "engine/streaming/engineiface/EngineGlobals.h"

std::atomic<double> udxpp{0.0};
std::atomic<double> udzpp{0.0};
std::atomic<int> ExtraDepth{0};
std::atomic<int> ExtradataChannel{0};

void ResetEngineGlobals() {
  udxpp = 0.0;
  udzpp = 0.0;
  ExtraDepth = 0;
  ExtradataChannel = 0;
}
