// What a loadable sees of the registry that shares loaded resources by kind
// (CLomixTypesManager): a picture made outside the registry files itself
// there once it has loaded, so that a refresh or a clear reaches it, and leaves it
// when it is freed.
// Threads: as the registry's.
#pragma once

#include "engine/streaming/loadable/LomixLoadable.h"

class ILoadableRegistry {
 public:
  virtual ~ILoadableRegistry() = default;
  // Files the loadable under its kind.
  virtual void AddType(CLomixLoadable* loadable) = 0;
  // Takes the loadable out of its kind's list.
  virtual void RemoveType(CLomixLoadable* loadable) = 0;
  // Nonzero when the loadable is filed.
  virtual int Find(CLomixLoadable* loadable) = 0;
};
