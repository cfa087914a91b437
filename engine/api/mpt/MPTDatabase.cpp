#include "engine/api/mpt/MPTDatabase.h"

#include <cstring>
#include <new>

#include "engine/streaming/cachemanager/BlockCacheManager.h"
#include "engine/streaming/dbname/DatabaseName.h"
#include "engine/streaming/diskcache/DiskCacheInit.h"
#include "engine/streaming/mptrender/MPTRender.h"
#include "engine/streaming/net/ComIOUnitNet.h"
#include "engine/streaming/net/MptNetInterface.h"
#include "engine/streaming/netsource/NetUnitSource.h"

int MPTCreateInstance() {
  // A second instance would lose the first with its open database and its
  // threads; one that cannot be made is reported, not answered with 0.
  if (g_pMPTRender == nullptr) g_pMPTRender = new (std::nothrow) CMPTRender();
  return g_pMPTRender != nullptr ? 0 : MPT_ERR_NO_MEMORY;
}

int MPTDeleteInstance() {
  if (g_pMPTRender == nullptr) return MPT_ERR_NO_RENDER;
  delete g_pMPTRender;
  g_pMPTRender = nullptr;
  g_pMPTEngine = nullptr;
  return 0;
}

namespace {
// A server name (PATH@SERVER) streams through the process's network
// interface: once the host has installed one, the network unit reader and
// the manager's network side are made available (both registrations may be
// repeated). Without an interface the open fails as for any unknown source.
void PrepareServerSource(const tDatabaseName& name) {
  if (!name.Streamed()) return;
  if (GetMptNetInterface() == nullptr) return;
  RegisterNetUnitIO();
  if (GetNetSourceProvider() == nullptr) InstallNetUnitSource();
}
}  // namespace

int MPTOpen(const char* path, int blocks, void* callback, int* engineTypes) {
  return MPTOpen(ParseDatabaseName(path), blocks, callback, engineTypes);
}

int MPTOpen(const tDatabaseName& name, int blocks, void*, int* engineTypes) {
  if (g_pMPTRender == nullptr) return MPT_ERR_NO_RENDER;
  PrepareServerSource(name);
  const int rc = g_pMPTRender->Open(name, blocks, engineTypes);
  // A database open before was closed: its engine is no longer live, and
  // the new one has none until MPTInitEngine.
  g_pMPTEngine = nullptr;
  return rc;
}

int MPTGetOpenFailure(tOpenFailure* out) {
  if (out == nullptr) return 0;
  *out = g_pMPTRender != nullptr ? g_pMPTRender->GetOpenFailure() : tOpenFailure();
  return g_pMPTRender != nullptr ? 0 : MPT_ERR_NO_RENDER;
}

int MPTGetOpenName(tDatabaseName* out) {
  if (out == nullptr) return 0;
  *out = g_pMPTRender != nullptr ? g_pMPTRender->GetOpenName() : tDatabaseName();
  return g_pMPTRender != nullptr ? 0 : MPT_ERR_NO_RENDER;
}

int MPTClose() {
  if (g_pMPTRender == nullptr) return MPT_ERR_NO_RENDER;
  const int rc = g_pMPTRender->Close();
  // The closed database's engine stays with the render object until the
  // next InitEngine, but it is no longer the live one.
  if (rc == 0) g_pMPTEngine = nullptr;
  return rc;
}

int MPTInitEngine(int type, int cacheBlocks) {
  if (g_pMPTRender == nullptr) return MPT_ERR_NO_RENDER;
  const int rc = g_pMPTRender->InitEngine(type, cacheBlocks);
  // The engine may have been replaced even when the call failed.
  g_pMPTEngine = g_pMPTRender->GetEngine();
  return rc;
}

int MPTSetNewPosition(const _MPTVIEWPOINT* viewpoint) {
  if (g_pMPTRender == nullptr) return MPT_ERR_NO_RENDER;
  return g_pMPTRender->SetNewPosition(viewpoint);
}

int MPTPause(int on) {
  if (g_pMPTRender == nullptr) return MPT_ERR_NO_RENDER;
  return g_pMPTRender->Pause(on);
}

int MPTCheckDllVersion(double version) {
  if (g_pMPTRender == nullptr) return MPT_ERR_NO_RENDER;
  return g_pMPTRender->CheckDllVersion(version);
}

int MPTUseMPS(char** text, int* length) {
  if (g_pMPTRender == nullptr) return MPT_ERR_NO_RENDER;
  return g_pMPTRender->UseMPS(text, length);
}

int MPTGetGeoCoords(_MPTGEOCOORD* geo) {
  if (g_pMPTRender == nullptr) return MPT_ERR_NO_RENDER;
  return g_pMPTRender->GetGeoCoords(geo);
}

int MPTGetUserTag(int kind, void* type, int* length, char** text) {
  if (g_pMPTRender == nullptr) return MPT_ERR_NO_RENDER;
  return g_pMPTRender->GetUserTag(kind, type, length, text);
}

int MPTSetAbortCB(MPTAbortCallback callback) {
  if (g_pMPTRender == nullptr) return MPT_ERR_NO_RENDER;
  return g_pMPTRender->SetAbortCB(callback);
}

const char* MPTGetErrorString(int code) {
  if (g_pMPTRender == nullptr) return "";
  return CMPTRender::GetErrorString(code);
}

int MPTSetTerrainGM(void* gm) {
  if (g_pMPTRender == nullptr) return MPT_ERR_NO_RENDER;
  g_pMPTRender->SetTerrainGM(gm);
  return 0;
}

int MPTSetNetGuid(const GUID* guid) {
  if (g_pMPTRender == nullptr) return MPT_ERR_NO_RENDER;
  g_pMPTRender->SetNetGuid(guid);
  return 0;
}

int MPTDiskCacheOpen(const char* path, long long size) { return OpenGlobalDiskCache(path, size); }

int MPTDiskCacheClose() {
  CBlockCacheManager* manager = g_pMPTRender != nullptr ? g_pMPTRender->GetManager() : nullptr;
  if (manager != nullptr) manager->DiskCacheClose();
  return 0;
}

int MPTDiskCacheGetLocation(char* out) {
  if (out == nullptr) return 0;
  if (g_GlobalDiskCacheInit.szPath[0] == '\0') {
    const long long size = g_GlobalDiskCacheInit.nSize;
    ResetGlobalDiskCacheInit();
    g_GlobalDiskCacheInit.nSize = size;
  }
  std::memcpy(out, g_GlobalDiskCacheInit.szPath, sizeof g_GlobalDiskCacheInit.szPath);
  return 0;
}

int MPTDllBeforeUnload() { return WaitForCloseNetThread(); }
