// The real managers behind the world manager's narrow interfaces: the
// loadable types registry, the visual objects manager and the stand-in for
// the extra-data manager. The adapters own what they wrap, so deleting one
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

// Stands in for the extra-data manager until it exists: owned, never called.
class CWorldExtraData : public IWorldExtraData {};
