// The page's scripting object: the NPAPI class of nsPluginInstance, with one
// property ("DisplayErrorMessages") and 25 methods dispatched by identifier
// and exact argument count. A call with a known name and another count does
// nothing (void result, false). Arguments are converted with BVNPVariant;
// the methods with outputs give the page a double, an integer, a string in a
// block of the browser's, or a new value object.
//
// Only an instance that holds the process's live application answers: on any
// other instance (a refused second embed, one without a window yet) every
// method fails and "DisplayErrorMessages" reads false, so nothing reaches the
// other view.
// Threads: the browser's thread only.
#pragma once

#include "platform/npapi/npapi.h"

class nsPluginInstance;

extern NPClass ovobjectFunctionPtrs;
NPClass* getPlgOvObjectClass();

// The 25 method names, in the order of the dispatch table.
inline constexpr int kOvObjectMethodCount = 25;
extern const char* const ovobjectMethodIdentifierNames[kOvObjectMethodCount];

// Fetches the property and method identifiers from the browser, once.
void initializeIdentifiers();
// Forgets them (a later browser is asked again).
void ResetOvObjectIdentifiers();

// A new instance through the browser's createobject (null without one); 0.
int NS_NewPlugin(nsPluginInstance** out, NPP npp);

NPObject* ovobjectAllocate(NPP npp, NPClass* npClass);
void ovobjectDeallocate(NPObject* object);
void ovobjectInvalidate(NPObject* object);
bool ovobjectHasMethod(NPObject* object, NPIdentifier name);
bool ovobjectInvoke(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t count, NPVariant* result);
bool ovobjectInvokeDefault(NPObject* object, const NPVariant* args, uint32_t count, NPVariant* result);
bool ovobjectHasProperty(NPObject* object, NPIdentifier name);
bool ovobjectGetProperty(NPObject* object, NPIdentifier name, NPVariant* result);
bool ovobjectSetProperty(NPObject* object, NPIdentifier name, const NPVariant* value);
