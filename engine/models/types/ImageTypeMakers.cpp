/*
 * Supplies the factory callbacks through which the types registry builds composites, line
 * patterns, frame images and borders, and lets the primitives obtain their line patterns from that
 * same registry. The composite maker and the line pattern callbacks keep the raw registry pointer,
 * so neither may be called once the registry is gone.
 */
#include "engine/models/types/ImageTypeMakers.h"

#include "engine/models/types/Anim3DType.h"
#include "engine/models/types/BorderType.h"
#include "engine/models/types/FrameType.h"
#include "engine/models/types/PrimLinePattern.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/objects/primitive/LinePatternTypes.h"

LoadableMakers CompositeTypeMakers(CLomixTypesManager* registry) {
  LoadableMakers makers;
  makers.composite = [registry](CLomixList* members) -> CLomixLoadable* {
    auto* composite = new Anim3DType(registry);
    if (composite->SetTypesList(members) != 0) {
      delete composite;  // releases the members it took over
      return nullptr;
    }
    return composite;
  };
  // The depth is read at each call, not at installation, so a pattern takes the depth current when
  // it is made.
  makers.byPattern = [](unsigned long pattern) -> CLomixLoadable* { return new CPrimLinePattern(pattern, DeviceTextureDepth()); };
  return makers;
}

LoadableMakers FrameTypeMakers() {
  LoadableMakers makers;
  makers.byName = [](const char* folder, const char* name, int) -> CLomixLoadable* {
    return new CFrameType(folder, name);
  };
  return makers;
}

LoadableMakers BorderTypeMakers() {
  LoadableMakers makers;
  makers.border = [](const char* folder, const char* name, int frame) -> CLomixLoadable* {
    return new CBorderType(folder, name, frame);
  };
  return makers;
}

void InstallImageTypeMakers(CLomixTypesManager* registry) {
  registry->SetMakers(LOADABLE_COMPOSITE, CompositeTypeMakers(registry));
  registry->SetMakers(LOADABLE_FRAME, FrameTypeMakers());
  registry->SetMakers(LOADABLE_BORDER, BorderTypeMakers());
}

void InstallLinePatternTypes(CLomixTypesManager* registry) {
  // The empty set replaces callbacks that still hold the registry pointer and would otherwise
  // dangle after its destruction.
  if (registry == nullptr) {
    SetLinePatternTypes({});
    return;
  }
  SetLinePatternTypes({[registry](uint32_t pattern) { return registry->CreateType(pattern, LOADABLE_COMPOSITE); },
                       [registry](CLomixLoadable* type) { registry->Release(type); },
                       [](CLomixLoadable* type) -> ITexelSurfaces* {
                         // Kind 5 covers composites as well as patterns, so the kind alone proves
                         // nothing; a composite or null yields null here.
                         auto* pattern = dynamic_cast<CPrimLinePattern*>(type);
                         return pattern != nullptr ? pattern->Texture(0) : nullptr;
                       }});
}
