#include "app/layers/featurelayer/BoundingBox.h"

#include <algorithm>

#include "app/layers/groups/GroupData.h"
#include "app/layers/groups/LayerXML.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/primitives/reg/RegHelpers.h"

namespace {
// SetDimensions' bits: the width and the length.
constexpr unsigned long kWidthAndLength = 7;
}  // namespace

CPrimitive2BoundingBox::CPrimitive2BoundingBox(CGroupData* group, int treeKind)
    : CPrimitive2Rect(treeKind), m_pGroupData(group) {}

ERect<double> CPrimitive2BoundingBox::GetBox() const {
  if (!m_pGroupData) return {};
  CLayerXML view(m_pGroupData);
  const tLayerBoundingBox box = view.GetLayerBoundingBox();
  return {box.minX, box.minY, box.maxX, box.maxY};
}

void CPrimitive2BoundingBox::CreateBoundingBox() {
  SetRedraw(0);
  const ERect<double> box = GetBox();
  const auto centre = box.GetCenter();
  // The sides are the box's extent in metres through its middle, measured
  // as the terrain measures (geodesic on a globe).
  const double width = Distance(box.left, centre.y, box.right, centre.y);
  const double length = Distance(centre.x, box.top, centre.x, box.bottom);
  m_dCornerAngle = 0;
  unsigned long flags = kWidthAndLength;
  SetDimensions(width, length, 0, flags);
  SetPosition(centre.x, centre.y, GetHeight(kHeightOwn, 0), 0, 0, 0);
  if (IObjectStore* store = ObjectStore()) store->AddToArmy(this);
  SetRedraw(1);
}

int CPrimitive2BoundingBox::Draw() {
  CPrimitive2Rect::Draw();
  if (!m_bRedraw || !m_pGroupData) return 1;
  // The rectangle's first corner is its north-west one: the corners are
  // written as the minimum and maximum their names say.
  CLayerXML view(m_pGroupData);
  view.Set("MinX", std::min(m_dCornerX1, m_dCornerX2));
  view.Set("MinY", std::min(m_dCornerZ1, m_dCornerZ2));
  view.Set("MaxX", std::max(m_dCornerX1, m_dCornerX2));
  view.Set("MaxY", std::max(m_dCornerZ1, m_dCornerZ2));
  m_pGroupData->SetClientData(view.GetXML(), CGroupData::kLayerBaseInfo, 0);
  return 1;
}
