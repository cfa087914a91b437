// Records what the terrain refresh of terrain-drawn primitives hands to the
// terrain engine (the outline in finest-level pixels, the fill flag, the
// refresh flags and the width) and passes each call on to the engine as
// before, so that pictures stay true. One recorder at a time; it puts the
// previous seam back when it goes.
//
// Threads: the browser's thread (the test's).
#pragma once

#include <vector>

#include "engine/objects/primitive/TerrainRefresh.h"

namespace orvtest {

struct tRefreshPolyCall {
  std::vector<double> outline;  // x, y pairs
  int filled = 0;
  int flags = 0;
  double width = 0;
  // The caller's refresh kind: 2 after a change, 4 before it, 8 removal.
  int Kind() const { return flags & 0xFF; }
};

class RefreshPolyRecorder {
 public:
  RefreshPolyRecorder();
  ~RefreshPolyRecorder();
  RefreshPolyRecorder(const RefreshPolyRecorder&) = delete;
  RefreshPolyRecorder& operator=(const RefreshPolyRecorder&) = delete;

  const std::vector<tRefreshPolyCall>& Calls() const { return m_calls; }
  // The refresh kinds in the order they arrived.
  std::vector<int> Kinds() const;
  void Clear() { m_calls.clear(); }

 private:
  static int Record(double* points, int count, int filled, int flags, double width);

  tTerrainRefreshSeam m_previous;
  std::vector<tRefreshPolyCall> m_calls;
};

}  // namespace orvtest
