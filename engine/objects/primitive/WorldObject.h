// CWorldObject: the engine's base of everything placed in the world (models,
// lights, primitives, meshes). It carries the links of the per-tile list of
// the visual-object manager that holds it; only that manager writes them.
// This holds what the objects manager asks of an object: its manager, whether
// it may be unloaded, and its deletion (through the virtual destructor). The
// placement, transform and drawing operations grow here with the objects.
//
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

class UvisObj;

// Object families (m_nObjectKind).
constexpr int kObjectModel = 1;
constexpr int kObjectLight = 2;
constexpr int kObjectPrimitive = 3;
constexpr int kObjectMesh = 4;

class CWorldObject {
 public:
  CWorldObject() = default;
  virtual ~CWorldObject() = default;
  CWorldObject(const CWorldObject&) = delete;
  CWorldObject& operator=(const CWorldObject&) = delete;

  virtual int SetParam(unsigned long param) {
    m_dwParam = static_cast<uint32_t>(param);
    return 0;
  }
  virtual unsigned long GetParam() { return m_dwParam; }
  virtual int GetVisible() { return 0; }
  // The visual-object manager that lists the object; null when none.
  virtual UvisObj* GetObjManager() { return nullptr; }
  // 1 when the objects manager may delete the object once removed.
  virtual int CanUnload() { return 1; }

  int32_t m_nObjectKind = 0;
  uint32_t m_dwParam = 0;
  // The per-tile list of the manager that holds the object.
  int32_t m_nTileFiling = 0;
  CWorldObject* m_pNext = nullptr;
  CWorldObject* m_pPrev = nullptr;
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
