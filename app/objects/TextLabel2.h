// CTextLabel2: a text label of the project, an object of the tree. In this
// form it keeps its background fill opacity and draws nothing; the scene
// objects subsystem grows it.
// Threads: the browser's thread only.
#pragma once

#include "app/objects/tree/TreeData.h"

class CTextLabel2 : public CTreeData {
 public:
  explicit CTextLabel2(int kind = 0) : CTreeData(kind) {}
  ~CTextLabel2() override = default;

  // Sets the background fill opacity (the flag is 0 from the page).
  virtual void SetFillOpacity(double opacity, int /*flag*/) { m_dFillOpacity = opacity; }

  double m_dFillOpacity = 1.0;
};
