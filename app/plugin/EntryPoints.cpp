#include "app/plugin/EntryPoints.h"

#include <clocale>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "app/base/services/AppServices.h"
#include "app/base/shared/Download.h"
#include "app/net/CurlDQNet.h"
#include "app/net/DQProxy.h"
#include "app/plugin/PluginInstance.h"
#include "app/plugin/ScriptableObject.h"
#include "app/plugin/ValueObjects.h"
#include "engine/streaming/urlcache/UrlCache.h"
#include "engine/streaming/urlcache/UrlFileTimes.h"
#include "jse/JSE.h"
#include "platform/log/Log.h"
#include "wximpl/file/Folders.h"
#include "wximpl/resource/Resource.h"
#include "wximpl/util/LayerInit.h"

NPNetscapeFuncs* browser = nullptr;
IDQNet* g_NetInterface = nullptr;
char orig_locale_str[256] = "";

namespace {

// The URL disk cache's limit: 80 MiB.
constexpr int64_t kUrlCacheBytes = 0x5000000;

nsPluginInstance* Instance(NPP npp) { return npp ? static_cast<nsPluginInstance*>(npp->pdata) : nullptr; }

}  // namespace

// ---- The browser's functions ----

void* NPN_MemAlloc(uint32_t size) { return browser && browser->memalloc ? browser->memalloc(size) : nullptr; }

void NPN_MemFree(void* block) {
  if (block && browser && browser->memfree) browser->memfree(block);
}

void NPN_InvalidateRect(NPP instance, NPRect* rect) {
  if (browser && browser->invalidaterect) browser->invalidaterect(instance, rect);
}

char* NPN_StrDup(const char* text) {
  if (!text) return nullptr;
  const size_t length = std::strlen(text);
  if (length >= UINT32_MAX) return nullptr;
  char* copy = static_cast<char*>(NPN_MemAlloc(static_cast<uint32_t>(length + 1)));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

namespace {

// The application's texts for the page come from the browser's allocator.
void* PageTextAlloc(std::size_t size) {
  return size < UINT32_MAX ? NPN_MemAlloc(static_cast<uint32_t>(size)) : nullptr;
}

}  // namespace

// ---- Locale ----

void SetBaseLocale() {
  if (!orig_locale_str[0]) {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    if (current) std::snprintf(orig_locale_str, sizeof orig_locale_str, "%s", current);
  }
  std::setlocale(LC_NUMERIC, "C");
}

void RestoreLocale() {
  if (orig_locale_str[0]) std::setlocale(LC_NUMERIC, orig_locale_str);
  orig_locale_str[0] = '\0';
}

// ---- Process start-up and shut-down ----

NPError NS_PluginInitialize() {
  SetBaseLocale();
  char cache[1024] = "";
  GetCacheDataPath(sizeof cache, cache);
  BVInitCache(cache, kUrlCacheBytes, 0);
  // Downloads too large for the URL cache that ended viewers left.
  OvSweepDownloadFolders();
  InitResource();
  JSE::Init();
  // A second start-up without a shut-down keeps the network interface it
  // has: a new one would leave the first, with its threads, to nobody.
  if (!g_NetInterface) {
    // Every transfer ends within the time limit the environment may set; a
    // reply announcing more than any download may bring is refused before
    // its body comes. A file too large for the URL disk cache still comes,
    // into a folder of its own.
    DQNetTimings timings = DQNetTimingsFromEnvironment();
    timings.maxBodyBytes = UrlFileTimes().downloadMaxBytes;
    g_NetInterface = DQNetCurlInstanceCreate(timings);
  }
  DQProxy::Init(g_NetInterface);
  return NPERR_NO_ERROR;
}

void NS_PluginShutdown() {
  DQNetCurlInstanceDelete(g_NetInterface);
  g_NetInterface = nullptr;
  DQProxy::UnInit();
  JSE::Shut();
  BVUninitCache();
  OvRemoveDownloadFolder();
  UninitResource();
  RestoreLocale();
}

// No old entry point main with its transition vectors: its stubs are PowerPC
// instructions, which this platform cannot run, and browsers here load the
// plug-in through NP_Initialize and NP_GetEntryPoints.
extern "C" {

NPError NP_Initialize(NPNetscapeFuncs* browserFuncs) {
  browser = browserFuncs;
  InstallPageTextAllocator(&PageTextAlloc);
  WxImplInitialize();
  return NS_PluginInitialize();
}

NPError NP_GetEntryPoints(NPPluginFuncs* pluginFuncs) {
  // No table to fill is the browser's error, not a crash.
  if (!pluginFuncs) return NPERR_INVALID_FUNCTABLE_ERROR;
  pluginFuncs->version = kPluginFuncsVersion;
  pluginFuncs->size = sizeof(NPPluginFuncs);
  pluginFuncs->newp = &NPP_New;
  pluginFuncs->destroy = &NPP_Destroy;
  pluginFuncs->setwindow = &NPP_SetWindow;
  pluginFuncs->newstream = &NPP_NewStream;
  pluginFuncs->destroystream = &NPP_DestroyStream;
  pluginFuncs->asfile = &NPP_StreamAsFile;
  pluginFuncs->writeready = &NPP_WriteReady;
  pluginFuncs->write = &NPP_Write;
  pluginFuncs->print = &NPP_Print;
  pluginFuncs->event = &NPP_HandleEvent;
  pluginFuncs->urlnotify = &NPP_URLNotify;
  pluginFuncs->getvalue = &NPP_GetValue;
  pluginFuncs->setvalue = &NPP_SetValue;
  return NPERR_NO_ERROR;
}

NPError NP_Shutdown() {
  NS_PluginShutdown();
  // The identifiers belong to the browser that made them.
  ResetOvObjectIdentifiers();
  ResetValueObjectIdentifiers();
  WxImplUninitialize();
  InstallPageTextAllocator(nullptr);
  return NPERR_NO_ERROR;
}

void OnDLStart() {}

}  // extern "C"

// ---- Instances ----

NPError NPP_New(NPMIMEType, NPP instance, uint16_t, int16_t, char*[], char*[], NPSavedData*) {
  // Only a browser that offers the scripting functions gets an instance.
  if (!instance || !browser || browser->version < kScriptingBrowserVersion) return NPERR_NO_ERROR;
  nsPluginInstance* plugin = nullptr;
  NS_NewPlugin(&plugin, instance);
  instance->pdata = plugin;
  return NPERR_NO_ERROR;
}

NPError NPP_Destroy(NPP instance, NPSavedData**) {
  nsPluginInstance* plugin = Instance(instance);
  if (!plugin) return NPERR_NO_ERROR;
  plugin->shut();
  // The destroyed instance lets go of the page's event object now, not when
  // its last reference goes: a page object that holds the instance (the
  // page's scripting object itself given as the event site, or one that
  // keeps it) would otherwise keep both alive for ever.
  plugin->DropEventSite();
  instance->pdata = nullptr;
  if (browser && browser->releaseobject) browser->releaseobject(plugin);
  return NPERR_NO_ERROR;
}

NPError NPP_SetWindow(NPP instance, NPWindow* window) {
  nsPluginInstance* plugin = Instance(instance);
  if (!plugin) return NPERR_NO_ERROR;
  if (!plugin->isInitialized()) {
    if (!window) return NPERR_NO_ERROR;
    // A refused embed (another view lives) reports the error; it is
    // initialised by a later window once that view is gone.
    if (plugin->init(window) < 0) return NPERR_GENERIC_ERROR;
  }
  plugin->SetWindow(window);
  return NPERR_NO_ERROR;
}

NPError NPP_NewStream(NPP, NPMIMEType, NPStream*, NPBool, uint16_t* stype) {
  if (stype) *stype = kNPAsFileOnly;
  return NPERR_NO_ERROR;
}

NPError NPP_DestroyStream(NPP instance, NPStream*, NPReason) {
  if (nsPluginInstance* plugin = Instance(instance)) plugin->shut();
  return NPERR_NO_ERROR;
}

void NPP_StreamAsFile(NPP, NPStream*, const char*) {}
int32_t NPP_WriteReady(NPP, NPStream*) { return 0; }
int32_t NPP_Write(NPP, NPStream*, int32_t, int32_t, void*) { return 0; }
void NPP_Print(NPP, NPPrint*) {}

int16_t NPP_HandleEvent(NPP instance, void* event) {
  nsPluginInstance* plugin = Instance(instance);
  return plugin ? plugin->HandleEvent(static_cast<EventRecord*>(event)) : 0;
}

void NPP_URLNotify(NPP, const char*, NPReason, void*) {}

NPError NPP_GetValue(NPP instance, NPPVariable variable, void* value) {
  if (variable != kNPPVpluginScriptableNPObject) return NPERR_GENERIC_ERROR;
  nsPluginInstance* plugin = Instance(instance);
  if (!value) return NPERR_GENERIC_ERROR;
  // The browser receives its own reference.
  if (plugin && browser && browser->retainobject) browser->retainobject(plugin);
  *static_cast<NPObject**>(value) = plugin;
  return NPERR_NO_ERROR;
}

NPError NPP_SetValue(NPP, NPNVariable, void*) { return NPERR_GENERIC_ERROR; }
