// CWorldManager: the engine's owner of its managers (the loadable types
// registry, the visual objects, the extra data, and the graphics manager held
// in g_pGraphicsManager). Once a frame UpdateInetLoadables moves the download
// pool's requests into work, nearest loadable first, and hands finished
// downloads to their loadables. A model package is unpacked on the way, on
// the package unpacker's thread: its loadable gets the files on a later
// frame, and the frames go on meanwhile.
//
// The managers are reached through the narrow interfaces below, which the
// real registry, objects manager and extra-data manager implement (or adapt
// to): the world manager only asks for the closest loadable, reloads a
// loadable, and owns the three.
//
// Threads: the browser's thread only. The pool's queues lock themselves; the
// download threads fill the done queue meanwhile, and the unpacker's thread
// unpacks packages (stopped and waited for by the destructor; a loadable
// deleted meanwhile is withdrawn from it through the pool's withdrawal
// listener).
#pragma once

#include "engine/core/lomix/LomixResultCodes.h"

#include <memory>
#include <string>

#include "engine/world/PackageUnpacker.h"

class CLomixLoadable;
class CInet3DPool;
class CQueueItem;
class CGraphicsManager;
struct _LomixInit;

// The visual objects as the world manager uses them.
class IWorldObjects {
 public:
  virtual ~IWorldObjects() = default;
  // The queued loadable closest to the camera, searched from the distance
  // given (GetClosestObj); null when there is none.
  virtual CLomixLoadable* GetClosestObj(double distance) = 0;
};

// The loadable types registry as the world manager uses it.
class IWorldTypes {
 public:
  virtual ~IWorldTypes() = default;
  // Reloads the loadable and what depends on it: 0, LOMIX_WARN_RETRY_LATER, or an error.
  virtual int Refresh(CLomixLoadable* loadable) = 0;
};

class CExtraDataManager;

// The extra-data manager: owned; the engine's extra-data callbacks reach it
// through Get.
class IWorldExtraData {
 public:
  virtual ~IWorldExtraData() = default;
  // The manager (null for a stand-in that has none).
  virtual CExtraDataManager* Get() const { return nullptr; }
};

class CWorldManager {
 public:
  // The most items the work queue holds before it is fed.
  static constexpr int kWorkQueueFeedLimit = 3;

  CWorldManager() = default;
  // Deletes the types, objects and extra-data managers in that order, then
  // the graphics manager as DeleteGraphicManager does.
  ~CWorldManager();
  CWorldManager(const CWorldManager&) = delete;
  CWorldManager& operator=(const CWorldManager&) = delete;

  // The graphics manager's maker; NewGraphicsManager unless a test sets one.
  typedef CGraphicsManager* (*tGraphicsFactory)(int);

  // Installs the sky's maker, creates the types registry with the makers of
  // every kind, the objects and extra-data managers, in that order, then
  // returns CreateGraphicManager's result.
  int Init(void* window, int type, _LomixInit* init);
  // Replaces g_pGraphicsManager with a new one initialised from the record
  // (filled from the window first, when one is given); 0 or the manager's
  // Initialize error, unchanged.
  int CreateGraphicManager(void* window, int type, _LomixInit* init);
  // When set, CreateGraphicManager deletes an existing graphics manager.
  void SetDeleteGraphics(int value) { m_bDeleteGraphics = value; }
  void SetGraphicsFactory(tGraphicsFactory factory) { m_graphicsFactory = factory; }
  // Takes the three managers (any may be null), replacing none that is set.
  void SetManagers(IWorldTypes* types, IWorldObjects* objects, IWorldExtraData* extraData);
  // The objects manager as the world manager holds it (null before Init).
  IWorldObjects* GetObjects() const { return m_pObjects; }
  // The types registry as the world manager holds it (null before Init).
  IWorldTypes* GetTypes() const { return m_pTypes; }
  // The extra-data manager as the world manager holds it (null before Init).
  IWorldExtraData* GetExtraData() const { return m_pExtraData; }
  // Deletes g_pGraphicsManager; on 0 the global becomes null. Its result.
  int DeleteGraphicManager();
  // The per-frame step over g_Inet3DPool; 0.
  int UpdateInetLoadables();
  // Packages being unpacked, unpacked and not yet handed over, or whose
  // folders are still to be deleted.
  int PendingPackages();

 private:
  void FeedWork(CInet3DPool* pool);
  // Finishes one done item, or hands a package to the unpacker; false when
  // the step ends for this frame.
  bool FinishItem(CInet3DPool* pool, CQueueItem* item, const std::string& pid);
  // Hands an unpacked package (or the one whose reload asked for later) to
  // its loadable; false when the step ends for this frame.
  bool HandOverUnpacked(CInet3DPool* pool);
  enum { kEnd = 0, kGoOn = 1, kRetry = 2 };
  // Gives the loadable its path and reloads it, then reports and deletes the
  // item: kGoOn (a cache check), kEnd, or kRetry (the item is kept). The
  // report goes to the graphics manager's loading-completed callback.
  int Complete(CQueueItem* item, const std::string& folder, const char* name, int result);
  // The unpack of a package into the private temporary folder; null when
  // there is none (the package is then refused).
  std::unique_ptr<CPackageUnpacker::tJob> MakeUnpackJob(CQueueItem* item, const std::string& full, const char* cacheName,
                                                        const std::string& pid);
  bool IsPackage(const std::string& full, const char* cacheName);
  static void OnWithdrawal(void* context, void* object);

  void FillFromWindow(void* window, int type, _LomixInit* init);
  static void ApplyFlags(CGraphicsManager* manager, unsigned int flags);

  tGraphicsFactory m_graphicsFactory = nullptr;
  IWorldTypes* m_pTypes = nullptr;
  IWorldObjects* m_pObjects = nullptr;
  IWorldExtraData* m_pExtraData = nullptr;
  int m_bDeleteGraphics = 0;
  CPackageUnpacker m_unpacker;
  // The pool whose withdrawals the unpacker hears.
  CInet3DPool* m_pListenedPool = nullptr;
};
