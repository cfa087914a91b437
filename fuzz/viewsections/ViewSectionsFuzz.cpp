// Fuzz target of the view's project sections: a project text through the
// render settings' "MAP" and "COORDINATE_SYSTEM" readers and the camera's
// "FLIGHT_MODEL", "START_POSITION" and "START_MODE" readers, then the
// writers' lines. Without an engine nothing is pushed; the first byte
// chooses whether the text is read as an import and whether a terrain is
// marked open. Messages are suppressed: a warning would otherwise wait for
// the user.
#include <cstddef>
#include <cstdint>

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/project/OVProfile.h"
#include "app/base/shared/Messages.h"
#include "app/objects/identity/SerialNum.h"
#include "app/view/camera/Plane.h"
#include "app/view/render/Render.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CSuppressMessages::m_bSuppressMessages = 1;
  const uint8_t mode = data[0];
  COVProfile profile;
  if (!profile.SetFile(data + 1, size - 1)) return 0;
  profile.m_bImport = mode & 1;
  CLomixGeneral::m_bTerrainLoaded = (mode >> 1) & 1;

  CRender render;
  render.Load(profile);
  render.ReadMPTCoordinateSystem();
  (void)render.GetCoordString();
  render.FogDensity();
  (void)render.CheckLocation(render.m_dHorizonDist, render.m_dFogStart);

  CPlane plane;
  plane.Attach(&render, nullptr);
  plane.Load(profile, (mode >> 2) & 1, mode >> 3);
  plane.Home();
  (void)CPlane::GetShortArcDirection(plane.m_HomeViewPoint.yaw, plane.m_HomeViewPoint.pitch);
  (void)CSerialNum::GetStringToSaveAutoStart();
  plane.UnLoad();
  render.UnLoad();
  CRender::ResetForTests();
  CLomixGeneral::m_bTerrainLoaded = 0;
  return 0;
}
