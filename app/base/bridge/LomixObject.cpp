#include "app/base/bridge/LomixObject.h"

#include "app/base/bridge/LomixEntries.h"
#include "app/base/services/AppServices.h"

void CLomixObject::InstaceChanged(void* oldInstance, void* newInstance) {
  if (m_pCallback != nullptr) {
    m_pCallback->fLomixCallback(oldInstance, newInstance);
  } else if (newInstance != nullptr) {
    Lx().PrimitiveSetUserData(newInstance, nullptr);
  }
  if (oldInstance == nullptr) return;
  IViewServices& view = ViewServices();
  if (view.HasRenderWindow() && view.GetObjectUnderCursor() == oldInstance) view.ClearObjectUnderCursor();
}

bool CLomixObject::SetMinMaxVisibilityDistance(double min, double max) {
  return TryLomix(Lx().PrimitiveSetMinMaxVisibilityDistance(GetInstance(), min, max)) == 0;
}

bool CLomixObject::SetObjectParam(unsigned long bits, int on) {
  unsigned long word = 0;
  Lx().D3DGetObjectParams(GetInstance(), &word);
  if (on)
    word |= bits;
  else
    word &= ~bits;
  return TryLomix(Lx().D3DSetObjectParams(GetInstance(), word)) == 0;
}
