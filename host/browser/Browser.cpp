/*
 * Fills a plug-in function table with static functions and answers the calls that come back
 * through it. Those functions get no browser argument, so they find their maps, sets and counters
 * through s_current, which the constructor sets and the destructor restores; a browser must be
 * alive before any of them that uses this state runs. Names and integers become interned records
 * whose addresses serve as identifiers, and calls on an object are passed to its class's function
 * pointers. The page-side methods, such as Invoke by name, go through the same static entries as
 * the plug-in, so both sides meet the same checks.
 */
#include "host/browser/Browser.h"

#include <cstdlib>
#include <cstring>

#include "platform/log/Log.h"

CBrowser::CBrowser(uint16_t version) {
  m_previous = s_current;
  s_current = this;
  m_funcs.size = sizeof(NPNetscapeFuncs);
  m_funcs.version = version;
  m_funcs.uagent = &UserAgent;
  m_funcs.memalloc = &MemAlloc;
  m_funcs.memfree = &MemFree;
  m_funcs.getvalue = &GetValue;
  m_funcs.setvalue = &SetValue;
  m_funcs.invalidaterect = &InvalidateRect;
  m_funcs.getstringidentifier = &GetStringIdentifier;
  m_funcs.getstringidentifiers = &GetStringIdentifiers;
  m_funcs.getintidentifier = &GetIntIdentifier;
  m_funcs.identifierisstring = &IdentifierIsString;
  m_funcs.utf8fromidentifier = &UTF8FromIdentifier;
  m_funcs.intfromidentifier = &IntFromIdentifier;
  m_funcs.createobject = &CreateObject;
  m_funcs.retainobject = &RetainObject;
  m_funcs.releaseobject = &ReleaseObject;
  m_funcs.invoke = &InvokeEntry;
  m_funcs.invokeDefault = &InvokeDefaultEntry;
  m_funcs.getproperty = &GetPropertyEntry;
  m_funcs.setproperty = &SetPropertyEntry;
  m_funcs.removeproperty = &RemovePropertyEntry;
  m_funcs.hasproperty = &HasPropertyEntry;
  m_funcs.hasmethod = &HasMethodEntry;
  m_funcs.releasevariantvalue = &ReleaseVariantValue;
  m_funcs.setexception = &SetException;
}

CBrowser::~CBrowser() {
  // What the plug-in left is the plug-in's leak; the browser's own memory
  // goes back all the same.
  for (void* block : m_blocks) std::free(block);
  // Browsers nest like a stack, so they must end in the reverse of their construction order;
  // ending the outer one first would leave s_current pointing at a dead browser.
  s_current = m_previous;
}

// Dereferences without a test, so some browser must be alive.
CBrowser& CBrowser::Current() { return *s_current; }

NPIdentifier CBrowser::Identifier(const char* name) { return GetStringIdentifier(name); }
NPIdentifier CBrowser::Identifier(int32_t value) { return GetIntIdentifier(value); }

std::string CBrowser::IdentifierName(NPIdentifier id) {
  if (!id) return std::string();
  const tIdentifier* record = static_cast<const tIdentifier*>(id);
  // An integer identifier 7 and a string identifier "7" both give the text "7", so the result
  // alone does not tell them apart.
  return record->isString ? record->name : std::to_string(record->value);
}

// ---- Memory ----

void* CBrowser::MemAlloc(uint32_t size) {
  // A request for zero bytes still gets a block of one byte, so null means only that the
  // allocation failed.
  void* block = std::malloc(size ? size : 1);
  if (block) Current().m_blocks.insert(block);
  return block;
}

void CBrowser::MemFree(void* block) {
  if (!block) return;
  // The ledger asked is the current browser's, so a block allocated before a nested browser was
  // constructed counts as foreign while the nested one lives. Erasing the entry before the free
  // also makes a second memfree of the same pointer count as foreign instead of reaching
  // std::free, unless the address has been handed out again.
  if (!Current().m_blocks.erase(block)) {
    ++Current().m_foreignFrees;
    OrvLog("browser: memfree of a block the browser did not allocate\n");
    return;
  }
  std::free(block);
}

// ---- Identifiers ----

NPIdentifier CBrowser::GetStringIdentifier(const char* name) {
  if (!name) return nullptr;
  // The same name finds the same slot, so equal names give equal pointers and identifiers can be
  // compared by address. The record belongs to the map, so an identifier is valid only as long as
  // the browser that made it.
  auto& slot = Current().m_names[name];
  if (!slot) {
    slot = std::make_unique<tIdentifier>();
    slot->name = name;
  }
  return slot.get();
}

void CBrowser::GetStringIdentifiers(const char** names, int32_t count, NPIdentifier* out) {
  if (!names || !out) return;
  // A null name puts a null identifier in its own slot and the rest are still filled; a count of
  // zero or less writes nothing.
  for (int32_t i = 0; i < count; ++i) out[i] = GetStringIdentifier(names[i]);
}

NPIdentifier CBrowser::GetIntIdentifier(int32_t value) {
  auto& slot = Current().m_integers[value];
  if (!slot) {
    slot = std::make_unique<tIdentifier>();
    slot->isString = false;
    slot->value = value;
  }
  return slot.get();
}

bool CBrowser::IdentifierIsString(NPIdentifier id) { return id && static_cast<tIdentifier*>(id)->isString; }

char* CBrowser::UTF8FromIdentifier(NPIdentifier id) {
  if (!IdentifierIsString(id)) return nullptr;
  const std::string& name = static_cast<tIdentifier*>(id)->name;
  // The copy includes the terminating zero and is entered in the ledger, so the caller has to give
  // it back with memfree.
  char* copy = static_cast<char*>(MemAlloc(static_cast<uint32_t>(name.size() + 1)));
  if (copy) std::memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

int32_t CBrowser::IntFromIdentifier(NPIdentifier id) {
  // Zero is the answer for a null or a string identifier as well as for the integer 0; ask
  // IdentifierIsString first where that matters.
  return id && !static_cast<tIdentifier*>(id)->isString ? static_cast<tIdentifier*>(id)->value : 0;
}

// ---- Objects ----

NPObject* CBrowser::CreateObject(NPP npp, NPClass* npClass) {
  if (!npClass) return nullptr;
  // The plain malloc here pairs with the std::free in ReleaseObject. A class with its own allocate
  // but no deallocate must therefore return memory that free accepts.
  NPObject* object = npClass->allocate ? npClass->allocate(npp, npClass)
                                       : static_cast<NPObject*>(std::malloc(sizeof(NPObject)));
  if (!object) return nullptr;
  // Set after allocate returns, so whatever class or count the plug-in wrote there is replaced and
  // each object starts with one reference, the caller's.
  object->_class = npClass;
  object->referenceCount = 1;
  Current().m_objects.insert(object);
  return object;
}

NPObject* CBrowser::RetainObject(NPObject* object) {
  if (object) ++object->referenceCount;
  return object;
}

void CBrowser::ReleaseObject(NPObject* object) {
  if (!object || object->referenceCount == 0) return;
  if (--object->referenceCount > 0) return;
  // Taken out of the live set before deallocation, since the pointer is dead afterwards and a
  // deallocate that releases further objects comes back into this function.
  Current().m_objects.erase(object);
  if (object->_class && object->_class->deallocate)
    object->_class->deallocate(object);
  else
    std::free(object);
}

void CBrowser::Release(NPObject* object) { ReleaseObject(object); }

// ---- Scripting through the object's class ----

bool CBrowser::InvokeEntry(NPP, NPObject* object, NPIdentifier method, const NPVariant* args, uint32_t count,
                           NPVariant* result) {
  // False here means that nothing was called and the result was not written. The arguments are not
  // tested, because a call with a count of zero may pass a null array. The entries below refuse in
  // the same way when the class lacks the function.
  if (!object || !object->_class || !object->_class->invoke || !result) return false;
  return object->_class->invoke(object, method, args, count, result);
}

bool CBrowser::InvokeDefaultEntry(NPP, NPObject* object, const NPVariant* args, uint32_t count, NPVariant* result) {
  if (!object || !object->_class || !object->_class->invokeDefault || !result) return false;
  return object->_class->invokeDefault(object, args, count, result);
}

bool CBrowser::GetPropertyEntry(NPP, NPObject* object, NPIdentifier name, NPVariant* result) {
  if (!object || !object->_class || !object->_class->getProperty || !result) return false;
  return object->_class->getProperty(object, name, result);
}

bool CBrowser::SetPropertyEntry(NPP, NPObject* object, NPIdentifier name, const NPVariant* value) {
  if (!object || !object->_class || !object->_class->setProperty || !value) return false;
  return object->_class->setProperty(object, name, value);
}

bool CBrowser::RemovePropertyEntry(NPP, NPObject* object, NPIdentifier name) {
  if (!object || !object->_class || !object->_class->removeProperty) return false;
  return object->_class->removeProperty(object, name);
}

bool CBrowser::HasPropertyEntry(NPP, NPObject* object, NPIdentifier name) {
  if (!object || !object->_class || !object->_class->hasProperty) return false;
  return object->_class->hasProperty(object, name);
}

bool CBrowser::HasMethodEntry(NPP, NPObject* object, NPIdentifier name) {
  if (!object || !object->_class || !object->_class->hasMethod) return false;
  return object->_class->hasMethod(object, name);
}

void CBrowser::ReleaseVariantValue(NPVariant* variant) {
  if (!variant) return;
  // A string goes to memfree, so it must have come from memalloc; one made by StringVariant over
  // the caller's text would only raise the foreign count.
  if (variant->type == NPVariantType_String)
    MemFree(const_cast<char*>(variant->value.stringValue.UTF8Characters));
  else if (variant->type == NPVariantType_Object)
    ReleaseObject(variant->value.objectValue);
  // Void afterwards, so releasing the same variant twice gives back its string or reference once.
  variant->type = NPVariantType_Void;
  variant->value.objectValue = nullptr;
}

// Only the text is kept, the latest replacing the one before and null clearing it; the call in
// progress still returns whatever the class answers.
void CBrowser::SetException(NPObject*, const char* message) { Current().m_exception = message ? message : ""; }

// Every variable is refused and the output is left unwritten, so a plug-in has to test the return
// code before it reads the value.
NPError CBrowser::GetValue(NPP, NPNVariable, void*) { return NPERR_GENERIC_ERROR; }
NPError CBrowser::SetValue(NPP, NPPVariable, void*) { return NPERR_GENERIC_ERROR; }
void CBrowser::InvalidateRect(NPP, NPRect*) {}
const char* CBrowser::UserAgent(NPP) { return "OrvandelHost/1.0"; }

// The result is made void first, so a refused call does not leave an old value that the caller
// might release. The name is interned in the current browser, which may be a later one than this.
bool CBrowser::Invoke(NPObject* object, const char* method, const std::vector<NPVariant>& args, NPVariant* result) {
  *result = VoidVariant();
  return InvokeEntry(nullptr, object, Identifier(method), args.data(), static_cast<uint32_t>(args.size()), result);
}

bool CBrowser::GetProperty(NPObject* object, const char* name, NPVariant* result) {
  *result = VoidVariant();
  return GetPropertyEntry(nullptr, object, Identifier(name), result);
}

bool CBrowser::SetProperty(NPObject* object, const char* name, const NPVariant& value) {
  return SetPropertyEntry(nullptr, object, Identifier(name), &value);
}

bool CBrowser::HasMethod(NPObject* object, const char* name) {
  return HasMethodEntry(nullptr, object, Identifier(name));
}

bool CBrowser::HasProperty(NPObject* object, const char* name) {
  return HasPropertyEntry(nullptr, object, Identifier(name));
}

void CBrowser::ReleaseVariant(NPVariant* variant) { ReleaseVariantValue(variant); }

// ---- Variants ----

NPVariant VoidVariant() { return NPVariant{}; }

NPVariant NullVariant() {
  NPVariant v;
  v.type = NPVariantType_Null;
  return v;
}

NPVariant BoolVariant(bool value) {
  NPVariant v;
  v.type = NPVariantType_Bool;
  v.value.boolValue = value;
  return v;
}

NPVariant IntVariant(int32_t value) {
  NPVariant v;
  v.type = NPVariantType_Int32;
  v.value.intValue = value;
  return v;
}

NPVariant DoubleVariant(double value) {
  NPVariant v;
  v.type = NPVariantType_Double;
  v.value.doubleValue = value;
  return v;
}

NPVariant StringVariant(const char* text, uint32_t length) {
  NPVariant v;
  v.type = NPVariantType_String;
  v.value.stringValue.UTF8Characters = text;
  v.value.stringValue.UTF8Length = length;
  return v;
}

// Points into the given string, so a temporary may be passed only if the variant is used within
// the same full expression.
NPVariant StringVariant(const std::string& text) {
  return StringVariant(text.c_str(), static_cast<uint32_t>(text.size()));
}

// Adds no reference. Releasing the variant gives one back, so a caller who wants to keep the
// object has to retain it first.
NPVariant ObjectVariant(NPObject* object) {
  NPVariant v;
  v.type = NPVariantType_Object;
  v.value.objectValue = object;
  return v;
}
