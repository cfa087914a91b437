// The engine under the primitive rows that make objects through the
// interface: a null graphics manager and an objects manager of their own,
// installed for the primitive entries. The rows share one process, so each
// side puts its own world in place (Use) before it runs.
#pragma once

#include "engine/api/primitives/LomixPrimitiveBuildings.h"
#include "engine/scene/LomixObjectsManager.h"
#include "tests/support/render/NullGraphicsManager.h"

namespace lomixbench {

struct PrimitiveWorld {
  PrimitiveWorld() { Use(); }
  void Use() {
    g_pGraphicsManager = &gm;
    SetLomixPrimitiveObjects(&objects);
  }

  orvtest::CNullGraphicsManager gm;
  CLomixObjectsManager objects;
};

}  // namespace lomixbench
