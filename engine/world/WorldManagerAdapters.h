// The real managers behind the world manager's narrow interfaces: the
// loadable types registry, the visual objects manager and the extra-data
// manager. The adapters own what they wrap, so deleting one
// deletes its manager; the registry and the objects manager stay free of the
// world manager's interfaces.
//
// Threads: the browser's thread only, as the world manager.
#pragma once

#include "engine/world/WorldManager.h"

class CLomixTypesManager;
class CLomixObjectsManager;

// The loadable types registry as IWorldTypes.
class CWorldTypes : public IWorldTypes {
 public:
  explicit CWorldTypes(CLomixTypesManager* types) : m_pTypes(types) {}
  // Tells the objects manager that used the registry to forget it, then
  // deletes the registry.
  ~CWorldTypes() override;
  CWorldTypes(const CWorldTypes&) = delete;
  CWorldTypes& operator=(const CWorldTypes&) = delete;

  int Refresh(CLomixLoadable* loadable) override;
  // The objects manager that holds the registry (it may outlive it).
  void SetUser(CLomixObjectsManager* objects) { m_pUser = objects; }
  CLomixTypesManager* Get() const { return m_pTypes; }

 private:
  CLomixTypesManager* m_pTypes;
  CLomixObjectsManager* m_pUser = nullptr;
};

// The visual objects manager as IWorldObjects.
class CWorldObjects : public IWorldObjects {
 public:
  explicit CWorldObjects(CLomixObjectsManager* objects) : m_pObjects(objects) {}
  ~CWorldObjects() override;
  CWorldObjects(const CWorldObjects&) = delete;
  CWorldObjects& operator=(const CWorldObjects&) = delete;

  CLomixLoadable* GetClosestObj(double distance) override;
  CLomixObjectsManager* Get() const { return m_pObjects; }

 private:
  CLomixObjectsManager* m_pObjects;
};

// The extra-data manager as IWorldExtraData: made with the objects manager
// whose terrain-drawn primitives it has painted (looked up without making
// them), and the process's extra-data manager while it lives.
class CWorldExtraData : public IWorldExtraData {
 public:
  explicit CWorldExtraData(CLomixObjectsManager* objects = nullptr);
  // Deletes the manager (it clears its block tree and layers).
  ~CWorldExtraData() override;
  CWorldExtraData(const CWorldExtraData&) = delete;
  CWorldExtraData& operator=(const CWorldExtraData&) = delete;

  CExtraDataManager* Get() const override { return m_pManager; }

 private:
  CExtraDataManager* m_pManager;
};

class CExtraDataManager;
class CLomixObjectsManager;
// Has the extra-data manager paint and pick the objects manager's buildings
// in a terrain drawing mode (visual type 10), looked up without making them.
void InstallTerrainBuildings(CExtraDataManager* extraData, CLomixObjectsManager* objects);
