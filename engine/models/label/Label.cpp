/*
 * Builds a label, changes its picture, scale and orientation, and measures it in unscaled pixels
 * or in world units. The constructor swaps the point primitive's device object for a quad from the
 * given device, and the destructor hands that quad back to the same device. ShowFrame picks the
 * current texture of an animated type; the size methods then read whichever texture, sub-image and
 * text type are set at that moment. The axes of a world-space label are allocated by SetLockMode
 * and follow SetOrientation.
 */
#include "engine/models/label/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/models/label/LabelObj.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/models/types/FontType.h"
#include "engine/models/types/ImageTimer.h"
#include "engine/models/types/TextType.h"
#include "engine/objects/primitive/PrimObj.h"
#include "engine/render/gfx/3DObject.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/RenderDevice.h"

double CLabel::m_HeightAboveGround = -1;

CLabel::CLabel(CLomixTexture* texture, Anim3DType* anim, int form, const double* position, int alignV, int alignH,
               double scale, CRenderDevice* device)
    : CPrimitive(position, 0) {
  // The point primitive's own one-vertex device object gives way to the
  // label's quad.
  if (m_p3DObject != nullptr && g_pGraphicsManager && g_pGraphicsManager->m_pRenderDevice)
    g_pGraphicsManager->m_pRenderDevice->Remove3DObject(m_p3DObject);
  m_p3DObject = nullptr;
  m_pDevice = device;
  if (device != nullptr) {
    m_p3DObject = device->Create3DObject(4, 8);
    if (m_p3DObject != nullptr) {
      m_p3DObject->InitVertices(4);
      for (int i = 0; i < 4; ++i) m_p3DObject->SetRHW(i, 1.0f);
    }
  }
  // An animated form with a null type falls back to the texture. m_pAnimType must be set before
  // ShowFrame(-1), which reads it through Anim() and leaves frame 0 in m_pTexture; the minimum
  // size and the growth limit below are derived from that texture.
  if (form == kLabelFormAnimated && anim != nullptr) {
    m_pAnimType = anim;
    ShowFrame(-1);
  } else {
    m_pTexture = texture;
  }
  m_dLabelScale = scale;
  m_nAlignV = alignV;
  m_nAlignH = alignH;
  if (m_pTexture == nullptr) m_nMinSize = 7;
  else if (m_pTexture->m_nLineHeight == 0) m_nMinSize = 10;
  else m_nMinSize = m_pTexture->m_dBgAlpha == 1.0 ? 7 : 11;
  m_bLimitedGrowing = m_pTexture == nullptr || m_pTexture->m_nLineHeight != 0 ? 1 : 0;
  m_fMinVisibleDist = -1.0f;
  m_fMaxVisibleDist = -1.0f;
}

CLabel::~CLabel() {
  delete m_pImageTimer;
  RemoveLine();
  RemoveSelection();
  delete m_p3DInfo;
  delete m_pSubImage;
  delete[] m_pExposure;
  // Both types are counted references, so they are released and not deleted, through the registry
  // when the label has one.
  CLomixLoadable* types[2] = {m_pTextType, m_pFontType};
  for (CLomixLoadable* t : types) {
    if (t == nullptr) continue;
    if (m_pTypes != nullptr) m_pTypes->Release(t);
    else t->Release();
  }
  // The quad came from the layer's device, not the graphics manager's.
  if (m_p3DObject != nullptr && m_pDevice != nullptr) {
    m_pDevice->Remove3DObject(m_p3DObject);
    m_p3DObject = nullptr;
  }
}

Anim3DType* CLabel::Anim() const {
  // The kind test is what makes the static cast valid: the slot is declared as a general loadable.
  return m_pAnimType != nullptr && m_pAnimType->GetKind() == LOADABLE_COMPOSITE ? static_cast<Anim3DType*>(m_pAnimType)
                                                                                 : nullptr;
}

int CLabel::Show(int show) {
  CPrimitive::Show(show);
  if (m_pLine != nullptr) m_pLine->Show(show);
  if (CPrimitive* attached = dynamic_cast<CPrimitive*>(m_pAttached)) attached->Show(show);
  return 0;
}

int CLabel::Highlight(int on) {
  if (on) {
    // The scale is multiplied in place, so each on needs one off: two in a row would leave 1.44
    // times the scale, and one off would bring back only 1.2.
    m_dLimitGrowScale = 1.2;
    m_dLabelScale *= 1.2;
  } else {
    m_dLimitGrowScale = 1.0;
    m_dLabelScale /= 1.2;
  }
  return 0;
}

int CLabel::GetSizeOf() {
  int size = 580;
  if (m_p3DObject != nullptr) size += m_p3DObject->GetSizeOf();
  if (m_nVertices > 0) size += 24 * m_nVertices;
  if (m_pGroundOffsets != nullptr) size += 8 * m_nVertices;
  if (m_pExposure != nullptr && g_pGraphicsManager) size += 8 * g_pGraphicsManager->m_ExposureCount;
  if (m_pImageTimer != nullptr) size += 20;
  return size;
}

int CLabel::Scale(double sx, double sy, double sz) {
  m_dScale[0] = sx;
  m_dScale[1] = sy;
  m_dScale[2] = sz;
  return 0;
}

int CLabel::SetOrientation(double pitch, double yaw, double roll) {
  m_dPitch = pitch;
  m_dYaw = yaw;
  m_dRoll = roll;
  CalcLabel3DInfo();
  return 0;
}

void CLabel::MovedAlongLine() {
  m_dFade = 0;
  m_nShowState = kLabelHidden;
  // Removal forgets the manager: keep the layer to file the label again.
  if (auto* layer = dynamic_cast<LabelObj*>(m_pObjManager)) {
    layer->RemoveLabelFromList(this);
    layer->AddLabelToList(this, 1);
  }
}

void CLabel::SetLockMode(int mode) {
  m_nLockMode = mode;
  if (mode == 0) {
    delete m_p3DInfo;
    m_p3DInfo = nullptr;
  } else if (mode > 0) {
    delete m_p3DInfo;
    m_p3DInfo = new tLabel3DInfo{};
    CalcLabel3DInfo();
    // Cleared after the axes are computed, so a new mode starts unflipped whatever the computation
    // left there. A negative mode reaches neither branch and keeps the info it finds.
    m_p3DInfo->flipRight = m_p3DInfo->flipUp = 0;
  }
}

void CLabel::GetSize(double* w, double* h) {
  // The x scale applies to the height as well. An image takes precedence over text: with both,
  // only the image is measured. Text of 3 lines, 12 pixels each, at scale 2 is (36 + 2) * 2 = 76
  // high.
  double s = m_dLabelScale * m_dScale[0];
  // As on the screen: an animated type whose scale was never set holds 0
  // there, and the label keeps its own size instead of reporting none.
  if (Anim3DType* a = Anim(); a != nullptr && a->ScaleX() > 0) s *= a->ScaleX();
  if (m_pTexture != nullptr) {
    *w = m_pTexture->m_nWidth * s;
    *h = m_pTexture->m_nHeight * s;
  } else if (m_pTextType != nullptr) {
    *w = (m_pTextType->WidestLine() + 6) * s;
    *h = (m_pTextType->LineHeight() * m_pTextType->LineCount() + 2) * s;
  } else {
    *w = *h = 0;
  }
}

void CLabel::ShowFrame(int n) {
  Anim3DType* a = Anim();
  if (a == nullptr) return;
  if (n == -1) {
    if (m_pImageTimer == nullptr) m_pImageTimer = new CImageTimer(a);
    m_pImageTimer->Restart();
    m_pTexture = a->Texture(0);
    return;
  }
  delete m_pImageTimer;
  m_pImageTimer = nullptr;
  const int frames = a->FrameCount();
  // Frame numbers past the end wrap round: frame 10 of a 4-frame type shows frame 2.
  if (frames > 0 && n >= frames) n %= frames;
  m_pTexture = a->Texture(n);
}

void CLabel::SetSubImage(double left, double top, double width, double height) {
  if (left == 0 && top == 0 && width == 0 && height == 0) {
    delete m_pSubImage;
    m_pSubImage = nullptr;
    return;
  }
  if (m_pSubImage == nullptr) m_pSubImage = new tLabelSubImage{};
  *m_pSubImage = {float(left), float(top), float(width), float(height)};
}

double CLabel::CalculateSizeX() const {
  double size = m_pTexture != nullptr ? m_pTexture->m_nWidth : 0;
  if (m_pSubImage != nullptr) size = m_pSubImage->width;
  if (m_pTextType != nullptr) {
    const double text = m_pTextType->WidestLine() + 6;
    // A negative code puts the text beside the image, so the widths add up; otherwise they share
    // the space and the wider wins. With an image of 32 and a widest line of 50 the text needs 56,
    // giving 88 or 56.
    size = m_pTextType->HorizontalCode() < 0 ? size + text : std::max(size, text);
  }
  return size;
}

double CLabel::CalculateSizeY() const {
  double size = m_pTexture != nullptr ? m_pTexture->m_nHeight : 0;
  if (m_pSubImage != nullptr) size = m_pSubImage->height;
  if (m_pTextType != nullptr) {
    const double text = m_pTextType->LineHeight() * m_pTextType->LineCount() + 2;
    // The same rule vertically: a negative code stacks text and image.
    size = m_pTextType->VerticalCode() < 0 ? size + text : std::max(size, text);
  }
  return size;
}

uint32_t CLabel::BackgroundColour() const {
  // The texture's own colour wins only when its background alpha is not 1 and the colour is not 0;
  // otherwise the font's is used. A result of 0 means no background to draw.
  if (m_pTexture != nullptr && m_pTexture->m_dBgAlpha != 1.0 && m_pTexture->m_nBgColor != 0)
    return m_pTexture->m_nBgColor;
  if (m_pFontType != nullptr) return m_pFontType->BackgroundArgb();
  return 0;
}
