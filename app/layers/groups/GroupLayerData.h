// CGroupLayerData: the feature layer that a group may own. In this form it
// keeps what the group asks of it (its group, its geometry kind, whether it
// holds its root layer's annotations, whether it streams, its visibility
// range); the layer's objects, templates and values come with the feature
// layer's own code. Nothing in the system creates one.
// Threads: the browser's thread only.
#pragma once

class CGroupData;

class CGroupLayerData {
 public:
  explicit CGroupLayerData(CGroupData* group) : m_pGroup(group) {}
  virtual ~CGroupLayerData() = default;
  CGroupLayerData(const CGroupLayerData&) = delete;
  CGroupLayerData& operator=(const CGroupLayerData&) = delete;

  // The geometry kind (0 points, 1 polylines, 2 polygons) becomes kind.
  void CreateMainStyle(int kind) { m_nMainStyle = kind; }
  void InitStreamLayer() { m_bStreaming = 1; }
  // The layer's type: its geometry kind (-1 before CreateMainStyle).
  int GetLayerType() const { return m_nMainStyle; }
  void SetVisibilityConditions(double minimum, double maximum) {
    if (minimum > -1.0) m_dMinVisibility = minimum;
    m_dMaxVisibility = maximum;
  }

  CGroupData* m_pGroup;
  int m_bAnnotation = 0;
  int m_nMainStyle = -1;
  int m_bStreaming = 0;
  double m_dMinVisibility = 0.0;
  double m_dMaxVisibility = 0.0;
};
