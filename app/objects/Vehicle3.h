// CVehicle3: a vehicle of the project, an object of the tree. In this form
// it keeps its background opacity and draws nothing; the scene objects
// subsystem grows it.
// Threads: the browser's thread only.
#pragma once

#include "app/objects/tree/TreeData.h"

class CVehicle3 : public CTreeData {
 public:
  explicit CVehicle3(int kind = 0) : CTreeData(kind) {}
  ~CVehicle3() override = default;

  virtual void SetBgOpacity(double opacity) { m_dBgOpacity = opacity; }
  virtual double GetBgOpacity() { return m_dBgOpacity; }

 private:
  double m_dBgOpacity = 1.0;
};
