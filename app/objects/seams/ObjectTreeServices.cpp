/*
 * Answers with the installed tree services, or with a static default object while none are
 * installed.
 */
#include "app/objects/seams/ObjectTreeServices.h"

namespace {
IObjectTreeServices g_default;
IObjectTreeServices* g_installed = nullptr;
}  // namespace

IObjectTreeServices& ObjectTreeServices() { return g_installed ? *g_installed : g_default; }

void InstallObjectTreeServices(IObjectTreeServices* services) { g_installed = services; }
