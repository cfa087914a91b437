/*
 * Builds and copies download requests, whose texts sit in fixed arrays inside the item, so a copy
 * shares only the loadable pointer with its source.
 */
#include "engine/streaming/download/QueueItem.h"
#include "wximpl/util/CopyText.h"

#include <cstdio>
#include <cstring>

CQueueItem::CQueueItem() : m_pLoadable(nullptr), m_nKind(OBJECT_WITHDRAWN), m_nResult(-1) {
  m_szFile[0] = 0;
  m_szFolderUrl[0] = 0;
}

CQueueItem::CQueueItem(const char* folderUrl, const char* file, CLomixLoadable* loadable, int kind)
    : m_pLoadable(loadable), m_nKind(kind), m_nResult(-1) {
  CopyText(m_szFile, sizeof m_szFile, file);
  CopyText(m_szFolderUrl, sizeof m_szFolderUrl, folderUrl);
}

// Written by hand because the atomic kind has no copy constructor; a new field must be added here
// and in the assignment, or copying pops lose it.
CQueueItem::CQueueItem(const CQueueItem& other) : m_nKind(other.m_nKind.load()) {
  std::memcpy(m_szFile, other.m_szFile, sizeof m_szFile);
  std::memcpy(m_szFolderUrl, other.m_szFolderUrl, sizeof m_szFolderUrl);
  m_pLoadable = other.m_pLoadable;
  m_nResult = other.m_nResult;
  m_nDownloadResult = other.m_nDownloadResult;
  m_DownloadError = other.m_DownloadError;
  m_LocalPath = other.m_LocalPath;
}

CQueueItem& CQueueItem::operator=(const CQueueItem& other) {
  // Keeps memcpy from running on overlapping memory when an item is assigned to itself.
  if (this != &other) {
    std::memcpy(m_szFile, other.m_szFile, sizeof m_szFile);
    std::memcpy(m_szFolderUrl, other.m_szFolderUrl, sizeof m_szFolderUrl);
    m_pLoadable = other.m_pLoadable;
    m_nKind.store(other.m_nKind.load());
    m_nResult = other.m_nResult;
    m_nDownloadResult = other.m_nDownloadResult;
    m_DownloadError = other.m_DownloadError;
    m_LocalPath = other.m_LocalPath;
  }
  return *this;
}
