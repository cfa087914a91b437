/*
 * Implements three small scriptable objects, a rectangle, a hit result and a position, whose
 * members a page can read and write by name. A table for each class pairs property names with
 * pointers to members, and the template tValueClass does the lookup, conversion and copying for
 * all three, so the functions given to the browser are thin wrappers. Creation goes through the
 * browser, which calls the class's allocate function; that fetches the identifiers on first use,
 * and before then no property is found. Text members are blocks from NPN_StrDup, owned by their
 * object and freed with NPN_MemFree.
 */
#include "app/plugin/ValueObjects.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "app/plugin/BVNPVariant.h"
#include "app/plugin/EntryPoints.h"

namespace {

// One property of a value class: its name and where its member lies.
template <typename T> struct tProperty {
  // Exactly one of the three member pointers is set in an entry, and it decides the type the page
  // sees. Since number comes first, {"X", &nsBVRect::X} is a double, while "TypeCode" needs one
  // nullptr before its integer member and "ID" two before its text. An entry with none set would
  // be taken for text and read through a null member pointer.
  const char* name;
  double T::*number = nullptr;
  int32_t T::*integer = nullptr;
  char* T::*text = nullptr;
};

// What the three classes share: the identifiers of their properties and of
// their one empty method name, fetched at the first allocation, and the
// class entries over the property table of T.
template <typename T, size_t N> struct tValueClass {
  // Static members of a template exist once for each instantiation, so the three classes keep
  // separate identifiers and separate flags. properties[i] belongs to table[i].
  static inline NPIdentifier properties[N] = {};
  static inline NPIdentifier method = nullptr;
  static inline bool identifiersInitialized = false;

  // Taking the table as a reference to an array of exactly N entries makes the compiler reject a
  // table whose length differs from the identifier array. For "Width" in kRect the loop stops at i
  // = 2 and returns that entry.
  static const tProperty<T>* Find(NPIdentifier name, const tProperty<T> (&table)[N]) {
    if (!name || !identifiersInitialized) return nullptr;
    for (size_t i = 0; i < N; ++i)
      if (properties[i] == name) return &table[i];
    return nullptr;
  }

  static void FetchIdentifiers(const tProperty<T> (&table)[N]) {
    // With no browser to ask, the flag stays false and a later allocation tries again. Once it is
    // set, further allocations skip the fetch.
    if (identifiersInitialized || !browser || !browser->getstringidentifiers) return;
    const char* names[N];
    for (size_t i = 0; i < N; ++i) names[i] = table[i].name;
    browser->getstringidentifiers(names, static_cast<int32_t>(N), properties);
    const char* empty[1] = {""};
    browser->getstringidentifiers(empty, 1, &method);
    identifiersInitialized = true;
  }

  static NPObject* Allocate(const tProperty<T> (&table)[N]) {
    FetchIdentifiers(table);
    // Gives the browser null, not an exception, when memory runs out.
    return new (std::nothrow) T();
  }

  // The result must not be null, as it is written before anything is checked. It starts void and
  // gets its type only once a value is at hand, so an unknown name or a failed text copy leaves it
  // void.
  static bool Get(T* object, NPIdentifier name, NPVariant* result, const tProperty<T> (&table)[N]) {
    result->type = NPVariantType_Void;
    const tProperty<T>* p = Find(name, table);
    if (!p) return false;
    if (p->number) {
      result->type = NPVariantType_Double;
      result->value.doubleValue = object->*(p->number);
    } else if (p->integer) {
      result->type = NPVariantType_Int32;
      result->value.intValue = object->*(p->integer);
    } else {
      // The browser owns the copy; an ID never set reads as the empty string.
      const char* text = object->*(p->text);
      // The page gets its own copy because the browser frees a string result when done with it;
      // handing out the member itself would leave the object with a freed block.
      char* copy = NPN_StrDup(text ? text : "");
      if (!copy) return false;
      result->type = NPVariantType_String;
      result->value.stringValue.UTF8Characters = copy;
      result->value.stringValue.UTF8Length = static_cast<uint32_t>(std::strlen(copy));
    }
    return true;
  }

  // The value is converted to the member's own type whatever type the page passed, so assigning
  // never changes the type that Get reports.
  static bool Set(T* object, NPIdentifier name, const NPVariant* value, const tProperty<T> (&table)[N]) {
    const tProperty<T>* p = Find(name, table);
    if (!p || !value) return false;
    BVNPVariant converter(value);
    if (p->number) {
      object->*(p->number) = static_cast<double>(converter);
    } else if (p->integer) {
      object->*(p->integer) = static_cast<int>(converter);
    } else {
      // A reference to the object's pointer, so the assignment below updates the member itself.
      char*& slot = object->*(p->text);
      // The new copy is made before the old block is freed, so the source may even be the old
      // text. Should the copy come back null, the member becomes null, which Get can still read.
      char* copy = NPN_StrDup(static_cast<char*>(converter));
      NPN_MemFree(slot);
      slot = copy;
    }
    return true;
  }
};

// Shared by the invoke functions: whatever the name or arguments, the call succeeds without a
// value, and a null result is tolerated.
bool SetVoid(NPVariant* result) {
  if (result) result->type = NPVariantType_Void;
  return true;
}

// One function serves all three classes, as they have nothing to let go of before deallocation.
void Invalidate(NPObject*) {}

// ---- nsBVRect ----

const tProperty<nsBVRect> kRect[] = {
    {"X", &nsBVRect::X}, {"Y", &nsBVRect::Y}, {"Width", &nsBVRect::Width}, {"Height", &nsBVRect::Height}};
using RectClass = tValueClass<nsBVRect, 4>;

NPObject* BVRectAllocate(NPP, NPClass*) { return RectClass::Allocate(kRect); }
// Deletes through the concrete type, since NPObject has no virtual destructor. The same holds for
// the two deallocate functions further down.
void BVRectDeallocate(NPObject* o) { delete static_cast<nsBVRect*>(o); }
// Differs from the other two classes, which recognise the identifier held in their method member;
// a rectangle reports no method at all.
bool BVRectHasMethod(NPObject*, NPIdentifier) { return false; }
bool BVRectInvoke(NPObject*, NPIdentifier, const NPVariant*, uint32_t, NPVariant* r) { return SetVoid(r); }
bool BVRectInvokeDefault(NPObject*, const NPVariant*, uint32_t, NPVariant* r) { return SetVoid(r); }
bool BVRectHasProperty(NPObject*, NPIdentifier name) { return RectClass::Find(name, kRect) != nullptr; }
bool BVRectGetProperty(NPObject* o, NPIdentifier name, NPVariant* r) {
  return RectClass::Get(static_cast<nsBVRect*>(o), name, r, kRect);
}
bool BVRectSetProperty(NPObject* o, NPIdentifier name, const NPVariant* v) {
  return RectClass::Set(static_cast<nsBVRect*>(o), name, v, kRect);
}

// ---- nsBVHitInfo ----

const tProperty<nsBVHitInfo> kHit[] = {{"TypeCode", nullptr, &nsBVHitInfo::TypeCode},
                                       {"WorldX", &nsBVHitInfo::WorldX},
                                       {"WorldH", &nsBVHitInfo::WorldH},
                                       {"WorldY", &nsBVHitInfo::WorldY},
                                       {"ID", nullptr, nullptr, &nsBVHitInfo::ID}};
using HitClass = tValueClass<nsBVHitInfo, 5>;

NPObject* BVHitInfoAllocate(NPP, NPClass*) { return HitClass::Allocate(kHit); }
// Runs ~nsBVHitInfo, which frees the ID text; deleting a plain NPObject would leak it.
void BVHitInfoDeallocate(NPObject* o) { delete static_cast<nsBVHitInfo*>(o); }
// The null test comes first because method is itself null until the identifiers are fetched, and a
// null name would otherwise match it.
bool BVHitInfoHasMethod(NPObject*, NPIdentifier name) { return name && name == HitClass::method; }
bool BVHitInfoInvoke(NPObject*, NPIdentifier, const NPVariant*, uint32_t, NPVariant* r) { return SetVoid(r); }
bool BVHitInfoInvokeDefault(NPObject*, const NPVariant*, uint32_t, NPVariant* r) { return SetVoid(r); }
bool BVHitInfoHasProperty(NPObject*, NPIdentifier name) { return HitClass::Find(name, kHit) != nullptr; }
bool BVHitInfoGetProperty(NPObject* o, NPIdentifier name, NPVariant* r) {
  return HitClass::Get(static_cast<nsBVHitInfo*>(o), name, r, kHit);
}
bool BVHitInfoSetProperty(NPObject* o, NPIdentifier name, const NPVariant* v) {
  return HitClass::Set(static_cast<nsBVHitInfo*>(o), name, v, kHit);
}

// ---- nsBVPlanePosition ----

const tProperty<nsBVPlanePosition> kPosition[] = {{"X", &nsBVPlanePosition::X},
                                                  {"Y", &nsBVPlanePosition::Y},
                                                  {"Height", &nsBVPlanePosition::Height},
                                                  {"Yaw", &nsBVPlanePosition::Yaw},
                                                  {"Pitch", &nsBVPlanePosition::Pitch},
                                                  {"Roll", &nsBVPlanePosition::Roll},
                                                  {"CameraDeltaYaw", &nsBVPlanePosition::CameraDeltaYaw},
                                                  {"CameraDeltaPitch", &nsBVPlanePosition::CameraDeltaPitch}};
using PositionClass = tValueClass<nsBVPlanePosition, 8>;

NPObject* BVPlanePositionAllocate(NPP, NPClass*) { return PositionClass::Allocate(kPosition); }
void BVPlanePositionDeallocate(NPObject* o) { delete static_cast<nsBVPlanePosition*>(o); }
bool BVPlanePositionHasMethod(NPObject*, NPIdentifier name) { return name && name == PositionClass::method; }
bool BVPlanePositionInvoke(NPObject*, NPIdentifier, const NPVariant*, uint32_t, NPVariant* r) { return SetVoid(r); }
bool BVPlanePositionInvokeDefault(NPObject*, const NPVariant*, uint32_t, NPVariant* r) { return SetVoid(r); }
bool BVPlanePositionHasProperty(NPObject*, NPIdentifier name) {
  return PositionClass::Find(name, kPosition) != nullptr;
}
bool BVPlanePositionGetProperty(NPObject* o, NPIdentifier name, NPVariant* r) {
  return PositionClass::Get(static_cast<nsBVPlanePosition*>(o), name, r, kPosition);
}
bool BVPlanePositionSetProperty(NPObject* o, NPIdentifier name, const NPVariant* v) {
  return PositionClass::Set(static_cast<nsBVPlanePosition*>(o), name, v, kPosition);
}

// Shared by the three creation functions. The return value is 0 even on failure, so success shows
// only in *out, which is null when there is no browser or it made no object. The class passed must
// be the one whose allocate function builds a T, because the downcast is not checked.
template <typename T> int NewObject(T** out, NPP npp, NPClass* npClass) {
  NPObject* object = browser && browser->createobject ? browser->createobject(npp, npClass) : nullptr;
  if (out) *out = static_cast<T*>(object);
  return 0;
}

}  // namespace

// The entries of this and the next two tables are positional, in the order NPClass declares them.
// Creation passes the address of one of them to the browser, which then calls these functions for
// the object's whole life.
NPClass BVRectFunctionPtrs = {NP_CLASS_STRUCT_VERSION, &BVRectAllocate,      &BVRectDeallocate,
                              &Invalidate,             &BVRectHasMethod,     &BVRectInvoke,
                              &BVRectInvokeDefault,    &BVRectHasProperty,   &BVRectGetProperty,
                              &BVRectSetProperty,      nullptr};
NPClass BVHitInfoFunctionPtrs = {NP_CLASS_STRUCT_VERSION, &BVHitInfoAllocate,    &BVHitInfoDeallocate,
                                 &Invalidate,             &BVHitInfoHasMethod,   &BVHitInfoInvoke,
                                 &BVHitInfoInvokeDefault, &BVHitInfoHasProperty, &BVHitInfoGetProperty,
                                 &BVHitInfoSetProperty,   nullptr};
NPClass BVPlanePositionFunctionPtrs = {
    NP_CLASS_STRUCT_VERSION,       &BVPlanePositionAllocate,    &BVPlanePositionDeallocate,
    &Invalidate,                   &BVPlanePositionHasMethod,   &BVPlanePositionInvoke,
    &BVPlanePositionInvokeDefault, &BVPlanePositionHasProperty, &BVPlanePositionGetProperty,
    &BVPlanePositionSetProperty,   nullptr};

NPClass* getBVRectClass() { return &BVRectFunctionPtrs; }
NPClass* getBVHitInfoClass() { return &BVHitInfoFunctionPtrs; }
NPClass* getBVPlanePositionClass() { return &BVPlanePositionFunctionPtrs; }

int NS_NewBVRect(nsBVRect** out, NPP npp) { return NewObject(out, npp, &BVRectFunctionPtrs); }
int NS_NewBVHitInfo(nsBVHitInfo** out, NPP npp) { return NewObject(out, npp, &BVHitInfoFunctionPtrs); }
int NS_NewBVPlanePosition(nsBVPlanePosition** out, NPP npp) {
  return NewObject(out, npp, &BVPlanePositionFunctionPtrs);
}

// Each class has its own flag, so a new value class needs a line here too. The next allocation of
// a class fetches its identifiers again; until then its properties are not found, even on objects
// that already exist.
void ResetValueObjectIdentifiers() {
  RectClass::identifiersInitialized = false;
  HitClass::identifiersInitialized = false;
  PositionClass::identifiersInitialized = false;
}

// The block comes from NPN_StrDup, in SetID or in a page's assignment, and so has to go back
// through NPN_MemFree rather than free or delete.
nsBVHitInfo::~nsBVHitInfo() { NPN_MemFree(ID); }

// Copies before freeing, so passing the object's own ID is harmless. The caller keeps its text,
// and a later change to it does not reach the object.
void nsBVHitInfo::SetID(const char* text) {
  char* copy = NPN_StrDup(text);
  NPN_MemFree(ID);
  ID = copy;
}

// Like the other getters below, it skips a null out and still answers 0, so the return value says
// nothing about whether anything was written.
int nsBVHitInfo::GetTypeCode(int32_t* out) const {
  if (out) *out = TypeCode;
  return 0;
}
int nsBVHitInfo::GetWorldX(double* out) const {
  if (out) *out = WorldX;
  return 0;
}
int nsBVHitInfo::GetWorldH(double* out) const {
  if (out) *out = WorldH;
  return 0;
}
int nsBVHitInfo::GetWorldY(double* out) const {
  if (out) *out = WorldY;
  return 0;
}
int nsBVHitInfo::GetID(char** out) const {
  // Hands out a fresh copy that the caller must release with NPN_MemFree; it stays valid after
  // SetID or after the object is gone.
  if (out) *out = NPN_StrDup(ID);
  return 0;
}
