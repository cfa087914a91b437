// CBestPath: a path over the terrain between a start and an end point,
// drawn green and draped on the terrain through its stored points (kind 10
// of the flat shapes). The points are not computed here: they come with the
// record ("Bpp": a count and that many points x, height, y), together with
// the start and end points and six numbers of the path search ("BstP").
// A record whose points cannot be read (a count that is no number or
// negative, a point missing or not a finite number) fails its load with a
// warning naming it. With the bridge flag (which nothing sets) the path is
// drawn as four points rising over the start and end instead.
// Threads: the browser's thread only.
#pragma once

#include <memory>
#include <vector>

#include "app/base/bridge/LomixPrimitive.h"
#include "app/primitives/poly/Primitive2Poly.h"
#include "wximpl/string/String.h"

class CBestPath : public CPrimitive2Poly {
 public:
  static constexpr int kKindBestPath = 10;

  explicit CBestPath(int treeKind = 1);
  ~CBestPath() override;

  // --- Added ---
  // Shows (1) or removes (0) the box around start and end; selecting needs
  // the path shown, both need it valid.
  virtual void ShowSelected(int on);

  // --- Overridden ---
  int OnMessage(unsigned code, int flags, int point) override;
  int IsValid() override { return m_pVectors != nullptr && !m_bBridge; }
  int Load(const CString& record) override;
  int Draw() override;
  // Empty for a path that is not valid.
  CString GetStringToSave() override;
  int SetPosition(double, double, double, double, double, double) override { return 1; }
  CString GetType() override { return CString("Best Path"); }
  int GetDefaultList() override { return 1; }
  CMoveable2* CreateCopy(int) override { return nullptr; }
  void GetMinMaxBox(_LomixVec&, _LomixVec&) override {}
  int GetIconIndex() override { return 29; }
  void CalcBasePoints(double*) override {}

  int m_bBridge = 0;
  // Three doubles (x, height, y) per point.
  std::vector<double> m_PathPoints;
  int m_nPathPoints = 0;
  double m_dStartX = 0, m_dStartY = 0, m_dEndX = 0, m_dEndY = 0;
  double m_dSearch1 = 10.0, m_dSearch2 = 1.5, m_dSearch3 = 2.0, m_dSearch4 = 3.0, m_dSearch5 = 30.0,
         m_dSearch6 = 45.0;
  double m_dStartHeight = 0, m_dEndHeight = 0;
  std::unique_ptr<CLomixPrimitiveVectors> m_pSelectionBox;
  int m_bSelected = 0;

 private:
  // The outline colour from the line colour, alpha 1.
  void ApplyLineColor(CLomixPrimitiveVectors& vectors) const;
};
