/*
 * Answers every script request with a fixed failure code, ignoring its arguments.
 */
#include "app/base/shared/EmptyEntries.h"

HRESULT OvRunScript(const char*, const char*, const char*, void*) { return static_cast<HRESULT>(0x80000000u); }
