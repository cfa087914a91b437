#include "app/base/bridge/DefaultLabel.h"

#include "app/base/bridge/LomixEntries.h"
#include "engine/core/lomix/Lomix.h"

IDefaultLabel* g_DefaultLabel = nullptr;

CDefaultLabel::CDefaultLabel() {
  char empty[1] = {0};
  _LomixLabel record;
  record.text = empty;
  double position[3] = {0, 0, 0};
  void* label = nullptr;
  if (Lx().LabelAddText(&label, &record, position, 0, 0, 1.0, nullptr) != 0 || label == nullptr) return;
  m_pInstance = label;
  Lx().LabelSetVisible(m_pInstance, 0);
}

// A label still holding its engine label removes it, so that nothing is
// left in the engine after the label object is gone.
CDefaultLabel::~CDefaultLabel() {
  if (m_pInstance != nullptr) Lx().LabelRemove(m_pInstance);
}

void* CDefaultLabel::Detach() {
  void* instance = m_pInstance;
  m_pInstance = nullptr;
  return instance;
}
