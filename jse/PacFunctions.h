// The proxy auto-configuration helper functions that every script may call,
// as script text compiled onto the engine's global object at its start.
#pragma once

#include <cstddef>

struct PacFunction {
  const char* name;
  int count;
  const char* const* argumentNames;
  const char* body;
};

extern const PacFunction kPacFunctions[];
extern const size_t kPacFunctionCount;
