// A browser function table for tests: identifiers are interned names, and
// every invoke, retainobject and releaseobject is recorded (an invoke as its
// method name and its arguments written out: numbers as they are, texts in
// quotes). An invoke may be told to throw, as a failing page would, and may
// run what the page does inside its handler (onInvoke, after recording).
// One table is current at a time (the functions are plain function
// pointers); it is current while it lives.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/npapi/npapi.h"

namespace orvtest {

class RecordingBrowser {
 public:
  RecordingBrowser() {
    s_current = this;
    funcs.size = sizeof(NPNetscapeFuncs);
    funcs.version = 19;
    funcs.getstringidentifier = &GetStringIdentifier;
    funcs.invoke = &Invoke;
    funcs.retainobject = &Retain;
    funcs.releaseobject = &ReleaseObject;
  }
  ~RecordingBrowser() { s_current = nullptr; }
  RecordingBrowser(const RecordingBrowser&) = delete;
  RecordingBrowser& operator=(const RecordingBrowser&) = delete;

  NPNetscapeFuncs funcs;
  NPObject page;
  NPP_t instance;
  std::vector<std::string> invokes;
  std::vector<std::string> identifiersAsked;
  int retains = 0;
  int releases = 0;
  bool throwing = false;
  std::function<void(const std::string& call)> onInvoke;

 private:
  static NPIdentifier GetStringIdentifier(const char* name) {
    s_current->identifiersAsked.push_back(name);
    auto& slot = s_current->names[name];
    if (!slot) slot = std::make_unique<std::string>(name);
    return slot.get();
  }
  static bool Invoke(NPP, NPObject*, NPIdentifier method, const NPVariant* args, uint32_t count, NPVariant* result) {
    std::string call = *static_cast<std::string*>(method) + "(";
    for (uint32_t i = 0; i < count; ++i) {
      if (i) call += ",";
      if (args[i].type == NPVariantType_Int32) {
        call += std::to_string(args[i].value.intValue);
      } else if (args[i].type == NPVariantType_String) {
        call += "\"" + std::string(args[i].value.stringValue.UTF8Characters, args[i].value.stringValue.UTF8Length) +
                "\"";
      } else {
        call += "?";
      }
    }
    s_current->invokes.push_back(call + ")");
    if (result) result->type = NPVariantType_Void;
    if (s_current->onInvoke) s_current->onInvoke(s_current->invokes.back());
    if (s_current->throwing) throw std::runtime_error("the page failed");
    return true;
  }
  static NPObject* Retain(NPObject* object) {
    ++s_current->retains;
    return object;
  }
  static void ReleaseObject(NPObject*) { ++s_current->releases; }

  std::map<std::string, std::unique_ptr<std::string>> names;
  static inline RecordingBrowser* s_current = nullptr;
};

}  // namespace orvtest
