// The style-1 drawing of a building. Until the face mesh is built, a
// style-1 building is drawn as the plain block: the engine gets a copy of
// the rings at the plain block's heights, and the vertex list keeps the
// mesh's heights.
#include <cstddef>
#include <vector>

#include "app/primitives/building/Building.h"

int CPrimitive2Building::Draw3D() {
  const int n = m_nNumOfVertices;
  std::vector<double> block(m_Vertices.begin(), m_Vertices.begin() + 6 * static_cast<std::ptrdiff_t>(n));
  const double top = PlainTopHeight();
  for (int i = 0; i < n; ++i) block[3 * static_cast<std::size_t>(i) + 1] = top;
  return DrawPlainBlock(block.data());
}
