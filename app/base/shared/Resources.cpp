/*
 * Copies resources into buffers the caller owns, and sets up the raster plug-in lists before their
 * filter texts are read. One process-wide flag guards the set-up, so the folder of the first call
 * wins and later folders are ignored.
 */
#include "app/base/shared/Resources.h"

#include <cstdint>
#include <cstring>

#include "engine/objects/rasterpool/PlugFiltersManager.h"
#include "wximpl/resource/Resource.h"

namespace {

// Whether the plug-in lists were initialised in this process.
bool g_pmPlugsReady = false;

}  // namespace

bool OvGetResource(const char* type, int id, unsigned char*& buffer, DWORD& length) {
  // Cleared first, so that each early return below leaves null and 0.
  buffer = nullptr;
  length = 0;
  // A name whose pointer value is at most 0xFFFF is a numeric id.
  const char* name = reinterpret_cast<const char*>(static_cast<uintptr_t>(static_cast<uint16_t>(id)));
  void* handle = FindResource(AfxGetResourceHandle(), name, type);
  if (handle == nullptr) return false;
  const void* data = LockResource(LoadResource(nullptr, handle));
  if (data == nullptr) return false;
  const DWORD size = SizeofResource(nullptr, handle);
  // The extra byte lets a text resource be read as a C string: 5 bytes allocate 6, while length
  // stays 5.
  buffer = new unsigned char[static_cast<std::size_t>(size) + 1];
  std::memcpy(buffer, data, size);
  buffer[size] = 0;
  length = size;
  return true;
}

void OvInitPMPlugs(const char* folder) {
  if (g_pmPlugsReady) return;
  g_pmPlugsReady = true;
  CString path(folder);
  if (path.IsEmpty()) {
    path = GetPMPlugPath();
    path += "/";
  }
  PMCheckInit(3, path);
  PMCheckInit(4, path);
}

CString OvGetPlugFilter(int kind) {
  // Has no effect when the lists were already initialised, even from another folder.
  OvInitPMPlugs("");
  return CString(GetPlugFilters(kind));
}

void ResetPMPlugsForTests() { g_pmPlugsReady = false; }
