/*
 * Files labels in the lists of map tiles, picks and orders the visible ones once a frame, draws
 * them, and answers picking and tile queries. A new label gets its bounding box first, then a
 * filing box, and the tile found for that box decides its list. CalculateScreenBox walks the lists
 * and links the visible labels through m_pNextDraw, and DrawPrimitives only follows those links,
 * so it must run after it. The links are plain pointers rebuilt each frame, so a label must
 * outlive the drawing that follows.
 */
#include "engine/models/label/LabelObj.h"

#include <algorithm>
#include <cmath>

#include "engine/core/geo/GeoMovement.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/models/label/LabelCamera.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/models/types/FontType.h"
#include "engine/models/types/TextType.h"
#include "engine/render/gfx/3DObject.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/RenderPass.h"
#include "engine/render/visual/FrameContext.h"
#include "engine/render/gfx/RenderDevice.h"
#include "engine/render/terrain/engine/MPTEngine.h"
#include "wximpl/sync/LomixList.h"

// Labels go before the buffers they share. The buffers were made by a device and go back through
// it; they are deleted directly only when no device can be found.
LabelObj::~LabelObj() {
  RemoveAllPrimitives();
  CRenderDevice* device = Device();
  for (C3DObject** o : {&m_pWorldQuads, &m_pScreenQuads}) {
    if (*o == nullptr) continue;
    if (device) device->Remove3DObject(*o);
    else delete *o;
    *o = nullptr;
  }
}

// For work outside a frame. The answer may be null, so callers test it before creating or removing
// objects.
CRenderDevice* LabelObj::Device() const {
  if (m_pRenderDevice) return m_pRenderDevice;
  return g_pGraphicsManager ? g_pGraphicsManager->m_pRenderDevice : nullptr;
}

// Unlike Device(), this does not consult the global manager: the fallback is the device of the
// frame being drawn.
CRenderDevice* LabelObj::DeviceFor(const tFrameContext& frame) const {
  return m_pRenderDevice ? m_pRenderDevice : frame.device;
}

void LabelObj::AddLabel(CLabel* label) {
  // A label added while m_pLines is null keeps the null, and CLabel::SetLine then makes its leader
  // line without filing it anywhere.
  label->m_pLines = m_pLines;
  label->m_pTypes = m_pTypes;
  AddLabelToList(label, 1);
}

void LabelObj::AddLabel(CLabel** out, void* source, int form, double* position, int alignV, int alignH,
                        double scale) {
  CGraphicsManager* gm = g_pGraphicsManager;
  const double ox = gm ? gm->m_WorldOffsetX : 0, oz = gm ? gm->m_WorldOffsetZ : 0;
  // The caller's array is shifted in place and shifted back at the end, so it must be writable,
  // and a return added in between would leave it moved.
  position[0] += ox;
  position[2] += oz;
  CRenderDevice* device = Device();
  // Made with the first label that finds a device. Without one the label is still made and filed,
  // and the next call tries again.
  if (m_pWorldQuads == nullptr && device != nullptr) {
    m_pWorldQuads = device->Create3DObject(m_nQuadVertices);
    if (m_pWorldQuads) {
      m_pWorldQuads->InitVertices(m_nQuadVertices);
      m_pWorldQuads->AllocateLVertices(m_nQuadVertices);
      m_pWorldQuads->SetLVertexType();
    }
  }
  CLabel* label = nullptr;
  if (form == kLabelFormList) {
    // The list form starts with neither texture nor type; the loop fills them in by kind. If the
    // list holds two of a kind the later one stays, and a null list leaves the label without
    // types.
    label = new CLabel(nullptr, nullptr, form, position, alignV, alignH, scale, device);
    auto* list = static_cast<CLomixList*>(source);
    void* cursor = nullptr;
    for (void* e = list ? list->GetFirstElement(&cursor) : nullptr; e; e = list->GetNextElement(&cursor)) {
      auto* type = static_cast<CLomixLoadable*>(e);
      switch (type->GetKind()) {
        case LOADABLE_COMPOSITE:
          label->m_pAnimType = type;
          label->ShowFrame(-1);
          break;
        case LOADABLE_FONT: label->m_pFontType = static_cast<CFontType*>(type); break;
        case LOADABLE_TEXT: label->m_pTextType = static_cast<CTextType*>(type); break;
        default: break;
      }
    }
    if (m_pScreenQuads == nullptr && device != nullptr) {
      m_pScreenQuads = device->Create3DObject(m_nQuadVertices, 8);
      if (m_pScreenQuads) {
        m_pScreenQuads->InitVertices(m_nQuadVertices);
        // The vertices are given in screen coordinates, so a reciprocal w of 1 keeps perspective
        // out of them.
        for (int i = 0; i < m_nQuadVertices; ++i) m_pScreenQuads->SetRHW(i, 1.0f);
      }
    }
  } else if (form == kLabelFormAnimated) {
    label = new CLabel(nullptr, static_cast<Anim3DType*>(source), form, position, alignV, alignH, scale, device);
  } else {
    label = new CLabel(static_cast<CLomixTexture*>(source), nullptr, form, position, alignV, alignH, scale, device);
  }
  label->m_pLines = m_pLines;
  label->m_pTypes = m_pTypes;
  // FilingBox reads the label's box, so this has to come before the filing.
  label->GetBoundingBox();
  AddLabelToList(label, 0);
  if (out) *out = label;
  position[0] -= ox;
  position[2] -= oz;
}

void LabelObj::FilingBox(const CLabel* label, double* min, double* max, bool filing) {
  // The box grows by the label's diagonal so that a tile holds the label
  // wherever its picture lies around the anchor.
  double w = 0, h = 0;
  if (label->m_pTexture) w = label->m_pTexture->m_nWidth, h = label->m_pTexture->m_nHeight;
  else if (label->m_pTextType)
    w = label->m_pTextType->WidestLine() + 6,
    h = label->m_pTextType->LineHeight() * label->m_pTextType->LineCount() + 2;
  // The longer side times the root of two is never below the true diagonal. A picture of 100 by 20
  // at scale 0.5 gives about 70.7, so the box grows by about 35.4 on each horizontal side.
  const double d = std::max(w, h) * 1.41421 * label->m_dLabelScale;
  std::copy_n(label->m_dBoxMin, 3, min);
  std::copy_n(label->m_dBoxMax, 3, max);
  min[0] -= d / 2, min[2] -= d / 2, max[0] += d / 2, max[2] += d / 2, min[1] -= d / 2;
  max[1] = max[1] < -100000 ? max[1] - d : max[1] + d;
  const bool globe = CPrimitive::IsLatLongWorld() && g_pGraphicsManager != nullptr;
  if (globe) {
    // Tiles of a globe are squares of longitude and latitude.
    g_pGraphicsManager->MetersToLatLong(min);
    g_pGraphicsManager->MetersToLatLong(max);
    min[0] = WrapDegrees(min[0]), max[0] = WrapDegrees(max[0]);
    // Conversion and wrapping can leave a lower bound above its upper one, while the overlap test
    // in GetObjectsInTile relies on min not exceeding max.
    for (int k = 0; k < 3; ++k)
      if (min[k] > max[k]) std::swap(min[k], max[k]);
  }
  // GetObjectsInTile stops here, because it compares only the horizontal bounds; the heights below
  // matter to filing alone.
  if (!filing) return;
  if (label->m_dPositionGroundOffset != kAbsoluteHeight) min[1] = max[1] = 0;
  // This comes after the zeroing and replaces only the top: a ground-relative label with its
  // anchor at height 50 and a distance of 2000 spans heights 0 to 2050. On a globe the anchor is
  // read from the geographic vertices, as the box has been converted too.
  if (label->m_fMaxVisibleDist > 0 && label->m_pVertices) {
    const double* anchor = globe && label->m_pGeoVertices ? label->m_pGeoVertices : label->m_pVertices;
    max[1] = anchor[1] + label->m_fMaxVisibleDist;
  }
}

void LabelObj::AddLabelToList(CLabel* label, int toGlobal) {
  label->m_pObjManager = this;
  // Cleared first, so that a label going to the global list does not keep the mark of an earlier
  // filing. CLabel::RefileByPlace moves only labels that carry one of the two box marks.
  label->m_nTileFiling = 0;
  CGraphicsManager* gm = g_pGraphicsManager;
  // Without a graphics manager or a tile tree there is no tile to search for, so the label goes to
  // the global list whatever the caller asked.
  if (toGlobal || gm == nullptr || gm->m_pTileRoot == nullptr) {
    AddPrimitive(label, 1);
    return;
  }
  double min[3], max[3];
  FilingBox(label, min, max, true);
  tTile* tile = gm->AddPrimitiveToTile(min, max, nullptr, 0);
  // The mark is looked for in min[0] after the tile search, which takes the box as a writable
  // array, so the test must not move above that call.
  label->m_nTileFiling = min[0] == kTileStayMark ? kFiledByBoxStays : kFiledByBox;
  // The list's distance is only ever raised here. CalculateScreenBox reads 0 as no limit and then
  // looks at the labels however far the tile is.
  tTileList* list = FileInTile(label, tile);
  // Tiles farther than their labels can be seen are passed over whole.
  if (label->m_fMaxVisibleDist > list->maxVisibleDist) list->maxVisibleDist = label->m_fMaxVisibleDist;
}

void LabelObj::Refile(CPrimitive* primitive) { AddLabelToList(static_cast<CLabel*>(primitive), 0); }

void LabelObj::RemoveLabel(CLabel* label) {
  RemovePrimitive(label);
  delete label;
}

// The successor is read before f runs, so f may unlink or delete the label it is given, but not
// the one after it. Objects that are not labels are skipped, and without a graphics manager
// visibleOnly filters nothing.
template <typename F>
static void ForEachLabel(tTileList* lists, bool visibleOnly, F f) {
  for (tTileList* l = lists; l; l = l->next) {
    if (visibleOnly && g_pGraphicsManager && !g_pGraphicsManager->IsTileVisible(l->tile)) continue;
    for (CWorldObject* o = l->first; o;) {
      CWorldObject* next = o->m_pNext;
      if (CLabel* label = dynamic_cast<CLabel*>(o)) f(label, l);
      o = next;
    }
  }
}

int LabelObj::ResetExposureTime() {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm == nullptr || gm->m_ExposureCount <= 0) return 0;
  ForEachLabel(m_pObjList, true, [](CLabel* l, tTileList*) { l->ResetExposureTime(); });
  return 1;
}

double LabelObj::CameraHeightAboveGround(const tFrameContext& frame) {
  CGraphicsManager* gm = frame.graphics;
  CMPTEngine* engine = frame.terrain;
  if (gm == nullptr || engine == nullptr) return -1;
  double p[3] = {gm->m_CamPos[0], gm->m_CamPos[1], gm->m_CamPos[2]};
  if (gm->IsGlobe()) gm->MetersToLatLong(p);
  _MPTVIEWPOINT v{};
  // Positions hold the height in the middle, so the viewpoint's y comes from the third component.
  // With the camera at 500 over ground at 120 the result is 380.
  v.x = p[0];
  v.y = p[2];
  v.height = p[1];
  double ground = 0;
  if (engine->GetHeight(&v, &ground, 0, 0, nullptr) != 0) return -1;
  return p[1] - ground;
}

// A hash table with open addressing, filled anew each frame. A label takes the first free slot of
// three; on meeting an equal label one of the two is hidden. If all three slots hold different
// labels it stays visible and unrecorded, so later equal ones cannot find it.
void LabelObj::Deduplicate(CLabel* label, bool wasVisible) {
  CTextType* text = label->m_pTextType;
  const bool hasText = text != nullptr && text->Text() != nullptr;
  if (label->m_pAnimType == nullptr && !hasText) return;
  // Heap addresses are aligned, so their low four bits hardly differ and are dropped. A type at
  // 1022 with text index 5 gives 1027, which folds to slot 3 and probes 3, 4 and 5.
  long key = long((reinterpret_cast<uintptr_t>(label->m_pAnimType) >> 4) % kDupSlots);
  if (hasText) key += text->Index();
  // The second step brings a negative remainder into range: -3 becomes 1021.
  key = ((key % kDupSlots) + kDupSlots) % kDupSlots;
  for (int probe = 0; probe < 3; ++probe) {
    const int slot = int((key + probe) % kDupSlots);
    uint32_t& bits = m_pDupBits[slot / 32];
    const uint32_t bit = 1u << (slot % 32);
    if (!(bits & bit)) {
      bits |= bit;
      m_ppDupSlots[slot] = label;
      return;
    }
    CLabel* other = m_ppDupSlots[slot];
    if (other->m_pAnimType != label->m_pAnimType) continue;
    const bool equal = text == nullptr || (other->m_pTextType != nullptr && text->CompareTextType(other->m_pTextType));
    if (!equal) continue;
    // The label seen in the last frame wins, so equal labels do not swap from frame to frame. If A
    // takes the slot and B, visible before, comes later, B hides A and takes over the slot; next
    // frame A counts as not visible before and loses again.
    if (!wasVisible) {
      label->m_bVisible = 0;
    } else {
      other->m_bVisible = 0;
      m_ppDupSlots[slot] = label;
    }
    return;
  }
}

void LabelObj::InsertInDrawList(CLabel* label) {
  label->m_pNextDraw = nullptr;
  // The frame's first label becomes the boundary whether opaque or not. Later opaque ones go in
  // front of it, so it stays the last of the head part.
  if (m_pDrawHead == nullptr) {
    m_pDrawHead = m_pDrawBoundary = label;
    return;
  }
  // A fade of 0 means that none is running, since StepFade returns it to 0 once the label is fully
  // shown. Opaque labels need no order by distance: the pass that draws them tests and writes
  // depth.
  const bool opaque = label->m_pTexture != nullptr && label->m_pTexture->m_dBgAlpha == 1.0 && label->m_dFade == 0;
  if (opaque) {
    label->m_pNextDraw = m_pDrawHead;
    m_pDrawHead = label;
    return;
  }
  m_Transparent.push_back(label);
}

// Each transparent label goes after the last one already placed whose
// distance is not below its own: the order of a stable sort, farthest
// first, which the frame takes at once instead of walking the list per label.
void LabelObj::LinkTransparent() {
  std::stable_sort(m_Transparent.begin(), m_Transparent.end(),
                   [](const CLabel* a, const CLabel* b) { return a->m_dDistFromCamera > b->m_dDistFromCamera; });
  // The boundary is null only when no label was inserted, and then m_Transparent is empty as well,
  // so the loop never follows a null pointer.
  CLabel* after = m_pDrawBoundary;
  for (CLabel* l : m_Transparent) {
    after->m_pNextDraw = l;
    after = l;
  }
  if (after) after->m_pNextDraw = nullptr;
  m_Transparent.clear();
}

int LabelObj::CalculateScreenBox(const tFrameContext& frame) {
  CGraphicsManager* gm = frame.graphics;
  // Emptied before the test for a manager, so that a frame without one does not leave the previous
  // frame's list to be drawn.
  m_pDrawHead = m_pDrawBoundary = nullptr;
  if (gm == nullptr) return 0;
  // Only the labels in view set the distances. Starting from the planes in
  // use would hand them back when no label is in view, and the near plane,
  // taken from the nearest distance, would shrink on every frame.
  double nearD = kNoNearestDistance, farD = 0;
  // Shared by all labels and set before the walk, because each label compares it with its height
  // limits.
  CLabel::m_HeightAboveGround = CameraHeightAboveGround(frame);
  // Clearing the bits is enough to empty the table: a slot's pointer is read only when its bit is
  // set, so old pointers are never followed.
  std::fill(std::begin(m_pDupBits), std::end(m_pDupBits), 0u);
  for (tTileList* l = m_pObjList; l; l = l->next) {
    if (!gm->IsTileVisible(l->tile)) continue;
    const float tileDistance = l->tile ? l->tile->distance : 0.0f;
    // With a list limit of 2000, a tile at distance 2500 is passed over. Its labels are still
    // walked to clear m_bVisible, or picking and the next duplicate check would go by old
    // visibility.
    const bool considered = l->maxVisibleDist == 0 || tileDistance == 0 || tileDistance <= l->maxVisibleDist;
    for (CWorldObject* o = l->first; o; o = o->m_pNext) {
      CLabel* label = static_cast<CLabel*>(o);
      if (!considered || !label->m_bShow) {
        label->m_bVisible = 0;
        continue;
      }
      // From the reset state StepFade shows a label at once if it is large enough, without fading
      // it in.
      if (m_bDataFromDisk) label->m_nShowState = kLabelReset;
      // Must be read before the next assignment overwrites it; Deduplicate needs the last frame's
      // answer.
      const bool wasVisible = label->m_bVisible != 0;
      _RECT rect{};
      label->m_bVisible = label->CalculateScreenBox(frame, &nearD, &farD, &rect);
      if (!label->m_bVisible) continue;
      if (label->GetParam() & kLabelParamUnique) Deduplicate(label, wasVisible);
      // A label hidden later by an equal one stays in the list (and may hold
      // the boundary); drawing skips it, as it skips every invisible label.
      if (label->m_bVisible) InsertInDrawList(label);
    }
  }
  LinkTransparent();
  // Leaves a margin in front of the nearest label: 110 becomes 100. The far distance already got
  // its factor of 1.1 in the label's own calculation.
  m_dNearest = nearD / 1.1;
  m_dFarthest = farD;
  return 0;
}

void LabelObj::DrawPrimitives(const tFrameContext& frame) {
  CGraphicsManager* gm = frame.graphics;
  CRenderDevice* d = DeviceFor(frame);
  if (gm == nullptr || d == nullptr) return;
  for (int i = 0; i < 3; ++i) _axis[i] = gm->m_Rot[2][i];
  if (m_bNoTransform < 0) m_bNoTransform = gm->IsNoTransform() ? 1 : 0;
  // The near plane moves out while labels draw and comes back exactly.
  const double nearPlane = gm->m_NearPlane;
  gm->m_NearPlane = nearPlane * 1.05;
  gm->SetFrontBackClip();
  // The labels nearer than the boundary are drawn with the terrain's layer,
  // the others with the objects' layer.
  const bool pass2 = frame.pass == tRenderPass::kObjectsLayer;
  // The results are gathered with OR, so zero at the end means that every state was set.
  int code = 0;
  code |= d->SetShadeModeFlat();
  code |= d->EnableBlend();
  code |= d->SetBlendModeAlpha();
  code |= d->SetNoTexture();
  code |= d->SetTexBlendDecal();
  code |= d->SetTexBlendModulateAlpha();
  code |= d->EnableColorKey();
  code |= d->EnableZTest();
  // Labels after the boundary are blended farthest first; if they wrote depth, one could cut away
  // parts of another. Depth writing is turned on again at the end of the pass.
  code |= pass2 ? d->DisableZWrite() : d->EnableZWrite();
  code |= d->DisableCullMode();
  code |= d->ApplyTextureFilter();
  code |= d->SetTexAddressUVBorder();
  g_LomixD3DErrorCode |= code;
  if (code != 0) {
    // The near plane comes back even so: left moved out, it would grow by
    // five per cent with every frame whose states fail.
    gm->m_NearPlane = nearPlane;
    gm->SetFrontBackClip();
    return;
  }
  C3DObject* background = d->Create3DObject(4, 8);
  if (background) background->InitVertices(4);
  // The objects' layer starts just behind the boundary, and a null boundary means there is nothing
  // to draw.
  CLabel* label = pass2 ? (m_pDrawBoundary ? m_pDrawBoundary->m_pNextDraw : nullptr) : m_pDrawHead;
  bool failed = false;
  for (; label; label = label->m_pNextDraw) {
    if (label->SetVertices(gm)) {
      // This label's device errors are told apart from one left earlier in
      // the frame, which stays in the code for the caller.
      const int earlier = g_LomixD3DErrorCode;
      g_LomixD3DErrorCode = 0;
      if (label->m_nLockMode <= 0) DrawLabelDecal(frame, label, background);
      else DrawLabelAxis(frame, label, background);
      const int own = g_LomixD3DErrorCode;
      g_LomixD3DErrorCode = earlier | own;
      if (own != 0) {
        failed = true;
        break;
      }
    }
    // Tested outside the condition above, so that a boundary label hidden as a duplicate still
    // ends the pass. In a one-pass frame the loop runs to the end of the list.
    if (frame.pass == tRenderPass::kTerrainLayer && label == m_pDrawBoundary) break;
  }
  // Also after a device error: the temporary object would leak, and the
  // near plane would grow with every failing frame. The states stay.
  if (background) d->Remove3DObject(background);
  if (failed) {
    gm->m_NearPlane = nearPlane;
    return;
  }
  gm->RestoreMatrices();
  d->SetTexAddressUVWrap();
  d->SetNoTexture();
  d->SetCullModeCCW();
  d->SetTexBlendModulate();
  gm->m_NearPlane = nearPlane;
  gm->SetFrontBackClip();
  if (pass2) d->EnableZWrite();
}

int LabelObj::Refresh(CLomixLoadable* loadable) {
  ForEachLabel(m_pObjList, false, [&](CLabel* label, tTileList*) {
    if (label->m_pAnimType != loadable) return;
    label->ShowFrame(-1);
    Anim3DType* a = label->Anim();
    // A negative scale is a wanted width: -2 with an image 64 wide becomes 0.03125. The result is
    // positive, so a further refresh does not divide again.
    if (label->m_dLabelScale < 0 && a && a->FrameWidth() > 0) label->m_dLabelScale /= -double(a->FrameWidth());
  });
  return 0;
}

void LabelObj::ForgetTypes() {
  // Cleared in the layer as well, so that labels added later do not receive the old registry.
  m_pTypes = nullptr;
  ForEachLabel(m_pObjList, false, [](CLabel* label, tTileList*) { label->m_pTypes = nullptr; });
}

// On entry *distance holds the value to beat and must be set. It is lowered only when a nearer
// label's type has a resource waiting; otherwise it stays and the result is null.
CLomixLoadable* LabelObj::GetClosestObj(double* distance) {
  CLomixLoadable* found = nullptr;
  ForEachLabel(m_pObjList, false, [&](CLabel* label, tTileList*) {
    Anim3DType* a = label->Anim();
    if (a == nullptr || a->GetLoadState() != 1) return;
    double d = label->GetDistFromCamera();
    // A label behind the camera counts as ten times as far: -50 becomes 500, so those in front
    // tend to be served first.
    if (d < 0) d *= -10;
    if (d >= *distance) return;
    if (CLomixLoadable* waiting = a->FindWaitingResourse()) {
      *distance = d;
      found = waiting;
    }
  });
  return found;
}

int LabelObj::LoadIntersectBBox(int, tBBoxReturn* box) {
  if (box) box->loaded = 1;
  m_bIntersectLoaded = 1;
  return 0;
}

int LabelObj::GetObjectsInTile(tTile* tile, void*, int flags, int* limit, tWorldObjectArray* out) {
  if (out == nullptr) return 1;
  const int most = limit ? *limit : 20;
  if (out->GetCount() >= most) return 1;
  double west = 0, low = 0, span = 0;
  const bool square = tile != nullptr && tile->depth > 0;
  // Only a tile below the root has a square to compare. For the root or a null tile, global labels
  // are taken without the box test.
  if (square) TileSquare(tile, &west, &low, &span);
  for (tTileList* l = m_pObjList; l; l = l->next) {
    const bool global = l->tile == nullptr || l->tile->depth == 0;
    bool below = false;
    if (!global && (flags & 0x40000000) && tile != nullptr && l->tile->depth >= tile->depth) {
      // Dropping one bit per level gives the ancestor's coordinates: x 13 at depth 5 lies under x
      // 3 at depth 3, as 13 >> 2 is 3.
      const int shift = l->tile->depth - tile->depth;
      below = (l->tile->x >> shift) == tile->x && (l->tile->y >> shift) == tile->y;
    }
    if (!global && l->tile != tile && !below) continue;
    for (CWorldObject* o = l->first; o; o = o->m_pNext) {
      if (!(o->GetParam() & kParamRefresh)) continue;
      if (global) {
        // A label of the global tile belongs to every tile its picture may
        // cover.
        if (square) {
          double min[3], max[3];
          FilingBox(static_cast<CLabel*>(o), min, max, false);
          if (max[0] < west || min[0] > west + span || max[2] < low || min[2] > low + span) continue;
        }
        bool listed = false;
        // A global label can meet several tiles, so a caller gathering more than one tile into the
        // same array would otherwise get it twice.
        for (int i = 0; i < out->GetCount() && !listed; ++i) listed = (*out)[i] == o;
        if (listed) continue;
      }
      out->Add(o);
      // Global labels too stop at the limit, not one past it: a caller's
      // limit is the most it takes (a null limit collects at most 20).
      if (out->GetCount() >= most) return 1;
    }
  }
  return 1;
}

CLabel* LabelObj::PointOnLabel(double x, double y, double* distance, int mode) {
  CGraphicsManager* gm = g_pGraphicsManager;
  if (gm == nullptr) return nullptr;
  // The ray in camera axes, in pixels: offset from the viewport's middle, y turned over because
  // screen y grows downwards, and the focal length ahead. In an 800 by 600 view the point (400,
  // 300) looks straight ahead.
  double r[3] = {x - gm->m_ViewportWidth / 2, -(y - gm->m_ViewportHeight / 2), LabelFocalLength(gm)};
  // The length is 0 when the field of view is 0 and the point is in the middle; the ray then stays
  // zero instead of being divided by it.
  const double n = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  if (n > 0) r[0] /= n, r[1] /= n, r[2] /= n;
  float dir[3];
  // The rows of the rotation are the camera's right, up and forward vectors, so this sum turns the
  // ray into world axes for labels standing in the world.
  for (int i = 0; i < 3; ++i) dir[i] = float(r[0] * gm->m_Rot[0][i] + r[1] * gm->m_Rot[1][i] + r[2] * gm->m_Rot[2][i]);
  CLabel* best = nullptr;
  double bestDepth = 0;
  ForEachLabel(m_pObjList, true, [&](CLabel* label, tTileList*) {
    if (!label->m_bShow || !label->m_bVisible) return;
    const unsigned long p = label->GetParam();
    // This bit excludes a label in every mode, even if it is also marked pickable.
    if (p & kLabelParamNoPick) return;
    if (mode == 0 && !(p & kLabelParamPickable)) return;
    double depth = 0;
    if (!label->PointOnLabel(x, y, &depth, dir)) return;
    // The strict comparison keeps the label met first when two have the same depth.
    if (best == nullptr || depth < bestDepth) best = label, bestDepth = depth;
  });
  if (best && distance) *distance = bestDepth;
  return best;
}
