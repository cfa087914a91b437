// LabelObj: the label layer, the visual-object manager of labels (visual type
// 11). Labels are filed in per-tile lists like primitives (tTileList from
// m_pObjList, linked through m_pNext and m_pPrev); the layer owns them.
//
// Once a frame (CalculateScreenBox) it decides which labels of visible tiles
// are visible, suppresses duplicates of the same picture and text through a
// 1024-slot table, and orders the visible ones into a draw list: opaque
// labels at its head, the others after the boundary farthest first. The
// render passes draw that list (the terrain's layer up to the boundary, the
// objects' layer after it, the one-pass frame all of it); LabelDraw.cpp draws
// one label.
//
// The queries are virtual so that the objects manager's tests can stand in
// labels at set distances; the camera's height above the ground is virtual
// so that frame tests can set it.
//
// Threads: the browser's thread only; the duplicate table, the shared vertex
// buffers and the drawing's working storage belong to that thread.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/models/label/Label.h"
#include "engine/objects/primitive/PrimObj.h"

class LabelObj : public PrimObj {
 public:
  LabelObj() : PrimObj(1) {}
  // Deletes the labels and the shared vertex buffers.
  ~LabelObj() override;

  // Files a label that is already made into the global tile.
  void AddLabel(CLabel* label);
  // Makes a label from a texture (form 0), an animated type (form 1) or a
  // list of types (form -1) at position (x, height, z; shifted by the world
  // offset while the label is made) and files it; the label into *out.
  void AddLabel(CLabel** out, void* source, int form, double* position, int alignV, int alignH, double scale);
  // Files the label into the global tile (toGlobal) or the tile of its
  // filing box; a list filed by box keeps the largest maximum visibility
  // distance of its labels.
  void AddLabelToList(CLabel* label, int toGlobal);
  // The box a label is filed by: its bounding box grown by the diagonal of
  // its picture, in longitude, height and latitude on a globe. filing: a
  // ground-relative label spans heights 0 to 0, and one with a maximum
  // visibility distance reaches that far above its anchor.
  static void FilingBox(const CLabel* label, double* min, double* max, bool filing);
  void RemoveLabelFromList(CLabel* label) { RemovePrimitive(label); }
  // Unlinks the label, lowers the count and deletes the label.
  void RemoveLabel(CLabel* label);
  // Clears the exposure times of labels in visible tiles; 0 without exposure
  // classes, else 1.
  int ResetExposureTime();
  void SetFarLabel() {}

  // Each frame: visibility, duplicates and the draw order; 0.
  int CalculateScreenBox(const tFrameContext& frame) override;
  // Draws the draw list in the frame's pass, with the manager's own device
  // or else the frame's.
  void DrawPrimitives(const tFrameContext& frame) override;
  // The labels of a reloaded animated type show its first frame again; a
  // negative scale becomes a scale from the image width. 0.
  int Refresh(CLomixLoadable* loadable) override;
  CLomixLoadable* GetClosestObj(double* distance) override;
  int LoadIntersectBBox(int index, tBBoxReturn* box) override;
  // The registry is going away: the labels release their types directly.
  void ForgetTypes();
  // Labels with parameter bit 0x100 of the tile, never beyond *limit (20
  // without a limit): those of the global tile whose filing boxes meet the
  // tile's square, then those filed in the tile (or below it with flag
  // 0x40000000); 1.
  int GetObjectsInTile(tTile* tile, void* filter, int flags, int* limit, tWorldObjectArray* out) override;

  // The nearest label under the screen point among visible tiles, its depth
  // in *distance; null when none. Mode 0 takes only labels with bit 0x10.
  virtual CLabel* PointOnLabel(double x, double y, double* distance, int mode);

  // Draws one label in screen space or standing in the world (LabelDraw.cpp);
  // 1 drawn, 0 on a device error or without text to draw.
  int DrawLabelDecal(const tFrameContext& frame, CLabel* label, C3DObject* object);
  int DrawLabelAxis(const tFrameContext& frame, CLabel* label, C3DObject* object);

  // The camera's height above the terrain of the frame's engine; -1 when the
  // terrain there is unknown.
  virtual double CameraHeightAboveGround(const tFrameContext& frame);

  // The draw list of the current frame.
  CLabel* DrawHead() const { return m_pDrawHead; }
  CLabel* DrawBoundary() const { return m_pDrawBoundary; }

  static constexpr int kDupSlots = 1024;
  static constexpr int kQuadVertices = 300;
  static constexpr int kGlyphsPerBatch = 49;

  int32_t m_bDataFromDisk = 0;
  // The manager that holds leader lines (the primitives drawn in 3D), and
  // the registry that releases the labels' types; null: none.
  PrimObj* m_pLines = nullptr;
  CLomixTypesManager* m_pTypes = nullptr;
  C3DObject* m_pWorldQuads = nullptr;
  C3DObject* m_pScreenQuads = nullptr;
  // The vertices of each shared buffer.
  const int32_t m_nQuadVertices = kQuadVertices;
  // The labels in the layer: the count the manager's lists keep.
  const int& m_nLabels = m_nPrimitives;

 protected:
  // Re-filing of crowded tiles goes by the label's filing box.
  void Refile(CPrimitive* primitive) override;

 private:
  // The duplicate rule for a visible label with bit 0x400; false when it
  // becomes invisible.
  void Deduplicate(CLabel* label, bool wasVisible);
  void InsertInDrawList(CLabel* label);
  // Links the frame's transparent labels after the boundary, farthest first.
  void LinkTransparent();
  // The device that vertex objects come from.
  CRenderDevice* Device() const;
  // The device a frame draws with: the layer's own, else the frame's.
  CRenderDevice* DeviceFor(const tFrameContext& frame) const;
  // The label's text drawing shares the screen buffer and the no-transform
  // answer.
  friend class CLabel;

  std::vector<CLabel*> m_Transparent;  // this frame's, before ordering
  CLabel* m_pDrawHead = nullptr;
  CLabel* m_pDrawBoundary = nullptr;
  uint32_t m_pDupBits[kDupSlots / 32] = {};
  CLabel* m_ppDupSlots[kDupSlots] = {};
  double _axis[3] = {};  // the camera's forward vector while drawing
  // Read at the layer's first drawing and kept: per layer, not per process,
  // since each world's layer asks its own graphics manager, whose answer
  // another world's need not share.
  int m_bNoTransform = -1;
};
