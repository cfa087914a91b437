/*
 * Keeps the library's state in two flags and one heap marker; once the have-library flag is
 * cleared, only ResetForTest raises it again.
 */
#include "wximpl/util/DynGdiPlus.h"

namespace {

bool g_haveLibrary = true;   // set at load
bool g_initialized = false;  // never set on this platform
dynGdiPlus* g_marker = nullptr;

}  // namespace

dynGdiPlus::dynGdiPlus() {
  if (!g_initialized) g_haveLibrary = false;
}

dynGdiPlus::~dynGdiPlus() { g_initialized = false; }

bool dynGdiPlus::IsGdiPlusInit() { return false; }

bool dynGdiPlus::HaveLibrary() { return g_haveLibrary; }

void dynGdiPlus::ResetForTest() {
  delete g_marker;
  g_marker = nullptr;
  g_haveLibrary = true;
  g_initialized = false;
}

void INITDYNGDIPLUS() {
  if (!g_marker) g_marker = new dynGdiPlus();
  g_haveLibrary = false;
}

void UNINITDYNGDIPLUS() {
  // Calls are not counted: one frees the marker after any number of INITDYNGDIPLUS calls, and
  // another deletes null, which does nothing.
  delete g_marker;
  g_marker = nullptr;
}

void GDIPLUSINIT() { g_haveLibrary = false; }
