// LabelObj: the visual-object manager of labels (visual type 11). Labels are
// filed in per-tile lists like primitives (tTileList from m_pObjList, linked
// through m_pNext and m_pPrev); the manager owns them.
//
// This holds the filing and removal. Drawing, picking and the collection of a
// tile's labels answer "nothing" here until labels draw themselves; the
// queries are virtual so that the objects manager's tests can stand in labels
// at set distances.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/models/label/Label.h"
#include "engine/objects/primitive/PrimObj.h"

class LabelObj : public PrimObj {
 public:
  LabelObj() : PrimObj(1) {}

  // Files a label into the global tile.
  void AddLabel(CLabel* label) { AddPrimitive(label, 1); }
  // Unlinks the label, lowers the count and deletes the label.
  void RemoveLabel(CLabel* label);
  // Clears the labels' accumulated exposure times; none are kept yet.
  void ResetExposureTime() {}

  // The nearest label under the screen point among visible tiles, its depth
  // in *distance; null when none.
  virtual CLabel* PointOnLabel(double x, double y, double* distance, int flag);
};
