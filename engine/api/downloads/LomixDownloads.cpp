/*
 * Makes the download pool only when g_Inet3DPool is empty, setting its error reporter before
 * publishing it; deletion clears the pointer first.
 */
#include "engine/api/downloads/LomixDownloads.h"

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/streaming/download/Inet3DPool.h"

int LomixCreateDownloadPool() {
  if (g_Inet3DPool) return 1;
  auto* pool = new CInet3DPool;
  pool->SetErrorReporter(&SetLomixD3DError);
  g_Inet3DPool = pool;
  return 0;
}

int LomixDeleteDownloadPool() {
  CInet3DPool* pool = g_Inet3DPool;
  g_Inet3DPool = nullptr;
  delete pool;
  return 0;
}
