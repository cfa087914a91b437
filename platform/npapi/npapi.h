// The browser plug-in interface's window records, as the browser hands them
// to the plug-in: the drawing port with its offsets, and the window that
// places the plug-in area in that port. The host fills them; the plug-in
// keeps a copy. Browser's thread only.
#pragma once

#include <cstdint>

#include "platform/carbon/QuickDraw.h"

// The browser's drawing port and where the plug-in sits in it: the plug-in's
// top-left corner lies at (-portx, -porty) of the port's own coordinates, so
// making (portx, porty) the port's origin puts that corner at local (0, 0).
struct NP_Port {
  CGrafPtr port = nullptr;
  int32_t portx = 0;
  int32_t porty = 0;
};

// A rectangle in port coordinates, 16-bit unsigned as the interface has it.
struct NPRect {
  uint16_t top = 0;
  uint16_t left = 0;
  uint16_t bottom = 0;
  uint16_t right = 0;
};

enum NPWindowType {
  NPWindowTypeWindow = 1,
  NPWindowTypeDrawable = 2,
};

// The plug-in area: its port, its position and size in the port, and the
// part of it that is visible (the clip rectangle, in port coordinates).
struct NPWindow {
  NP_Port* window = nullptr;
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  NPRect clipRect;
  NPWindowType type = NPWindowTypeWindow;
};

// ---- Instances, script objects and the browser's function tables ----

using NPError = int16_t;
using NPBool = unsigned char;
using NPReason = int16_t;
using NPMIMEType = char*;

inline constexpr NPError NPERR_NO_ERROR = 0;
inline constexpr NPError NPERR_GENERIC_ERROR = 1;
inline constexpr NPError NPERR_INVALID_INSTANCE_ERROR = 2;
inline constexpr NPError NPERR_INVALID_FUNCTABLE_ERROR = 3;
inline constexpr NPError NPERR_MODULE_LOAD_FAILED_ERROR = 4;
inline constexpr NPError NPERR_OUT_OF_MEMORY_ERROR = 5;
inline constexpr NPError NPERR_INVALID_PLUGIN_ERROR = 6;
inline constexpr NPError NPERR_INVALID_PLUGIN_DIR_ERROR = 7;
inline constexpr NPError NPERR_INCOMPATIBLE_VERSION_ERROR = 8;
inline constexpr NPError NPERR_INVALID_PARAM = 9;
inline constexpr NPError NPERR_INVALID_URL = 10;
inline constexpr NPError NPERR_FILE_NOT_FOUND = 11;
inline constexpr NPError NPERR_NO_DATA = 12;
inline constexpr NPError NPERR_STREAM_NOT_SEEKABLE = 13;

inline constexpr int NP_VERSION_MAJOR = 0;
inline constexpr int NP_VERSION_MINOR = 19;
inline constexpr int NP_EMBED = 1;
inline constexpr int NP_FULL = 2;

// The browser's record of one plug-in instance: the plug-in's data and the
// browser's own.
struct NPP_t {
  void* pdata = nullptr;
  void* ndata = nullptr;
};
using NPP = NPP_t*;

// A script identifier: an interned name or number.
using NPIdentifier = void*;

struct NPString {
  const char* UTF8Characters = nullptr;
  uint32_t UTF8Length = 0;
};

struct NPObject;

enum NPVariantType {
  NPVariantType_Void,
  NPVariantType_Null,
  NPVariantType_Bool,
  NPVariantType_Int32,
  NPVariantType_Double,
  NPVariantType_String,
  NPVariantType_Object,
};

struct NPVariant {
  NPVariantType type = NPVariantType_Void;
  union {
    bool boolValue;
    int32_t intValue;
    double doubleValue;
    NPString stringValue;
    NPObject* objectValue;
  } value{};
};

using NPAllocateFunctionPtr = NPObject* (*)(NPP, struct NPClass*);
using NPDeallocateFunctionPtr = void (*)(NPObject*);
using NPInvalidateFunctionPtr = void (*)(NPObject*);
using NPHasMethodFunctionPtr = bool (*)(NPObject*, NPIdentifier);
using NPInvokeFunctionPtr = bool (*)(NPObject*, NPIdentifier, const NPVariant*, uint32_t, NPVariant*);
using NPInvokeDefaultFunctionPtr = bool (*)(NPObject*, const NPVariant*, uint32_t, NPVariant*);
using NPHasPropertyFunctionPtr = bool (*)(NPObject*, NPIdentifier);
using NPGetPropertyFunctionPtr = bool (*)(NPObject*, NPIdentifier, NPVariant*);
using NPSetPropertyFunctionPtr = bool (*)(NPObject*, NPIdentifier, const NPVariant*);
using NPRemovePropertyFunctionPtr = bool (*)(NPObject*, NPIdentifier);

inline constexpr uint32_t NP_CLASS_STRUCT_VERSION = 1;

// A script object's class (version 1: no enumeration, no construction).
struct NPClass {
  uint32_t structVersion = NP_CLASS_STRUCT_VERSION;
  NPAllocateFunctionPtr allocate = nullptr;
  NPDeallocateFunctionPtr deallocate = nullptr;
  NPInvalidateFunctionPtr invalidate = nullptr;
  NPHasMethodFunctionPtr hasMethod = nullptr;
  NPInvokeFunctionPtr invoke = nullptr;
  NPInvokeDefaultFunctionPtr invokeDefault = nullptr;
  NPHasPropertyFunctionPtr hasProperty = nullptr;
  NPGetPropertyFunctionPtr getProperty = nullptr;
  NPSetPropertyFunctionPtr setProperty = nullptr;
  NPRemovePropertyFunctionPtr removeProperty = nullptr;
};

struct NPObject {
  NPClass* _class = nullptr;
  uint32_t referenceCount = 0;
};

struct NPStream;
struct NPByteRange;
struct NPSavedData;
struct NPPrint;
struct NPEvent;
struct NPRegion;
using NPNVariable = int;
using NPPVariable = int;

// The browser's functions as the plug-in calls them: the size and version,
// then 40 entries in this order.
struct NPNetscapeFuncs {
  uint16_t size = 0;
  uint16_t version = 0;
  NPError (*geturl)(NPP, const char* url, const char* window) = nullptr;
  NPError (*posturl)(NPP, const char* url, const char* window, uint32_t len, const char* buf, NPBool file) = nullptr;
  NPError (*requestread)(NPStream*, NPByteRange*) = nullptr;
  NPError (*newstream)(NPP, NPMIMEType, const char* window, NPStream**) = nullptr;
  int32_t (*write)(NPP, NPStream*, int32_t len, void* buffer) = nullptr;
  NPError (*destroystream)(NPP, NPStream*, NPReason) = nullptr;
  void (*status)(NPP, const char* message) = nullptr;
  const char* (*uagent)(NPP) = nullptr;
  void* (*memalloc)(uint32_t size) = nullptr;
  void (*memfree)(void* ptr) = nullptr;
  uint32_t (*memflush)(uint32_t size) = nullptr;
  void (*reloadplugins)(NPBool reloadPages) = nullptr;
  void* (*getJavaEnv)() = nullptr;
  void* (*getJavaPeer)(NPP) = nullptr;
  NPError (*geturlnotify)(NPP, const char* url, const char* window, void* notifyData) = nullptr;
  NPError (*posturlnotify)(NPP, const char* url, const char* window, uint32_t len, const char* buf, NPBool file,
                           void* notifyData) = nullptr;
  NPError (*getvalue)(NPP, NPNVariable, void* value) = nullptr;
  NPError (*setvalue)(NPP, NPPVariable, void* value) = nullptr;
  void (*invalidaterect)(NPP, NPRect*) = nullptr;
  void (*invalidateregion)(NPP, NPRegion*) = nullptr;
  void (*forceredraw)(NPP) = nullptr;
  NPIdentifier (*getstringidentifier)(const char* name) = nullptr;
  void (*getstringidentifiers)(const char** names, int32_t count, NPIdentifier* identifiers) = nullptr;
  NPIdentifier (*getintidentifier)(int32_t value) = nullptr;
  bool (*identifierisstring)(NPIdentifier) = nullptr;
  char* (*utf8fromidentifier)(NPIdentifier) = nullptr;
  int32_t (*intfromidentifier)(NPIdentifier) = nullptr;
  NPObject* (*createobject)(NPP, NPClass*) = nullptr;
  NPObject* (*retainobject)(NPObject*) = nullptr;
  void (*releaseobject)(NPObject*) = nullptr;
  bool (*invoke)(NPP, NPObject*, NPIdentifier method, const NPVariant* args, uint32_t count, NPVariant* result) =
      nullptr;
  bool (*invokeDefault)(NPP, NPObject*, const NPVariant* args, uint32_t count, NPVariant* result) = nullptr;
  bool (*evaluate)(NPP, NPObject*, NPString* script, NPVariant* result) = nullptr;
  bool (*getproperty)(NPP, NPObject*, NPIdentifier, NPVariant* result) = nullptr;
  bool (*setproperty)(NPP, NPObject*, NPIdentifier, const NPVariant* value) = nullptr;
  bool (*removeproperty)(NPP, NPObject*, NPIdentifier) = nullptr;
  bool (*hasproperty)(NPP, NPObject*, NPIdentifier) = nullptr;
  bool (*hasmethod)(NPP, NPObject*, NPIdentifier) = nullptr;
  void (*releasevariantvalue)(NPVariant*) = nullptr;
  void (*setexception)(NPObject*, const char* message) = nullptr;
};

// The plug-in's functions as the browser calls them.
struct NPPluginFuncs {
  uint16_t size = 0;
  uint16_t version = 0;
  NPError (*newp)(NPMIMEType, NPP, uint16_t mode, int16_t argc, char* argn[], char* argv[], NPSavedData*) = nullptr;
  NPError (*destroy)(NPP, NPSavedData**) = nullptr;
  NPError (*setwindow)(NPP, NPWindow*) = nullptr;
  NPError (*newstream)(NPP, NPMIMEType, NPStream*, NPBool seekable, uint16_t* stype) = nullptr;
  NPError (*destroystream)(NPP, NPStream*, NPReason) = nullptr;
  void (*asfile)(NPP, NPStream*, const char* fname) = nullptr;
  int32_t (*writeready)(NPP, NPStream*) = nullptr;
  int32_t (*write)(NPP, NPStream*, int32_t offset, int32_t len, void* buffer) = nullptr;
  void (*print)(NPP, NPPrint*) = nullptr;
  int16_t (*event)(NPP, void* event) = nullptr;
  void (*urlnotify)(NPP, const char* url, NPReason, void* notifyData) = nullptr;
  void* javaClass = nullptr;
  NPError (*getvalue)(NPP, NPPVariable, void* value) = nullptr;
  NPError (*setvalue)(NPP, NPNVariable, void* value) = nullptr;
};
