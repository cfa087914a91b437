/*
 * Keeps one engine label in step with this bridge's own record of it. Both create methods first
 * remove the old label, store the frame, and pass the handle the engine returns to InstaceChanged;
 * Destroy reports the change in the other direction. Most engine calls go through TryLomix, where
 * 0 means success, and the setters that remember a value do so only after that success, so a
 * refused call leaves the stored state as it was. A picture label with nothing to show borrows the
 * handle of g_DefaultLabel, which Show and Destroy then treat specially.
 */
#include "app/base/bridge/LomixLabel.h"

#include "app/base/bridge/DefaultLabel.h"
#include "app/base/bridge/LomixEntries.h"
#include "app/base/shared/Paths.h"

CLomixLabel::CLomixLabel(CLomixCallback* callback) : CLomixObject(callback) { m_bVisible = 1; }

CLomixLabel::~CLomixLabel() { Destroy(); }

// The null test comes first so that a bridge without a label never matches a default label that
// has no engine label either.
bool CLomixLabel::IsDefaultLabel() const {
  return m_pLabel != nullptr && g_DefaultLabel != nullptr && g_DefaultLabel->GetLomixInstance() == m_pLabel;
}

// Copies the path into m_FramePath because m_Frame.image is a bare pointer: it stays valid only
// until that string next changes. An empty converted path means no frame, and the create methods
// then pass the engine null instead of m_Frame.
void CLomixLabel::StoreFrame(const LomixLabelFrame& frame) {
  m_FramePath = (const char*)OvConvertRelativeToAbsolutPath(frame.image != nullptr ? frame.image : "");
  m_bHasFrame = !m_FramePath.empty();
  m_Frame.image = m_bHasFrame ? m_FramePath.data() : nullptr;
  m_Frame.frameIndex = frame.frameIndex;
}

bool CLomixLabel::CreateTextLabel(_LomixLabel* label, double x, double height, double y, double scale,
                                  int verticalAnchor, int horizontalAnchor, LomixLabelFrame frame) {
  Destroy();
  StoreFrame(frame);
  // The copy is taken before the image path is replaced, so that a caller's
  // record that points at this bridge's own text (or at any text) is read
  // before that text changes, and the caller's record is never touched.
  m_Label = *label;
  // A null image path stays null in the copy, and m_ImagePath keeps its earlier text unused.
  if (label->imagePath != nullptr) {
    m_ImagePath = (const char*)OvConvertRelativeToAbsolutPath(label->imagePath);
    m_Label.imagePath = m_ImagePath.data();
  }
  m_LastPosition[0] = x;
  m_LastPosition[1] = height;
  m_LastPosition[2] = y;
  m_nVerticalAnchor = verticalAnchor;
  m_nHorizontalAnchor = horizontalAnchor;
  double position[3] = {x, height, y};
  if (TryLomix(Lx().LabelAddText(&m_pLabel, &m_Label, position, verticalAnchor, horizontalAnchor, scale,
                                 m_bHasFrame ? &m_Frame : nullptr)) != 0) {
    // Whatever the engine wrote on failure is discarded, so later calls see a bridge without a
    // label.
    m_pLabel = nullptr;
    return false;
  }
  InstaceChanged(nullptr, m_pLabel);
  return true;
}

bool CLomixLabel::CreatePictureLabel(const char* imagePath, double scale, double x, double height, double y,
                                     int verticalAnchor, int horizontalAnchor, LomixLabelFrame frame) {
  Destroy();
  StoreFrame(frame);
  const CString image = OvConvertRelativeToAbsolutPath(imagePath != nullptr ? imagePath : "");
  m_LastPosition[0] = x;
  m_LastPosition[1] = height;
  m_LastPosition[2] = y;
  m_nVerticalAnchor = verticalAnchor;
  m_nHorizontalAnchor = horizontalAnchor;
  CString folder = OvGetPath(image);
  // The engine takes folder and file apart, the folder without its closing slash: "img/" is passed
  // as "img".
  if (!folder.IsEmpty() && folder.GetAt(folder.GetLength() - 1) == '/') folder = folder.Left(folder.GetLength() - 1);
  const CString file = OvGetFileName(image);
  double position[3] = {x, height, y};
  // A frame alone is enough to ask the engine for a label, even with an empty folder and file
  // name.
  if (m_bHasFrame || !image.IsEmpty()) {
    if (TryLomix(Lx().LabelAddImage(&m_pLabel, folder, file, position, verticalAnchor, horizontalAnchor, scale,
                                    m_bHasFrame ? &m_Frame : nullptr)) != 0) {
      m_pLabel = nullptr;
      return false;
    }
  } else if (m_pLabel == nullptr && g_DefaultLabel != nullptr) {
    // Only the handle is shared, and only when Destroy has left this bridge without one; the
    // position and anchors given here are not applied to the default label.
    m_pLabel = g_DefaultLabel->GetLomixInstance();
  }
  InstaceChanged(nullptr, m_pLabel);
  return true;
}

bool CLomixLabel::Destroy() {
  // Reported before the removal, while m_pLabel still holds the old handle.
  InstaceChanged(m_pLabel, nullptr);
  if (IsDefaultLabel()) {
    // Forgetting the handle is all that happens here; LabelRemove would take the label away from
    // every other bridge that shares it.
    m_pLabel = nullptr;
    return true;
  }
  if (m_pLabel == nullptr) return true;
  if (TryLomix(Lx().LabelRemove(m_pLabel)) != 0) return false;
  // Reached only once the engine has removed the label, so a refusal leaves handle and settings
  // intact for another try.
  m_bHasLine = 0;
  m_pLabel = nullptr;
  m_LineColor = 0;
  m_pLinePoints = nullptr;
  m_nMinSize = 0;
  m_bLimitedGrowth = 0;
  m_nVerticalAnchor = 0;
  m_nHorizontalAnchor = 0;
  m_bVisible = 1;
  return true;
}

bool CLomixLabel::SetPosition(double x, double height, double y) {
  if (NoInstance()) return false;
  if (TryLomix(Lx().LabelSetPosition(m_pLabel, x, height, y)) != 0) return false;
  m_LastPosition[0] = x;
  m_LastPosition[1] = height;
  m_LastPosition[2] = y;
  return true;
}

bool CLomixLabel::SetOrientation(double yaw, double pitch, double roll) {
  if (NoInstance()) return false;
  // The engine's call takes pitch before yaw, unlike this method's parameters.
  return TryLomix(Lx().LabelSetOrientation(m_pLabel, pitch, yaw, roll)) == 0;
}

bool CLomixLabel::Scale(double scale) { return TryLomix(Lx().LabelSetScale(m_pLabel, scale)) == 0; }

bool CLomixLabel::Show(int show) {
  // Any request on the shared label becomes a hide, so m_bVisible ends as 0 even after Show(1).
  if (IsDefaultLabel()) show = 0;
  if (TryLomix(Lx().LabelSetVisible(m_pLabel, show)) != 0) return false;
  m_bVisible = show;
  return true;
}

bool CLomixLabel::SetLockMode(int mode) {
  if (NoInstance()) return false;
  return TryLomix(Lx().LabelSetLockMode(m_pLabel, mode)) == 0;
}

bool CLomixLabel::SetMinSize(int size) {
  if (TryLomix(Lx().LabelSetMinSize(m_pLabel, size)) != 0) return false;
  m_nMinSize = size;
  return true;
}

bool CLomixLabel::LimitGrowth(int on) {
  if (TryLomix(Lx().LabelSetLimitedGrowing(m_pLabel, on)) != 0) return false;
  m_bLimitedGrowth = on;
  return true;
}

bool CLomixLabel::SetMinimumHeight(double height) {
  if (TryLomix(Lx().LabelSetMinHeight(m_pLabel, height)) != 0) return false;
  m_dMinHeight = height;
  return true;
}

double CLomixLabel::GetScale() {
  double scale = 0;
  // A failed read returns the last scale read successfully. Scale() does not update m_dScale, so a
  // new scale is remembered only after this read.
  if (TryLomix(Lx().LabelGetScale(m_pLabel, &scale)) == 0) m_dScale = scale;
  return m_dScale;
}

bool CLomixLabel::GetSize(double* width, double* height) {
  return TryLomix(Lx().LabelGetSize(m_pLabel, width, height)) == 0;
}

bool CLomixLabel::SetLine(unsigned long colour, double* points, int count) {
  if (TryLomix(Lx().LabelSetLine(m_pLabel, colour, points, count)) != 0) return false;
  m_LineColor = colour;
  m_pLinePoints = points;
  m_bHasLine = 1;
  return true;
}

bool CLomixLabel::RemoveLine() {
  if (m_pLabel == nullptr) return false;
  // With no line set there is nothing to remove, which counts as success without an engine call.
  if (!m_bHasLine) return true;
  if (TryLomix(Lx().LabelRemoveLine(m_pLabel)) != 0) return false;
  m_bHasLine = 0;
  m_pLinePoints = nullptr;
  return true;
}

bool CLomixLabel::SetSelection(unsigned long colour) {
  return TryLomix(Lx().LabelSetSelection(m_pLabel, colour)) == 0;
}

bool CLomixLabel::RemoveSelection() { return TryLomix(Lx().LabelRemoveSelection(m_pLabel)) == 0; }

bool CLomixLabel::GetExposureTime(double* seconds) {
  return TryLomix(Lx().LabelGetExposureTime(m_pLabel, seconds)) == 0;
}

bool CLomixLabel::ResetExposureTime() { return TryLomix(Lx().LabelResetExposureTime(m_pLabel)) == 0; }

bool CLomixLabel::GetNumberOfFrames(const char* path, int* count) {
  // A null path is converted as an empty one, and the result is made absolute as in the create
  // methods, so a relative path names the same file in both.
  const CString absolute = OvConvertRelativeToAbsolutPath(path != nullptr ? path : "");
  return Lx().GetNumberOfFrames(absolute, count) == 0;
}
