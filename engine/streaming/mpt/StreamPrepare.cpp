/*
 * Defines the two name lists with their offsets and hands out one shared record of pointers,
 * through which writes reach these globals directly.
 */
#include "engine/streaming/mpt/StreamPrepare.h"

char g_sNameList[PREPARE_NAME_LIST_SIZE];
int g_nNameListOff = 0;
char g_sNameListAbs[PREPARE_NAME_LIST_SIZE];
int g_nNameListOffAbs = 0;

tPrepareStreamParam* GetPrepareStreamParam() {
  static tPrepareStreamParam param = {g_sNameList, &g_nNameListOff, g_sNameListAbs, &g_nNameListOffAbs};
  return &param;
}

int PrepareStream(char*, void*, int) { return 0; }
