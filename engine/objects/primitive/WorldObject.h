// CWorldObject: the engine's base of everything placed in the world (models,
// lights, primitives, meshes). It carries the object's family, its parameter
// flags, the links of the per-tile list of the visual-object manager that
// holds it and that list (only that manager writes them) and the caller's user data. Its
// virtual operations answer "nothing done" (0) unless a family overrides
// them; Highlight answers LOMIX_NOT_INPLEMENTED.
//
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

#include "engine/core/lomix/LomixHandles.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "wximpl/base/Win32Types.h"

class CGraphicsManager;
class UvisObj;
class CLomixLoadable;
class CPrimitive;
struct tTileList;

// Object families (m_nObjectKind).
constexpr int kObjectModel = 1;
constexpr int kObjectLight = 2;
constexpr int kObjectPrimitive = 3;
constexpr int kObjectMesh = 4;

// Parameter flags (m_dwParam) read by the objects.
constexpr uint32_t kParamBlackAndWhite = 0x01;   // drawn white while the terrain is translucent
constexpr uint32_t kParamOutlineNoDepth = 0x02;  // outline drawn without the depth test
constexpr uint32_t kParamConstantSize = 0x20;    // rescaled every frame by the camera distance
constexpr uint32_t kParamFillDepthBias = 0x40;   // fill drawn with a depth bias
constexpr uint32_t kParamRefresh = 0x100;        // read by the terrain refresh

class CWorldObject {
 public:
  // Every world object is a handle the interface may be given: it is known
  // as one from construction to destruction.
  CWorldObject() { LomixHandleAdd(this, kLomixHandleWorldObject); }
  virtual ~CWorldObject() { LomixHandleRemove(this, kLomixHandleWorldObject); }
  CWorldObject(const CWorldObject&) = delete;
  CWorldObject& operator=(const CWorldObject&) = delete;

  virtual int AddToWorld(CLomixLoadable*, int) { return 0; }
  virtual int RemoveFromWorld() { return 0; }
  virtual int RotateAngle3DObject(double, double, double) { return 0; }
  virtual int Rotate3DObject(double*) { return 0; }
  virtual int Rotate3DObject(double, double, double) { return 0; }
  virtual int Set3DObjectPos(double, double, double) { return 0; }
  virtual int Scale3DObject(double, double, double) { return 0; }
  virtual int GetObjectType(CLomixLoadable**) { return 0; }
  virtual int Set3DObjectEnable(int) { return 0; }
  virtual int Set3DObjectLODTable(int, double*) { return 0; }
  virtual int GetWorldBox(double*, double*, int) { return 0; }
  virtual int GetScreenBox(_RECT*, int) { return 0; }
  virtual int GetExposureTime(double*) { return 0; }
  virtual int ResetExposureTime() { return 0; }
  virtual int SetTime(double) { return 0; }
  virtual int SetFade(double, double) { return 0; }
  virtual int SetProgressiveMesh(double, double, int) { return 0; }
  virtual int GetBestFitSize(double* size) {
    if (size != nullptr) *size = 0.0;
    return 0;
  }
  virtual int SetBestLODSize(double) { return 0; }
  virtual int SetAnimationRate(double) { return 0; }
  virtual int Attach(CWorldObject*) { return 0; }
  virtual int Detach() { return 0; }
  virtual int Highlight(int) { return LOMIX_NOT_INPLEMENTED; }
  virtual int AddShadow() { return 0; }
  virtual int RemoveShadow() { return 0; }
  virtual int ShowShadow(int) { return 0; }
  virtual int SetLighting(int) { return 0; }
  virtual int Release() { return 0; }
  virtual int SetParam(unsigned long param) {
    m_dwParam = static_cast<uint32_t>(param);
    return 0;
  }
  virtual unsigned long GetParam() { return m_dwParam; }
  // The memory the object uses, in bytes.
  virtual int GetSizeOf() { return static_cast<int>(sizeof(CWorldObject)); }
  virtual int GetVisible() { return 0; }
  // The visual-object manager that lists the object; null when none.
  virtual UvisObj* GetObjManager() { return nullptr; }
  // 1 when the objects manager may delete the object once removed.
  virtual int CanUnload() { return 1; }
  // The object as a primitive (null for other families): the interface's
  // per-call route test, cheaper than a cast through the hierarchy.
  virtual CPrimitive* AsPrimitive() { return nullptr; }
  // Drawn white over a see-through terrain of the graphics manager gm.
  virtual int IsBlackAndWhiteObject(const CGraphicsManager*) { return 0; }
  virtual void SetUserData(void* data) { m_pUserData = data; }
  virtual void GetUserData(void** data) {
    if (data != nullptr) *data = m_pUserData;
  }

  int32_t m_nObjectKind = 0;
  uint32_t m_dwParam = 0;
  // The per-tile list of the manager that holds the object.
  int32_t m_nTileFiling = 0;
  CWorldObject* m_pNext = nullptr;
  CWorldObject* m_pPrev = nullptr;
  // The list those links thread and the manager that keeps it (null when
  // the object is in no list): a removal finds its list at once, where a
  // walk along m_pPrev to the list's head would cost the list's length for
  // every removal, the square of the list's length for all of them.
  tTileList* m_pTileList = nullptr;
  const UvisObj* m_pTileListOwner = nullptr;
  void* m_pUserData = nullptr;
};

#include "wximpl/containers/TemplateArray.h"

// The objects manager's result array, which the managers' GetObjectsInTile
// append to.
using tWorldObjectArray = CTemplateArray<CWorldObject*, 100>;

// A projected point: window x, y and camera depth; the picking tests fill it
// with the hit point.
struct stVertex {
  float x, y, z;
};
