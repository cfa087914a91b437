#include "app/objects/labels/LabelFamilies.h"

#include "app/base/bridge/LomixEntries.h"
#include "app/objects/labels/PictureLabel.h"
#include "app/objects/store/ObjectFactory.h"

namespace {

IDefaultLabel* MakeDefaultTextLabel() { return new CDefaultTextLabel(); }

}  // namespace

void RegisterLabelFamilies() {
  tFamilyRow text;
  text.create = [](int, int treeKind) -> CMoveable2* { return new CTextLabel2(treeKind); };
  text.is = [](CMoveable2* object) { return dynamic_cast<CTextLabel2*>(object) != nullptr; };
  RegisterObjectFamily(kFamilyTextLabel, text);
  tFamilyRow picture;
  picture.create = [](int, int treeKind) -> CMoveable2* { return new CPictureLabel(treeKind); };
  picture.is = [](CMoveable2* object) { return dynamic_cast<CPictureLabel*>(object) != nullptr; };
  RegisterObjectFamily(kFamilyPictureLabel, picture);
  SetDefaultLabelMaker(&MakeDefaultTextLabel);
}

CDefaultTextLabel::CDefaultTextLabel() {
  m_Label.LomixLabel().SetSilent(1);
  m_Label.m_bShown = 0;
  m_Label.SetText(CString());
  m_Label.Draw();
}

// The label's own bridge takes its engine label for the shared one and
// would only forget it; it is removed here, so nothing is left behind.
CDefaultTextLabel::~CDefaultTextLabel() {
  if (void* instance = Detach()) Lx().LabelRemove(instance);
}

void* CDefaultTextLabel::Detach() {
  void* instance = Instance();
  m_Label.LomixLabel().SetInstance(nullptr);
  return instance;
}
