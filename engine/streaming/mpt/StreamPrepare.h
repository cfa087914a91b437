// The stream-preparation buffers of the engine interface: two process-wide
// name lists (relative and absolute names) with their fill offsets. The
// engine interface clears both lists and both offsets before filling them.
#pragma once

constexpr int PREPARE_NAME_LIST_SIZE = 204800;

extern char g_sNameList[PREPARE_NAME_LIST_SIZE];
extern int g_nNameListOff;
extern char g_sNameListAbs[PREPARE_NAME_LIST_SIZE];
extern int g_nNameListOffAbs;

struct tPrepareStreamParam {
  char* pNameList;        // g_sNameList
  int* pNameListOff;      // g_nNameListOff
  char* pNameListAbs;     // g_sNameListAbs
  int* pNameListOffAbs;   // g_nNameListOffAbs
};

// The record of the four buffers above.
tPrepareStreamParam* GetPrepareStreamParam();

// Does nothing and returns 0.
int PrepareStream(char* name, void* data, int length);
