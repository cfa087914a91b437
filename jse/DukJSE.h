// The script engine over duktape, without locking: JSE serialises every call.
// One heap with one global object holds the auto-configuration functions and
// whatever the evaluated scripts define.
#pragma once

#include <cstddef>

#include "jse/JSE.h"

class DukJSE {
 public:
  static bool Init(const JSELimits& limits);
  static void Shut();
  static bool Running();
  static bool InstallFunction(const char* name, int count, const char* const* argumentNames,
                              const char* body);
  static bool CallFunction(const char* name, int count, const char* const* arguments, char* buffer,
                           size_t size, const JSELimits& limits, bool* timedOut = nullptr);
  static bool EvaluateScript(const char* script, char* buffer, size_t size, const JSELimits& limits);

  // Installs the auto-configuration functions; a failure to compile one of
  // them is a fatal assertion.
  static void install_pac_functions();
};
