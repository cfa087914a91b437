/*
 * Supplies the camera's mouse and rotation input: steering goes to the cursor object, while the
 * point of interest comes straight from stored fields.
 */
#include "app/view/cursor/ViewInput.h"

double g_nCycleCount = 0.03;
int g_bMousePause = 0;

int CViewInput::GetMouseInfo(double* pitchInput, double* yawInput, double* third, int force) {
  if (pitchInput) *pitchInput = 0;
  if (yawInput) *yawInput = 0;
  if (third) *third = 0;
  // Steering by the cursor: in steering mode while a button steers.
  if (m_nNavMode != kNavSteer || (!m_Cursor.m_bLeftSteering && !m_Cursor.m_bMiddleSteering))
    return kMouseNone;
  // Reset on every steering query, so the dead ellipse's semi-axes are a sixth of the view's width
  // and height.
  m_Cursor.m_dDeadAreaDivisor = CMyCursor::kDeadAreaDivisor;
  return m_Cursor.GetMouseInfo(pitchInput, yawInput, third, force);
}

int CViewInput::GetPOIForRotateSubMode(double& x, double& y, double& height, double& radius) {
  x = m_POI[0];
  y = m_POI[1];
  height = m_POI[2];
  radius = m_POI[3];
  return m_bPOIValid;
}

