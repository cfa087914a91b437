// Run-time classes: there is no run-time class information on this
// platform. No object is created by class, no object has a class, and
// IsKindOf is always false.
#pragma once

#include "wximpl/base/Win32Types.h"

class CObject;

struct CRuntimeClass {
  CObject* CreateObject() { return nullptr; }
};

class CObject {
 public:
  virtual ~CObject() = default;
  virtual CRuntimeClass* GetRuntimeClass() const { return nullptr; }
  BOOL IsKindOf(const CRuntimeClass*) const { return 0; }
  BOOL IsKindOf(const CRuntimeClass*) { return 0; }
};
