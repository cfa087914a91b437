/*
 * Keeps the callback informed about engine instances and guards the calls that need one: both
 * setters ask NoInstance first and reach the engine only when it answers false.
 */
#include "app/base/bridge/LomixObject.h"

#include "app/base/bridge/LomixEntries.h"
#include "app/base/services/AppServices.h"

void CLomixObject::InstaceChanged(void* oldInstance, void* newInstance) {
  if (m_pCallback != nullptr) {
    m_pCallback->fLomixCallback(oldInstance, newInstance);
  } else if (newInstance != nullptr) {
    Lx().PrimitiveSetUserData(newInstance, nullptr);
  }
  if (oldInstance != nullptr) ViewServices().InstanceChanged(oldInstance);
}

bool CLomixObject::NoInstance() {
  if (GetInstance() != nullptr) return false;
  m_nLastResult = 1;
  return true;
}

bool CLomixObject::SetMinMaxVisibilityDistance(double min, double max) {
  if (NoInstance()) return false;
  return TryLomix(Lx().PrimitiveSetMinMaxVisibilityDistance(GetInstance(), min, max)) == 0;
}

// Reads the whole word, changes the given bits and writes it back, so other bits survive: word 5
// with bits 4 switched off becomes 1.
bool CLomixObject::SetObjectParam(unsigned long bits, int on) {
  if (NoInstance()) return false;
  unsigned long word = 0;
  Lx().D3DGetObjectParams(GetInstance(), &word);
  if (on)
    word |= bits;
  else
    word &= ~bits;
  return TryLomix(Lx().D3DSetObjectParams(GetInstance(), word)) == 0;
}
