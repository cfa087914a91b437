#include "engine/models/label/LabelObj.h"

void LabelObj::RemoveLabel(CLabel* label) {
  RemovePrimitive(label);
  delete label;
}

CLabel* LabelObj::PointOnLabel(double, double, double*, int) { return nullptr; }
