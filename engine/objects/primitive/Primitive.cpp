#include "engine/objects/primitive/Primitive.h"

int CPrimitive::SetDrawingMode(int mode) {
  m_nDrawingMode = mode;
  m_bHeightsSet = 0;
  return 0;
}

int CPrimitive::Show(int show) {
  m_bShow = show;
  return 0;
}
