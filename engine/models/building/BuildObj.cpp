#include "engine/models/building/BuildObj.h"

CPrimitive* BuildObj::PointOnBuilding(double, double, double*, int) { return nullptr; }

int BuildObj::GetHeight(double, double, double, double*, void**) { return 0; }
