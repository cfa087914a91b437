// CBrowser: the browser's side of the plug-in interface, as a library. It
// provides the function table the plug-in calls (the full layout, version 14
// unless a test sets another), with the scripting entries: identifiers
// interned per name and per integer; objects created through their class's
// allocate (or a plain allocation), retained, released and deallocated at
// zero references, with a count of live objects; invoke, getproperty and the
// like through the object's class; memalloc and memfree with a ledger of the
// live blocks; and the release of variants as the interface has it (strings
// go back with memfree, objects are released).
//
// The table's entries are plain functions, so one browser is current at a
// time: the one constructed last, while it lives.
// Threads: the browser's thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/npapi/npapi.h"

class CBrowser {
 public:
  static constexpr uint16_t kDefaultVersion = 14;

  explicit CBrowser(uint16_t version = kDefaultVersion);
  ~CBrowser();
  CBrowser(const CBrowser&) = delete;
  CBrowser& operator=(const CBrowser&) = delete;

  // The table handed to the plug-in's NP_Initialize.
  NPNetscapeFuncs* Funcs() { return &m_funcs; }
  void SetVersion(uint16_t version) { m_funcs.version = version; }

  // The interned identifier of a name or an integer.
  NPIdentifier Identifier(const char* name);
  NPIdentifier Identifier(int32_t value);
  // The name of a string identifier, the number of an integer one as text.
  static std::string IdentifierName(NPIdentifier id);

  // Objects created and not yet deallocated.
  size_t LiveObjects() const { return m_objects.size(); }
  bool IsLive(const NPObject* object) const { return m_objects.count(const_cast<NPObject*>(object)) != 0; }
  // Blocks from memalloc not yet given back, and memfree calls with a
  // pointer the ledger does not hold (those are not freed).
  size_t LiveBlocks() const { return m_blocks.size(); }
  int ForeignFrees() const { return m_foreignFrees; }
  // The last text a plug-in raised with setexception; empty when none.
  const std::string& LastException() const { return m_exception; }

  // The scripting calls as the page makes them, by name.
  bool Invoke(NPObject* object, const char* method, const std::vector<NPVariant>& args, NPVariant* result);
  bool GetProperty(NPObject* object, const char* name, NPVariant* result);
  bool SetProperty(NPObject* object, const char* name, const NPVariant& value);
  bool HasMethod(NPObject* object, const char* name);
  bool HasProperty(NPObject* object, const char* name);
  // Releases what the variant holds and makes it void.
  void ReleaseVariant(NPVariant* variant);
  void Release(NPObject* object);

  // The browser's entries, for the table and for direct use.
  static void* MemAlloc(uint32_t size);
  static void MemFree(void* block);
  static NPObject* CreateObject(NPP npp, NPClass* npClass);
  static NPObject* RetainObject(NPObject* object);
  static void ReleaseObject(NPObject* object);

 private:
  struct tIdentifier {
    bool isString = true;
    std::string name;
    int32_t value = 0;
  };
  static CBrowser& Current();
  static NPIdentifier GetStringIdentifier(const char* name);
  static void GetStringIdentifiers(const char** names, int32_t count, NPIdentifier* out);
  static NPIdentifier GetIntIdentifier(int32_t value);
  static bool IdentifierIsString(NPIdentifier id);
  static char* UTF8FromIdentifier(NPIdentifier id);
  static int32_t IntFromIdentifier(NPIdentifier id);
  static bool InvokeEntry(NPP, NPObject* object, NPIdentifier method, const NPVariant* args, uint32_t count,
                          NPVariant* result);
  static bool InvokeDefaultEntry(NPP, NPObject* object, const NPVariant* args, uint32_t count, NPVariant* result);
  static bool GetPropertyEntry(NPP, NPObject* object, NPIdentifier name, NPVariant* result);
  static bool SetPropertyEntry(NPP, NPObject* object, NPIdentifier name, const NPVariant* value);
  static bool RemovePropertyEntry(NPP, NPObject* object, NPIdentifier name);
  static bool HasPropertyEntry(NPP, NPObject* object, NPIdentifier name);
  static bool HasMethodEntry(NPP, NPObject* object, NPIdentifier name);
  static void ReleaseVariantValue(NPVariant* variant);
  static void SetException(NPObject*, const char* message);
  static NPError GetValue(NPP, NPNVariable, void*);
  static NPError SetValue(NPP, NPPVariable, void*);
  static void InvalidateRect(NPP, NPRect*);
  static const char* UserAgent(NPP);

  NPNetscapeFuncs m_funcs;
  std::map<std::string, std::unique_ptr<tIdentifier>> m_names;
  std::map<int32_t, std::unique_ptr<tIdentifier>> m_integers;
  std::set<NPObject*> m_objects;
  std::set<void*> m_blocks;
  int m_foreignFrees = 0;
  std::string m_exception;
  CBrowser* m_previous = nullptr;
  static inline CBrowser* s_current = nullptr;
};

// Variants as the page makes them. A string variant made here points at the
// text it was given (the caller keeps it alive); MemString copies it into a
// block of the browser, as the plug-in's own results are.
NPVariant VoidVariant();
NPVariant NullVariant();
NPVariant BoolVariant(bool value);
NPVariant IntVariant(int32_t value);
NPVariant DoubleVariant(double value);
NPVariant StringVariant(const char* text, uint32_t length);
NPVariant StringVariant(const std::string& text);
NPVariant ObjectVariant(NPObject* object);
