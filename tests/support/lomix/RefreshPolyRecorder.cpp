/*
 * Hooks the terrain refresh seam for the recorder's lifetime. The constructor saves the seam and
 * replaces only its refreshPoly entry, Record copies each call and forwards it to the saved entry,
 * and the destructor restores the seam. Record is static, so it finds its object through
 * g_recorder.
 */
#include "tests/support/lomix/RefreshPolyRecorder.h"

#include <cassert>

namespace orvtest {

namespace {
RefreshPolyRecorder* g_recorder = nullptr;
}  // namespace

RefreshPolyRecorder::RefreshPolyRecorder() : m_previous(GetTerrainRefreshSeam()) {
  assert(g_recorder == nullptr);
  g_recorder = this;
  tTerrainRefreshSeam seam = m_previous;
  seam.refreshPoly = &RefreshPolyRecorder::Record;
  SetTerrainRefreshSeam(seam);
}

RefreshPolyRecorder::~RefreshPolyRecorder() {
  SetTerrainRefreshSeam(m_previous);
  g_recorder = nullptr;
}

std::vector<int> RefreshPolyRecorder::Kinds() const {
  std::vector<int> kinds;
  for (const tRefreshPolyCall& c : m_calls) kinds.push_back(c.Kind());
  return kinds;
}

int RefreshPolyRecorder::Record(double* points, int count, int filled, int flags, double width) {
  RefreshPolyRecorder* r = g_recorder;
  if (r == nullptr) return 0;
  tRefreshPolyCall call;
  // Two doubles per point: a count of 3 copies six values. A call without points is still
  // recorded, with an empty outline.
  if (points != nullptr && count > 0) call.outline.assign(points, points + 2 * count);
  call.filled = filled;
  call.flags = flags;
  call.width = width;
  r->m_calls.push_back(std::move(call));
  return r->m_previous.refreshPoly != nullptr ? r->m_previous.refreshPoly(points, count, filled, flags, width) : 0;
}

}  // namespace orvtest
