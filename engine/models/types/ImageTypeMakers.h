// The registry's makers of the image types: composites and line patterns
// (kind 5), frame images (kind 6) and borders (kind 7). Installed into the
// registry when the world starts.
// Threads: the browser's thread only.
#pragma once

#include "engine/models/loadable/LomixTypesManager.h"

// Kind 5: a composite of members (refused, its members released, when it
// cannot be built) and a line pattern by its mask. Composites release their
// members through the registry.
LoadableMakers CompositeTypeMakers(CLomixTypesManager* registry);
// Kind 6: a frame image by folder and name.
LoadableMakers FrameTypeMakers();
// Kind 7: a border by folder, name and the frame it draws.
LoadableMakers BorderTypeMakers();
// All three into the registry.
void InstallImageTypeMakers(CLomixTypesManager* registry);
// The primitives' line patterns get their pattern types (kind 5) from the
// registry from now on; null takes them away (before the registry goes).
void InstallLinePatternTypes(CLomixTypesManager* registry);
