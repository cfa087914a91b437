/*
 * Keeps the pointer to the installed message services and answers a static default object while it
 * is null.
 */
#include "app/objects/seams/MessageServices.h"

namespace {
IMessageServices g_defaultMessages;
IMessageServices* g_installedMessages = nullptr;
}  // namespace

IMessageServices& MessageServices() { return g_installedMessages ? *g_installedMessages : g_defaultMessages; }

void InstallMessageServices(IMessageServices* services) { g_installedMessages = services; }
