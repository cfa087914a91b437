#include "engine/streaming/mpt/BaseICacheManager.h"

INT_PTR CBaseICacheManager::GetICMParam(int, int) { return 0; }
int CBaseICacheManager::SetICMParam(int, int, void*) { return 1; }
int CBaseICacheManager::GetReadThreadNum() { return 0; }
void CBaseICacheManager::SetReadThreadNum(int) {}
tReadThreadData* CBaseICacheManager::GetReadThreadData(int) { return nullptr; }
int CBaseICacheManager::GetMapListIndexFromId(int, int) { return 0; }
int CBaseICacheManager::GetIdFromMapListIndex(int) { return 0; }
int CBaseICacheManager::DoBase(int, int, int, unsigned char**) { return 0; }
void CBaseICacheManager::SetRenderChannels(const char*) {}
char* CBaseICacheManager::GetRenderChannels() { return nullptr; }
