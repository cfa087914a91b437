/*
 * Holds the proxy type and resolver in separate atomics, so readers on other threads need no lock.
 */
#include "engine/objects/plugproxy/PlugProxy.h"

#include <atomic>

namespace {
std::atomic<int> g_type{0};
std::atomic<PlugProxyResolver> g_resolver{nullptr};
}  // namespace

void SetPlugProxy(int type, PlugProxyResolver resolver) {
  // Stored before the type, so a reader that sees the new type finds its resolver already in
  // place.
  g_resolver = resolver;
  g_type = type;
}

int GetPlugProxyType() { return g_type; }
PlugProxyResolver GetPlugProxyResolver() { return g_resolver; }
