#include "engine/models/label/Label.h"

int CLabel::Show(int show) {
  CPrimitive::Show(show);
  if (CPrimitive* attached = dynamic_cast<CPrimitive*>(m_pAttached)) attached->Show(show);
  return 0;
}
