#include "app/base/bridge/DefaultLabel.h"

#include "app/base/bridge/LomixEntries.h"
#include "engine/core/lomix/Lomix.h"

IDefaultLabel* g_DefaultLabel = nullptr;

namespace {
DefaultLabelMaker s_DefaultLabelMaker = nullptr;
}  // namespace

void SetDefaultLabelMaker(DefaultLabelMaker maker) { s_DefaultLabelMaker = maker; }

IDefaultLabel* MakeDefaultLabel() { return s_DefaultLabelMaker ? s_DefaultLabelMaker() : new CDefaultLabel(); }

// Made silently: a project opens without a default label when the engine
// refuses one.
CDefaultLabel::CDefaultLabel() {
  m_Label.SetSilent(1);
  char empty[1] = {0};
  _LomixLabel record;
  record.text = empty;
  if (!m_Label.CreateTextLabel(&record, 0, 0, 0, 1.0, 0, 0, LomixLabelFrame{})) return;
  m_Label.Show(0);
}

// A label still holding its engine label removes it, so that nothing is
// left in the engine after the label object is gone. The bridge itself
// would only forget the label while it is the shared one.
CDefaultLabel::~CDefaultLabel() {
  if (void* instance = Detach()) Lx().LabelRemove(instance);
}

void* CDefaultLabel::Detach() {
  void* instance = m_Label.GetInstance();
  m_Label.SetInstance(nullptr);
  return instance;
}
