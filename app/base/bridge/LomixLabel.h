// CLomixLabel: links one scene object (a text or picture label, a model's
// caption) to one engine label. It makes the engine label from a text
// description or an image file, places, turns, scales, shows and hides it,
// gives it a leader line and a selection mark, and removes it again. A
// bridge that holds the shared default label's engine label never shows it
// and never removes it.
// Threads: the browser's thread only.
#pragma once

#include <string>

#include "app/base/bridge/LomixObject.h"
#include "engine/core/lomix/Lomix.h"
#include "wximpl/string/String.h"

class CLomixLabel : public CLomixObject {
 public:
  explicit CLomixLabel(CLomixCallback* callback);
  ~CLomixLabel() override;
  CLomixLabel(const CLomixLabel&) = delete;
  CLomixLabel& operator=(const CLomixLabel&) = delete;

  // Removes the previous label, then makes a text label at (x, height, y).
  // The engine gets the bridge's own copy of the description, whose image
  // path (and the frame's) is made absolute under the project's folder; the
  // caller's record is left as it was given.
  bool CreateTextLabel(_LomixLabel* label, double x, double height, double y, double scale, int verticalAnchor,
                       int horizontalAnchor, LomixLabelFrame frame);
  // Removes the previous label, then makes a label of an image file. With
  // neither an image nor a frame the bridge shares the default label's
  // engine label.
  bool CreatePictureLabel(const char* imagePath, double scale, double x, double height, double y,
                          int verticalAnchor, int horizontalAnchor, LomixLabelFrame frame);
  // Removes the engine label (a shared default label is only forgotten);
  // false, with the label kept, when the engine refuses.
  bool Destroy();

  void* GetInstance() const override { return m_pLabel; }
  virtual void SetInstance(void* label) { m_pLabel = label; }
  _LomixLabel GetLomixLabel() const { return m_Label; }

  bool SetPosition(double x, double height, double y) override;
  bool SetOrientation(double yaw, double pitch, double roll) override;
  bool Scale(double scale) override;
  bool Show(int show) override;
  virtual bool SetLockMode(int mode);
  bool SetMinSize(int size);
  int GetMinSize() const { return m_nMinSize; }
  bool LimitGrowth(int on);
  int HasLimitedGrowth() const { return m_bLimitedGrowth; }
  bool SetMinimumHeight(double height);
  double GetMinimumHeight() const { return m_dMinHeight; }
  // The engine's scale, remembered; 0 before the first successful read.
  double GetScale();
  bool GetSize(double* width, double* height);
  int IsVisible() const { return m_bVisible; }
  // The points are the caller's and are not copied.
  bool SetLine(unsigned long colour, double* points, int count);
  bool RemoveLine();
  int HasLine() const { return m_bHasLine; }
  bool SetSelection(unsigned long colour);
  bool RemoveSelection();
  bool GetExposureTime(double* seconds);
  bool ResetExposureTime();
  // The frame count of an image (made absolute first); not through the
  // funnel.
  bool GetNumberOfFrames(const char* path, int* count);

 private:
  // Whether the engine label is the shared default label's.
  bool IsDefaultLabel() const;
  // Takes the frame's path (absolute) and index into the stored frame.
  void StoreFrame(const LomixLabelFrame& frame);

  void* m_pLabel = nullptr;
  _LomixLabel m_Label;
  LomixLabelFrame m_Frame;
  bool m_bHasFrame = false;
  // The texts the stored frame and description point into.
  std::string m_FramePath;
  std::string m_ImagePath;
  int m_nVerticalAnchor = 0;
  int m_nHorizontalAnchor = 0;
  unsigned long m_LineColor = 0;
  double* m_pLinePoints = nullptr;
  int m_bHasLine = 0;
  int m_nMinSize = 10;
  int m_bLimitedGrowth = 0;
  double m_dMinHeight = -1.0;
};
