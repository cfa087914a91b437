/*
 * Holds the one store pointer, null until a store is installed.
 */
#include "app/objects/seams/ObjectStoreServices.h"

namespace {
IObjectStore* g_store = nullptr;
}  // namespace

IObjectStore* ObjectStore() { return g_store; }
void InstallObjectStore(IObjectStore* store) { g_store = store; }
