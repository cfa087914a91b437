/*
 * Turns a page's script calls on the embedded plug-in into calls on its nsPluginInstance.
 * ovobjectAllocate fetches the browser's identifiers for the known names before it builds an
 * instance, and MethodIndex later maps an identifier back to an index shared by the name list, the
 * identifier array and the table of converting lambdas. ovobjectInvoke checks the index, the
 * argument count and the ownership of the application before it runs the entry, so the lambdas
 * read their arguments unchecked. The identifiers are shared by all instances, and until they are
 * fetched the lookups match nothing.
 */
#include "app/plugin/ScriptableObject.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "app/plugin/BVNPVariant.h"
#include "app/plugin/BVOrvandelEvents.h"
#include "app/plugin/EntryPoints.h"
#include "app/plugin/PluginInstance.h"

// The position in this list is the method's index, and kMethods must keep the same order. "Zoom"
// is at index 5, so a call to it runs kMethods[5], which takes 2 arguments; a name inserted in one
// list alone would shift the later names onto the wrong calls.
const char* const ovobjectMethodIdentifierNames[kOvObjectMethodCount] = {
    "SetParam",      "LoadEx",          "Invoke",       "FlyTo",         "MovePosition",    "Zoom",
    "FlyToObject",   "SetSpeed",        "GetPositionEx", "GetRenderRect", "ScreenToWorld",   "SetBgAlpha",
    "GetBgAlpha",    "SetImageryOrder", "GetImageryOrder", "LoadFlyLayer", "FindItem",       "DeleteItem",
    "SetVisibility", "GetLomixObjectID", "setEventSite", "setPosition",   "Load",            "ChangeYawSpeed",
    "SetClipRect"};

namespace {

const char* const kPropertyNames[1] = {"DisplayErrorMessages"};

NPIdentifier ovobjectPropertyIdentifiers[1] = {};
NPIdentifier ovobjectMethodIdentifiers[kOvObjectMethodCount] = {};
bool identifiersInitialized = false;

using Args = const NPVariant*;

// The argument helpers do no bounds check of their own. They rely on ovobjectInvoke having matched
// the count to the table entry first.
int IntArg(Args a, int i) { return static_cast<int>(BVNPVariant(a[i])); }
double DoubleArg(Args a, int i) { return static_cast<double>(BVNPVariant(a[i])); }
bool BoolArg(Args a, int i) { return static_cast<unsigned char>(BVNPVariant(a[i])) != 0; }

// A text argument, kept while the call runs.
class TextArg {
 public:
  // As a temporary in a call's argument list, the object lives until the full expression ends, so
  // the pointer serves the callee during the call and is not for keeping.
  TextArg(Args a, int i) : m_converter(a[i]), m_text(static_cast<char*>(m_converter)) {}
  operator const char*() const { return m_text; }

 private:
  // Declared before m_text because members are initialised in declaration order and m_text is read
  // from the converter.
  BVNPVariant m_converter;
  const char* m_text;
};

// Leaves the result as it is, void, when no object was produced. No reference is added here: the
// one the variant carries is for the receiver to release, as with other NPAPI results.
void SetObject(NPVariant* result, NPObject* object) {
  if (!object) return;
  result->type = NPVariantType_Object;
  result->value.objectValue = object;
}

// One page method: its argument count and the call with converted
// arguments. The result is void unless the call sets it.
struct tMethod {
  int count;
  void (*call)(nsPluginInstance& self, Args a, NPVariant* result);
};


// The lambdas capture nothing, which lets them convert to the plain function pointers of tMethod.
// They drop the instance's status codes, so a call that fails inside the application still counts
// as a completed invocation for the page.
const tMethod kMethods[kOvObjectMethodCount] = {
    {2, [](nsPluginInstance& s, Args a, NPVariant*) { s.SetParam(IntArg(a, 0), TextArg(a, 1)); }},
    {4, [](nsPluginInstance& s, Args a, NPVariant*) { s.LoadEx(TextArg(a, 0), TextArg(a, 1), TextArg(a, 2), BoolArg(a, 3)); }},
    {1, [](nsPluginInstance& s, Args a, NPVariant*) { s.Invoke(IntArg(a, 0)); }},
    {7,
     [](nsPluginInstance& s, Args a, NPVariant*) {
       s.FlyTo(DoubleArg(a, 0), DoubleArg(a, 1), DoubleArg(a, 2), DoubleArg(a, 3), DoubleArg(a, 4), DoubleArg(a, 5), TextArg(a, 6));
     }},
    {9,
     [](nsPluginInstance& s, Args a, NPVariant*) {
       s.MovePosition(DoubleArg(a, 0), DoubleArg(a, 1), DoubleArg(a, 2), DoubleArg(a, 3), DoubleArg(a, 4), DoubleArg(a, 5),
                      DoubleArg(a, 6), DoubleArg(a, 7), IntArg(a, 8));
     }},
    {2, [](nsPluginInstance& s, Args a, NPVariant*) { s.Zoom(DoubleArg(a, 0), IntArg(a, 1)); }},
    {2, [](nsPluginInstance& s, Args a, NPVariant*) { s.FlyToObject(TextArg(a, 0), IntArg(a, 1)); }},
    {1, [](nsPluginInstance& s, Args a, NPVariant*) { s.SetSpeed(DoubleArg(a, 0)); }},
    {1,
     [](nsPluginInstance& s, Args a, NPVariant* r) {
       NPObject* object = nullptr;
       s.GetPositionEx(IntArg(a, 0), &object);
       SetObject(r, object);
     }},
    {0,
     [](nsPluginInstance& s, Args, NPVariant* r) {
       NPObject* object = nullptr;
       s.GetRenderRect(&object);
       SetObject(r, object);
     }},
    {3,
     [](nsPluginInstance& s, Args a, NPVariant* r) {
       NPObject* object = nullptr;
       s.ScreenToWorld(IntArg(a, 0), IntArg(a, 1), IntArg(a, 2), &object);
       SetObject(r, object);
     }},
    {2, [](nsPluginInstance& s, Args a, NPVariant*) { s.SetBgAlpha(IntArg(a, 0), DoubleArg(a, 1)); }},
    {1,
     [](nsPluginInstance& s, Args a, NPVariant* r) {
       double value = 0.0;
       // The type is set whether or not the call succeeded, so a failure reaches the page as the
       // initial 0.0.
       s.GetBgAlpha(IntArg(a, 0), &value);
       r->type = NPVariantType_Double;
       r->value.doubleValue = value;
     }},
    {2, [](nsPluginInstance& s, Args a, NPVariant*) { s.SetImageryOrder(IntArg(a, 0), DoubleArg(a, 1)); }},
    {1,
     [](nsPluginInstance& s, Args a, NPVariant* r) {
       double value = 0.0;
       s.GetImageryOrder(IntArg(a, 0), &value);
       r->type = NPVariantType_Double;
       r->value.doubleValue = value;
     }},
    {2, [](nsPluginInstance& s, Args a, NPVariant*) { s.LoadFlyLayer(TextArg(a, 0), IntArg(a, 1)); }},
    {1,
     [](nsPluginInstance& s, Args a, NPVariant* r) {
       int item = 0;
       // A search that fails gives the page the initial 0, still typed as an integer.
       s.FindItem(TextArg(a, 0), &item);
       r->type = NPVariantType_Int32;
       r->value.intValue = item;
     }},
    {1, [](nsPluginInstance& s, Args a, NPVariant*) { s.DeleteItem(IntArg(a, 0)); }},
    {2, [](nsPluginInstance& s, Args a, NPVariant*) { s.SetVisibility(IntArg(a, 0), BoolArg(a, 1)); }},
    {1,
     [](nsPluginInstance& s, Args a, NPVariant* r) {
       // Without a serial text the page gets the empty string.
       char* serial = nullptr;
       s.GetLomixObjectID(IntArg(a, 0), &serial);
       if (!serial) serial = NPN_StrDup("");
       // If even this copy cannot be had, the result stays void while the invocation still reports
       // success.
       if (!serial) return;
       r->type = NPVariantType_String;
       r->value.stringValue.UTF8Characters = serial;
       r->value.stringValue.UTF8Length = static_cast<uint32_t>(std::strlen(serial));
     }},
    {1,
     [](nsPluginInstance& s, Args a, NPVariant* r) {
       // Only an object can be the page's event object.
       r->type = NPVariantType_Void;
       // Any other argument, null included, returns before SetEventSite and so leaves the present
       // sink in place.
       if (a[0].type != NPVariantType_Object || !a[0].value.objectValue) return;
       // A new sink is made for each call, so passing the same page object twice still replaces
       // the sink, as SetEventSite compares sinks and not page objects.
       s.SetEventSite(new BVOrvandelEvents(browser, s.GetNPP(), a[0].value.objectValue));
     }},
    {6,
     [](nsPluginInstance& s, Args a, NPVariant*) {
       s.SetPosition(DoubleArg(a, 0), DoubleArg(a, 1), DoubleArg(a, 2), DoubleArg(a, 3), DoubleArg(a, 4), DoubleArg(a, 5));
     }},
    {1, [](nsPluginInstance& s, Args a, NPVariant*) { s.Load(a[0]); }},
    {1, [](nsPluginInstance& s, Args a, NPVariant*) { s.changeYawSpeed(DoubleArg(a, 0)); }},
    {4,
     [](nsPluginInstance& s, Args a, NPVariant*) { s.SetClipRect(IntArg(a, 0), IntArg(a, 1), IntArg(a, 2), IntArg(a, 3)); }},
};

// The methods that touch only the instance (the page's clip rectangle, and
// the three that do nothing): they run with or without the application.
bool InstanceOnly(int index) {
  // Matching by name rather than by index keeps this right if the table is reordered. setEventSite
  // is absent because it also hands the sink to the event fan-out, beyond the instance.
  const char* const name = ovobjectMethodIdentifierNames[index];
  for (const char* own : {"setPosition", "Load", "ChangeYawSpeed", "SetClipRect"})
    if (std::strcmp(name, own) == 0) return true;
  return false;
}

// Comparing pointers is enough, since the browser gives the same identifier for the same string.
// The flag is checked first because after a reset the array still holds the old browser's values.
int MethodIndex(NPIdentifier name) {
  if (!name || !identifiersInitialized) return -1;
  for (int i = 0; i < kOvObjectMethodCount; ++i)
    if (ovobjectMethodIdentifiers[i] == name) return i;
  return -1;
}

bool IsProperty(NPIdentifier name) {
  return name && identifiersInitialized && name == ovobjectPropertyIdentifiers[0];
}

}  // namespace

// The entries are positional and must follow the order of NPClass. The browser reaches the
// instance through these pointers, from its creation to its deallocation.
NPClass ovobjectFunctionPtrs = {NP_CLASS_STRUCT_VERSION, &ovobjectAllocate,    &ovobjectDeallocate,
                                &ovobjectInvalidate,     &ovobjectHasMethod,   &ovobjectInvoke,
                                &ovobjectInvokeDefault,  &ovobjectHasProperty, &ovobjectGetProperty,
                                &ovobjectSetProperty,    nullptr};

NPClass* getPlgOvObjectClass() { return &ovobjectFunctionPtrs; }

void initializeIdentifiers() {
  // Without a usable browser the flag stays false, so the next allocation tries again.
  if (identifiersInitialized || !browser || !browser->getstringidentifiers) return;
  browser->getstringidentifiers(const_cast<const char**>(kPropertyNames), 1, ovobjectPropertyIdentifiers);
  browser->getstringidentifiers(const_cast<const char**>(ovobjectMethodIdentifierNames), kOvObjectMethodCount,
                                ovobjectMethodIdentifiers);
  identifiersInitialized = true;
}

// Clears just the flag; the arrays keep their old values but no longer match. Lookups on existing
// instances fail too, until another allocation fetches the identifiers again.
void ResetOvObjectIdentifiers() { identifiersInitialized = false; }

// Answers 0 even when no object could be made, so the caller has to test *out. The browser's
// createobject calls back into ovobjectAllocate, which is where the constructor runs.
int NS_NewPlugin(nsPluginInstance** out, NPP npp) {
  NPObject* object =
      browser && browser->createobject ? browser->createobject(npp, &ovobjectFunctionPtrs) : nullptr;
  if (out) *out = static_cast<nsPluginInstance*>(object);
  return 0;
}

// Must return memory that ovobjectDeallocate can delete. When memory runs out the browser gets
// null rather than an exception crossing its C interface.
NPObject* ovobjectAllocate(NPP npp, NPClass*) {
  initializeIdentifiers();
  return new (std::nothrow) nsPluginInstance(npp);
}

// The cast to the concrete type is needed: NPObject has no virtual destructor, and
// ~nsPluginInstance is what closes the application and releases the sink.
void ovobjectDeallocate(NPObject* object) { delete static_cast<nsPluginInstance*>(object); }

void ovobjectInvalidate(NPObject*) {}

// Looks at the name alone, so a method is reported as present even while ovobjectInvoke would
// refuse it for lack of the live application.
bool ovobjectHasMethod(NPObject*, NPIdentifier name) { return MethodIndex(name) >= 0; }

bool ovobjectHasProperty(NPObject*, NPIdentifier name) { return IsProperty(name); }

bool ovobjectInvoke(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t count, NPVariant* result) {
  if (!object || !result) return false;
  // Set before the checks, so the refusals below leave the page a void result and not an unset
  // variant.
  result->type = NPVariantType_Void;
  const int index = MethodIndex(name);
  if (index < 0) return false;
  // The wrong number of arguments: nothing is called, the result stays void.
  if (count != static_cast<uint32_t>(kMethods[index].count)) return false;
  // A null array is accepted for a call with no arguments, such as GetRenderRect, whose entry
  // never reads it.
  if (count && !args) return false;
  auto* self = static_cast<nsPluginInstance*>(object);
  // An instance without the live application (no window yet, shut, or
  // refused while another view lives) has no interface to hand a call to;
  // a clip rectangle set before the first window is kept for it.
  if (!self->OwnsApplication() && !InstanceOnly(index)) return false;
  kMethods[index].call(*self, args, result);
  return true;
}

bool ovobjectInvokeDefault(NPObject*, const NPVariant*, uint32_t, NPVariant* result) {
  if (result) result->type = NPVariantType_Void;
  return true;
}

bool ovobjectGetProperty(NPObject* object, NPIdentifier name, NPVariant* result) {
  if (!result) return false;
  result->type = NPVariantType_Void;
  if (!object || !IsProperty(name)) return false;
  auto* self = static_cast<nsPluginInstance*>(object);
  result->type = NPVariantType_Bool;
  // Ownership is tested first, so the setting is not asked for without a live application; reading
  // then succeeds with false, whereas ovobjectSetProperty fails.
  result->value.boolValue = self->OwnsApplication() && self->GetDisplayErrorMessages() != 0;
  return true;
}

bool ovobjectSetProperty(NPObject* object, NPIdentifier name, const NPVariant* value) {
  if (!object || !value || !IsProperty(name)) return false;
  auto* self = static_cast<nsPluginInstance*>(object);
  if (!self->OwnsApplication()) return false;
  self->SetDisplayErrorMessages(static_cast<unsigned char>(BVNPVariant(value)) != 0);
  return true;
}
