#include "engine/world/WorldManager.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/lomix/Lomix.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/streaming/loadable/LomixLoadable.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/GeoTextureImage.h"
#include "engine/models/types/ImageTypeMakers.h"
#include "engine/media/package/ModelPackage.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/world/OpenGLWorld.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/scene/SceneVisuals.h"
#include "engine/streaming/download/Inet3DPool.h"
#include "engine/streaming/download/Queue.h"
#include "engine/streaming/download/QueueItem.h"
#include "engine/streaming/urlcache/HttpNetFile.h"
#include "engine/objects/terrainmod/TerrainGrad.h"
#include "engine/world/LoadableMakers.h"
#include "engine/world/WorldManagerAdapters.h"
#include "wximpl/file/Folders.h"
#include "wximpl/util/Win32Util.h"

namespace {

constexpr double kClosestFrom = 1e39;

// The record's flags the world manager reads.
constexpr unsigned int kFlagFrontClip = 0x10;
constexpr unsigned int kFlagNoSky = 0x20;
constexpr double kFrontClipBase = 12.0;

// The window types whose drawing environment the graphics manager creates,
// and the one drawn through a device context.
constexpr int kWindowTypeDeviceContext = 0x1000;
constexpr int kDeviceContextDepth = 16;

bool IsHandleWindowType(int type) { return type == 2 || type == 8 || type == 16; }

int Bit(unsigned int flags, int bit) { return static_cast<int>((flags >> bit) & 1u); }

}  // namespace

CWorldManager::~CWorldManager() {
  // The unpacker's thread ends first: it never touches the managers, but a
  // loadable deleted below would be withdrawn from it.
  m_unpacker.Stop();
  if (m_pListenedPool && m_pListenedPool == g_Inet3DPool) g_Inet3DPool->SetWithdrawalListener(nullptr, nullptr);
  m_pListenedPool = nullptr;
  if (m_pTypes != nullptr) {
    CTerrainGrad::ResetTableRegistry();
    InstallGeoTextureImages(nullptr);
    InstallLinePatternTypes(nullptr);
  }
  delete m_pTypes;
  delete m_pObjects;
  delete m_pExtraData;
  m_pTypes = nullptr;
  m_pObjects = nullptr;
  m_pExtraData = nullptr;
  DeleteGraphicManager();
}

int CWorldManager::Init(void* window, int type, _LomixInit* init) {
  // Folders that earlier closes left go now, off this thread.
  m_unpacker.SweepLeftovers();
  // The objects manager makes the sky (visual type 1) through this maker.
  InstallSkyVisual();
  // A second start of the engine in one process keeps the managers of the
  // first (SetManagers keeps what it has): new ones made here would be lost.
  if (m_pTypes == nullptr) {
    auto* registry = new CLomixTypesManager;
    InstallLoadableMakers(*registry);
    auto* types = new CWorldTypes(registry);
    auto* objects = new CLomixObjectsManager(types->Get());
    types->SetUser(objects);
    SetManagers(types, new CWorldObjects(objects), new CWorldExtraData(objects));
    InstallPseudoColourTables(*registry);
    InstallGeoTextureImages(registry);
    InstallLinePatternTypes(registry);
  }
  return CreateGraphicManager(window, type, init);
}

int CWorldManager::CreateGraphicManager(void* window, int type, _LomixInit* init) {
  if (m_bDeleteGraphics || g_pGraphicsManager) {
    if (DeleteGraphicsManager(g_pGraphicsManager) == 0) g_pGraphicsManager = nullptr;
  }
  g_pGraphicsManager = m_graphicsFactory ? m_graphicsFactory(0) : NewGraphicsManager(0);
  // The caller's flags are read before a window's record is filled in, which
  // clears them: with a window they still apply.
  const unsigned int f = init->flags;
  if (window) FillFromWindow(window, type, init);
  ApplyFlags(g_pGraphicsManager, f);
  const int result = g_pGraphicsManager->Initialize(init, Bit(f, 0), Bit(f, 1), Bit(f, 6), Bit(f, 8), Bit(f, 9));
  if (result != 0) return result;
  g_pGraphicsManager->InitParam(nullptr);
  LomixInternalCB(kLomixGraphicsInitialised, nullptr);
  return 0;
}

void CWorldManager::FillFromWindow(void* window, int type, _LomixInit* init) {
  if (IsHandleWindowType(type)) {
    void* first = nullptr;
    void* second = nullptr;
    g_pGraphicsManager->CreateGraphicEnvFromHandle(window, 1, &first, &second, nullptr);
    init->handle = first;
    init->secondHandle = second;
    init->reserved = 0;
    init->renderWidth = 0;
    init->renderHeight = 0;
    init->pixelDepth = g_pGraphicsManager->m_TextureDepth;
  } else if (type == kWindowTypeDeviceContext) {
    HWND hwnd = static_cast<HWND>(window);
    RECT client{};
    GetClientRect(hwnd, &client);
    init->handle = GetDC(hwnd);
    init->renderWidth = client.right - client.left;
    init->renderHeight = client.bottom - client.top;
    init->pixelDepth = kDeviceContextDepth;
  }
  init->viewportX = 0;
  init->viewportY = 0;
  init->mode = 0;
  init->flags = 0;
  init->stretchX = 1.0;
  init->stretchY = 1.0;
}

void CWorldManager::ApplyFlags(CGraphicsManager* manager, unsigned int flags) {
  if (flags & kFlagFrontClip) manager->m_FrontClipBase = kFrontClipBase;
  if (flags & kFlagNoSky) manager->m_SkyAllowed = 0;
}

void CWorldManager::SetManagers(IWorldTypes* types, IWorldObjects* objects, IWorldExtraData* extraData) {
  if (types && !m_pTypes) m_pTypes = types;
  if (objects && !m_pObjects) m_pObjects = objects;
  if (extraData && !m_pExtraData) m_pExtraData = extraData;
}

int CWorldManager::DeleteGraphicManager() {
  const int result = DeleteGraphicsManager(g_pGraphicsManager);
  if (result == 0) g_pGraphicsManager = nullptr;
  return result;
}

int CWorldManager::UpdateInetLoadables() {
  CInet3DPool* pool = g_Inet3DPool;
  if (!pool) return 0;
  if (m_pListenedPool != pool) {
    // A loadable deleted while its package is unpacked is withdrawn there.
    pool->SetWithdrawalListener(&CWorldManager::OnWithdrawal, this);
    m_pListenedPool = pool;
  }
  char pid[16];
  std::snprintf(pid, sizeof pid, "%d", static_cast<int>(GetCurrentProcessId()));
  FeedWork(pool);
  // A package unpacked meanwhile reaches its loadable first: it finished
  // before anything in the done queue was looked at.
  if (!HandOverUnpacked(pool)) return 0;
  while (!pool->DoneQueue().IsEmpty()) {
    CQueueItem* item = nullptr;
    pool->DoneQueue().Pop_front(&item, 0);
    if (!item) break;
    if (!FinishItem(pool, item, pid)) break;
  }
  return 0;
}

void CWorldManager::FeedWork(CInet3DPool* pool) {
  CQueue& requests = pool->RequestQueue();
  while (!requests.IsEmpty() && pool->WorkQueue().GetSize() <= kWorkQueueFeedLimit) {
    CQueueItem* item = nullptr;
    CLomixLoadable* closest = m_pObjects ? m_pObjects->GetClosestObj(kClosestFrom) : nullptr;
    if (closest) {
      // The closest loadable's requests go first; without one, none moves.
      if (!requests.Pop_Object(closest, &item, 0) || !item) break;
    } else {
      requests.Pop_front(&item, 0);
      if (!item) continue;
    }
    if (item->m_pLoadable) item->m_pLoadable->SetLoadState(LOAD_STATE_DOWNLOADING);
    pool->WorkQueue().Push_back(item, 0);
    pool->ExecutePool();
  }
}

bool CWorldManager::IsPackage(const std::string& full, const char* cacheName) {
  if (!IsCompressed(full.c_str())) return false;
  // Models the graphics manager loads on its own threads are read packed.
  const size_t length = std::strlen(cacheName);
  const bool xpName = length > 3 && strncasecmp(cacheName + length - 3, "xp", 2) == 0;
  return !(xpName && g_pGraphicsManager && g_pGraphicsManager->MultiThreadedXLoading() == 1);
}

std::unique_ptr<CPackageUnpacker::tJob> CWorldManager::MakeUnpackJob(CQueueItem* item, const std::string& full,
                                                                   const char* cacheName, const std::string& pid) {
  char temp[FOLDER_PATH_SIZE] = {};
  // Without a private temporary folder there is nowhere to unpack: a
  // relative folder would land in the process's working folder, and be
  // left there.
  if (GetTempPath(sizeof temp, temp) == 0 || temp[0] != '/') return nullptr;
  auto job = std::make_unique<CPackageUnpacker::tJob>();
  job->item = item;
  job->package = full;
  job->folder = std::string(temp) + pid + cacheName;
  std::snprintf(job->name, sizeof job->name, "%s", item->m_szFile);
  return job;
}

bool CWorldManager::HandOverUnpacked(CInet3DPool* pool) {
  std::unique_ptr<CPackageUnpacker::tJob> job = m_unpacker.Take();
  if (!job) return true;
  if (job->result != 0) pool->ReportError(job->result, job->error.c_str());
  const int outcome = Complete(job->item, job->folder, job->name, job->result);
  if (outcome == kRetry) {
    // The same files on the next frame, held by the unpacker so that a
    // withdrawal of the loadable meanwhile finds and drops them.
    m_unpacker.GiveBack(std::move(job));
    return false;
  }
  job->item = nullptr;  // deleted by Complete
  // The unpacked folder goes whether or not the model could be read.
  m_unpacker.Done(job->folder);
  return outcome == kGoOn;
}

void CWorldManager::OnWithdrawal(void* context, void* object) {
  static_cast<CWorldManager*>(context)->m_unpacker.Withdraw(object);
}

int CWorldManager::PendingPackages() { return m_unpacker.Pending(); }

namespace {

// A file too large for the URL cache came into the download pool's private
// folder: its folder and name, as the cache's look-up gives them.
bool LocalFileOf(const CQueueItem* item, char* folder, char* name) {
  const std::string& path = item->m_LocalPath;
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0 || path.size() >= size_t(CHttpNetFile::kNameChars)) return false;
  std::snprintf(folder, CHttpNetFile::kNameChars, "%s", path.substr(0, slash).c_str());
  std::snprintf(name, CHttpNetFile::kNameChars, "%s", path.c_str() + slash + 1);
  return true;
}

}  // namespace

bool CWorldManager::FinishItem(CInet3DPool* pool, CQueueItem* item, const std::string& pid) {
  CLomixLoadable* loadable = item->m_pLoadable;
  char cacheFolder[CHttpNetFile::kNameChars] = {};
  char cacheName[CHttpNetFile::kNameChars] = {};
  std::string folder, name;
  int result = 0;
  if (item->m_nDownloadResult != 0) {
    // The download failed: its thread left the report to this thread. A
    // stale copy in the URL cache is not what was asked for.
    pool->ReportError(item->m_nDownloadResult, item->m_DownloadError.c_str());
    result = item->m_nDownloadResult;
  } else if (LocalFileOf(item, cacheFolder, cacheName) ||
             CheckFileInCache(item->m_szFolderUrl, item->m_szFile, cacheFolder, cacheName)) {
    const std::string full = std::string(cacheFolder) + "/" + cacheName;
    if (IsPackage(full, cacheName)) {
      // Unpacked on the unpacker's thread, not in this frame: a large
      // package held the frames for seconds. Its loadable gets the files
      // on a later frame (HandOverUnpacked); the hand-over goes on.
      if (std::unique_ptr<CPackageUnpacker::tJob> job = MakeUnpackJob(item, full, cacheName, pid)) {
        m_unpacker.Add(std::move(job));
        return true;
      }
      char text[CQueueItem::kFolderUrlChars + CQueueItem::kFileChars + 96];
      std::snprintf(text, sizeof text, "Failed to unpack %s/%s: there is no private temporary folder.",
                    item->m_szFolderUrl, item->m_szFile);
      pool->ReportError(LOMIX_ERR_LOAD_FAILED, text);
      result = LOMIX_ERR_LOAD_FAILED;
    } else {
      folder = cacheFolder;
      name = cacheName;
    }
  } else if (loadable && loadable->GetKind() == LOADABLE_MODEL && std::strstr(item->m_szFile, ".cpt@")) {
    result = item->m_nResult;  // a point-cloud part: a failure without a text
  } else {
    char text[CQueueItem::kFolderUrlChars + CQueueItem::kFileChars + 32];
    std::snprintf(text, sizeof text, "Failed to get file  : %s/%s", item->m_szFolderUrl, item->m_szFile);
    pool->ReportError(LOMIX_ERR_LOAD_FAILED, text);
    result = LOMIX_ERR_LOAD_FAILED;
  }
  const int outcome = Complete(item, folder, name.c_str(), result);
  if (outcome == kRetry) {
    pool->DoneQueue().Push_back(item, 0);  // the same item, on the next frame
    return false;
  }
  return outcome == kGoOn;
}

int CWorldManager::Complete(CQueueItem* item, const std::string& folder, const char* name,
                            int result) {
  CLomixLoadable* loadable = item->m_pLoadable;
  if (result == 0 && loadable) {
    loadable->SetPath(folder.c_str(), name);
    loadable->SetLoadState(LOAD_STATE_READY);
    const int refreshed = m_pTypes ? m_pTypes->Refresh(loadable) : 0;
    if (refreshed == LOMIX_WARN_RETRY_LATER) {
      // Still on its way: a loadable deleted before the retry withdraws its
      // item (a ready one would leave the item naming freed memory).
      loadable->SetLoadState(LOAD_STATE_DOWNLOADING);
      return kRetry;
    }
    result = refreshed;
  }
  const int kind = item->m_nKind.load();
  // The graphics manager keeps the callback the engine interface registered.
  const LomixLoadCompleteCB callback = g_pGraphicsManager != nullptr ? g_pGraphicsManager->m_LoadCompleteCB : nullptr;
  // A failed download is reported for every kind, as its thread reported it
  // before the report moved to this thread.
  const bool report = item->m_nDownloadResult != 0 ? kind != OBJECT_WITHDRAWN
                                                   : kind != OBJECT_WITHDRAWN && kind != OBJECT_CHECK_CACHE;
  if (callback && report) {
    char text[CQueueItem::kFolderUrlChars + CQueueItem::kFileChars + 2];
    if (item->m_szFolderUrl[0])
      std::snprintf(text, sizeof text, "%s/%s", item->m_szFolderUrl, item->m_szFile);
    else
      std::snprintf(text, sizeof text, "%s", item->m_szFile);
    callback(loadable, 0, 0, result, text);
  }
  CQueue::DeleteItem(item);
  return kind == OBJECT_CHECK_CACHE ? kGoOn : kEnd;
}
