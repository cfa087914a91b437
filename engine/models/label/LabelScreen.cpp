// CLabel each frame: the maximum visibility distance, the screen box for the
// two kinds of label, the fade state machine, the exposure time, the
// selection frame, the per-frame colour and depth, the pick test, and the
// attachments that follow the label (the axes of a world-space label and the
// leader line).
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/math/Saturate.h"
#include "engine/models/label/Label.h"
#include "engine/models/label/LabelCamera.h"
#include "engine/models/label/LabelObj.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/models/types/FontType.h"
#include "engine/models/types/ImageTimer.h"
#include "engine/models/types/TextType.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/render/gfx/3DObject.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/RenderDevice.h"
#include "engine/render/terrain/mesh/RayIntersect.h"

namespace {

constexpr double kFadeStep = 1.0 / 30.0;
constexpr double kFadeFull = 0.5;


void Cross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

void Normalise(double* v) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (n > 0) v[0] /= n, v[1] /= n, v[2] /= n;
}

}  // namespace

double LabelFocalLength(const CGraphicsManager* gm) {
  if (gm == nullptr || gm->m_Field == 0) return 0;
  const double width = gm->m_ProjectionWidth > 0 ? gm->m_ProjectionWidth : gm->m_ViewportWidth;
  return width / gm->m_Field;
}

void LabelViewPoint(const CGraphicsManager* gm, const double* p, double* out) {
  out[0] = p[0];
  out[1] = p[1];
  // On a map whose y grows northwards (left-handed coordinates) the camera,
  // the terrain and the primitives keep z as it is; the anchor must too, or
  // the label would stand mirrored across the map's x axis.
  out[2] = gm->m_AxisFlag || gm->m_LeftHanded ? p[2] : -p[2];
}

int LabelProject(const CGraphicsManager* gm, const double* p, double* sx, double* sy, double* depth, double* scale) {
  double v[3];
  LabelViewPoint(gm, p, v);
  return const_cast<CGraphicsManager*>(gm)->TransformVertex(v[0], v[1], v[2], sx, sy, depth, scale);
}

void CLabel::CalcMaxDist(const CGraphicsManager* gm) {
  double size = m_pFontType != nullptr ? m_pFontType->LineHeight() : 100;
  if (m_pTexture != nullptr) size = std::max(size, double(m_pTexture->m_nLineHeight));
  // A minimum size of 0 never shrinks below it: no distance hides the label.
  m_fMaxVisibleDist = m_nMinSize != 0 ? float(size * LabelFocalLength(gm) * m_dLabelScale / m_nMinSize)
                                      : std::numeric_limits<float>::infinity();
}

bool CLabel::StepFade(bool tooSmall, bool bigEnough) {
  enum { kNone, kUp, kDown, kHold, kEnd } step = kNone;
  switch (m_nShowState) {
    case kLabelReset:
      m_dFade = 0;
      if (tooSmall) {
        m_nShowState = kLabelHidden;
        step = kEnd;
      } else {
        m_nShowState = kLabelShown;
      }
      break;
    case kLabelFadingIn:
      if (tooSmall) m_nShowState = kLabelFadingOut, step = kDown;
      else step = kUp;
      break;
    case kLabelFadingOut:
      step = tooSmall ? kDown : bigEnough ? (m_nShowState = kLabelFadingIn, kUp) : kHold;
      break;
    case kLabelShown:
      if (tooSmall) m_dFade = kFadeFull, m_nShowState = kLabelFadingOut, step = kDown;
      break;
    case kLabelHidden:
      if (bigEnough && !tooSmall) m_dFade = 0, m_nShowState = kLabelFadingIn, step = kUp;
      else step = kEnd;
      break;
    default:
      break;
  }
  if (step == kHold) {
    // Lowered and raised again: the level stays unless it runs out.
    m_dFade -= kFadeStep;
    if (m_dFade <= 0) {
      step = kDown;
      m_dFade += kFadeStep;
    } else {
      m_dFade += kFadeStep;
      if (m_dFade >= kFadeFull) m_dFade = 0, m_nShowState = kLabelShown;
      return true;
    }
  }
  if (step == kUp) {
    m_dFade += kFadeStep;
    if (m_dFade >= kFadeFull) m_dFade = 0, m_nShowState = kLabelShown;
  } else if (step == kDown) {
    m_dFade -= kFadeStep;
    if (m_dFade <= 0) {
      m_dFade = 0;
      m_nShowState = kLabelHidden;
      return false;
    }
  }
  return step != kEnd;
}

int CLabel::CalculateScreenBox(const tFrameContext& frame, double* nearD, double* farD, _RECT* rect) {
  CGraphicsManager* gm = frame.graphics;
  if (gm == nullptr || m_pVertices == nullptr) return 0;
  auto hidden = [&]() {
    if (m_pLine) m_pLine->Show(0);
    m_nShowState = kLabelReset;
    return 0;
  };
  auto offScreen = [&]() {
    if (m_pLine) m_pLine->Show(1);
    m_nShowState = kLabelReset;
    return 0;
  };
  if (m_fMaxVisibleDist == -1.0f) CalcMaxDist(gm);
  if (SetHeights(gm, 0) == 0) return hidden();
  const double maxDist = m_fMaxVisibleDist;
  if (m_bHeightsSet) {
    if (m_dMinHeight > 0 && 0.9 * m_dMinHeight > m_HeightAboveGround) return hidden();
    const double anchorHeight = m_pGeoVertices != nullptr ? m_pGeoVertices[1] : m_pVertices[1];
    if (maxDist > 0 && m_HeightAboveGround > anchorHeight + maxDist) return hidden();
  }
  double sx = 0, sy = 0, depth = 0, pscale = 0;
  LabelProject(gm, m_pVertices, &sx, &sy, &depth, &pscale);
  const double vx = gm->m_ViewportX, vy = gm->m_ViewportY;
  const double vr = vx + gm->m_ViewportWidth - 1, vb = vy + gm->m_ViewportHeight - 1;
  // Behind the camera is not "outside" here: a label there, hidden or not,
  // is off screen below and keeps its leader line shown.
  const bool outside = sx < vx || sx > vr || sy < vy || sy > vb || (maxDist > 0 && depth > maxDist);
  if (outside && m_nShowState == kLabelHidden) return hidden();
  if (depth <= 0) {
    m_dDistFromCamera = float(depth);
    return offScreen();
  }
  m_dDistFromCamera = double(float(depth));
  double s = m_dLabelScale * m_dScale[0] * pscale;
  // An animated type whose scale was never set holds 0 there: the label
  // keeps its own size instead of shrinking to nothing and never showing.
  if (Anim3DType* a = Anim(); a != nullptr && a->ScaleX() > 0) s *= a->ScaleX();
  m_dRawScale = s;
  if (m_bLimitedGrowing) s = std::min(s, gm->m_LabelGrowLimit * m_dLimitGrowScale);
  m_dScreenScale = s;

  const double W = CalculateSizeX(), H = CalculateSizeY();
  double left, top, right, bottom;
  if (m_nLockMode > 0 && m_p3DInfo != nullptr) {
    const double ox = LabelAlignOffset(m_nAlignH, W), oy = LabelAlignOffset(m_nAlignV, H);
    const double focal = LabelFocalLength(gm);
    const double g = m_bLimitedGrowing ? m_dDistFromCamera / focal * s : m_dLabelScale;
    double R[3] = {m_p3DInfo->right[0], m_p3DInfo->right[1], m_p3DInfo->right[2]};
    double U[3] = {m_p3DInfo->up[0], m_p3DInfo->up[1], m_p3DInfo->up[2]};
    double a[3];
    LabelViewPoint(gm, m_pVertices, a);
    const double V[3] = {gm->m_CamPos[0] - a[0], gm->m_CamPos[1] - a[1], gm->m_CamPos[2] - a[2]};
    if (m_nLockMode == 3 || m_nLockMode == 4) {
      Cross(R, V, U);
      Normalise(U);
      for (int i = 0; i < 3; ++i) m_p3DInfo->up[i] = float(U[i]);
    } else if (m_nLockMode == 5) {
      Cross(U, V, R);
      Normalise(R);
      for (int i = 0; i < 3; ++i) m_p3DInfo->right[i] = float(R[i]);
    }
    if (m_nLockMode == 2 || m_nLockMode == 4) {
      const double* camUp = gm->m_Rot[1];
      const double* camRight = gm->m_Rot[0];
      m_p3DInfo->flipUp = U[0] * camUp[0] + U[1] * camUp[1] + U[2] * camUp[2] >= 0 ? 1 : 0;
      m_p3DInfo->flipRight = R[0] * camRight[0] + R[1] * camRight[1] + R[2] * camRight[2] <= 0 ? 1 : 0;
    } else if (m_nLockMode == 5) {
      m_p3DInfo->flipRight = 1;
    }
    left = vr + 1, right = vx - 1, top = vb + 1, bottom = vy - 1;
    double c[4][3];
    for (int i = 0; i < 3; ++i) {
      c[0][i] = a[i] + (R[i] * ox + U[i] * oy) * g;
      c[1][i] = c[0][i] + R[i] * W * g;
      c[2][i] = c[1][i] + U[i] * H * g;
      c[3][i] = c[2][i] - R[i] * W * g;
    }
    for (const double* corner : c) {
      double cx, cy, cd;
      gm->TransformVertex(corner[0], corner[1], corner[2], &cx, &cy, &cd, nullptr);
      left = std::min(left, double(SaturateCast<int>(cx)));
      right = std::max(right, double(SaturateCast<int>(cx)));
      top = std::min(top, double(SaturateCast<int>(cy)));
      bottom = std::max(bottom, double(SaturateCast<int>(cy)));
      if (cd < depth) depth = cd;
    }
    *nearD = std::min(*nearD, depth);
    *farD = std::max(*farD, 1.1 * depth);
  } else {
    const double ws = W * s, hs = H * s;
    left = sx + LabelAlignOffset(m_nAlignH, ws);
    right = left + ws;
    top = sy + LabelAlignOffset(m_nAlignV, hs);
    bottom = top + hs;
  }
  if (m_pLine) m_pLine->Show(0);

  bool tooSmall, bigEnough;
  double line = 0;
  if (m_pTexture != nullptr && m_pTexture->m_nLineHeight != 0) line = m_pTexture->m_nLineHeight;
  else if (m_pFontType != nullptr) line = m_pFontType->LineHeight();
  if (line != 0) {
    const double size = line * s;
    tooSmall = 0.99 * m_nMinSize > size;
    bigEnough = size >= m_nMinSize;
  } else {
    tooSmall = s < m_nMinSize / 100.0 * 0.99;
    bigEnough = !tooSmall;
  }
  const bool tooLow = m_dMinHeight > 0 && m_HeightAboveGround > 0 && m_HeightAboveGround < m_dMinHeight;
  if (!StepFade(tooSmall || tooLow, bigEnough && !tooLow)) return 0;

  if (right < vx || left > vr || bottom < vy || top > vb) return offScreen();

  if (m_pLine) m_pLine->Show(1);
  if (m_p3DObject != nullptr) {
    const float q[4][2] = {{float(left), float(top)}, {float(right), float(top)}, {float(right), float(bottom)},
                           {float(left), float(bottom)}};
    for (int i = 0; i < 4; ++i) {
      m_p3DObject->SetXYCoord(i, q[i][0], q[i][1]);
      m_p3DObject->SetRHW(i, 1.0f);
    }
    m_p3DObject->SetColorAll(4, 0xFFFFFFFFu);
  }
  *nearD = std::min(*nearD, depth);
  *farD = std::max(*farD, 1.1 * depth);
  _RECT r;
  r.left = SaturateCast<int>(std::max(0.0, left - vx));
  r.top = SaturateCast<int>(std::max(0.0, top - vy));
  r.right = SaturateCast<int>(std::min(right - vx, double(gm->m_ViewportWidth - 1)));
  r.bottom = SaturateCast<int>(std::min(bottom - vy, double(gm->m_ViewportHeight - 1)));
  *rect = r;
  if (double(r.right - r.left) * double(r.bottom - r.top) == 0) return 0;
  m_rcScreen = r;
  m_bChanged = 0;
  if (m_pImageTimer != nullptr) m_pTexture = m_pImageTimer->GetCurrentDecal();
  CountExposure(gm, r);
  if (m_pSelection != nullptr) {
    const _RECT box = {SaturateCast<int>(left), SaturateCast<int>(top), SaturateCast<int>(right), SaturateCast<int>(bottom)};
    LayOutSelection(box, sx, sy);
  }
  return 1;
}

double* CLabel::ExposureTimes(int n) {
  // The class count may grow after the first use (new exposure parameters):
  // the times grow with it, the counted ones kept, so that no count or read
  // goes past them.
  if (m_pExposure == nullptr || m_nExposureSize < n) {
    double* grown = new double[size_t(n)]();
    if (m_pExposure != nullptr) std::copy_n(m_pExposure, m_nExposureSize, grown);
    delete[] m_pExposure;
    m_pExposure = grown;
    m_nExposureSize = n;
  }
  return m_pExposure;
}

void CLabel::CountExposure(const CGraphicsManager* gm, const _RECT& rect) {
  const int n = gm->m_ExposureCount;
  if (n <= 0 || gm->m_pExposure == nullptr) return;
  ExposureTimes(n);
  double full = 0;
  if (m_pTexture != nullptr) full = double(m_pTexture->m_nWidth) * m_pTexture->m_nHeight;
  if (m_pTextType != nullptr)
    full = std::max(full, double(m_pTextType->WidestLine()) * m_pTextType->LineHeight() * m_pTextType->LineCount());
  if (full <= 0) return;
  const double area = double(rect.right - rect.left) * double(rect.bottom - rect.top);
  const int p = SaturateCast<int>(area / full * 100 + 0.5);
  for (int i = 0; i < n; ++i) {
    if (gm->m_pExposure[i] <= p) {
      m_pExposure[i] += gm->m_FrameTime;
      return;
    }
  }
}

int CLabel::GetExposureTime(double* out) {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm == nullptr || gm->m_ExposureCount <= 0) return 0;
  ExposureTimes(gm->m_ExposureCount);
  if (out != nullptr) std::copy_n(m_pExposure, gm->m_ExposureCount, out);
  return 1;
}

int CLabel::ResetExposureTime() {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm == nullptr || gm->m_ExposureCount <= 0) return 0;
  if (m_pExposure != nullptr) std::fill_n(m_pExposure, m_nExposureSize, 0.0);
  return 1;
}

void CLabel::SetSelection(unsigned long colour) {
  RemoveSelection();
  if (m_pDevice == nullptr) return;
  m_pSelection = m_pDevice->Create3DObject(16, 8);
  if (m_pSelection == nullptr) return;
  m_pSelection->InitVertices(16);
  for (int i = 0; i < 16; ++i) m_pSelection->SetRHW(i, 1.0f);
  m_pSelection->SetColorAll(16, uint32_t(colour));
}

void CLabel::RemoveSelection() {
  if (m_pSelection != nullptr && m_pDevice != nullptr) m_pDevice->Remove3DObject(m_pSelection);
  else delete m_pSelection;
  m_pSelection = nullptr;
}

// Eight segments: the box grown by 2 pixels, then the box the uncapped scale
// would give.
void CLabel::LayOutSelection(const _RECT& box, double sx, double sy) {
  auto trace = [&](int first, double l, double t, double r, double b) {
    const double p[8][2] = {{l, t}, {r, t}, {r, t}, {r, b}, {r, b}, {l, b}, {l, b}, {l, t}};
    for (int i = 0; i < 8; ++i) m_pSelection->SetXYCoord(first + i, float(p[i][0]), float(p[i][1]));
  };
  trace(0, box.left - 2, box.top - 2, box.right + 2, box.bottom + 2);
  const double ws = CalculateSizeX() * m_dRawScale, hs = CalculateSizeY() * m_dRawScale;
  const double l = sx + LabelAlignOffset(m_nAlignH, ws), t = sy + LabelAlignOffset(m_nAlignV, hs);
  trace(8, l, t, l + ws, t + hs);
}

int CLabel::SetVertices(CGraphicsManager* gm) {
  if (!m_bShow || !m_bVisible || gm == nullptr) return 0;
  double start = 0, end = 1e9, factor = 1.0;
  if (!CalculateStartEndFog(gm, m_dDistFromCamera, &start, &end, &factor)) return 0;
  m_dFade = std::clamp(m_dFade, 0.0, kFadeFull);
  m_dPrevFade = m_dFade;
  double a = m_dFade > 0 && m_dFade < kFadeFull ? 2 * m_dFade : 1;
  if (m_dDistFromCamera > start) a *= factor;
  const uint32_t colour = (uint32_t(SaturateCast<int>(a * 255)) << 24) | 0x00FFFFFFu;
  // Outlines are drawn with a depth bias that pulls them towards the viewer;
  // the label's picture stands at its anchor's distance pulled in by the
  // same factor (not nearer than the near plane), so that a line behind the
  // label does not come through it and one in front still crosses it.
  // A screen-space label is a flat picture facing the camera: at its
  // anchor's depth, the ground it stands on rising towards the camera
  // within its box (a slope seen from above, a hillside behind it) would
  // cut it. It stands nearer by half its box's diagonal in metres, so that
  // ground sloping less than 45 degrees under the box stays behind it;
  // anything nearer than that still hides it. At the anchor's own depth the
  // text would be cut unreadable (a car's "CAR" on a ramp read "CA").
  double depth = m_dDistFromCamera / kShapeDepthBias;
  const double focal = LabelFocalLength(gm);
  if (m_nLockMode <= 0 && m_p3DObject != nullptr && focal > 0) {
    const double w = m_p3DObject->GetX(1) - m_p3DObject->GetX(0), h = m_p3DObject->GetY(2) - m_p3DObject->GetY(1);
    depth -= 0.5 * std::hypot(w, h) * m_dDistFromCamera / focal;
  }
  const float z = float(gm->GetZBufferVal(std::max(depth, gm->m_NearPlane)));
  if (m_p3DObject != nullptr) {
    m_p3DObject->SetColorAll(4, colour);
    for (int i = 0; i < 4; ++i) m_p3DObject->SetZ(i, z);
  }
  if (m_pSelection != nullptr)
    for (int i = 0; i < 16; ++i) m_pSelection->SetZ(i, z);
  return 1;
}

int CLabel::PointOnLabel(double x, double y, double* depth, const float* dir) {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm == nullptr) return 0;
  if (m_nLockMode <= 0 || m_p3DInfo == nullptr) {
    double n = 1e300, f = 0;
    _RECT r{};
    if (!CalculateScreenBox(MakeFrameContext(gm), &n, &f, &r)) return 0;
    // The rectangle is relative to the viewport's origin, the point is not;
    // the origin is 0 except while a poster's tiles are drawn.
    if (x < r.left - 1 + gm->m_ViewportX || x > r.right + 1 + gm->m_ViewportX || y < r.top - 1 + gm->m_ViewportY ||
        y > r.bottom + 1 + gm->m_ViewportY)
      return 0;
    *depth = m_dDistFromCamera;
    return 1;
  }
  double W = 0, H = 0;
  if (m_pTexture != nullptr) W = m_pTexture->m_nWidth, H = m_pTexture->m_nHeight;
  else if (m_pTextType != nullptr)
    W = m_pTextType->WidestLine() + 6, H = m_pTextType->LineHeight() * m_pTextType->LineCount() + 2;
  const double ox = LabelAlignOffset(m_nAlignH, W), oy = LabelAlignOffset(m_nAlignV, H);
  const double g =
      m_bLimitedGrowing ? m_dDistFromCamera / LabelFocalLength(gm) * m_dScreenScale : m_dLabelScale;
  const float* R = m_p3DInfo->right;
  const float* U = m_p3DInfo->up;
  float c0[3], c1[3], c2[3];
  double a[3];
  LabelViewPoint(gm, m_pVertices, a);
  for (int i = 0; i < 3; ++i) {
    c0[i] = float(a[i] - gm->m_CamPos[i] + (R[i] * ox + U[i] * oy) * g);
    c1[i] = float(c0[i] + R[i] * W * g);
    c2[i] = float(c0[i] + U[i] * H * g);
  }
  const float origin[3] = {0, 0, 0};
  double t = 0;
  if (!rayIntersects2TriangleUN(origin, dir, c0, c1, c2, &t)) return 0;
  const double* fwd = gm->m_Rot[2];
  *depth = t * (dir[0] * fwd[0] + dir[1] * fwd[1] + dir[2] * fwd[2]);
  return 1;
}

// Rotating the pair (a, b) by t: b' = cos t b + sin t a, a' = cos t a - sin t b.
void CLabel::CalcMatYawPitchRoll(double m[3][3]) const {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = i == j ? 1 : 0;
  auto rotate = [&](int ai, int bi, double degrees) {
    const double t = degrees * M_PI / 180.0, c = std::cos(t), s = std::sin(t);
    for (int r = 0; r < 3; ++r) {
      const double a = m[r][ai], b = m[r][bi];
      m[r][bi] = c * b + s * a;
      m[r][ai] = c * a - s * b;
    }
  };
  if (IsLatLongWorld() && m_pGeoPosition != nullptr) {
    rotate(2, 0, -m_pGeoPosition[0]);
    rotate(1, 2, -(m_pGeoPosition[2] + 90));
  }
  rotate(2, 0, std::trunc(m_dYaw));
  rotate(1, 2, std::trunc(m_dPitch));
  rotate(0, 1, -std::trunc(m_dRoll));
}

void CLabel::CalcLabel3DInfo() {
  if (m_nLockMode <= 0 || m_p3DInfo == nullptr) return;
  double m[3][3];
  CalcMatYawPitchRoll(m);
  for (int i = 0; i < 3; ++i) {
    m_p3DInfo->right[i] = float(m[i][0]);
    m_p3DInfo->up[i] = float(m[i][2]);
  }
  float* flip = IsLatLongWorld() ? m_p3DInfo->right : m_p3DInfo->up;
  for (int i = 0; i < 3; ++i) flip[i] = -flip[i];
}

void CLabel::SetLine(unsigned long colour, const double* point, int relative) {
  RemoveLine();
  double start[3];
  const bool globe = IsLatLongWorld() && m_pGeoPosition != nullptr;
  std::copy_n(globe ? m_pGeoPosition : m_dPosition, 3, start);
  if (!globe) start[0] -= m_dWorldOffset[0], start[2] -= m_dWorldOffset[1];
  if (m_dPositionGroundOffset != kAbsoluteHeight) start[1] = m_dPositionGroundOffset - kGroundBase;
  double end[3] = {start[0], -kGroundBase, start[2]};
  m_bLineToGround = point == nullptr ? 1 : 0;
  if (point != nullptr) {
    for (int i = 0; i < 3; ++i) end[i] = relative ? start[i] + point[i] : point[i];
  }
  const double v[6] = {start[0], start[1], start[2], end[0], end[1], end[2]};
  m_pLine = new CPrimitive(2, v, 0);
  auto byte = [colour](int i) { return double((colour >> (8 * i)) & 0xFF) / 255.0; };
  m_pLine->SetOutlineColor(byte(2), byte(1), byte(0), byte(3));
  m_pLine->SetPivot(start[0], start[1], start[2]);
  m_pLine->SetPivotMode(0);
  if (m_pLines != nullptr) m_pLines->AddPrimitive(m_pLine, 1);
}

void CLabel::RemoveLine() {
  if (m_pLine == nullptr) return;
  if (m_pLines != nullptr && m_pLine->m_pObjManager == m_pLines) m_pLines->RemovePrimitive(m_pLine);
  delete m_pLine;
  m_pLine = nullptr;
}

void CLabel::RefileByPlace() {
  if (m_nTileFiling != PrimObj::kFiledByBox && m_nTileFiling != PrimObj::kFiledByBoxStays) return;
  auto* layer = dynamic_cast<LabelObj*>(m_pObjManager);
  if (layer == nullptr) return;
  GetBoundingBox();
  layer->RemoveLabelFromList(this);
  layer->AddLabelToList(this, 0);
}

int CLabel::SetPosition(double x, double height, double z) {
  const int r = CPrimitive::SetPosition(x, height, z);
  // A line to a point follows the label only while it keeps the pivot mode
  // the label gave it; a caller that changed that placed it on purpose.
  if (m_pLine != nullptr && (m_bLineToGround || m_pLine->m_nPivotMode == 0)) {
    m_pLine->SetPosition(x, height, z);
    if (m_bLineToGround && m_pLine->m_nVertices > 1) {
      m_pLine->m_pGroundOffsets[1] = 0;
      m_pLine->SetPosition(kKeepCoordinate, kKeepCoordinate, kKeepCoordinate);
    }
  }
  RefileByPlace();
  return r;
}

int CLabel::MovePosition(double dx, double dheight, double dz) {
  const int r = CPrimitive::MovePosition(dx, dheight, dz);
  if (m_pLine != nullptr && (m_bLineToGround || m_pLine->m_nPivotMode == 0)) {
    m_pLine->MovePosition(dx, dheight, dz);
    if (m_bLineToGround && m_pLine->m_nVertices > 1) {
      m_pLine->m_pGroundOffsets[1] = 0;
      m_pLine->MovePosition(0, 0, 0);
    }
  }
  RefileByPlace();
  return r;
}
