/*
 * Supplies the class table through which the browser creates, calls and deletes page objects. A
 * call arrives at Invoke, which writes it out with DescribeVariant, appends it to the object's log
 * and then runs the object's handler, if one is set.
 */
#include "host/browser/PageObject.h"

#include <cstdio>
#include <functional>
#include <new>
#include <string>

namespace {

NPObject* Allocate(NPP, NPClass*) { return new (std::nothrow) CPageObject(); }
void Deallocate(NPObject* object) { delete static_cast<CPageObject*>(object); }
// Every name is accepted, so a plug-in that asks before it calls is never turned away.
bool HasMethod(NPObject*, NPIdentifier) { return true; }

bool Invoke(NPObject* object, NPIdentifier method, const NPVariant* args, uint32_t count, NPVariant* result) {
  std::string call = CBrowser::IdentifierName(method) + "(";
  for (uint32_t i = 0; i < count; ++i) {
    if (i) call += ",";
    call += DescribeVariant(args[i]);
  }
  CPageObject* page = static_cast<CPageObject*>(object);
  page->calls.push_back(call + ")");
  *result = VoidVariant();
  if (page->react) {
    // The handler may let go of the last reference to this object.
    const std::function<void(const std::string&)> react = page->react;
    // The page may be deleted once this returns, so nothing after it may use the pointer.
    react(CBrowser::IdentifierName(method));
  }
  return true;
}

// The null entries make the browser answer false to default calls and to property access.
NPClass s_class = {NP_CLASS_STRUCT_VERSION, &Allocate, &Deallocate, nullptr, &HasMethod, &Invoke,
                   nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

NPClass* CPageObject::Class() { return &s_class; }

CPageObject* CPageObject::Create(NPP npp) {
  return static_cast<CPageObject*>(CBrowser::CreateObject(npp, &s_class));
}

std::string DescribeVariant(const NPVariant& value) {
  switch (value.type) {
    case NPVariantType_Void:
      return "void";
    case NPVariantType_Null:
      return "null";
    case NPVariantType_Bool:
      return value.value.boolValue ? "true" : "false";
    case NPVariantType_Int32:
      return std::to_string(value.value.intValue);
    case NPVariantType_Double: {
      char text[64];
      // Seventeen significant digits keep distinct doubles distinct: 0.5 is written as 0.5, but
      // 0.1 as 0.10000000000000001.
      std::snprintf(text, sizeof text, "%.17g", value.value.doubleValue);
      return text;
    }
    case NPVariantType_String:
      return "\"" + std::string(value.value.stringValue.UTF8Characters ? value.value.stringValue.UTF8Characters : "",
                                value.value.stringValue.UTF8Length) +
             "\"";
    case NPVariantType_Object:
      return "object";
  }
  return "?";
}
