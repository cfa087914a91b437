// The navigation control's loading, closing and frame. The messages, the
// cursor and the drags are in HudControlDrags.cpp.
#include "app/view/hud/HudControl.h"

#include <algorithm>
#include <cmath>

#include "app/base/geometry/Geometry.h"
#include "app/base/services/AppServices.h"
#include "app/base/settings/Registry.h"
#include "app/base/shared/Resources.h"
#include "app/base/units/Units.h"
#include "app/view/camera/Plane.h"
#include "app/view/cursor/ViewInput.h"
#include "app/view/hud/HudTextures.h"
#include "app/view/hud/HudWindow.h"
#include "app/view/render/Render.h"

namespace {

// One picture of the table: its resource id, its offset and whether the
// control's colour tints it.
struct PictureRow {
  // Init loads the picture by this id from the "HUD_CONTROL" resources.
  unsigned id;
  // The top-left corner in control coordinates. LoadPicture copies it, and the parts that move get
  // new offsets during Draw.
  int x, y;
  bool tinted;
};
// Rows stand in the order of the Picture enum, because Init and SetColor use one index for the
// row, the image and the texture. A new picture needs its row at the matching place.
constexpr PictureRow kPictureTable[CHudControl::kPictures] = {
    {7160, 11, 10, true},  // compass ring
    {7163, 11, 10, true},  // compass ring overlay
    {7161, 80, 95, true},  // elevation bar
    {7156, 84, 0, false},  // elevation knob (y follows the bar)
    {7162, 0, 0, true},    // fixed part
    {7175, 0, 0, true},    // fixed part
    {7174, 0, 0, true},    // hover highlight
    {7155, 0, 0, false},   // dimmer knob (placed every frame)
    {7164, 27, 26, true},  // joystick base, pan mode
    {7179, 27, 26, true},  // joystick base, turn mode
    {7157, 0, 0, false},   // joystick knob (placed every frame)
    {7165, 4, 2, true},    // pitch scale
    {7158, 4, 0, false},   // pitch lever (y placed every frame)
    {7178, 0, 0, true},    // zoom-stop highlight (placed on hover)
    {7159, 4, 45, false},  // second pitch lever, never drawn
    {7166, 4, 2, true},    // second pitch scale, never drawn
};
struct MaskRow {
  unsigned id;
  int x, y;
};
// Rows follow the MaskIndex enum in the same way.
constexpr MaskRow kMaskTable[CHudControl::kMasks] = {{7167, 0, 0}, {7170, 11, 10}, {7171, 27, 26}, {7176, 0, 0}};

// The setting holds a whole percentage, while m_dTransparency holds the fraction.
constexpr const char* kTransparencyKey = "HudControlTransparency";
// The zoom distance of stop 4 (metres); the other stops are the camera's
// zoom levels.
constexpr double kStop4Distance = 4000000.0;
// The camera's zoom levels when there is no camera.
constexpr double kDefaultStops[CHudElevationBar::kStops] = {100, 1000, 8000, 800000, 4000000, 15000000};

// The offsets are reset on every call, but a texture already held is kept with its known size.
// After a failed Init, another call therefore loads just the pictures that are still lacking.
bool LoadPicture(CControlImg& img, void*& texture, const PictureRow& row) {
  img.m_nOffsetX = row.x;
  img.m_nOffsetY = row.y;
  if (texture) return true;
  unsigned char* bytes = nullptr;
  DWORD length = 0;
  if (!OvGetResource("HUD_CONTROL", static_cast<int>(row.id), bytes, length)) return false;
  int w = 0, h = 0;
  const int rc = HudTextures().Create(bytes, static_cast<int>(length), &w, &h, &texture);
  // The resource bytes belong to this function, so they are released before the result is tested
  // and both outcomes free them.
  delete[] bytes;
  if (rc != 0 || !texture) {
    texture = nullptr;
    return false;
  }
  img.m_nWidth = w;
  img.m_nHeight = h;
  return true;
}

}  // namespace

CHudControl::CHudControl() = default;

CHudControl::~CHudControl() {
  // Nulling each pointer here and in Uninit keeps a texture from being deleted twice when both
  // run.
  for (void*& texture : m_Texture)
    if (texture) HudTextures().Delete(texture), texture = nullptr;
}

int CHudControl::Init() {
  bool ok = true;
  // The load stands left of && so that one failure doesn't short-circuit the loads after it.
  for (int i = 0; i < kMasks; ++i) ok = m_Mask[i].LoadMask(kMaskTable[i].id, kMaskTable[i].x, kMaskTable[i].y) && ok;
  // The markers are found once; a stop mask without one of its six values
  // leaves them unset and the control uninitialised.
  if (m_Bar.m_MarkerX[0] < 0 && !m_Bar.FindMarkers(m_Mask[kMaskStops])) ok = false;
  for (int i = 0; i < kPictures; ++i) ok = LoadPicture(m_Img[i], m_Texture[i], kPictureTable[i]) && ok;

  CControlImg& ring = m_Img[kRing];
  ring.m_fPivotX = ring.m_nWidth / 2.0f, ring.m_fPivotY = ring.m_nHeight / 2.0f;
  // The hot point is the ring's marker. Rotate carries it round with the compass, and OnLeftUp
  // tests it to send the ring's command.
  ring.m_nHotPointX = 41, ring.m_nHotPointY = 8, ring.m_nRadius = 6;
  m_Img[kRingOverlay].m_fPivotX = m_Img[kRingOverlay].m_nWidth / 2.0f;
  m_Img[kRingOverlay].m_fPivotY = m_Img[kRingOverlay].m_nHeight / 2.0f;
  CControlImg& knob = m_Img[kKnob];
  knob.m_nHotPointX = knob.m_nWidth / 2, knob.m_nHotPointY = knob.m_nHeight / 2;
  // The grab circle is wider than the picture: a width of 17 gives a radius of 10, against a half
  // width of 8.5.
  knob.m_nRadius = int(knob.m_nWidth / 1.7 + 0.5);
  CControlImg& dimmer = m_Img[kDimmer];
  dimmer.m_nHotPointX = dimmer.m_nWidth / 2, dimmer.m_nHotPointY = dimmer.m_nHeight / 2, dimmer.m_nRadius = 4;
  // The pivot sits 3 pixels from the right edge at mid height and the hot point near the left end,
  // so the lever swings about its right end and is grabbed at the left.
  for (Picture lever : {kPitchLever, kPitchLever2}) {
    m_Img[lever].m_nHotPointX = 3, m_Img[lever].m_nHotPointY = 6, m_Img[lever].m_nRadius = 7;
    m_Img[lever].m_fPivotX = m_Img[lever].m_nWidth - 3.0f, m_Img[lever].m_fPivotY = m_Img[lever].m_nHeight * 0.5f;
  }

  int percent = 100;
  CRegistry* registry = AppServices().GetRegistry();
  if (!registry || !registry->Read(REGISTRY_GLOBAL, kTransparencyKey, percent)) {
    percent = 100;
    if (registry) registry->Write(REGISTRY_GLOBAL, kTransparencyKey, 100);
    if (m_WhiteTint) m_WhiteTint();
  }
  // The clamp guards against stored values out of range. A stored 40 gives 0.4 and a dimmer angle
  // of 31; a value below 25 gives an angle under 23, which CalcDimmerOffset raises to 23.
  m_dTransparency = std::clamp(percent, 0, 100) / 100.0;
  m_dDimmerAngle = DimmerAngle(m_dTransparency);

  double distances[CHudElevationBar::kStops];
  for (int i = 0; i < CHudElevationBar::kStops; ++i) distances[i] = kDefaultStops[i];
  // The indexes shift after stop 3: stop 4 has the fixed distance, so the camera's level 4 belongs
  // to stop 5.
  if (m_pPlane) {
    for (int i = 0; i < 4; ++i) distances[i] = m_pPlane->GetZoomLevel(i);
    distances[4] = kStop4Distance;
    distances[5] = m_pPlane->GetZoomLevel(4);
  }
  // Equal or falling stops would divide by zero turning a bar position into
  // a distance: such a mask (or zoom table) leaves the control off.
  if (ok && !m_Bar.SetStops(distances, m_Img[kStopHighlight].m_nHeight)) ok = false;
  m_bInitialised = ok ? 1 : 0;
  return m_bInitialised;
}

// The flag is cleared first, which stops drawing, hit tests and messages. The setting must be read
// before it is written, since its absence decides whether the white tint is applied.
void CHudControl::Uninit() {
  m_bInitialised = 0;
  CRegistry* registry = AppServices().GetRegistry();
  int stored = 0;
  if ((!registry || !registry->Read(REGISTRY_GLOBAL, kTransparencyKey, stored)) && m_WhiteTint) m_WhiteTint();
  // The fraction is cut, not rounded, so 0.625 is stored as 62. The floor of 25 matches the lowest
  // value the dimmer can give.
  const int percent = std::clamp(int(m_dTransparency * 100), 25, 100);
  if (registry) registry->Write(REGISTRY_GLOBAL, kTransparencyKey, percent);
  for (void*& texture : m_Texture)
    if (texture) HudTextures().Delete(texture), texture = nullptr;
}

// The top byte is dropped because DrawColour puts the alpha there. Untinted pictures keep the tint
// they have.
void CHudControl::SetColor(unsigned long colour) {
  for (int i = 0; i < kPictures; ++i)
    if (kPictureTable[i].tinted) m_Img[i].m_Tint = static_cast<std::uint32_t>(colour & 0xFFFFFF);
}

// The result is relative to the origin of the last Draw. Without a window it is (0, 0), with no
// origin subtracted.
void CHudControl::GetCursorPos(int& x, int& y) const {
  x = y = 0;
  if (!m_pWindow) return;
  m_pWindow->GetHudCursor(x, y);
  TranslatePt(x, y);
}

bool CHudControl::NavigationMode2() const { return m_pWindow && m_pWindow->GetHudNavMode() == CViewInput::kNavPan; }

// The frame time g_nCycleCount is in seconds here, as the bar timeout shows by multiplying it by
// 1000 to get milliseconds.
double CHudControl::CalcAlpha(double alpha, bool active, double max, double min) const {
  if (!m_pWindow) return alpha;
  return ::CalcAlpha(alpha, active, max, min, g_nCycleCount, NavigationMode2());
}

// The alpha is stored because Draw starts the next frame's fade of the hover highlight and the
// dimmer from it. The angle is in degrees.
int CHudControl::Render(Picture picture, double alpha, double angle) {
  CControlImg& img = m_Img[picture];
  img.m_dAlpha = alpha;
  img.m_dAngle = angle;
  float corners[8];
  // This runs before the texture check, so the hot point used by HitTest is updated even for a
  // picture without a texture.
  img.Rotate(m_nOriginX + img.m_nOffsetX, m_nOriginY + img.m_nOffsetY, angle * 0.01745329, corners);
  if (!m_Texture[picture]) return 0;
  _LomixTextureParams params{};
  for (int i = 0; i < 4; ++i) params.corners[i].x = corners[2 * i], params.corners[i].y = corners[2 * i + 1];
  params.colour = img.DrawColour(alpha);
  return HudTextures().Render(m_Texture[picture], &params, angle != 0 ? 1 : 0) == 0 ? 1 : 0;
}

// Chooses between the position the user gave the bar and the one that follows the camera's height.
// A held button renews the 3000 ms each frame; after release they run down, at 20 ms a frame in
// 150 frames, and end at once when the camera stands still.
int CHudControl::PlaneHeightToBarPosition() {
  if (m_bButtonHeld) m_dBarTimeout = 3000;
  bool moved = false;
  if (m_pPlane) {
    if (const _MPTVIEWPOINT* vp = m_pPlane->GetViewPoint()) {
      const double now[6] = {vp->x, vp->height, vp->y, vp->pitch, vp->yaw, vp->roll};
      // The loop has no early exit, since all six values must be stored for the next frame's
      // comparison.
      for (int i = 0; i < 6; ++i) {
        if (now[i] != m_LastViewpoint[i]) moved = true;
        m_LastViewpoint[i] = now[i];
      }
    }
  }
  if (!moved && !m_bButtonHeld) m_dBarTimeout = 0;
  if (m_dBarTimeout > 0) {
    // The bar stays where the user put it while the camera still moves.
    m_dBarTimeout -= 1000 * g_nCycleCount;
    return m_nBarPosition;
  }
  return m_Bar.PlaneHeightToBarPosition(m_pPlane ? m_pPlane->GetHeightAboveGround() : 0);
}

// Runs every frame from Draw, so a joystick held still goes on moving the camera without new mouse
// messages. With a zero target the camera is left alone, but the knob is still placed on its way
// back to the centre.
void CHudControl::CalcJoystickOffset() {
  const CJoystickInput in =
      CalcJoystickStep(m_dJoyOffsetX, m_dJoyOffsetY, m_dJoyTargetX, m_dJoyTargetY, m_bPanMode != 0);
  if (in.moves && m_pPlane) {
    if (m_bPanMode) {
      m_pPlane->SetPositionForPanning(in.forward, in.sideways);
    } else {
      m_pPlane->SetPositionForPanning(in.forward, 0);
      if (in.turns) m_pPlane->SetYaw(in.yaw, 1, 2);
    }
  }
  const CControlImg& knob = m_Img[kJoyKnob];
  m_Img[kJoyKnob].m_nOffsetX = int(m_dJoyOffsetX + 0.5 - knob.m_nWidth * 0.5) + int(kJoystickCentreX);
  m_Img[kJoyKnob].m_nOffsetY = int(m_dJoyOffsetY + 0.5 - knob.m_nHeight * 0.5) + int(kJoystickCentreY);
}

// The lever shows how steeply the camera looks down on the point at the view centre. The aim runs
// from that point to the camera, so a camera 30 degrees above it gives -30. With no usable point
// the lever rests at 0.
void CHudControl::CalcBarPitchOffset() {
  double angle = 0;
  if (m_pRender && m_pPlane && m_pWindow) {
    int w = 0, h = 0;
    m_pWindow->GetHudClientSize(w, h);
    double x = 0, y = 0, height = 0;
    int type = static_cast<int>(0xFFFFFFFF);
    unsigned object = static_cast<unsigned>(-1);
    if (m_pRender->Screen2World(w / 2, h / 2, &x, &y, &height, &type, object, nullptr) && type != 32) {
      double pitch = 0, yaw = 0;
      OvLomixGeoAim(x, height, y, m_pPlane->m_dX, m_pPlane->m_dHeight, m_pPlane->m_dY, &pitch, &yaw, 1);
      angle = std::clamp(-pitch, -90.0, 0.0);
    }
  }
  m_dPitchAngle = angle;
  CControlImg& lever = m_Img[kPitchLever];
  lever.m_nOffsetX = 4;
  lever.m_nOffsetY = int(51.5 - lever.m_nHeight * 0.5);
  lever.m_fPivotX = lever.m_nWidth - 3.0f;
  lever.m_fPivotY = lever.m_nHeight * 0.5f;
}

// The pivot lies 45 pixels left of the knob's centre, so turning the picture carries the knob
// along an arc about (52.5, 51.5). For a width of 11 the pivot is -39.5 and the offset 92, which
// add up to 52.5.
void CHudControl::CalcDimmerOffset() {
  m_dDimmerAngle = std::clamp(m_dDimmerAngle, 23.0, 63.0);
  CControlImg& dimmer = m_Img[kDimmer];
  dimmer.m_fPivotX = dimmer.m_nWidth / 2.0f - 45;
  dimmer.m_fPivotY = dimmer.m_nHeight / 2.0f;
  dimmer.m_nOffsetX = int(52.5 - dimmer.m_fPivotX);
  dimmer.m_nOffsetY = int(51.5 - dimmer.m_fPivotY);
}

void CHudControl::Draw(int x, int y) {
  if (!m_bInitialised || !m_pWindow) return;
  // The origin must be set before GetCursorPos, which subtracts it.
  m_nOriginX = x, m_nOriginY = y;
  m_bPanMode = HudTextures().IsKeyHeld(0) ? 0 : 1;
  double viewYaw = m_pPlane ? m_pPlane->m_dViewYaw : 0;
  CUnits::CallbackConvertYaw(&viewYaw, 0);
  int cx = 0, cy = 0;
  GetCursorPos(cx, cy);
  // A captured drag counts as hovering, so the parts stay visible when the cursor leaves the
  // outline.
  const bool active = PtInControl(cx, cy) || m_bCaptured;
  m_dHoverAlpha = CalcAlpha(m_dHoverAlpha, active, m_dTransparency, 0);
  const double dimmed = std::max(0.0, std::min(m_dTransparency, m_dHoverAlpha));

  HudTextures().PreRender();
  Render(kRing, m_dTransparency, viewYaw);
  Render(kRingOverlay, dimmed, viewYaw);
  Render(kBar, m_dTransparency, 0);
  // The position is stored before the knob is drawn: the knob is centred on it, and OnLeftDown
  // measures the grab offset from it.
  m_nBarPosition = PlaneHeightToBarPosition();
  m_Img[kKnob].m_nOffsetY = m_nBarPosition - int(m_Img[kKnob].m_nHeight * 0.5);
  Render(kKnob, m_dTransparency, 0);
  Render(kFixed1, dimmed, 0);
  Render(kFixed2, dimmed, 0);

  if (active) m_Img[kHover].m_dAlpha = 1.0;
  Render(kHover, CalcAlpha(m_Img[kHover].m_dAlpha, active, 1.0, 0), 0);

  CalcDimmerOffset();
  if (active) m_Img[kDimmer].m_dAlpha = 1.0;
  Render(kDimmer, CalcAlpha(m_Img[kDimmer].m_dAlpha, active, 1.0, 0), m_dDimmerAngle);

  Render(m_bPanMode ? kJoyPan : kJoyTurn, dimmed, 0);
  CalcJoystickOffset();
  Render(kJoyKnob, dimmed, 0);

  CalcBarPitchOffset();
  Render(kPitchScale, dimmed, 0);
  Render(kPitchLever, dimmed, m_dPitchAngle);

  // The stop bits are rebuilt each frame from the cursor, and OnLeftUp zooms to the stop whose bit
  // the last frame set. During a capture none is set.
  m_nDrag &= ~kStopBits;
  double highlight = 0;
  if (PtInControl(cx, cy) && !m_bCaptured) {
    for (int i = 0; i < CHudElevationBar::kStops; ++i) {
      if (!m_Mask[kMaskStops].CheckMask(cx, cy, CHudElevationBar::kStopValues[i])) continue;
      m_nDrag |= kStopBit[i];
      const int* markers = m_Bar.m_MarkerX;
      // The leftmost marker sets the column for all stops; only the row depends on the stop.
      m_Img[kStopHighlight].m_nOffsetX = *std::min_element(markers, markers + CHudElevationBar::kStops) - 2;
      m_Img[kStopHighlight].m_nOffsetY = m_Bar.m_MarkerY[i] - 1;
      highlight = dimmed;
      break;
    }
  }
  Render(kStopHighlight, highlight, 0);
  HudTextures().PostRender();
}
