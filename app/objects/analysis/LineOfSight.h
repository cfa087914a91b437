// CLineOfSight: the stored result of a line-of-sight analysis: an observer
// and its targets, each target joined to the observer by a green line when
// visible and a red one when hidden, and every point joined by a white stem
// to its base below it. The visibility is read from the record ("LOS"),
// never computed here. A record whose target count is negative, or that
// ends before its points and visibility values, is refused: the points are
// read into a growing array, so a huge count in a project costs nothing
// before it fails, and more targets than 16-bit indices can join are refused.
// Threads: the browser's thread only.
#pragma once

#include <memory>
#include <vector>

#include "app/base/bridge/LomixObject.h"
#include "app/base/bridge/LomixPrimitive.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "wximpl/string/String.h"

class CLineOfSight : public CAttachmentMoveable {
 public:
  static constexpr unsigned long kFlags = 0xA010F;

  CLineOfSight();
  ~CLineOfSight() override;

  // The "LOS" item, then the attachable record; on success the object is
  // drawn. false for a malformed or short item.
  int Load(const CString& record) override;
  // Rebuilds the three line sets, then the base part's drawing.
  int Draw() override;
  // The observer at the terrain under the window point, raised by the
  // observer's height (absolute); 0 when nothing lies under the point.
  int PreCreateScreen2Terrain(int point) override;
  void Show(int on) override;
  CString GetStringToSave() override;
  int SetPosition(double, double, double, double, double, double) override { return 1; }
  int IsValid() override { return m_bHasVisibility; }
  CString GetType() override { return CString("Line Of Sight"); }
  void* GetNextInstance(int&) const override { return nullptr; }
  int GetDefaultList() override { return 1; }
  CMoveable2* CreateCopy(int) override { return nullptr; }
  void GetMinMaxBox(_LomixVec&, _LomixVec&) override {}
  int GetIconIndex() override { return 28; }

  std::unique_ptr<CLomixPrimitiveVectors> m_pVisibleLines;
  std::unique_ptr<CLomixPrimitiveVectors> m_pHiddenLines;
  std::unique_ptr<CLomixPrimitiveVectors> m_pStems;
  // An extra engine object the record never makes; deleted with the object
  // when something has set it.
  std::unique_ptr<CLomixObject> m_pExtra;
  // 2 x (n + 1) points of x, height, y: the observer and the targets, then
  // their bases.
  std::vector<double> m_pPoints;
  int m_nTargets = 0;
  double m_dObserverHeight = 0;
  double m_dTargetHeight = 0;
  // Per target: 1 visible, anything else hidden.
  std::vector<int> m_pVisible;
  int m_bHasVisibility = 0;
  double m_dValue = 0;

 private:
  // A line set over count points joining the index pairs; a single vector
  // through the first pair when single is set or there are two points.
  std::unique_ptr<CLomixPrimitiveVectors> MakeLines(int count, std::vector<unsigned short>& pairs, bool single,
                                                    double red, double green, double blue);
};
