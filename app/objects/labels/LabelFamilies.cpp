#include "app/objects/labels/LabelFamilies.h"

#include "app/base/bridge/LomixEntries.h"
#include "app/objects/labels/PictureLabel.h"
#include "app/objects/store/ObjectFactory.h"

namespace {

IDefaultLabel* MakeDefaultTextLabel() { return new CDefaultTextLabel(); }

constexpr unsigned long kNoTreeGroup = 0xFFFFFFFFul;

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
  m_Label.SetRedraw(0);
  // No tree group (the 32-bit -1 of a handle), no tooltip, no linked message.
  m_Label.CAttachmentMoveable::Init(CString(), kNoTreeGroup, CString(), 500.0, -1);
  m_Label.SetText(CString());
  m_Label.SetRedraw(1);
  m_Label.Show(0);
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
