// The plug-in's entry points and the process's start-up and shut-down.
// NP_Initialize keeps the browser's function table (every call into the
// browser goes through `browser`), starts the platform layer and the shared
// services: numeric locale "C" (the browser's is saved), the URL disk cache,
// the resources, the script engine, the network interface and proxy
// discovery. NP_Shutdown stops them in the reverse order and restores the
// locale. NP_GetEntryPoints fills the plug-in's table (version 11, thirteen
// functions). The library exports these three and nothing else.
// Threads: the browser's thread only; nothing here locks.
#pragma once

#include <cstdint>

#include "platform/npapi/npapi.h"

class IDQNet;

// The browser's function table; null before NP_Initialize.
extern NPNetscapeFuncs* browser;
// The process's network interface between start-up and shut-down.
extern IDQNet* g_NetInterface;
// The numeric locale found at start-up; empty when nothing is saved.
extern char orig_locale_str[256];

// NPPVpluginScriptableNPObject and the stream type "as file only".
inline constexpr NPPVariable kNPPVpluginScriptableNPObject = 15;
inline constexpr uint16_t kNPAsFileOnly = 4;
// The version the plug-in's table announces, and the lowest browser table
// version that offers the scripting functions.
inline constexpr uint16_t kPluginFuncsVersion = 11;
inline constexpr uint16_t kScriptingBrowserVersion = 14;

extern "C" {
NPError NP_Initialize(NPNetscapeFuncs* browserFuncs);
NPError NP_GetEntryPoints(NPPluginFuncs* pluginFuncs);
NPError NP_Shutdown();
void OnDLStart();
}

NPError NPP_New(NPMIMEType type, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                NPSavedData* saved);
NPError NPP_Destroy(NPP instance, NPSavedData** save);
NPError NPP_SetWindow(NPP instance, NPWindow* window);
NPError NPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
NPError NPP_DestroyStream(NPP instance, NPStream* stream, NPReason reason);
void NPP_StreamAsFile(NPP instance, NPStream* stream, const char* fname);
int32_t NPP_WriteReady(NPP instance, NPStream* stream);
int32_t NPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer);
void NPP_Print(NPP instance, NPPrint* platformPrint);
int16_t NPP_HandleEvent(NPP instance, void* event);
void NPP_URLNotify(NPP instance, const char* url, NPReason reason, void* notifyData);
NPError NPP_GetValue(NPP instance, NPPVariable variable, void* value);
NPError NPP_SetValue(NPP instance, NPNVariable variable, void* value);

NPError NS_PluginInitialize();
void NS_PluginShutdown();
void SetBaseLocale();
void RestoreLocale();

// The browser's allocator (null without a browser table or an entry).
void* NPN_MemAlloc(uint32_t size);
void NPN_MemFree(void* block);
void NPN_InvalidateRect(NPP instance, NPRect* rect);
// A copy of the text in a block of the browser's; null for a null text or
// without an allocator.
char* NPN_StrDup(const char* text);
