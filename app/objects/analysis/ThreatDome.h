// CThreatDome: the scene object of a threat dome, the space around a point
// that lines of sight from it reach within a range, drawn as a red mesh of
// lines whose lower edge follows the terrain. Its record carries the dome's
// settings ("TD") and the mesh as an XML stream ("XML"); loading makes the
// engine primitive from the stream, and Draw(1) computes the mesh anew over
// the terrain, showing its progress in the view's message bar. A dome never
// moves after loading. While selected it shows a yellow box around itself,
// made through the shape seam.
// Threads: the browser's thread only.
#pragma once

#include "app/objects/analysis/LomixThreatDome.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "wximpl/string/String.h"

class CThreatDome : public CAttachmentMoveable {
 public:
  static constexpr unsigned long kFlags = 0xA010C;
  static constexpr COLORREF kDefaultColor = 0x0000FF;
  static constexpr COLORREF kBoxColor = 0x00FFFF;
  // The height above the ground of a new dome.
  static double m_dDefaultDomeHeight;

  CThreatDome();
  ~CThreatDome() override;

  // Stores the ten values (the lowest elevation clamped to -90..90), then
  // the attachable part's Init.
  int Init(double x, double y, double height, unsigned long colour, double range, double azimuthStep,
           double rangeStep, double fromAngle, double toAngle, double minElevation, const CString& name,
           unsigned long parentGroup, const CString& tooltip, double radius, int hotLinkInit);

  void Show(int on) override;
  int GetDefaultList() override { return 1; }
  int SetPosition(double, double, double, double, double, double) override { return 1; }
  int IsValid() override { return m_Dome.GetInstance() != nullptr; }
  // The record; empty for a dome without engine primitive (or whose mesh
  // cannot be written).
  CString GetStringToSave() override;
  // The "TD" and "XML" parts, then the attachable part; the primitive is
  // made from the stream. 0 when a "TD" number or the "XML" string cannot
  // be read.
  int Load(const CString& record) override;
  CString GetType() override { return CString("Threat Dome"); }
  void* GetNextInstance(int& cursor) const override {
    cursor = 0;
    return m_Dome.GetInstance();
  }
  CMoveable2* CreateCopy(int) override { return nullptr; }
  void GetMinMaxBox(_LomixVec&, _LomixVec&) override {}
  void DisableMenuItems(CMenu* menu) override;
  int GetIconIndex() override { return 27; }
  using CAttachmentMoveable::Draw;

  // Colour and visibility distances to the primitive; with rebuild, the
  // mesh is computed anew first. 1.
  virtual int Draw(int rebuild);
  virtual void DrawBack(unsigned) {}
  virtual void DrawBackPosition(unsigned value) { DrawBack(value); }
  virtual void TryDragObject(unsigned, int, int) {}
  // Shows (on) or removes the selection box; nothing for a hidden dome.
  virtual void ShowSelected(int on);

  // The progress display of a computation; 0.
  static int ProgressCallback(char* text, unsigned long percent, void* user);

  CLomixThreatDome m_Dome;
  COLORREF m_nColor = kDefaultColor;
  double m_dRange = 3000.0;
  double m_dAzimuthStep = 3.0;
  double m_dRangeStep = 10.0;
  double m_dFromAngle = 0.0, m_dToAngle = 360.0;
  double m_dMinElevation = 0.0;
  double m_dFromAzimuth = 0.0, m_dToAzimuth = 360.0;
  CMoveable2* m_pSelectionBox = nullptr;
  int m_bSelected = 0;
};
