// CLabel: a picture (an image, a text drawn into one, or text drawn glyph by
// glyph from a font atlas) anchored at a point of the world, drawn as a
// screen-space rectangle that keeps its pixel size (lock mode 0 or below) or
// as a quad standing in the world (lock modes 1 to 5); an engine primitive
// that its label layer (LabelObj) files per object tile.
//
// The objects manager reads which picture the label shows and who releases
// it: an animated type from the loadable-type registry (m_pAnimType) or a
// private texture (m_pTexture); the private slot may instead hold a registry
// type (m_pTextureType, with m_bTextureIsType set). The text and font types
// of a list-form label are counted references the label releases itself.
//
// Each frame the layer asks the label for its screen box (LabelScreen.cpp):
// the on-screen scale with its growth limit, the fade state machine driven by
// the minimum size and the minimum camera height, the exposure time, the
// selection frame and the leader line. The drawing is LabelDraw.cpp.
//
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

#include "engine/objects/primitive/Primitive.h"
#include "engine/render/visual/FrameContext.h"

class Anim3DType;
class CFontType;
class CImageTimer;
class CLomixLoadable;
class CLomixTexture;
class CLomixTypesManager;
class CTextType;
class PrimObj;

// The two axes of a label standing in the world.
struct tLabel3DInfo {
  float right[3];
  float up[3];
  int32_t flipRight;
  int32_t flipUp;
};

// The part of the label's image shown, in pixels of the image; a negative
// left counts from the right edge, a negative top from the bottom edge.
struct tLabelSubImage {
  float left, top, width, height;
};

// Visibility states of the fade (m_nShowState).
constexpr int kLabelReset = 0;
constexpr int kLabelFadingIn = 1;
constexpr int kLabelFadingOut = 2;
constexpr int kLabelShown = 3;
constexpr int kLabelHidden = 4;

// Parameter flags of labels.
constexpr uint32_t kLabelParamPickable = 0x10;
constexpr uint32_t kLabelParamPixelCentres = 0x80;
constexpr uint32_t kLabelParamNoPick = 0x200;
constexpr uint32_t kLabelParamUnique = 0x400;

// The forms of AddLabel's source.
constexpr int kLabelFormList = -1;
constexpr int kLabelFormTexture = 0;
constexpr int kLabelFormAnimated = 1;

class CLabel : public CPrimitive {
 public:
  // A bare label with no anchor (the objects manager's tests).
  CLabel() = default;
  // A label at position (x, height, z in the engine's frame) showing the
  // texture (form 0) or the animated type (form 1; null texture for the list
  // form); its quad of 4 screen-space vertices comes from device.
  CLabel(CLomixTexture* texture, Anim3DType* anim, int form, const double* position, int alignV, int alignH,
         double scale, CRenderDevice* device);
  // Frees the timer, the line, the selection frame, the 3D info, the
  // sub-image and the exposure array; releases the text and font types.
  ~CLabel() override;

  // ---- Operations of the primitive ----
  // Shows or hides the label, its leader line and the object attached to it.
  int Show(int show) override;
  int GetExposureTime(double* out) override;
  int ResetExposureTime() override;
  // on: the growth limit factor becomes 1.2 and the scale grows by 1.2; off
  // undoes it. 0.
  int Highlight(int on) override;
  int GetSizeOf() override;
  int SetPosition(double x, double height, double z) override;
  int MovePosition(double dx, double dheight, double dz) override;
  // Files a label its layer filed by its place again where it now stands,
  // so that a moved label is drawn and culled by its new place.
  void RefileByPlace();
  int Scale(double sx, double sy, double sz) override;
  // Degrees; the axes of a world-space label follow.
  int SetOrientation(double pitch, double yaw, double roll) override;
  // Faded out and filed again into its layer's global tile.
  void MovedAlongLine() override;

  // ---- The label's own, virtual in this order after the primitive's ----
  virtual void SetMinSize(int size) { m_nMinSize = size; }
  virtual void SetLimitedGrowing(int on) { m_bLimitedGrowing = on; }
  virtual void SetLimitGrowScale(double scale) { m_dLimitGrowScale = scale; }
  // The size in world units at scale.
  virtual void GetSize(double* w, double* h);
  // -1 animates from the first frame; n >= 0 shows frame n still.
  virtual void ShowFrame(int n);
  virtual void SetMinHeight(double height) { m_dMinHeight = height; }
  // 0 or below: screen space; above 0: standing in the world.
  virtual void SetLockMode(int mode);
  // All four 0 removes the sub-image.
  void SetSubImage(double left, double top, double width, double height);

  // ---- Screen box, fade and attachments (LabelScreen.cpp) ----
  // The screen box in the frame (projected by its graphics manager): 1
  // visible (box into *rect, the depths widened), 0 not.
  int CalculateScreenBox(const tFrameContext& frame, double* nearD, double* farD, _RECT* rect) override;
  // The quad's colour and depth for drawing in the frame of gm; 0 when not
  // to be drawn.
  using CPrimitive::SetVertices;
  int SetVertices(CGraphicsManager* gm);
  // The label's own pick test along the world ray dir from the camera.
  int PointOnLabel(double x, double y, double* depth, const float* dir);
  // The distance beyond which the label is smaller than its minimum size in
  // the view of gm.
  void CalcMaxDist(const CGraphicsManager* gm);
  void CalcLabel3DInfo();
  void CalcMatYawPitchRoll(double m[3][3]) const;
  void SetSelection(unsigned long colour);
  void RemoveSelection();
  // The leader line from the label to point (relative: added to the start)
  // or, without a point, to the ground under the label.
  void SetLine(unsigned long colour, const double* point, int relative);
  void RemoveLine();
  // Unscaled size in pixels of the image and text block.
  double CalculateSizeX() const;
  double CalculateSizeY() const;

  // ---- Drawing helpers (LabelDraw.cpp) ----
  int DrawLabelText(CGraphicsManager* gm);
  void FillBgColorVertices(const CGraphicsManager* gm, C3DObject* object, unsigned long colour);
  void GetImagePixelOffset(int* x, int* y) const;
  void GetTextPixelOffset(int line, int* x, int* y) const;
  void CalculateThroughSubImage(double* uS, double* uE, double* vS, double* vE, double* w, double* h) const;
  // The background colour (ARGB) the label draws behind its picture.
  uint32_t BackgroundColour() const;

  // The composite picture when m_pAnimType is one; null otherwise.
  Anim3DType* Anim() const;

  // The camera's height above the ground, written once a frame by the
  // layer; -1 when the terrain there is unknown.
  static double m_HeightAboveGround;

  // Picture slots read by the objects manager's label removal.
  CLomixTexture* m_pTexture = nullptr;        // the image shown now
  CLomixLoadable* m_pAnimType = nullptr;      // the registry picture
  CLomixLoadable* m_pTextureType = nullptr;   // a registry type in the private slot
  int32_t m_bOwnsPicture = 0;                 // the label releases its picture
  int32_t m_bTextureIsType = 0;               // the private slot holds m_pTextureType
  CWorldObject* m_pAttached = nullptr;        // shown and hidden with the label

  CFontType* m_pFontType = nullptr;  // counted reference
  CTextType* m_pTextType = nullptr;  // counted reference
  double m_dLabelScale = 1.0;
  double m_dScreenScale = 0;
  int32_t m_nAlignH = 0;
  int32_t m_nAlignV = 0;
  int32_t m_nMinSize = 7;
  double m_dFade = 0;
  double m_dPrevFade = 0;
  int32_t m_nShowState = kLabelReset;
  int32_t m_bLimitedGrowing = 1;
  double m_dLimitGrowScale = 1.0;
  int32_t m_nLockMode = 0;
  tLabel3DInfo* m_p3DInfo = nullptr;
  tLabelSubImage* m_pSubImage = nullptr;
  CLabel* m_pNextDraw = nullptr;
  int32_t m_bOwnsType = 0;
  CImageTimer* m_pImageTimer = nullptr;
  CPrimitive* m_pLine = nullptr;
  int32_t m_bLineToGround = 0;
  double m_dMinHeight = -1;
  double* m_pExposure = nullptr;
  int m_nExposureSize = 0;  // the times m_pExposure holds
  C3DObject* m_pSelection = nullptr;

  // Where the types and the leader line go: the registry that releases the
  // text and font types, the manager that holds the line, the device that
  // made the quad.
  CLomixTypesManager* m_pTypes = nullptr;
  PrimObj* m_pLines = nullptr;
  CRenderDevice* m_pDevice = nullptr;
  // The uncapped scale of the last screen box, for the selection frame.
  double m_dRawScale = 0;

 private:
  void LayOutSelection(const _RECT& box, double sx, double sy);
  void CountExposure(const CGraphicsManager* gm, const _RECT& rect);
  // The exposure times, n at least (grown, zeroed, when they are fewer).
  double* ExposureTimes(int n);
  // The state machine's step; false ends the call (the label not shown).
  bool StepFade(bool tooSmall, bool bigEnough);
};
